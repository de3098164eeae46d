/*
 * Runs the program's SQL on a SQLite file and keeps the program's own record of tables and indexes
 * in step with it. ExecuterSQL is the centre: it finds the statement's order, normalises its
 * literals, adapts the text when asked, then fills a dataset, runs a change or prepares a
 * definition. A definition puts its table in FListeTablesModifie, and Rafraichir later rereads the
 * listed tables from SQLite's catalogue into the linked TQELDataBase. Work on the shared
 * connection is serialised by Verrou(), and a TFermetureEnFin closes that connection on leaving
 * unless it is to be kept or a transaction block is open.
 */
#include "data/engines/sqlite/QELMoteurFichierSQLite.h"

#include "data/sql/QELAdaptationMoteur.h"
#include "data/sql/QELAdaptationSQL.h"
#include "data/sql/QELTexteSQL.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/sqlite/QELDialecteJet.h"
#include "foundation/files/QELFichier.h"
#include "foundation/runtime/QELType.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Takes off one matching pair of brackets, double quotes or backquotes, so [Ma Table] gives Ma
// Table. The size test matters for a lone quote, which both starts and ends the text: it comes
// back unchanged.
QString SansDelimiteurs(QString Nom)
{
    Nom = Trim(Nom);
    if (Nom.size() >= 2
        && ((Nom.startsWith(u'[') && Nom.endsWith(u']')) || (Nom.startsWith(u'"') && Nom.endsWith(u'"'))
            || (Nom.startsWith(u'`') && Nom.endsWith(u'`'))))
        return Nom.mid(1, Nom.size() - 2);
    return Nom;
}

// The table a DDL statement acts on; empty for any other statement.
QString TableDuDDL(const QString& Requete)
{
    // The delimited forms are tried before the bare one, so a name in brackets or quotes may hold
    // blanks. A bare name stops at a blank, a parenthesis or a semicolon: CREATE TABLE T(A INT)
    // gives T.
    static const QString nom = QStringLiteral(R"((\[[^\]]+\]|"[^"]+"|`[^`]+`|[^\s(;]+))");
    static const QRegularExpression table(
        QStringLiteral(R"(^\s*(?:CREATE|DROP|ALTER)\s+TABLE\s+(?:IF\s+(?:NOT\s+)?EXISTS\s+)?)") + nom,
        QRegularExpression::CaseInsensitiveOption);
    // The index name is skipped as one run without blanks, and the table is what follows ON.
    // CREATE UNIQUE INDEX IX ON [Clients] (Nom) gives Clients; a DROP INDEX without ON does not
    // match and the result is empty.
    static const QRegularExpression index(
        QStringLiteral(
            R"(^\s*(?:CREATE\s+(?:UNIQUE\s+)?INDEX\s+(?:IF\s+NOT\s+EXISTS\s+)?\S+|DROP\s+INDEX\s+\S+)\s+ON\s+)")
            + nom,
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = table.match(Requete);
    if (m.hasMatch())
        return SansDelimiteurs(m.captured(1));
    m = index.match(Requete);
    if (m.hasMatch())
        return SansDelimiteurs(m.captured(1));
    return QString();
}

// The first table an INSERT, UPDATE, DELETE or SELECT statement names.
QString TableDeLaRequete(const QString& Requete)
{
    static const QString nom = QStringLiteral(R"((\[[^\]]+\]|"[^"]+"|`[^`]+`|[^\s(;,]+))");
    // Two alternatives with a capture each: group 1 is the target of INSERT INTO, UPDATE or DELETE
    // at the start of the text, group 2 the name after the first FROM found elsewhere. The
    // optional word after DELETE lets DELETE * FROM T give T.
    static const QRegularExpression expr(QStringLiteral(R"(^\s*(?:INSERT\s+INTO|UPDATE|DELETE\s+(?:\S+\s+)?FROM)\s+)")
                                             + nom + QStringLiteral(R"(|\sFROM\s+)") + nom,
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = expr.match(Requete);
    if (!m.hasMatch())
        return QString();
    // Only one alternative can have matched, so an empty group 1 means that the name is in group
    // 2.
    return SansDelimiteurs(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
}

// The declared type's first word, upper-cased, and the first number
// between its parentheses (0 when none).
QString MotType(const QString& TypeDeclare, int& Taille)
{
    // VARCHAR(50) gives VARCHAR and 50, DECIMAL(10,2) gives DECIMAL and 10, DOUBLE PRECISION gives
    // DOUBLE and 0. Without a closing parenthesis the number is read up to the end of the text,
    // and toInt yields 0 for what is not a number.
    const QString t = Trim(TypeDeclare);
    const qsizetype ouvre = t.indexOf(u'(');
    Taille = 0;
    if (ouvre >= 0) {
        const qsizetype ferme = t.indexOf(u')', ouvre);
        QString n = t.mid(ouvre + 1, (ferme < 0 ? t.size() : ferme) - ouvre - 1);
        n = Trim(n.section(u',', 0, 0));
        Taille = n.toInt();
    }
    const QString debut = Trim(ouvre >= 0 ? t.left(ouvre) : t);
    return UpperCase(debut.section(u' ', 0, 0));
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------

TQELMoteurFichierSQLite::TQELMoteurFichierSQLite(QObject* Owner) : TQELDAL(Owner)
{
    SetNbEnregLecture(50);
}

TQELMoteurFichierSQLite::~TQELMoteurFichierSQLite() = default;

void TQELMoteurFichierSQLite::SetSource(const QString& Source)
{
    FSource = Source;
}

void TQELMoteurFichierSQLite::Configurer(const TConfigurationMoteur& Configuration)
{
    // The base class takes the whole configuration first; the source and password are then set
    // again only when given, so an empty one here does not go through this class's setters.
    TQELDAL::Configurer(Configuration);
    if (!Configuration.Source.isEmpty())
        SetSource(Configuration.Source);
    if (!Configuration.MotDePasse.isEmpty())
        SetMotDePasse(Configuration.MotDePasse);
}

void TQELMoteurFichierSQLite::CreerBase(const QString& Chemin)
{
    // An existing file is refused before anything is opened. The connection below is a local one:
    // the engine's own source and connection are not changed by creating a base.
    if (QFileInfo::exists(Chemin))
        throw TQELDALException(QStringLiteral("Le fichier de base de données \"%s\" existe déjà !"), {Chemin});
    TQELConnexionSQLite connexion;
    connexion.Ouvrir(Chemin, true);
    // SQLite writes nothing until the first change: this makes the file.
    connexion.Executer(QStringLiteral("PRAGMA user_version = 0; VACUUM"));
}

void TQELMoteurFichierSQLite::Tracer(const QString& Operation, const QString& Detail) const
{
    QELDALJournal::Ecrire(ClassName() + u'.' + Operation, Detail);
}

// Finds the table a statement concerns, in order of trust: the one a definition names, then the
// dataset's, and without a dataset the first table in the text. The definition comes first because
// it may act on another table than the one the dataset reads.
QString TQELMoteurFichierSQLite::TableDe(TQELDataSet* DataSet, const QString& Requete)
{
    const QString ddl = TableDuDDL(Requete);
    if (!ddl.isEmpty())
        return ddl;
    if (DataSet)
        return NomTableDe(DataSet, false);
    return TableDeLaRequete(Requete);
}

void TQELMoteurFichierSQLite::FermerSiNonConservee()
{
    // Closing would roll back an open block: the connection stays for it.
    if (!FConserverConnexion && !BlocTransactionnelActif())
        FermerConnexion();
}

TQELMoteurFichierSQLite::TFermetureEnFin::~TFermetureEnFin()
{
    // This runs while leaving a scope, possibly because of an exception. A destructor that throws
    // ends the program, so a failed closing is only reported and the first error goes on its way.
    try {
        FMoteur->FermerSiNonConservee();
    } catch (const std::exception& e) {
        QELDALJournal::Signaler(QString::fromUtf8(e.what()));
    }
}

// ---- Connection and blocks ------------------------------------------------------------------

void TQELMoteurFichierSQLite::OuvrirConnexion()
{
    ObtenirConnexion();
}

void TQELMoteurFichierSQLite::DebutBlocTransactionnel()
{
    QMutexLocker verrou(&Verrou());
    // The block is marked active before the transaction is begun; if the connection or the BEGIN
    // fails, the mark is taken back, otherwise FermerSiNonConservee would keep the connection for
    // a block that does not exist.
    ActiverBlocTransactionnel();
    try {
        ObtenirConnexion().DebutTransaction();
    } catch (...) {
        DesactiverBlocTransactionnel();
        throw;
    }
}

void TQELMoteurFichierSQLite::FinBlocTransactionnel()
{
    // Without an active block this does nothing. When the commit fails, the caller gets the
    // commit's own exception: a rollback that fails in turn is only reported, and the block is
    // marked inactive in both cases.
    QMutexLocker verrou(&Verrou());
    if (!BlocTransactionnelActif())
        return;
    TQELConnexionSQLite& connexion = ObtenirConnexion();
    try {
        connexion.Valider();
    } catch (...) {
        // Nothing of the block stays: it is rolled back and closed.
        try {
            connexion.Annuler();
        } catch (const std::exception& e) {
            QELDALJournal::Signaler(QString::fromUtf8(e.what()));
        }
        DesactiverBlocTransactionnel();
        throw;
    }
    DesactiverBlocTransactionnel();
}

void TQELMoteurFichierSQLite::AnnulerBlocTransactionnel()
{
    if (!BlocTransactionnelActif())
        return;
    QMutexLocker verrou(&Verrou());
    // The mark is removed before the rollback, so that even a rollback that throws leaves no block
    // marked active.
    DesactiverBlocTransactionnel();
    ObtenirConnexion().Annuler();
}

bool TQELMoteurFichierSQLite::BaseDeDonneesExiste(const QString& NomBase)
{
    return QELFichier::Existe(NomBase);
}

void TQELMoteurFichierSQLite::ObtenirListeTables(QStringList& Liste)
{
    QMutexLocker verrou(&Verrou());
    Liste = ObtenirConnexion().Tables();
}

// ---- Statements ------------------------------------------------------------------------------

void TQELMoteurFichierSQLite::ExecuterStockage(const QString& Requete)
{
    // Takes no lock itself: EnvoyerRequete and ExecuterSQL hold Verrou() when they call it.
    ObtenirConnexion().Executer(Requete);
}

// Source gives the columns and indexes, Destination only the table's name; a null Destination
// means Source itself. Source must not be null.
void TQELMoteurFichierSQLite::CreerTable(bool AjouterIndex, TQELDataSet* Source, TQELDataSet* Destination)
{
    if (!Destination)
        Destination = Source;
    Tracer(QStringLiteral("CreerTable"), Destination->NomTable(false));
    QMutexLocker verrou(&Verrou());
    // Declared after the lock, so destroyed before it: the connection is closed while the lock is
    // still held. The same order is needed in ExecuterSQL.
    const TFermetureEnFin fin(this);

    QStringList colonnes;
    // The declared definitions win; the dataset's actual fields serve only when there are none. If
    // both are empty, the list stays empty and the creation is refused below.
    if (Source->FieldDefs().Count() > 0) {
        for (int i = 0; i < Source->FieldDefs().Count(); ++i) {
            const TFieldDef& d = Source->FieldDefs()[i];
            colonnes << DefinitionColonne(d.Name, d.DataType, d.Size);
        }
    } else {
        for (int i = 0; i < Source->FieldCount(); ++i) {
            const TField* f = Source->Fields(i);
            colonnes << DefinitionColonne(f->FieldName(), f->DataType(), f->Size());
        }
    }
    const QString table = Destination->NomTable(false);
    if (colonnes.isEmpty())
        throw TQELDALException(QStringLiteral("Aucun champ n'a été indiqué pour la création de la table \"%s\" !"),
                               {table});
    if (ObtenirConnexion().TableExiste(table))
        throw TQELDALException(QStringLiteral("Table: \"%s\" existe déjà !"), {table});
    CreerTableEtIndex(table, colonnes, Source->IndexDefs(), AjouterIndex);
    MarquerTableModifiee(table);
}

// Runs Travail so that its changes either all stay or all go. A savepoint is used because, unlike
// BEGIN, SQLite accepts it inside a transaction that is already open, so this works within a block
// as well as outside one.
void TQELMoteurFichierSQLite::ExecuterAtomique(const std::function<void()>& Travail)
{
    TQELConnexionSQLite& connexion = ObtenirConnexion();
    connexion.Executer(QStringLiteral("SAVEPOINT QEL_ATOMIQUE"));
    try {
        Travail();
    } catch (...) {
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place, hence the RELEASE
            // after it. If this fails it is only reported, so that the caller still receives the
            // exception raised by Travail.
            connexion.Executer(QStringLiteral("ROLLBACK TO QEL_ATOMIQUE; RELEASE QEL_ATOMIQUE"));
        } catch (const std::exception& e) {
            QELDALJournal::Signaler(QString::fromUtf8(e.what()));
        }
        throw;
    }
    connexion.Executer(QStringLiteral("RELEASE QEL_ATOMIQUE"));
}

void TQELMoteurFichierSQLite::NonGere(const QString& Operation) const
{
    throw TQELDALException(QStringLiteral("\"%s\" - n'est pas géré par le moteur \"%s\" !"), {Operation, ClassName()});
}

int TQELMoteurFichierSQLite::Executer(const QString& Requete, QStringList& Liste)
{
    // NonGere throws in every case, which is why no value is returned and Liste is left as it was.
    // If NonGere could return, this function would end without a result, which is undefined
    // behaviour.
    NonGere(QStringLiteral("Executer"));
}

void TQELMoteurFichierSQLite::AdapterRequete(QString& Requete)
{
    QELAdaptationMoteur::AdapterRequete(DialecteSQL(), Requete);
}

void TQELMoteurFichierSQLite::AdapterCondition(QString& Requete)
{
    QELAdaptationMoteur::AdapterCondition(DialecteSQL(), Requete);
}

// The direct way in: only the literals are changed. Unlike ExecuterSQL, it neither adapts the
// statement to the engine nor marks a table as modified, so a definition sent here is not picked
// up by Rafraichir.
void TQELMoteurFichierSQLite::EnvoyerRequete(const QString& Requete)
{
    QMutexLocker verrou(&Verrou());
    ExecuterStockage(LitterauxSimples(Requete));
}

QString TQELMoteurFichierSQLite::LitterauxSimples(QString Requete)
{
    // The program writes its text literals in double quotes, which SQLite
    // reads as a column's name whenever such a column exists: a value would
    // then change what the statement does. Definitions (CREATE, ALTER...)
    // carry names, not values, and keep their quotes.
    static const QStringList valeurs = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                        QStringLiteral("DELETE")};
    if (valeurs.contains(QELTexteSQL::ExtraireOrdre(Requete)))
        Jet2SQLite::RemplacerGuillemets(Requete);
    return Requete;
}

void TQELMoteurFichierSQLite::ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options)
{
    QMutexLocker verrou(&Verrou());
    const TFermetureEnFin fin(this);

    Tracer(QStringLiteral("ExecuterSQL"), Requete);
    // The order is read from the program's text and is not read again after adaptation: it alone
    // chooses the branch below.
    const QString ordre = QELTexteSQL::ExtraireOrdre(Requete);
    QString texte = LitterauxSimples(Requete);
    // Queries that are not live hold the program's statement as written.
    if (RequeteAAdapter(DataSet) || Options.ForcerAdaptation) {
        QString adaptee = texte;
        AdapterRequete(adaptee);
        // Only a difference beyond the outer blanks counts as an adaptation; otherwise the text is
        // kept and the journal gets no second entry.
        if (Trim(adaptee) != Trim(texte)) {
            texte = adaptee;
            Tracer(QStringLiteral("ExecuterSQL (adaptée au moteur)"), texte);
        }
    }

    if (ordre == u"SELECT") {
        if (!DataSet) {
            // Nothing to fill: the statement is still checked by running it.
            ObtenirConnexion().Lignes(TexteLecture(texte));
            return;
        }
        FRequeteCourante = texte;
        RemplirDataSetProtege(DataSet, Options.CreerChampsPersistants);
    } else if (ordre == u"UPDATE" || ordre == u"DELETE") {
        ExecuterStockage(texte);
    } else if (ordre == u"INSERT") {
        ExecuterStockage(texte);
        if (LireAutoIncApresInsert(DataSet))
            EcrireAutoInc(DataSet, ObtenirDernierId(ChampAutoIncDe(DataSet), NomTableDe(DataSet, false)));
    } else if (ordre == u"DROP" && UpperCase(texte).contains(QStringLiteral(" TABLE "))) {
        // The table the statement names goes, whatever the dataset reads.
        const QString table = TableDe(nullptr, texte);
        Tracer(QStringLiteral("DetruireTable"), table);
        // Dropping a table that is not in the file does nothing and raises no error. When it is
        // there, the table is dropped first and forgotten after, so a failed DROP keeps its known
        // structure.
        if (ObtenirConnexion().TableExiste(table)) {
            ExecuterStockage(texte);
            OublierTable(table);
        }
    } else if (ordre == u"CREATE" || ordre == u"DROP" || ordre == u"ALTER") {
        // The table is found before PreparerDDL, which works on texte and may leave it empty. In
        // that case nothing remains to be run here, yet the table is still marked for rereading.
        const QString table = TableDe(DataSet, texte);
        PreparerDDL(texte);
        if (!texte.isEmpty())
            ExecuterStockage(texte);
        MarquerTableModifiee(table);
    } else {
        throw TQELDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }
}

qint64 TQELMoteurFichierSQLite::ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc)
{
    Tracer(QStringLiteral("ExecuterSQLInsert"), Requete);
    QString texte = Requete;
    AdapterRequete(texte);
    // ExecuterSQL takes the same lock again in this thread, so Verrou() has to be recursive.
    // Holding it here keeps other users of the lock from coming between the statement and the
    // reading of the number.
    QMutexLocker verrou(&Verrou());
    ExecuterSQL(DataSet, texte, {});
    if (!RetournerAutoInc)
        return -1;
    const QString table = DataSet ? NomTableDe(DataSet, true) : TableDeLaRequete(texte);
    TQELDataBase* base = QELDataBaseReliee();
    // The counter's name is looked for in the structure held by the base, then in SQLite's
    // catalogue. If neither knows one, the result is the last rowid itself.
    QString champ = base ? base->ObtenirChampAutoInc(table) : QString();
    // A table the structure file does not describe: its catalogue tells.
    if (champ.isEmpty())
        champ = ChampAutoIncCatalogue(table);
    if (champ.isEmpty())
        return ObtenirConnexion().DernierIdInsere();
    return ObtenirDernierId(champ, table);
}

qint64 TQELMoteurFichierSQLite::ObtenirDernierId(const QString& Champ, const QString& Table)
{
    // The row this connection inserted last, read by its rowid: another
    // writer's rows cannot interfere, as a MAX() would let them.
    QMutexLocker verrou(&Verrou());
    TQELConnexionSQLite& connexion = ObtenirConnexion();
    std::unique_ptr<TQELRequeteSQLite> requete = connexion.Preparer(
        QStringLiteral("SELECT ") + QELDialecteJet::Identifiant(Champ) + QStringLiteral(" AS ID FROM ")
        + QELDialecteJet::Identifiant(Table) + QStringLiteral(" WHERE rowid = ?1"));
    // A counter column need not be the rowid: if the last row has rowid 7 and its counter holds
    // 12, the result is 12. When the row is not found or the column is null, the rowid is returned
    // instead.
    requete->Lier(1, connexion.DernierIdInsere());
    if (!requete->Suivant() || requete->EstNull(0))
        return connexion.DernierIdInsere();
    return requete->Entier(0);
}

// ---- Structure ----------------------------------------------------------------------------------

TFieldType TQELMoteurFichierSQLite::TypeColonne(const QString& TypeDeclare, bool CleEntiere, int& Taille) const
{
    // The size is read before any type is chosen because TEXT depends on it: TEXT(50) is a string
    // of 50, TEXT alone a memo.
    const QString mot = MotType(TypeDeclare, Taille);
    if (mot == u"VARCHAR" || mot == u"CHAR" || mot == u"NVARCHAR" || mot == u"NCHAR" || mot == u"CHARACTER"
        || mot == u"VARYING" || mot == u"STRING" || (mot == u"TEXT" && Taille > 0))
        return ftString;
    // From here on the type carries no size: DECIMAL(10,2) leaves with ftBCD and 0, not 10.
    Taille = 0;
    if (mot == u"MEMO" || mot == u"LONGTEXT" || mot == u"LONGCHAR" || mot == u"NOTE" || mot == u"NTEXT"
        || mot == u"CLOB" || mot == u"TEXT" || mot.isEmpty())
        return ftWideMemo;
    // Must come before the general INTEGER test below, which would make a plain integer of a key
    // that SQLite numbers itself.
    if (mot == u"INTEGER" && CleEntiere)
        return ftAutoInc;
    if (mot == u"COUNTER" || mot == u"AUTOINCREMENT" || mot == u"AUTOINC")
        return ftAutoInc;
    if (mot == u"SMALLINT" || mot == u"SHORT" || mot == u"INTEGER2")
        return ftSmallint;
    if (mot == u"INTEGER" || mot == u"INT" || mot == u"LONG" || mot == u"INTEGER4" || mot == u"MEDIUMINT")
        return ftInteger;
    if (mot == u"BIGINT" || mot == u"INT8")
        return ftLargeint;
    if (mot == u"BYTE" || mot == u"BYTES" || mot == u"TINYINT" || mot == u"INTEGER1")
        return ftWord;
    if (mot == u"BIT" || mot == u"YESNO" || mot == u"LOGICAL" || mot == u"LOGICAL1" || mot == u"BOOLEAN"
        || mot == u"BOOL")
        return ftBoolean;
    if (mot == u"FLOAT" || mot == u"DOUBLE" || mot == u"REAL" || mot == u"SINGLE" || mot == u"FLOAT4"
        || mot == u"FLOAT8" || mot == u"NUMBER")
        return ftFloat;
    if (mot == u"DECIMAL" || mot == u"NUMERIC" || mot == u"DEC" || mot == u"CURRENCY" || mot == u"MONEY")
        return ftBCD;
    if (mot == u"DATETIME" || mot == u"TIMESTAMP" || mot == u"DATE" || mot == u"TIME")
        return ftDateTime;
    if (mot == u"BLOB" || mot == u"LONGBINARY" || mot == u"OLEOBJECT" || mot == u"IMAGE" || mot == u"BINARY"
        || mot == u"VARBINARY" || mot == u"GENERAL")
        return ftBlob;
    // An unknown type is treated as a memo, like a column declared without a type.
    return ftWideMemo;
}

void TQELMoteurFichierSQLite::OublierTable(const QString& Table)
{
    if (TQELDataBase* base = QELDataBaseReliee())
        base->SupprimerTableIndexEnCache(Table);
    // The table also leaves the waiting list, or Rafraichir would reread a table that no longer
    // exists.
    FListeTablesModifie.removeAll(CleTableModifiee(Table));
}

void TQELMoteurFichierSQLite::MarquerTableModifiee(const QString& Table)
{
    // A table is listed once, whatever its case. The base's refresh flag is raised only when a
    // table joins the list, and Rafraichir lowers it after emptying the list.
    const QString cle = CleTableModifiee(Table);
    if (cle.isEmpty() || FListeTablesModifie.contains(cle, Qt::CaseInsensitive))
        return;
    if (TQELDataBase* base = QELDataBaseReliee())
        base->SetRafraichirBaseDeDonnees(true);
    FListeTablesModifie.append(cle);
    FListeTablesModifie.sort(Qt::CaseInsensitive);
}

void TQELMoteurFichierSQLite::Rafraichir()
{
    // SQLite shows a schema change to every connection at once: the
    // connection need not be opened again.
    QMutexLocker verrou(&Verrou());
    TQELDataBase* base = QELDataBaseReliee();
    while (!FListeTablesModifie.isEmpty()) {
        const QString table = FListeTablesModifie.first();
        if (base) {
            RelireStructureTable(table);
            RelireStructureIndex(table);
        }
        // Removed only once both rereadings have succeeded: if one throws, this table and those
        // after it stay listed and the flag stays up for the next call. Without a linked base the
        // list is simply emptied.
        FListeTablesModifie.removeFirst();
    }
    if (base) {
        base->SetRafraichirBaseDeDonnees(false);
        base->SupprimerQELDataSetRelie();
    }
}

QList<TQELMoteurFichierSQLite::TColonneCatalogue> TQELMoteurFichierSQLite::ColonnesCatalogue(const QString& Table)
{
    QMutexLocker verrou(&Verrou());
    std::unique_ptr<TQELRequeteSQLite> requete =
        ObtenirConnexion().Preparer(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"));
    requete->Lier(1, Table);
    // The rows are gathered first because typing any column needs the number of key columns in the
    // whole table. The pk value is a column's position in the key, from 1, and 0 outside it.
    QList<QStringList> lignes;
    int nbCle = 0;
    while (requete->Suivant()) {
        lignes << QStringList{requete->Texte(0), requete->Texte(1), requete->Texte(2)};
        nbCle += requete->Entier(2) > 0 ? 1 : 0;
    }
    QList<TColonneCatalogue> colonnes;
    for (const QStringList& l : std::as_const(lignes)) {
        TColonneCatalogue c;
        c.Nom = l[0];
        // A single INTEGER key is the row's own number: SQLite fills it.
        const bool cleEntiere = nbCle == 1 && l[2].toInt() > 0 && UpperCase(Trim(l[1])) == u"INTEGER";
        // With a key on two INTEGER columns nbCle is 2, so both become ftInteger; a key on one
        // INTEGER column becomes ftAutoInc. A key declared INT does not qualify either, since
        // SQLite ties only the exact word INTEGER to the rowid.
        c.Type = TypeColonne(l[1], cleEntiere, c.Taille);
        colonnes << c;
    }
    return colonnes;
}

QString TQELMoteurFichierSQLite::ChampAutoIncCatalogue(const QString& Table)
{
    for (const TColonneCatalogue& c : ColonnesCatalogue(Table))
        if (c.Type == ftAutoInc)
            return c.Nom;
    return QString();
}

void TQELMoteurFichierSQLite::RelireStructureTable(const QString& Table)
{
    // Used without a test: the caller must have checked that a base is linked, as Rafraichir does.
    // The same holds for RelireStructureIndex.
    TQELDataBase* base = QELDataBaseReliee();
    base->SupprimerStructureTable(Table);
    for (const TColonneCatalogue& c : ColonnesCatalogue(Table))
        base->AjouterStructureTable(Table, c.Nom, c.Taille, c.Type, true, false);
}

void TQELMoteurFichierSQLite::RelireStructureIndex(const QString& Table)
{
    TQELDataBase* base = QELDataBaseReliee();
    // The old entries are removed first, so that indexes dropped since the last reading do not
    // linger and the others are not added twice.
    base->SupprimerStructureIndex(Table);
    TQELConnexionSQLite& connexion = ObtenirConnexion();
    std::unique_ptr<TQELRequeteSQLite> requete = connexion.Preparer(
        QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE "
                       "ORDER BY rowid"));
    requete->Lier(1, Table);
    while (requete->Suivant()) {
        const QString genre = requete->Texte(0);
        const QString nom = requete->Texte(1);
        QString sql = Trim(requete->Texte(3));
        sql.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        sql.replace(u'\n', u' ');
        sql.remove(u'\t');
        const QString debut = UpperCase(sql);
        if (genre == u"index") {
            QString prop;
            // The indexes SQLite makes by itself for UNIQUE and PRIMARY KEY have no SQL text, so
            // they match neither form and are passed over. Those keys are read from the CREATE
            // TABLE text below instead.
            if (debut.startsWith(QStringLiteral("CREATE UNIQUE INDEX")))
                prop = QStringLiteral("U");
            else if (debut.startsWith(QStringLiteral("CREATE INDEX")))
                prop = QStringLiteral("D");
            else
                continue;
            // The program's name of the index: the catalogue name after its table's.
            const QString prefixe = Table + u'_';
            const qsizetype p = nom.indexOf(prefixe, 0, Qt::CaseInsensitive);
            // For table T, T_IX gives IX. An index whose name does not contain the prefix is
            // recorded with an empty name.
            const QString nomIndex = p < 0 ? QString() : nom.mid(p + prefixe.size());
            // The field list is what follows the first parenthesis, less the last one. From ("A"
            // DESC, "B") come the fields A;B and the orders D;C; where a field without DESC counts
            // as ascending.
            QString liste = sql.mid(sql.indexOf(u'(') + 1);
            if (liste.endsWith(u')'))
                liste.chop(1);
            liste.remove(u'"');
            liste.remove(u'[');
            liste.remove(u']');
            QStringList champs;
            QString ordres;
            for (const QString& element : liste.split(u',')) {
                const QString e = Trim(element);
                const qsizetype blanc = e.indexOf(u' ');
                champs << (blanc < 0 ? e : e.left(blanc));
                ordres += UpperCase(Trim(blanc < 0 ? QString() : e.mid(blanc))) == u"DESC" ? QStringLiteral("D;")
                                                                                           : QStringLiteral("C;");
            }
            base->AjouterStructureIndex(Table, nomIndex, prop, ordres, champs.join(u';'));
        } else if (genre == u"table" && debut.startsWith(QStringLiteral("CREATE TABLE"))) {
            for (const TCleDeclaree& cle : QELDialecteJet::ClesDeclarees(sql))
                base->AjouterStructureIndex(Table, cle.Nom, cle.Prop, cle.Ordres, cle.Champs);
        }
    }
}

// Adds a primary key to an existing table. SQLite's ALTER TABLE cannot do that, so the table is
// made again from its own CREATE text with the key added, and its indexes and triggers are
// replayed. With ExigerTableVide a table holding rows is refused; without it the rows are copied.
void TQELMoteurFichierSQLite::ReconstruireAvecClePrimaire(const QString& Table, const QString& Nom,
                                                          const QString& Champs, bool ExigerTableVide)
{
    TQELConnexionSQLite& connexion = ObtenirConnexion();
    const QString table = QELDialecteJet::Identifiant(Table);
    const QString messageNonVide =
        QStringLiteral("Impossible de créer la clé primaire sur une table non vide ou avec d'autres indexes");
    if (ExigerTableVide
        && connexion.Lignes(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" LIMIT 1")).size())
        throw TQELDALException(messageNonVide);
    // The other indexes and triggers of the table are made again after it.
    // (Statements are finished before the table changes: SQLite refuses to
    // drop a table its catalogue is being read for.)
    QStringList instructions;
    QString creation;
    {
        std::unique_ptr<TQELRequeteSQLite> autres = connexion.Preparer(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE AND type IN ('index', "
                           "'trigger') AND sql IS NOT NULL ORDER BY rowid"));
        autres->Lier(1, Table);
        while (autres->Suivant())
            if (!Trim(autres->Texte(0)).isEmpty())
                instructions << autres->Texte(0);
        std::unique_ptr<TQELRequeteSQLite> lecture = connexion.Preparer(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE AND type = 'table'"));
        lecture->Lier(1, Table);
        creation = lecture->Suivant() ? Trim(lecture->Texte(0)) : QString();
    }
    creation.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    creation.replace(u'\n', u' ');
    creation.remove(u'\t');
    // A table can have only one primary key, so a text that already mentions one is refused, as is
    // a table missing from the catalogue. Both checks come before any change to the file.
    if (creation.isEmpty() || UpperCase(creation).contains(QStringLiteral("PRIMARY KEY")))
        throw TQELDALException(QStringLiteral("Impossible de créer l'index primaire"));
    // The key is inserted by cutting the final parenthesis, which works only if the text ends with
    // it. A table with options after its columns, such as WITHOUT ROWID, is refused.
    if (!creation.endsWith(u')'))
        throw TQELDALException(messageNonVide);
    // With the name PK and the field A, CREATE TABLE T (A INTEGER) becomes CREATE TABLE T (A
    // INTEGER, CONSTRAINT "PK" PRIMARY KEY(A));
    creation.chop(1);
    creation +=
        QStringLiteral(", CONSTRAINT \"") + Nom + QStringLiteral("\" PRIMARY KEY(") + Champs + QStringLiteral("));");
    const QString ancienne = QELDialecteJet::Identifiant(Table + QStringLiteral("__QEL_ANCIENNE"));
    ExecuterAtomique([&] {
        if (ExigerTableVide) {
            connexion.Executer(QStringLiteral("DROP TABLE ") + table);
            connexion.Executer(creation);
        } else {
            // The rows go over to the new table, in the same columns.
            connexion.Executer(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" RENAME TO ") + ancienne);
            connexion.Executer(creation);
            // SELECT * copies by position, which holds because the new table comes from the old
            // one's text and has the same columns in the same order. Rows with duplicate keys make
            // this fail, and ExecuterAtomique then restores the table as it was.
            connexion.Executer(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT * FROM ") + ancienne);
            connexion.Executer(QStringLiteral("DROP TABLE ") + ancienne);
        }
        // Only now are the index names free: in SQLite they are unique in the file, and a renamed
        // table keeps its indexes until it is dropped. The triggers also return after the copy, so
        // they do not fire on the copied rows.
        for (const QString& instruction : std::as_const(instructions))
            connexion.Executer(instruction);
    });
}
