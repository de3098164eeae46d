#pragma once
// The engine of the data layer for Access bases, the default engine of the
// logical database. It keeps the Access (Jet) dialect: the program's
// statements get only the Access rewriting (LIKE wildcards, CONCAT,
// comparisons with NULL) and run with Jet's meaning, Jet's column types and
// Jet's functions. Its bases are SQLite files: the provider layer
// (QELDialecteJet) writes what SQLite spells differently and the Jet
// functions are SQLite functions of its connections (QELFonctionsJet). A real
// Access file (.mdb) is refused with a French message.
//
// Several logical databases opened on the same file share one connection,
// kept in a process-wide registry by the file's path; the connection closes
// when the last of them closes.

#include "data/engines/sqlite/QELMoteurFichierSQLite.h"

#include <memory>

class TQELMoteurJet : public TQELMoteurFichierSQLite
{
    Q_OBJECT

public:
    explicit TQELMoteurJet(QObject* Owner = nullptr);
    ~TQELMoteurJet() override;

    QString ClassName() const override { return QStringLiteral("TQELMoteurJet"); }
    TGenreMoteur Genre() const override { return gmJet; }
    QString NomMoteur() const override { return QStringLiteral("Jet"); }

    // Makes the logical databases create this engine for Access bases.
    static void EnregistrerClasse();

    // The connection text of Access bases (what the procedural helpers
    // compare to choose their engine version); never filled with a password.
    static QString ModeleConnexion()
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Jet OLEDB:Database Password=%s");
    }

    void SetSource(const QString& Source) override;

    // The SQL type of a field type in the Jet dialect: VARCHAR(n), SMALLINT,
    // LONG, BYTE, YESNO, FLOAT, DECIMAL, TIMESTAMP, AUTOINCREMENT, MEMO,
    // BIGINT; any other type raises "%s n'est pas un DataType connue !".
    static QString TypeSQL(TFieldType Type, int Taille);

    // What Access calls the properties of a field.
    struct TProprietesChamp
    {
        QVariant ValeurDefaut; // null when none
        bool Requis = false;
        bool LongueurZeroAutorisee = true;
        int Taille = 0; // of a text field
    };
    TProprietesChamp ProprietesChamp(const QString& Table, const QString& Champ);

    // Registry of shared connections (tests): the number of files open and
    // the names of the logical databases using one file.
    static int NbConnexionsPartagees();
    static QStringList BasesReliees(const QString& Chemin);

    // ---- Contract -----------------------------------------------------------------
    // The rows changed (or found, for a SELECT); a failure is raised.
    int Executer(const QString& Requete) override;
    using TQELMoteurFichierSQLite::Executer;
    // DATESERIAL(y,m,d) for a date, TIMESERIAL(h,n,s) for a time, the text
    // 'yyyy-mm-dd hh:nn:ss' for both, "0" for neither.
    QString DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour) override;
    void FermerConnexion() override;
    bool ConnexionOuverte() const override { return FConnexion && FConnexion->Ouverte(); }
    void ViderTable(const QString& NomTable) override;
    // Inside a block, a record of a table with an auto-increment field is
    // refused (its value could not be read back), except on "DB_TEMP";
    // other records of a block go through one prepared INSERT per table.
    void Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs) override;
    void EnvoyerRequeteParametree(const TQELQueryInfos& Infos) override;
    qint64 ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc) override;
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;

protected:
    TQELConnexionSQLite& ObtenirConnexion() override;
    TMoteurSQL DialecteSQL() const override { return TMoteurSQL::Access; }
    // Through the provider: Jet's spelling turned into SQLite's, a primary
    // key added by a rebuild, COUNTER columns numbered.
    void ExecuterStockage(const QString& Requete) override;
    QString TexteLecture(const QString& Requete) const override;
    // Text columns default to an empty text.
    QString DefinitionColonne(const QString& Nom, TFieldType Type, int Taille) const override;
    // The primary key is added by ALTER TABLE, as Jet does.
    void CreerTableEtIndex(const QString& Table, const QStringList& Colonnes, const TIndexDefs& Index,
                           bool AjouterIndex) override;
    // A TEXT column without a size is refused.
    void PreparerDDL(QString& Requete) override;
    bool LireAutoIncApresInsert(TQELDataSet* DataSet) const override;
    QString CleTableModifiee(const QString& Table) const override { return UpperCase(Table); }
    // Logged with the statement and raised as the data layer's error
    // naming the table.
    void SignalerEchecReference(const QString& Requete, const QString& Table, const ESQLiteErreur& Erreur) override;

private:
    // Inserts a block's record through the prepared INSERT of its table.
    void AjouterParTable(TQELDataSet* DataSet, const TValeursChamps& Valeurs);
    void LibererRequetes();
    // Lets go of the shared connection; the last user closes it.
    void RetirerDuRegistre();

    std::shared_ptr<TQELConnexionSQLite> FConnexion;
    // The registry key of the file (its canonical path).
    QString FCle;
    // The database name this engine registered with the shared connection.
    QString FNomBaseReliee;

    // The block's insertion into one table: the statement and, for each
    // dataset field, its parameter (-1 when the table lacks it).
    std::unique_ptr<TQELRequeteSQLite> FInsertion;
    QString FTableInsertion;
    QList<int> FMappageInsert;
    // The parameterised statement of EnvoyerRequeteParametree and, for each
    // of its parameters, the value it takes.
    std::unique_ptr<TQELRequeteSQLite> FCommande;
    QString FTexteCommande;
    QList<int> FMappageCommande;
};
