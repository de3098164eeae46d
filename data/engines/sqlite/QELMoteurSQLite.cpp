/*
 * Drives a local SQLite file through one connection that ObtenirConnexion creates and opens at
 * first need and that closing leaves ready to be reopened. A change of source closes it, so the
 * file in use follows FSource. Tables are created from field and index definitions, with the
 * primary key inside CREATE TABLE and the other indexes added after it. Each of those indexes is
 * stored as table_index, and PreparerDDL applies the same naming to CREATE INDEX and DROP INDEX
 * statements written as text, so both routes must keep building names alike.
 */
#include "data/engines/sqlite/QELMoteurSQLite.h"

#include "data/sql/QELAdaptationMoteur.h"
#include "data/sql/QELAdaptationSQL.h"
#include "data/database/QELClassesMoteur.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/sqlite/QELDialecteJet.h"

namespace {

// Removes one pair of brackets or double quotes, after trimming outside it; blanks inside the pair
// are kept. The length test is there because a lone quote both starts and ends with itself.
QString SansCrochets(QString Nom)
{
    Nom = Trim(Nom);
    if (Nom.size() >= 2
        && ((Nom.startsWith(u'[') && Nom.endsWith(u']')) || (Nom.startsWith(u'"') && Nom.endsWith(u'"'))))
        return Nom.mid(1, Nom.size() - 2);
    return Nom;
}

// A name written bare when SQLite reads it so, else quoted.
QString NomSQL(const QString& Nom)
{
    // ASCII letters, digits and underscores pass: T_IX stays bare, while a name with a space or an
    // accented letter goes through Identifiant.
    for (const QChar c : Nom)
        if (!(c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber())))
            return QELDialecteJet::Identifiant(Nom);
    return Nom;
}

} // namespace

TQELMoteurSQLite::TQELMoteurSQLite(QObject* Owner) : TQELMoteurFichierSQLite(Owner)
{ }

TQELMoteurSQLite::~TQELMoteurSQLite()
{
    // An exception leaving a destructor would end the program, so a failing close is only written
    // to the journal.
    try {
        FermerConnexion();
    } catch (const std::exception& e) {
        QELDALJournal::Signaler(QString::fromUtf8(e.what()));
    }
}

void TQELMoteurSQLite::EnregistrerClasse()
{
    QELClassesMoteur::Enregistrer(gmSQLite, [] { return std::make_unique<TQELMoteurSQLite>(); });
}

void TQELMoteurSQLite::SetSource(const QString& Source)
{
    // The base class takes the new source first, because ObtenirConnexion reads FSource when it
    // reopens.
    TQELMoteurFichierSQLite::SetSource(Source);
    // The next use opens the new file.
    if (FConnexion && FConnexion->Ouverte())
        FConnexion->Fermer();
}

void TQELMoteurSQLite::Configurer(const TConfigurationMoteur& Configuration)
{
    TQELMoteurFichierSQLite::Configurer(Configuration);
    // An empty name in the configuration leaves the one already set.
    if (!Configuration.NomBaseDeDonnees.isEmpty())
        SetNomBaseDeDonnees(Configuration.NomBaseDeDonnees);
}

TQELConnexionSQLite& TQELMoteurSQLite::ObtenirConnexion()
{
    // The object is made once and kept after a close, so a reference obtained earlier still points
    // to the same connection once it is reopened.
    if (!FConnexion)
        FConnexion = std::make_unique<TQELConnexionSQLite>();
    if (!FConnexion->Ouverte())
        FConnexion->Ouvrir(FSource);
    return *FConnexion;
}

void TQELMoteurSQLite::FermerConnexion()
{
    if (FConnexion)
        FConnexion->Fermer();
    // A block cannot outlive its connection: closing rolled it back.
    if (BlocTransactionnelActif())
        DesactiverBlocTransactionnel();
}

int TQELMoteurSQLite::Executer(const QString& Requete)
{
    NonGere(QStringLiteral("Executer"));
}

void TQELMoteurSQLite::EnvoyerRequeteParametree(const TQELQueryInfos& Infos)
{
    NonGere(QStringLiteral("EnvoyerRequeteParametree"));
}

QString TQELMoteurSQLite::DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour)
{
    int h, n, s, ms;
    DecodeTime(DateHeure, h, n, s, ms);
    // The date comes from the three integers and the time from DateHeure. One date part other than
    // zero is enough to count as a date. Milliseconds are dropped, so half a second past midnight
    // with no date gives "0".
    const bool date = Annee != 0 || Mois != 0 || Jour != 0;
    const bool heure = h != 0 || n != 0 || s != 0;
    if (date)
        return Format(QStringLiteral("DATETIME('%.4d-%.2d-%.2d %.2d:%.2d:%.2d')"), {Annee, Mois, Jour, h, n, s});
    // SQLite would put a time alone on 01/01/2000: it goes on the program's
    // day zero, as the program counts dates.
    if (heure)
        return Format(QStringLiteral("DATETIME('1899-12-30 %.2d:%.2d:%.2d')"), {h, n, s});
    return QStringLiteral("0");
}

QString TQELMoteurSQLite::TypeSQL(TFieldType Type, int Taille)
{
    // Taille matters to ftString alone; the other types ignore it.
    switch (Type) {
    case ftString: return Format(QStringLiteral("VARCHAR(%d)"), {Taille});
    case ftSmallint: return QStringLiteral("SMALLINT");
    case ftInteger:
    case ftAutoInc:
    case ftLargeint: return QStringLiteral("INTEGER");
    case ftWord: return QStringLiteral("BYTES");
    case ftBoolean: return QStringLiteral("BIT");
    case ftFloat: return QStringLiteral("FLOAT");
    case ftBCD:
    case ftMemo:
    case ftWideMemo: return QStringLiteral("TEXT");
    case ftDate:
    case ftDateTime: return QStringLiteral("DATETIME");
    default: break;
    }
    throw TQELDALException(QStringLiteral("%s n'est pas un DataType connue !"), {FieldTypeName(Type)});
}

QString TQELMoteurSQLite::DefinitionColonne(const QString& Nom, TFieldType Type, int Taille) const
{
    return Format(QStringLiteral("%s %s"), {Nom, TypeSQL(Type, Taille)});
}

void TQELMoteurSQLite::CreerTableEtIndex(const QString& table, const QStringList& colonnes, const TIndexDefs& index,
                                         bool AjouterIndex)
{
    // SQLite cannot add a primary key to an existing table, so the key has to be known before the
    // CREATE TABLE is built. The first index marked ixPrimary supplies it; its field list "A;B"
    // becomes PRIMARY KEY (A,B).
    QString cle;
    int primaire = -1;
    if (AjouterIndex)
        for (int i = 0; i < index.Count() && primaire < 0; ++i)
            if (index[i].Options & ixPrimary) {
                primaire = i;
                cle = Format(QStringLiteral(", CONSTRAINT \"%s\" PRIMARY KEY (%s)"),
                             {index[i].Name, QString(index[i].Fields).replace(u';', u',')});
            }
    // The key text brings its own leading comma, so an empty one adds nothing. Columns "A INTEGER"
    // and "B TEXT" with key PK on A give CREATE TABLE [T] (A INTEGER,B TEXT, CONSTRAINT "PK"
    // PRIMARY KEY (A)); before the types are adapted in place.
    QString creation = Format(QStringLiteral("CREATE TABLE [%s] (%s);"), {table, QString(colonnes.join(u',') + cle)});
    Jet2SQLite::AdapterTypesColonnes(creation);
    ExecuterAtomique([&] {
        ExecuterStockage(creation);
        if (!AjouterIndex)
            return;
        for (int i = 0; i < index.Count(); ++i) {
            // The key already exists through its constraint. A further index marked ixPrimary is
            // not skipped: it is created as a unique or plain index according to ixUnique.
            if (i == primaire)
                continue;
            const QString modele = (index[i].Options & ixUnique) ? QStringLiteral("CREATE UNIQUE INDEX %s ON %s (%s)")
                                                                 : QStringLiteral("CREATE INDEX %s ON %s (%s)");
            // SQLite index names are shared by the whole database, so the table prefix lets two
            // tables each have an index IX, stored as T1_IX and T2_IX.
            ExecuterStockage(Format(
                modele,
                {NomSQL(table + u'_' + index[i].Name), NomSQL(table), QString(index[i].Fields).replace(u';', u',')}));
        }
    });
}

void TQELMoteurSQLite::ViderTable(const QString& NomTable)
{
    QMutexLocker verrou(&Verrou());
    ExecuterStockage(Format(QStringLiteral("DELETE FROM [%s]"), {NomTable}));
}

void TQELMoteurSQLite::Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Ajouter"), DataSet->NomTable(false));
    ExecuterSQL(DataSet, RequeteInsert(DataSet, Valeurs), {});
}

// Leaves Requete in one of three states: rewritten with the stored index name, untouched when the
// statement is not recognised, or empty when a table rebuild has taken its place.
void TQELMoteurSQLite::PreparerDDL(QString& Requete)
{
    // The work is done on a copy, flattened to one line so that the searches for blanks and " ON "
    // also work on a statement written over several lines.
    QString s = Requete;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\n', u' ');
    s.replace(u'\r', u' ');
    s.remove(u'\t');
    s = Trim(s);
    const QString haut = UpperCase(s);

    if (haut.startsWith(QStringLiteral("DROP INDEX "))) {
        // Indexes are stored under their table's name: "DROP INDEX IX ON T"
        // (or IX alone once the rewriting dropped ON T) drops T_IX.
        QString reste = Trim(s.mid(11));
        QString table;
        // For "[IX] ON [T]" the match is at 4, so the table is read from 8 and the index name is
        // what comes before 4, giving T_IX.
        const qsizetype on = UpperCase(reste).indexOf(QStringLiteral(" ON "));
        if (on >= 0) {
            table = SansCrochets(reste.mid(on + 4));
            reste = reste.left(on);
        }
        const QString nom = SansCrochets(reste);
        TQELConnexionSQLite& connexion = ObtenirConnexion();
        // NOCASE follows SQLite, which ignores the case of ASCII letters in names.
        auto existe = [&](const QString& Index) {
            auto r = connexion.Preparer(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE"));
            r->Lier(1, Index);
            return r->Suivant();
        };
        QString stocke = nom;
        // With a table given, the stored name is built without consulting the catalogue. Without
        // one, an index stored under exactly this name wins over a prefixed one.
        if (!table.isEmpty())
            stocke = table + u'_' + nom;
        else if (!existe(nom)) {
            // Looks for an index whose name is its own table's name, an underscore and the given
            // name: IX finds T_IX on table T.
            auto r = connexion.Preparer(
                QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name || '_' || ?1 = name "
                               "COLLATE NOCASE"));
            r->Lier(1, nom);
            QStringList trouves;
            while (r->Suivant())
                trouves << r->Texte(0);
            // Several tables may have an index of this name, and picking one could drop the wrong
            // index. With no match or several, the name stays as given and SQLite reports that it
            // does not exist.
            if (trouves.size() == 1)
                stocke = trouves.first();
        }
        Requete = QStringLiteral("DROP INDEX ") + NomSQL(stocke);
        return;
    }

    QString genre;
    if (haut.startsWith(QStringLiteral("CREATE UNIQUE INDEX ")))
        genre = QStringLiteral("CREATE UNIQUE INDEX");
    else if (haut.startsWith(QStringLiteral("CREATE INDEX ")))
        genre = QStringLiteral("CREATE INDEX");
    else
        return;
    QString apres = Trim(s.mid(genre.size()));
    const qsizetype blanc = apres.indexOf(u' ');
    if (blanc < 0)
        return;
    // For "CREATE UNIQUE INDEX IX ON T (A)", the name is IX and the rest "ON T (A)". The
    // parenthesis is at 5, so the table is the two characters from 3, trimmed to T, and the result
    // is CREATE UNIQUE INDEX T_IX ON T (A).
    const QString nom = SansCrochets(apres.left(blanc));
    const QString reste = Trim(apres.mid(blanc));
    const qsizetype ouvre = reste.indexOf(u'(');
    if (!UpperCase(reste).startsWith(QStringLiteral("ON ")) || ouvre < 0)
        return;
    const QString table = SansCrochets(reste.mid(3, ouvre - 3));

    if (!reste.contains(QStringLiteral("WITH PRIMARY"))) {
        Requete = genre + u' ' + NomSQL(table + u'_' + nom) + u' ' + reste;
        return;
    }
    // The key of the table: the fields between the parenthesis after the
    // table's name and the one that matches it.
    int profondeur = 0;
    // Depth is counted so that a nested parenthesis does not end the list. In "ON T (A, B) WITH
    // PRIMARY" the list opens at 5 and closes at 10, which gives "A, B". If nothing closes it, the
    // rest of the text is taken.
    qsizetype ferme = -1;
    for (qsizetype i = ouvre; i < reste.size() && ferme < 0; ++i) {
        if (reste.at(i) == u'(')
            ++profondeur;
        else if (reste.at(i) == u')' && --profondeur == 0)
            ferme = i;
    }
    const QString champs = reste.mid(ouvre + 1, (ferme < 0 ? reste.size() : ferme) - ouvre - 1);
    // SQLite has no WITH PRIMARY clause, so the rebuild replaces the statement and none is left in
    // Requete.
    ReconstruireAvecClePrimaire(table, nom, champs, true);
    Requete.clear();
}
