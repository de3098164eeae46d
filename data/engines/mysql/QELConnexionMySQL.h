#pragma once
// One connection to a MySQL/MariaDB server over Connector/C, with what the
// MySQL engine needs of it: the session settings the program relies on,
// statements whose every result is consumed, forward-only reads, real
// transactions and the id of the last insert on this very connection.
//
// Each connection has a lock in a process-wide dictionary, registered while
// the connection object lives: the engines that share the connection take it
// around the use of the connection's shared query and its direct reads.

#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <vector>

struct st_mysql;
struct st_mysql_res;
struct st_mysql_field;
struct st_mysql_stmt;

// A failure reported by the client library or by the server. The message is
// French: what went wrong, the error number, and the server's own text.
class EMySQLErreur : public Exception
{
public:
    EMySQLErreur(unsigned int Code, const QString& EtatSQL, const QString& MessageServeur);

    QString ClassName() const override { return QStringLiteral("EMySQLErreur"); }
    unsigned int Code() const { return FCode; }
    QString EtatSQL() const { return FEtatSQL; }
    QString MessageServeur() const { return FMessageServeur; }

    // The French wording of a server or client error number; empty when the
    // number has none of its own.
    static QString Libelle(unsigned int Code);

private:
    unsigned int FCode;
    QString FEtatSQL;
    QString FMessageServeur;
};

// The process-wide dictionary of connection locks. The dictionary owns the
// locks; removing an entry frees its lock.
class QELVerrousMySQL
{
public:
    QELVerrousMySQL() = delete;

    using TVerrou = std::recursive_mutex;

    static void Ajouter(const void* Connexion);
    static void Retirer(const void* Connexion);
    // The lock of a registered connection; nullptr when none.
    static TVerrou* Verrou(const void* Connexion);
    static int Nombre();
};

// What a column of a result is.
struct TColonneMySQL
{
    QString Nom;
    QString Table;
    int Type = 0;               // enum_field_types
    unsigned long Longueur = 0; // declared length in bytes
    unsigned int Decimales = 0;
    unsigned int Drapeaux = 0;      // NOT_NULL_FLAG, UNSIGNED_FLAG, BLOB_FLAG...
    unsigned int JeuCaracteres = 0; // 63: binary

    bool Binaire() const { return JeuCaracteres == 63; }
    bool Obligatoire() const;
    bool NonSigne() const;
};

class TQELConnexionMySQL;

// A forward-only read of one statement's rows. The rows are streamed from
// the server: the connection serves nothing else until the read is freed,
// which consumes whatever the exchange still holds.
class TQELLectureMySQL
{
public:
    ~TQELLectureMySQL();
    TQELLectureMySQL(const TQELLectureMySQL&) = delete;
    TQELLectureMySQL& operator=(const TQELLectureMySQL&) = delete;

    int NbColonnes() const { return static_cast<int>(FColonnes.size()); }
    const TColonneMySQL& Colonne(int I) const { return FColonnes.at(I); }
    const QList<TColonneMySQL>& Colonnes() const { return FColonnes; }
    // 0-based index of the column of that name (case ignored), -1 when none.
    int IndexColonne(const QString& Nom) const;

    // Moves to the next row; false at the end (the statement produced no
    // row set at all gives false at once).
    bool Suivant();
    // Number of rows read so far.
    qint64 NbLignesLues() const { return FNbLignes; }

    bool EstNull(int I) const;
    // The raw bytes of a column of the current row.
    QByteArray Octets(int I) const;
    const char* Donnees(int I, unsigned long& Longueur) const;
    // The text of a column (UTF-8 decoded); empty for null.
    QString Texte(int I) const;
    // Frees the result and consumes what the exchange still holds, raising
    // a failure met there; the destructor does it silently.
    void Terminer();

private:
    friend class TQELConnexionMySQL;
    TQELLectureMySQL(TQELConnexionMySQL* Connexion, st_mysql_res* Resultat);
    // The connection closes under the read: the result is freed, nothing
    // more is read from it.
    void Detacher();

    TQELConnexionMySQL* FConnexion;
    st_mysql_res* FResultat;
    QList<TColonneMySQL> FColonnes;
    char** FLigne = nullptr;
    unsigned long* FLongueurs = nullptr;
    qint64 FNbLignes = 0;
};

class TQELConnexionMySQL
{
public:
    TQELConnexionMySQL();
    ~TQELConnexionMySQL();
    TQELConnexionMySQL(const TQELConnexionMySQL&) = delete;
    TQELConnexionMySQL& operator=(const TQELConnexionMySQL&) = delete;

    static constexpr int PortParDefaut = 3306;

    // Connection settings; they apply at the next Connecter (the database
    // name also at once on an open connection).
    QString Hote() const { return FHote; }
    void SetHote(const QString& Hote) { FHote = Hote; }
    // 0 stands for 3306.
    int Port() const { return FPort; }
    void SetPort(int Port) { FPort = Port; }
    QString Utilisateur() const { return FUtilisateur; }
    void SetUtilisateur(const QString& Utilisateur) { FUtilisateur = Utilisateur; }
    void SetMotDePasse(const QString& MotDePasse) { FMotDePasse = MotDePasse; }
    QString BaseDeDonnees() const { return FBase; }
    void SetBaseDeDonnees(const QString& Base);
    // Seconds allowed to establish the connection.
    void SetDelaiConnexion(int Secondes) { FDelaiConnexion = Secondes; }

    // Opens the connection (utf8mb4, the session settings); nothing when it
    // is open. Raises EMySQLErreur.
    void Connecter();
    void Deconnecter();
    bool Connecte() const { return FMySQL != nullptr; }

    // This connection's lock in the process-wide dictionary.
    QELVerrousMySQL::TVerrou& Verrou();

    // Runs one statement, or several separated by semicolons, and consumes
    // every result. The count is that of the last result: rows affected, or
    // rows returned by a statement that returns rows. The first failing
    // statement stops the exchange and raises.
    qint64 Executer(const QString& Requete);
    // What one statement of an exchange did: its count (as Executer's) and
    // the auto-increment value its server answer carries.
    struct TResultat
    {
        qint64 Nombre = 0;
        qint64 IdInsere = 0;
    };
    // As Executer, with each statement's result, in order, in Resultats
    // (emptied first). When a statement fails, Resultats holds those of the
    // statements before it, so the caller knows which one failed.
    void ExecuterChaque(const QString& Requete, std::vector<TResultat>& Resultats);
    // Opens a forward-only read of a statement's rows. The statement must be
    // a single one.
    std::unique_ptr<TQELLectureMySQL> Ouvrir(const QString& Requete);
    // Every row's texts, or null, of a single statement (small results).
    QList<QStringList> Lignes(const QString& Requete, QList<QList<bool>>* Nulls = nullptr);

    // Runs a statement whose values are bound to its "?" markers, in order:
    // null, Booleans, integers, floats, dates and times, byte arrays and
    // texts keep their type. The prepared statement is kept and prepared
    // again only when the text changes (case ignored). Rows affected.
    qint64 ExecuterParametree(const QString& Requete, const QVariantList& Valeurs);
    // Every row of a single statement that reads, its values bound to its
    // "?" markers as ExecuterParametree binds them: each column's text as
    // Lignes gives it (numbers, dates and times in the server's own form),
    // empty for null, which Nulls tells when asked. The prepared statements
    // of reads are kept by text, a few dozen at most.
    QList<QStringList> LignesParametrees(const QString& Requete, const QVariantList& Valeurs,
                                         QList<QList<bool>>* Nulls = nullptr);

    // A read is open (its rows not all consumed).
    bool LectureEnCours() const { return FLectureEnCours != nullptr; }
    // The text as a MySQL string literal, between single quotes, escaped
    // for the connection's character set (connects first).
    QString Litteral(const QString& Texte);

    // The auto-increment value of the last INSERT run on this connection.
    qint64 DernierIdInsere() const;

    // A real transaction: START TRANSACTION, COMMIT, ROLLBACK.
    void DebutTransaction();
    void Valider();
    void Annuler();
    bool EnTransaction() const { return FEnTransaction; }

    // The sql_mode of the session once connected.
    QString ModeSQL();

    // The session's sql_mode made fit for the program: the modes that would
    // change the meaning of its statements removed (double-quoted literals,
    // GROUP BY with columns outside the aggregate, backslash escapes).
    static QString ModeSQLCompatible(const QString& ModeSQL);

    // Puts the session settings on the open connection (done by Connecter).
    void AppliquerReglagesSession();

    // The server's id of the session (0 when not connected).
    qint64 IdSession() const;

private:
    friend class TQELLectureMySQL;
    [[noreturn]] void Erreur();
    void Envoyer(const QByteArray& Requete);
    // Sends the statements and hands each result's count to Recu, in order;
    // raises the first failure met.
    template <typename Recevoir>
    void ParcourirResultats(const QString& Requete, Recevoir&& Recu);
    // Consumes the remaining results of the current exchange; raises the
    // first failure met.
    void ConsommerResultats();
    [[noreturn]] void ErreurCommande();
    void LibererCommande();
    // A failed read statement is dropped from the kept ones before raising.
    [[noreturn]] void ErreurLecture(st_mysql_stmt* Commande, const QString& Texte);
    void LibererLectures();
    // Binds the values to a prepared statement's markers and runs it; false
    // when the library or the server refused (the statement tells why).
    static bool ExecuterCommande(st_mysql_stmt* Commande, const QVariantList& Valeurs);

    st_mysql* FMySQL = nullptr;
    QString FHote;
    int FPort = PortParDefaut;
    QString FUtilisateur;
    QString FMotDePasse;
    QString FBase;
    int FDelaiConnexion = 10;
    bool FEnTransaction = false;
    TQELLectureMySQL* FLectureEnCours = nullptr;
    st_mysql_stmt* FCommande = nullptr;
    QString FTexteCommande;
    QHash<QString, st_mysql_stmt*> FLectures;
};
