#pragma once
// One connection to an SQLite database file over the SQLite C API, with what
// the SQLite and Access engines need of it: opening an existing base (or
// creating one on request) with the settings every connection of the program
// gets, prepared statements with typed values, real transactions, the rowid
// of the last insert on this very connection, and French error messages.

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A failure reported by SQLite. The message is French: what went wrong, the
// SQLite result code and SQLite's own text.
class ESQLiteErreur : public Exception
{
public:
    ESQLiteErreur(int Code, const QString& MessageMoteur);
    // A failure met before SQLite was asked anything (file checks).
    explicit ESQLiteErreur(const QString& Message, int Code = 1);

    QString ClassName() const override { return QStringLiteral("ESQLiteErreur"); }
    // The extended result code (SQLITE_CONSTRAINT_UNIQUE...).
    int Code() const { return FCode; }
    int CodePrimaire() const { return FCode & 0xFF; }
    QString MessageMoteur() const { return FMessageMoteur; }

    // The French wording of a result code.
    static QString Libelle(int Code);

private:
    int FCode;
    QString FMessageMoteur;
};

// What a file holds, judged from its first bytes.
enum class TGenreFichierBase
{
    Absent, // no such file
    Vide,   // an empty file: SQLite makes it a new base
    SQLite, // an SQLite 3 database
    Access, // a Microsoft Access (Jet or ACE) database
    Inconnu // anything else
};

// Dates as the SQLite-file engines store them: the text
// "yyyy-mm-dd hh:nn:ss", which sorts and compares as the dates do.
class QELDatesSQLite
{
public:
    QELDatesSQLite() = delete;

    // The stored text of a date-time (milliseconds dropped).
    static QString Texte(TDateTime Valeur);
    // Reads "yyyy-mm-dd", optionally followed by a blank or "T" and
    // "hh:nn[:ss[.zzz]]", or a time "hh:nn[:ss]" alone (on 30/12/1899); a
    // number is a date-time as the program counts it. False otherwise.
    static bool Lire(const QString& Texte, TDateTime& Valeur);
};

class TQELConnexionSQLite;

// One prepared statement. Values are bound by 1-based position or by name
// (with its ':', '@' or '$' prefix); rows are read with Suivant.
class TQELRequeteSQLite
{
public:
    ~TQELRequeteSQLite();
    TQELRequeteSQLite(const TQELRequeteSQLite&) = delete;
    TQELRequeteSQLite& operator=(const TQELRequeteSQLite&) = delete;

    QString Texte() const { return FTexte; }

    int NbParametres() const;
    // 1-based position of a named parameter, 0 when none.
    int IndexParametre(const QString& Nom) const;
    QString NomParametre(int Index) const;
    // A null or invalid variant binds NULL; Booleans bind 1 or 0; dates and
    // date-times bind their 'yyyy-MM-dd hh:mm:ss' text.
    void Lier(int Index, const QVariant& Valeur);
    void Lier(const QString& Nom, const QVariant& Valeur);
    void EffacerLiens();

    // Runs the statement to its next row: true on a row, false at the end.
    bool Suivant();
    // Runs the statement to its end; the rows changed by it.
    qint64 Executer();
    // Back to before the first row (bindings kept).
    void Reinitialiser();

    int NbColonnes() const;
    QString NomColonne(int I) const;
    // 0-based index of the column of that name (case ignored), -1 when none.
    int IndexColonne(const QString& Nom) const;
    // The declared type of a table column ("VARCHAR(20)"); empty for an
    // expression.
    QString TypeDeclare(int I) const;
    // The table a result column comes from; empty for an expression.
    QString TableOrigine(int I) const;
    // The current row's value: null, qint64, double, QString or QByteArray.
    QVariant Valeur(int I) const;
    bool EstNull(int I) const;
    QString Texte(int I) const;
    qint64 Entier(int I) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int TypeValeur(int I) const;

private:
    friend class TQELConnexionSQLite;
    TQELRequeteSQLite(TQELConnexionSQLite& Connexion, sqlite3_stmt* Requete, const QString& Texte);

    TQELConnexionSQLite& FConnexion;
    sqlite3_stmt* FRequete;
    QString FTexte;
    bool FTerminee = false;
};

class TQELConnexionSQLite
{
public:
    TQELConnexionSQLite();
    ~TQELConnexionSQLite();
    TQELConnexionSQLite(const TQELConnexionSQLite&) = delete;
    TQELConnexionSQLite& operator=(const TQELConnexionSQLite&) = delete;

    // Milliseconds a statement waits for a base locked by another program.
    static constexpr int DelaiVerrouMs = 10000;

    // What the file at Chemin holds.
    static TGenreFichierBase GenreFichier(const QString& Chemin);
    // Refuses, with a French message, a file that is no SQLite base: an
    // Access base, an unknown format, a folder; a missing one unless
    // AccepterAbsent.
    static void VerifierFichier(const QString& Chemin, bool AccepterAbsent);

    // Opens the base Chemin (it must exist unless Creer); nothing when it is
    // open on that file already. The connection gets the settings of
    // Configurer. Raises ESQLiteErreur.
    void Ouvrir(const QString& Chemin, bool Creer = false);
    void Fermer();
    bool Ouverte() const { return FBase != nullptr; }
    QString Chemin() const { return FChemin; }
    sqlite3* Base() const { return FBase; }

    // The settings every connection gets when it opens: extended result
    // codes, a busy time-out, and the reading of double-quoted words that
    // name no column as strings (a second guard for literals the rewriting
    // did not turn into single-quoted ones). Returns false when SQLite
    // refused the double-quote setting.
    static bool Configurer(sqlite3* Base);

    // Runs every statement of the text in turn (rows they return are
    // skipped); the rows changed by the last one.
    qint64 Executer(const QString& Requete);
    // Prepares the first statement of the text (a trailing semicolon and
    // blanks allowed, nothing more).
    std::unique_ptr<TQELRequeteSQLite> Preparer(const QString& Requete);
    // Every row of a single statement (small results).
    QList<QVariantList> Lignes(const QString& Requete);
    // The first column of the first row, null when there is no row.
    QVariant Valeur(const QString& Requete);

    // The rowid given to the last row inserted on this connection.
    qint64 DernierIdInsere() const;
    // Rows changed by the last statement.
    qint64 NbModifications() const;

    // A real transaction. DebutTransaction takes the write lock at once.
    void DebutTransaction();
    void Valider();
    void Annuler();
    bool EnTransaction() const;

    // Names of the base's tables (SQLite's own left out), in catalogue order.
    QStringList Tables();
    bool TableExiste(const QString& Table);
    // Rebuilds the file without its free pages.
    void Compacter();

    // Raises the connection's last failure.
    [[noreturn]] void Erreur(int Code) const;

    // The lock of the engines that use this connection around each use.
    QRecursiveMutex& Verrou() { return FVerrou; }

private:
    QRecursiveMutex FVerrou;
    sqlite3* FBase = nullptr;
    QString FChemin;
};
