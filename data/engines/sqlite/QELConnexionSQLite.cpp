/*
 * Wraps the SQLite C interface in a connection, prepared statements and exceptions with French
 * messages, and converts TDateTime values to and from stored text. Ouvrir checks the kind of file,
 * opens it and configures it; Preparer then hands out a statement to bind with Lier, step with
 * Suivant and read column by column, while Executer, Lignes and Valeur run a request in one call.
 * Failures while preparing, binding or stepping go through TQELConnexionSQLite::Erreur, which
 * throws ESQLiteErreur. A statement keeps a reference to its connection object, which must
 * therefore outlive it, although Fermer may be called earlier.
 */
#include "data/engines/sqlite/QELConnexionSQLite.h"

#include "data/engines/sqlite/QELSQLite.h"
#include "foundation/runtime/SysUtils.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

// ---- ESQLiteErreur ----------------------------------------------------------------------------

QString ESQLiteErreur::Libelle(int Code)
{
    // Extended codes come first because they say precisely which rule was broken; the codes
    // without a label of their own fall through to their family below.
    switch (Code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: return QStringLiteral("Valeur en double : un enregistrement a déjà cette clé");
    case SQLITE_CONSTRAINT_NOTNULL: return QStringLiteral("Valeur obligatoire non renseignée");
    case SQLITE_CONSTRAINT_FOREIGNKEY: return QStringLiteral("Enregistrement lié à un autre enregistrement");
    case SQLITE_CONSTRAINT_CHECK: return QStringLiteral("Valeur refusée par une règle de la table");
    case SQLITE_READONLY_DBMOVED: return QStringLiteral("Le fichier de la base de données a été déplacé");
    default: break;
    }
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xFF is 19, SQLITE_CONSTRAINT. An unlisted constraint thus still gets the general
    // constraint label.
    switch (Code & 0xFF) {
    case SQLITE_ERROR: return QStringLiteral("Erreur dans la requête");
    case SQLITE_PERM: return QStringLiteral("Accès refusé");
    case SQLITE_ABORT: return QStringLiteral("Opération abandonnée");
    case SQLITE_BUSY: return QStringLiteral("La base de données est verrouillée par un autre programme");
    case SQLITE_LOCKED: return QStringLiteral("Une table de la base de données est verrouillée");
    case SQLITE_NOMEM: return QStringLiteral("Mémoire insuffisante");
    case SQLITE_READONLY: return QStringLiteral("La base de données est en lecture seule");
    case SQLITE_INTERRUPT: return QStringLiteral("Opération interrompue");
    case SQLITE_IOERR: return QStringLiteral("Erreur de lecture ou d'écriture du fichier de la base de données");
    case SQLITE_CORRUPT: return QStringLiteral("Le fichier de la base de données est endommagé");
    case SQLITE_FULL: return QStringLiteral("Le disque est plein");
    case SQLITE_CANTOPEN: return QStringLiteral("Impossible d'ouvrir le fichier de la base de données");
    case SQLITE_PROTOCOL: return QStringLiteral("Erreur de verrouillage du fichier de la base de données");
    case SQLITE_SCHEMA: return QStringLiteral("La structure de la base de données a changé");
    case SQLITE_TOOBIG: return QStringLiteral("Valeur trop grande");
    case SQLITE_CONSTRAINT: return QStringLiteral("Contrainte de la table non respectée");
    case SQLITE_MISMATCH: return QStringLiteral("Type de donnée incompatible");
    case SQLITE_MISUSE: return QStringLiteral("Utilisation incorrecte de la base de données");
    case SQLITE_AUTH: return QStringLiteral("Opération non autorisée");
    case SQLITE_RANGE: return QStringLiteral("Numéro de paramètre hors limites");
    case SQLITE_NOTADB: return QStringLiteral("Le fichier n'est pas une base de données SQLite");
    default: break;
    }
    return QStringLiteral("Erreur de la base de données");
}

// For failures reported by the engine: the label for the code comes first, then the number and the
// engine's own text, which is also kept apart in FMessageMoteur.
ESQLiteErreur::ESQLiteErreur(int Code, const QString& MessageMoteur)
    : Exception(Format(QStringLiteral("%s (erreur SQLite %d) : %s"), {Libelle(Code), Code, MessageMoteur})),
      FCode(Code), FMessageMoteur(MessageMoteur)
{ }

// For failures found by this layer itself: the message is shown as given, without label or number,
// and FMessageMoteur stays empty.
ESQLiteErreur::ESQLiteErreur(const QString& Message, int Code) : Exception(Message), FCode(Code)
{ }

// ---- TQELRequeteSQLite ------------------------------------------------------------------------

namespace {

QByteArray Utf8(const QString& S)
{
    return S.toUtf8();
}

// The length is passed explicitly, so text holding a zero character is not cut short. A null
// pointer gives a null string.
QString DepuisUtf8(const unsigned char* Texte, int Octets)
{
    return Texte ? QString::fromUtf8(reinterpret_cast<const char*>(Texte), Octets) : QString();
}

} // namespace

// Takes ownership of Requete, which the destructor finalises.
TQELRequeteSQLite::TQELRequeteSQLite(TQELConnexionSQLite& Connexion, sqlite3_stmt* Requete, const QString& Texte)
    : FConnexion(Connexion), FRequete(Requete), FTexte(Texte)
{ }

TQELRequeteSQLite::~TQELRequeteSQLite()
{
    sqlite3_finalize(FRequete);
}

int TQELRequeteSQLite::NbParametres() const
{
    return sqlite3_bind_parameter_count(FRequete);
}

// Nom must include its prefix, as in ":code" or "@code". Parameters are numbered from 1, and 0
// means that the name is not in the statement.
int TQELRequeteSQLite::IndexParametre(const QString& Nom) const
{
    return sqlite3_bind_parameter_index(FRequete, Utf8(Nom).constData());
}

QString TQELRequeteSQLite::NomParametre(int Index) const
{
    const char* nom = sqlite3_bind_parameter_name(FRequete, Index);
    return nom ? QString::fromUtf8(nom) : QString();
}

// Chooses the SQLite storage class from the type held by the variant. SQLite refuses to bind on a
// statement that has been stepped and not reset, so call Reinitialiser before binding again for
// another run.
void TQELRequeteSQLite::Lier(int Index, const QVariant& Valeur)
{
    int rc = SQLITE_OK;
    if (Valeur.isNull() || !Valeur.isValid()) {
        rc = sqlite3_bind_null(FRequete, Index);
    } else {
        switch (Valeur.typeId()) {
        case QMetaType::Bool: rc = sqlite3_bind_int(FRequete, Index, Valeur.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: rc = sqlite3_bind_int64(FRequete, Index, Valeur.toLongLong()); break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // SQLite integers are signed 64-bit, so a value above 9223372036854775807 is stored as
            // a negative number with the same bits.
            rc = sqlite3_bind_int64(FRequete, Index, static_cast<qint64>(Valeur.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(FRequete, Index, Valeur.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray octets = Valeur.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy at once. It is needed here and for
            // the texts below because the local byte array is gone before the statement is
            // stepped.
            rc = sqlite3_bind_blob64(FRequete, Index, octets.constData(), static_cast<sqlite3_uint64>(octets.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            // A date gets a midnight time so that it has the same 19-character form as a date with
            // time. Both kinds then compare and sort correctly as plain text in one column.
            const QByteArray t = Utf8(Valeur.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
            rc = sqlite3_bind_text64(FRequete, Index, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case QMetaType::QDateTime: {
            // Milliseconds are not written.
            const QByteArray t = Utf8(Valeur.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            rc = sqlite3_bind_text64(FRequete, Index, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        // Strings arrive here, along with the types not listed above, which are stored as whatever
        // text toString gives.
        default: {
            const QByteArray t = Utf8(Valeur.toString());
            rc = sqlite3_bind_text64(FRequete, Index, t.constData(), static_cast<sqlite3_uint64>(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        FConnexion.Erreur(rc);
}

void TQELRequeteSQLite::Lier(const QString& Nom, const QVariant& Valeur)
{
    const int index = IndexParametre(Nom);
    // Index 0 is caught here so that the message can name the parameter.
    if (index == 0)
        throw ESQLiteErreur(Format(QStringLiteral("Paramètre \"%s\" inconnu dans la requête !"), {Nom}), SQLITE_RANGE);
    Lier(index, Valeur);
}

// Sets the parameters back to NULL. Reinitialiser does not do this: it keeps the bound values for
// the next run.
void TQELRequeteSQLite::EffacerLiens()
{
    sqlite3_clear_bindings(FRequete);
}

// Moves to the next row and returns true while there is one. After the end or a failure FTerminee
// keeps returning false, because stepping a finished statement again would make SQLite run it from
// the start; Reinitialiser lifts this.
bool TQELRequeteSQLite::Suivant()
{
    if (FTerminee)
        return false;
    const int rc = sqlite3_step(FRequete);
    if (rc == SQLITE_ROW)
        return true;
    FTerminee = true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's own code carries the failure; reset it so that the
    // connection's message is the statement's.
    sqlite3_reset(FRequete);
    // Erreur throws on both of its paths, so no return value is needed here.
    FConnexion.Erreur(rc);
}

// Steps through to the end and discards the rows. A write is complete only once the statement has
// been stepped to its end.
qint64 TQELRequeteSQLite::Executer()
{
    while (Suivant()) { }
    return FConnexion.NbModifications();
}

// The two lines go together: without clearing FTerminee, Suivant would report no row on the
// rewound statement.
void TQELRequeteSQLite::Reinitialiser()
{
    sqlite3_reset(FRequete);
    FTerminee = false;
}

int TQELRequeteSQLite::NbColonnes() const
{
    return sqlite3_column_count(FRequete);
}

QString TQELRequeteSQLite::NomColonne(int I) const
{
    const char* nom = sqlite3_column_name(FRequete, I);
    return nom ? QString::fromUtf8(nom) : QString();
}

// Compares without regard to case and returns the first match when several columns share a name,
// or -1 when there is none. Columns are numbered from 0, unlike parameters.
int TQELRequeteSQLite::IndexColonne(const QString& Nom) const
{
    for (int i = 0; i < NbColonnes(); ++i)
        if (NomColonne(i).compare(Nom, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The type written in CREATE TABLE, which may differ from that of the value held. It is empty for
// an expression such as COUNT(*).
QString TQELRequeteSQLite::TypeDeclare(int I) const
{
    const char* type = sqlite3_column_decltype(FRequete, I);
    return type ? QString::fromUtf8(type) : QString();
}

// Gives the real table name even when the query uses an alias, and an empty string for an
// expression. The SQLite library must be built with column metadata enabled for this call to
// exist.
QString TQELRequeteSQLite::TableOrigine(int I) const
{
    const char* table = sqlite3_column_table_name(FRequete, I);
    return table ? QString::fromUtf8(table) : QString();
}

// Ask for the type before reading the value: once Texte or Entier has converted a column, SQLite
// no longer defines what its type call returns.
int TQELRequeteSQLite::TypeValeur(int I) const
{
    return sqlite3_column_type(FRequete, I);
}

bool TQELRequeteSQLite::EstNull(int I) const
{
    return sqlite3_column_type(FRequete, I) == SQLITE_NULL;
}

QString TQELRequeteSQLite::Texte(int I) const
{
    // The text is fetched before its length, because the fetch may convert the value and so change
    // the number of bytes.
    const unsigned char* texte = sqlite3_column_text(FRequete, I);
    return DepuisUtf8(texte, sqlite3_column_bytes(FRequete, I));
}

// NULL also reads as 0; EstNull tells the two apart.
qint64 TQELRequeteSQLite::Entier(int I) const
{
    return sqlite3_column_int64(FRequete, I);
}

// Keeps the storage class of the value itself, so one column may give different variant types from
// row to row. NULL gives an invalid variant.
QVariant TQELRequeteSQLite::Valeur(int I) const
{
    switch (sqlite3_column_type(FRequete, I)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_column_int64(FRequete, I)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(FRequete, I));
    case SQLITE_TEXT: return QVariant(Texte(I));
    case SQLITE_BLOB: {
        const void* octets = sqlite3_column_blob(FRequete, I);
        return QVariant(QByteArray(static_cast<const char*>(octets), sqlite3_column_bytes(FRequete, I)));
    }
    default: return QVariant();
    }
}

// ---- TQELConnexionSQLite ----------------------------------------------------------------------

TQELConnexionSQLite::TQELConnexionSQLite() = default;

TQELConnexionSQLite::~TQELConnexionSQLite()
{
    Fermer();
}

// Judges the file by its first bytes, not by its extension. A file that exists but cannot be
// opened for reading counts as Inconnu.
TGenreFichierBase TQELConnexionSQLite::GenreFichier(const QString& Chemin)
{
    const QFileInfo info(Chemin);
    if (!info.exists())
        return TGenreFichierBase::Absent;
    if (!info.isFile())
        return TGenreFichierBase::Inconnu;
    if (info.size() == 0)
        return TGenreFichierBase::Vide;
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return TGenreFichierBase::Inconnu;
    const QByteArray debut = fichier.read(32);
    // The signature is 16 bytes long including its final zero, so the length is given explicitly;
    // otherwise the array would stop before that zero.
    if (debut.startsWith(QByteArray("SQLite format 3\0", 16)))
        return TGenreFichierBase::SQLite;
    // Jet 3/4 and ACE files carry their engine's name from the fifth byte.
    const QByteArray nom = debut.mid(4, 15);
    if (nom == "Standard Jet DB" || nom == "Standard ACE DB")
        return TGenreFichierBase::Access;
    return TGenreFichierBase::Inconnu;
}

// Done before opening because SQLite reads the header only when first needed: a file of another
// format would open without error and fail at a later statement. An empty file is accepted, as
// SQLite treats it as a new base.
void TQELConnexionSQLite::VerifierFichier(const QString& Chemin, bool AccepterAbsent)
{
    switch (GenreFichier(Chemin)) {
    case TGenreFichierBase::SQLite:
    case TGenreFichierBase::Vide: return;
    case TGenreFichierBase::Absent:
        if (AccepterAbsent)
            return;
        throw ESQLiteErreur(Format(QStringLiteral("Le fichier de base de données \"%s\" n'existe pas !"), {Chemin}),
                            SQLITE_CANTOPEN);
    case TGenreFichierBase::Access:
        throw ESQLiteErreur(
            Format(QStringLiteral("Le fichier \"%s\" est une base Microsoft Access (.mdb) : ce format n'est pas pris "
                                  "en charge. Les bases de ce programme sont des fichiers SQLite ; convertissez la "
                                  "base ou utilisez une base créée par le programme."),
                   {Chemin}),
            SQLITE_NOTADB);
    case TGenreFichierBase::Inconnu: break;
    }
    throw ESQLiteErreur(Format(QStringLiteral("Le fichier \"%s\" n'est pas une base de données SQLite !"), {Chemin}),
                        SQLITE_NOTADB);
}

// Extended codes let the failing calls return the precise values that Libelle looks for first. The
// timeout makes SQLite wait for up to DelaiVerrouMs milliseconds on a lock before it reports
// SQLITE_BUSY.
bool TQELConnexionSQLite::Configurer(sqlite3* Base)
{
    sqlite3_extended_result_codes(Base, 1);
    sqlite3_busy_timeout(Base, DelaiVerrouMs);
    return QELSQLite::ActiverChainesGuillemets(Base);
}

void TQELConnexionSQLite::Ouvrir(const QString& Chemin, bool Creer)
{
    // Opening the same path again keeps the current connection, including any transaction in
    // progress.
    if (FBase && Chemin == FChemin)
        return;
    // The previous base is closed before the new file is checked, so after a failure the object is
    // left closed and not on the old base.
    Fermer();
    VerifierFichier(Chemin, Creer);
    sqlite3* base = nullptr;
    const int drapeaux = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (Creer ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(Utf8(Chemin).constData(), &base, drapeaux, nullptr);
    // SQLite usually returns a handle even when opening fails. The message and code are read from
    // it first, since closing it frees them, and it must be closed to avoid a leak.
    if (rc != SQLITE_OK) {
        const QString message = base ? QString::fromUtf8(sqlite3_errmsg(base)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = base ? sqlite3_extended_errcode(base) : rc;
        sqlite3_close_v2(base);
        throw ESQLiteErreur(code, Format(QStringLiteral("%s (%s)"), {message, Chemin}));
    }
    Configurer(base);
    FBase = base;
    FChemin = Chemin;
}

// Calling it again on a closed connection does nothing.
void TQELConnexionSQLite::Fermer()
{
    if (!FBase)
        return;
    // Statements still prepared elsewhere keep the file open until they are
    // finalised: close_v2 defers the closing to that moment.
    sqlite3_close_v2(FBase);
    FBase = nullptr;
    FChemin.clear();
}

// Prefers the connection's extended code, falling back on Code when the connection recorded no
// failure. Call it straight after the failing function, as another SQLite call may replace the
// message. Without an open base, as for a statement used after Fermer, only the generic text for
// Code is available.
void TQELConnexionSQLite::Erreur(int Code) const
{
    if (!FBase)
        throw ESQLiteErreur(Code, QString::fromUtf8(sqlite3_errstr(Code)));
    const int code = sqlite3_extended_errcode(FBase);
    throw ESQLiteErreur(code != SQLITE_OK ? code : Code, QString::fromUtf8(sqlite3_errmsg(FBase)));
}

std::unique_ptr<TQELRequeteSQLite> TQELConnexionSQLite::Preparer(const QString& Requete)
{
    if (!FBase)
        throw ESQLiteErreur(QStringLiteral("La base de données n'est pas connectée !"), SQLITE_MISUSE);
    const QByteArray texte = Utf8(Requete);
    sqlite3_stmt* requete = nullptr;
    const char* suite = nullptr;
    const int rc = sqlite3_prepare_v2(FBase, texte.constData(), static_cast<int>(texte.size()), &requete, &suite);
    if (rc != SQLITE_OK)
        Erreur(rc);
    // SQLite reports success with no statement for text made only of blanks or comments.
    if (!requete)
        throw ESQLiteErreur(QStringLiteral("La requête est vide !"), SQLITE_MISUSE);
    // The object owns the statement from here on, so the exception below still finalises it.
    // "SELECT 1; " passes the check, "SELECT 1; SELECT 2" is refused.
    std::unique_ptr<TQELRequeteSQLite> resultat(new TQELRequeteSQLite(*this, requete, Requete));
    // Only blanks and semicolons may follow: a second statement would be
    // silently skipped otherwise.
    for (const char* p = suite; p && *p; ++p)
        if (static_cast<unsigned char>(*p) > 32 && *p != ';')
            throw ESQLiteErreur(QStringLiteral("Une seule requête est attendue !"), SQLITE_MISUSE);
    return resultat;
}

// Runs the statements of a script one after another and returns the count read after the last one.
// Each is prepared only when the earlier ones have run, so it can use a table they created. No
// transaction is opened here: if one statement fails, those before it stay applied unless the
// caller began a transaction.
qint64 TQELConnexionSQLite::Executer(const QString& Requete)
{
    if (!FBase)
        throw ESQLiteErreur(QStringLiteral("La base de données n'est pas connectée !"), SQLITE_MISUSE);
    const QByteArray texte = Utf8(Requete);
    const char* courant = texte.constData();
    const char* fin = courant + texte.size();
    qint64 modifications = 0;
    while (courant < fin) {
        sqlite3_stmt* requete = nullptr;
        const char* suite = nullptr;
        const int rc = sqlite3_prepare_v2(FBase, courant, static_cast<int>(fin - courant), &requete, &suite);
        if (rc != SQLITE_OK)
            Erreur(rc);
        if (!requete) // blanks, comments or a lone semicolon
            break;
        TQELRequeteSQLite instruction(*this, requete, QString::fromUtf8(courant, static_cast<int>(suite - courant)));
        modifications = instruction.Executer();
        courant = suite;
    }
    return modifications;
}

// Loads the whole result into memory; use Preparer and Suivant to walk through a large one row by
// row.
QList<QVariantList> TQELConnexionSQLite::Lignes(const QString& Requete)
{
    std::unique_ptr<TQELRequeteSQLite> requete = Preparer(Requete);
    QList<QVariantList> lignes;
    while (requete->Suivant()) {
        QVariantList ligne;
        for (int i = 0; i < requete->NbColonnes(); ++i)
            ligne << requete->Valeur(i);
        lignes << ligne;
    }
    return lignes;
}

// Returns the first column of the first row. No row and a NULL value both give an invalid variant,
// so the caller cannot tell them apart.
QVariant TQELConnexionSQLite::Valeur(const QString& Requete)
{
    std::unique_ptr<TQELRequeteSQLite> requete = Preparer(Requete);
    if (!requete->Suivant() || requete->NbColonnes() == 0)
        return QVariant();
    return requete->Valeur(0);
}

qint64 TQELConnexionSQLite::DernierIdInsere() const
{
    return FBase ? sqlite3_last_insert_rowid(FBase) : 0;
}

// SQLite counts the rows of the latest INSERT, UPDATE or DELETE completed on the connection; a
// SELECT or CREATE TABLE in between does not reset the figure.
qint64 TQELConnexionSQLite::NbModifications() const
{
    return FBase ? sqlite3_changes64(FBase) : 0;
}

void TQELConnexionSQLite::DebutTransaction()
{
    // IMMEDIATE takes the write lock at once, so a conflict with another program shows up here and
    // not at the first write. SQLite does not nest transactions: a second BEGIN is an error.
    Executer(QStringLiteral("BEGIN IMMEDIATE"));
}

void TQELConnexionSQLite::Valider()
{
    Executer(QStringLiteral("COMMIT"));
}

void TQELConnexionSQLite::Annuler()
{
    // SQLite rolls back by itself after some failures, such as a full disk, and a ROLLBACK with no
    // transaction would then raise a second error.
    if (EnTransaction())
        Executer(QStringLiteral("ROLLBACK"));
}

// SQLite switches autocommit off between BEGIN and the end of the transaction, hence the test for
// 0.
bool TQELConnexionSQLite::EnTransaction() const
{
    return FBase && sqlite3_get_autocommit(FBase) == 0;
}

QStringList TQELConnexionSQLite::Tables()
{
    QStringList tables;
    // In LIKE an underscore matches any character, so it is escaped to exclude only names that
    // really begin with "sqlite_", which SQLite reserves for its own tables.
    const QList<QVariantList> lignes = Lignes(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                             "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    for (const QVariantList& ligne : lignes)
        tables << ligne.value(0).toString();
    return tables;
}

// NOCASE ignores case for the letters A to Z only; accented letters must match exactly. Views are
// not counted.
bool TQELConnexionSQLite::TableExiste(const QString& Table)
{
    std::unique_ptr<TQELRequeteSQLite> requete =
        Preparer(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    requete->Lier(1, Table);
    return requete->Suivant();
}

void TQELConnexionSQLite::Compacter()
{
    // VACUUM fails inside a transaction and needs spare disk space, because it rebuilds the base
    // in a temporary copy.
    Executer(QStringLiteral("VACUUM"));
}

// ---- QELDatesSQLite ---------------------------------------------------------------------------

QString QELDatesSQLite::Texte(TDateTime Valeur)
{
    // Gives the same 19-character form that Lier writes for a QDateTime: 45292.5 becomes
    // 2024-01-01 12:00:00. The milliseconds are decoded but left out.
    int annee, mois, jour, heure, minute, seconde, ms;
    DecodeDate(Valeur, annee, mois, jour);
    DecodeTime(Valeur, heure, minute, seconde, ms);
    return Format(QStringLiteral("%.4d-%.2d-%.2d %.2d:%.2d:%.2d"), {annee, mois, jour, heure, minute, seconde});
}

namespace {

// Reads a run of exactly Chiffres digits at P (moved past them).
bool LireNombre(const QString& S, qsizetype& P, int Chiffres, int& Valeur)
{
    Valeur = 0;
    for (int i = 0; i < Chiffres; ++i, ++P) {
        // isDigit also accepts digits of other scripts, which the subtraction below would misread,
        // hence the limit to ASCII.
        if (P >= S.size() || !S.at(P).isDigit() || S.at(P).unicode() > 127)
            return false;
        Valeur = Valeur * 10 + (S.at(P).unicode() - u'0');
    }
    return true;
}

// Moves P only when the separator is there.
bool LireSeparateur(const QString& S, qsizetype& P, QChar Separateur)
{
    if (P >= S.size() || S.at(P) != Separateur)
        return false;
    ++P;
    return true;
}

// "hh:nn[:ss[.zzz]]" from P to the end of S.
bool LireHeure(const QString& S, qsizetype P, TDateTime& Heure)
{
    // P is a copy, so the caller's position does not change. Seconds and milliseconds stay 0 when
    // the text stops early, and the range of each part is left to TryEncodeTime.
    int h, n, s = 0, ms = 0;
    if (!LireNombre(S, P, 2, h) || !LireSeparateur(S, P, u':') || !LireNombre(S, P, 2, n))
        return false;
    if (P < S.size() && (!LireSeparateur(S, P, u':') || !LireNombre(S, P, 2, s)))
        return false;
    if (P < S.size()) {
        if (!LireSeparateur(S, P, u'.'))
            return false;
        const qsizetype debut = P;
        while (P < S.size() && S.at(P).isDigit())
            ++P;
        if (P == debut || P != S.size())
            return false;
        // The digits are a decimal fraction, so they are padded on the right and cut at three:
        // ".5" gives 500 ms and ".1234" gives 123 ms.
        ms = S.mid(debut, 3).leftJustified(3, u'0').toInt();
    }
    return TryEncodeTime(h, n, s, ms, Heure);
}

} // namespace

// Accepts a day count, a time alone, a date alone or a date followed by a time. Valeur is written
// only on success, so the caller's value survives a false result.
bool QELDatesSQLite::Lire(const QString& Texte, TDateTime& Valeur)
{
    const QString s = Texte.trimmed();
    if (s.isEmpty())
        return false;
    bool nombre = false;
    // Tried first, so a bare "2024" is a count of 2024 days and not a year. A date with dashes is
    // not a number and goes on to the parsing below.
    const double jours = s.toDouble(&nombre);
    if (nombre) {
        Valeur = jours;
        return true;
    }
    qsizetype p = 0;
    int a, m, j;
    // A colon in third place can only be a time alone; the result is then a fraction of a day,
    // 0.75 for "18:00".
    if (s.size() >= 5 && s.at(2) == u':') {
        TDateTime heure;
        if (!LireHeure(s, 0, heure))
            return false;
        Valeur = heure;
        return true;
    }
    if (!LireNombre(s, p, 4, a) || !LireSeparateur(s, p, u'-') || !LireNombre(s, p, 2, m) || !LireSeparateur(s, p, u'-')
        || !LireNombre(s, p, 2, j))
        return false;
    TDateTime date;
    if (!TryEncodeDate(a, m, j, date))
        return false;
    if (p == s.size()) {
        Valeur = date;
        return true;
    }
    // Accepts both the blank written by Texte and the T of ISO 8601.
    if (s.at(p) != u' ' && s.at(p) != u'T')
        return false;
    // For "1899-12-29 06:00" the date is -1 and the time 0.25, so the value is -1.25; adding them
    // would give -0.75, which stands for 18:00 on 30/12/1899.
    TDateTime heure;
    if (!LireHeure(s, p + 1, heure))
        return false;
    // Before 30/12/1899 the day counts down while the time still adds up.
    Valeur = date < 0 ? date - heure : date + heure;
    return true;
}
