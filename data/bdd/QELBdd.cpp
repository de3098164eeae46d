/*
 * Opens connections, runs statements and reads values for callers that hold a database object or
 * know only its name. Reads share one chain: NomSQL checks and quotes the names, Lire opens the
 * rows, and NbLignes, Nombre or ValeurChamp reduce them to a count or a value. Statements go
 * straight to the engine or through a TQELQuery. Functions that create an object return a
 * unique_ptr, so an error on the way frees it. The table locks at the end share two mutexes across
 * the whole process.
 */
#include "data/bdd/QELBdd.h"

#include "data/database/QELClassesMoteur.h"
#include "data/journal/QELDALJournal.h"
#include "data/datasets/Field.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/datasets/QELMemTable.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/tables/QELQuery.h"
#include "data/sql/QELTexteSQL.h"
#include "foundation/text/QELChaine.h"
#include "foundation/files/QELFichier.h"
#include "foundation/text/QELValSQL.h"

#include <QThread>

#include <algorithm>
#include <mutex>

QString QELBdd::ExtraireOrdre(const QString& Requete)
{
    return QELTexteSQL::ExtraireOrdre(Requete);
}

namespace {

bool ContientJoker(const QString& S)
{
    return S.contains(QLatin1String("[#]")) || S.contains(QLatin1String("[?]")) || S.contains(QLatin1String("[*]"));
}

// Works on its own copy, as S is passed by value: 'N[#]1' becomes 'N#1'.
QString SansJokers(QString S)
{
    S.replace(QLatin1String("[#]"), QLatin1String("#"));
    S.replace(QLatin1String("[?]"), QLatin1String("?"));
    S.replace(QLatin1String("[*]"), QLatin1String("*"));
    return S;
}

} // namespace

QString QELBdd::DesEchapperJokers(const QString& Requete)
{
    // This test comes before any trimming, so a statement without escapes is returned exactly as
    // given.
    if (!ContientJoker(Requete))
        return Requete;
    const QString debut = UpperCase(Requete.left(6));
    if (debut != u"INSERT" && debut != u"UPDATE")
        return Requete;
    const QString s = TrimLeft(Requete);
    if (debut == u"INSERT")
        return SansJokers(s);
    const QString majuscules = UpperCase(s);
    // The position found in the upper-cased copy is then used on s, which relies on both having
    // the same length.
    const qsizetype where = majuscules.indexOf(QLatin1String("WHERE"));
    if (where < 0)
        return SansJokers(s);
    // With a second WHERE, the end of the SET part is not decided here, so the escapes stay.
    if (majuscules.indexOf(QLatin1String("WHERE"), where + 1) >= 0)
        return s;
    // In UPDATE T SET A='[#]' WHERE B LIKE '[*]', the SET part becomes A='#' while the condition
    // keeps '[*]', where the escape still has its meaning.
    return SansJokers(s.left(where)) + s.mid(where);
}

QStringList QELBdd::DecouperScript(const QStringList& Lignes)
{
    QStringList requetes;
    QString courante;
    for (const QString& brute : Lignes) {
        const QString ligne = Trim(brute);
        // A comment line in the middle of a statement is dropped without ending it.
        if (ligne.isEmpty() || ligne.startsWith(QLatin1String("--")))
            continue;
        courante = courante.isEmpty() ? ligne : courante + u' ' + ligne;
        // Only a ";" at the end of a trimmed line closes a statement, and it stays in the text.
        // The lines "INSERT INTO T" and "VALUES (1);" give one statement, and so does the single
        // line "A; B;".
        if (courante.endsWith(u';')) {
            requetes.append(courante);
            courante.clear();
        }
    }
    // A script whose last statement lacks its semicolon still means it.
    if (!courante.isEmpty())
        requetes.append(courante);
    return requetes;
}

QString QELBdd::TDateTimeToStr(TDateTime D)
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(D, annee, mois, jour);
    return QStringLiteral("DATE('%1-%2-%3')").arg(annee).arg(mois).arg(jour);
}

// ---- Connections ---------------------------------------------------------------------

namespace {

void Tracer(const QString& Methode, const QString& Texte)
{
    QELDALJournal::Ecrire(Methode, Texte);
}

// The file name of a path given with "\" or "/" separators.
QString NomFichier(const QString& Chemin)
{
    // Without any separator lastIndexOf gives -1, so the cut starts at 0 and the whole text is
    // kept. "C:\data\app.mdb" gives "app.mdb".
    QString s = Chemin;
    s.replace(u'\\', u'/');
    return s.mid(s.lastIndexOf(u'/') + 1);
}

} // namespace

std::unique_ptr<TQELDataBase> QELBdd::CreerConnexion(const QString& DataBase, const QString& Nom, bool Ouvrir,
                                                     const QString& Mdp, const QString& RepFichStruct,
                                                     const QString& FichStruct, const QString& Utilisateur)
{
    auto base = std::make_unique<TQELDataBase>();
    base->SetDatabaseName(Nom);
    base->SetRepertoireStructure(RepFichStruct);
    if (!FichStruct.isEmpty()) {
        base->SetNomFichierStruct(FichStruct);
    } else {
        const QString fichier = NomFichier(DataBase);
        const qsizetype point = fichier.indexOf(u'.');
        // The cut is at the first dot, not the last: "app.v2.mdb" gives "DB_app".
        base->SetNomFichierStruct(QStringLiteral("DB_") + (point < 0 ? fichier : fichier.left(point)));
    }
    // The text of DataBase serves twice: ChoisirClasseMoteur picks the engine's class from it,
    // then the engine receives it as its source.
    base->CreerMoteur(ChoisirClasseMoteur(DataBase), DataBase, Mdp, Nom, QString(), Utilisateur);
    Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("\r\n") + DataBase);
    if (Ouvrir) {
        // If opening fails the exception leaves with the half-built database destroyed: the caller
        // never receives a closed one in its place.
        base->Open();
        Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("Base ouverte"));
    }
    return base;
}

std::unique_ptr<TQELDataBase> QELBdd::CreerConnexionMariaDB(const QString& NomConnexion, const QString& HostConnexion,
                                                            const QString& PortConnexion, const QString& UtilConnexion,
                                                            const QString& MdpConnexion, const QString& RepBase,
                                                            const QString& NomFicStruct, bool Connecter)
{
    TConfigurationMoteur c;
    c.NomBaseDeDonnees = NomConnexion;
    c.Hote = HostConnexion;
    // Converted before any object is created, so a bad port raises with nothing to undo.
    c.Port = QELChaine::ConvertirEnEntier(PortConnexion, true);
    c.Utilisateur = UtilConnexion;
    c.MotDePasse = MdpConnexion;
    // The lambda holds c by reference, which is sound because CreerConnexionMoteur calls it before
    // returning and does not keep it.
    return CreerConnexionMoteur(gmMySQL, RepBase, NomFicStruct, NomConnexion, Connecter,
                                [&](TQELDAL& Moteur) { Moteur.Configurer(c); });
}

std::unique_ptr<TQELDataBase> QELBdd::CreerConnexionWebService(const QString& UrlConnexion, const QString& NomConnexion,
                                                               const QString& RepBase, const QString& NomFicStruct,
                                                               bool Connecter)
{
    TConfigurationMoteur c;
    c.Url = UrlConnexion;
    c.NomBaseDeDonnees = NomConnexion;
    // The time-out is set in the same callback as the configuration, hence before the connection
    // is opened.
    return CreerConnexionMoteur(gmWebService, RepBase, NomFicStruct, NomConnexion, Connecter, [&](TQELDAL& Moteur) {
        Moteur.Configurer(c);
        Moteur.SetTimeOut(tmLong);
    });
}

// Common path of the two server connections. The engine must exist before Regler can set it up,
// and Regler must have run before SetConnected, which would otherwise connect without host, URL or
// user.
std::unique_ptr<TQELDataBase> QELBdd::CreerConnexionMoteur(TGenreMoteur Genre, const QString& RepBase,
                                                           const QString& NomFicStruct, const QString& NomStructure,
                                                           bool Connecter, const std::function<void(TQELDAL&)>& Regler)
{
    auto base = std::make_unique<TQELDataBase>();
    base->SetRepertoireStructure(RepBase);
    base->CreerMoteur(QELClassesMoteur::Classe(Genre));
    Regler(*base->Moteur());
    // The default name carries its extension here, unlike the one CreerConnexion builds: "ventes"
    // gives "DB_ventes.STRUCT".
    base->SetNomFichierStruct(NomFicStruct.isEmpty() ? QStringLiteral("DB_%1.STRUCT").arg(NomStructure) : NomFicStruct);
    base->SetConnected(Connecter);
    return base;
}

// Each check protects the next one, which reads through the pointer just tested. The pointer
// returned is borrowed: the caller must not delete it.
TQELDataBase* QELBdd::ObtenirDataBase(const QString& Base)
{
    TQELDataBase* dataBase = TrouverBaseParNom(Base);
    if (!dataBase)
        throw TQELDALException(QStringLiteral("Base de données \"%s\" manquante !"), {Base});
    if (!dataBase->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur d'attribué pour %s !"), {dataBase->Name()});
    if (dataBase->Moteur()->Genre() != gmJet)
        throw TQELDALException(QStringLiteral("Moteur ne correspond pas à un moteur Jet !"));
    return dataBase;
}

// DataBase must not be null, as its name is read for the trace. If the second step fails, the
// exception passes to the caller and the first connection is already closed.
void QELBdd::RafraichirDataBase(TQELDataBase* DataBase)
{
    Tracer(QStringLiteral("RafraichirDataBase"), DataBase->DatabaseName());
    DataBase->SetConnected(false);
    DataBase->SetConnected(true);
}

// The two steps fail differently: an error in CREATE DATABASE is raised and the script never
// starts, while the errors of the script's statements are collected and returned.
QString QELBdd::CreerBase(TQELDataBase* MySQLDataBasePourCreation, TQELDataBase* MySQLDataBaseDestination,
                          const QString& Base, const QString& FichierSQL)
{
    // The name is quoted whatever it holds; the bases of the program are
    // in utf8mb4 like everything else on the server.
    ExecuterSQL(MySQLDataBasePourCreation,
                QStringLiteral("CREATE DATABASE ") + TQELMoteurMySQL::NomQuote(Base.toLower())
                    + QStringLiteral(" CHARACTER SET utf8mb4;"));
    QString erreurs;
    if (!FichierSQL.isEmpty())
        ExecuterRequeteFichier(MySQLDataBaseDestination, FichierSQL, erreurs);
    return erreurs;
}

// ---- Statements ------------------------------------------------------------------------

namespace {

// Turns a null database or a missing engine into a clear exception. The result is never null, so
// callers use it unchecked, and some call it only for these checks.
TQELDAL* MoteurDe(TQELDataBase* Base)
{
    if (!Base)
        throw Exception(QStringLiteral("\"QELDataBase\" non renseignée !"));
    if (!Base->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%s\" !"),
                               {Base->DatabaseName()});
    return Base->Moteur();
}

} // namespace

void QELBdd::ExecuterSQL(TQELDataBase* Base, const QString& Requete)
{
    // Must come before the trace, which reads through Base.
    TQELDAL* moteur = MoteurDe(Base);
    Tracer(QStringLiteral("ExecuterSQL (QEL)"), Base->DatabaseName() + u'|' + Requete);
    moteur->EnvoyerRequete(Requete);
}

void QELBdd::ExecuterRequeteFichier(TQELDataBase* Base, const QString& Fichier, QString& Erreurs)
{
    if (!Base)
        throw Exception(QStringLiteral("\"QELDataBase\" non renseignée !"));
    // Cleared first, so that the text describes this run only and not an earlier one.
    Erreurs.clear();
    if (!QELFichier::Existe(Fichier)) {
        Erreurs = Format(QStringLiteral("Fichier \"%s\" non trouvé !"), {Fichier});
        return;
    }
    // Opening and the engine check stand outside the loop's try: their failures are raised to the
    // caller, not added to Erreurs.
    if (!Base->Connected())
        Base->Open();
    TQELDAL* moteur = MoteurDe(Base);
    // A script is written for its base's server: each engine sends it its
    // own way.
    for (const QString& requete : DecouperScript(QELFichier::LireLignes(Fichier))) {
        // The try covers one statement at a time, which is what lets the next ones run after a
        // failure. Those already done are not undone here.
        try {
            moteur->EnvoyerRequeteScript(requete);
        } catch (const std::exception& e) {
            if (!Erreurs.isEmpty())
                Erreurs += QStringLiteral("\r\n");
            Erreurs += MessageDe(e);
        }
    }
}

QString QELBdd::NomTableTemp(TQELDataBase* Base, const QString& NomTable)
{
    // The name reaches the statement quoted: one made to escape its quotes
    // is refused with the others.
    const bool controle = std::any_of(NomTable.cbegin(), NomTable.cend(),
                                      [](QChar C) { return C.unicode() < 0x20 || C.unicode() == 0x7F; });
    // The prefix is compared with its case, so "tmp_X" is refused. The backquote and the square
    // brackets are refused because they delimit quoted names.
    if (!NomTable.startsWith(QLatin1String("TMP_")) || NomTable.contains(u'`') || NomTable.contains(u'[')
        || NomTable.contains(u']') || controle)
        throw EDetruireTableTemp(Format(QStringLiteral("Nom de table temporaire incorrect \"%s\" ! "), {NomTable}));
    // The engine is asked only once the name is accepted, so a bad name raises EDetruireTableTemp
    // even when Base is null.
    return MoteurDe(Base)->NomTableMotReserve(NomTable);
}

void QELBdd::DetruireTableTemp(TQELDataBase* Base, const QString& NomTable)
{
    // The trace is written before any check, hence the test for a null Base; the exception comes
    // from the next line.
    Tracer(QStringLiteral("DetruireTableTemp (QEL)"), (Base ? Base->DatabaseName() : QString()) + u'|' + NomTable);
    ExecuterSQL(Base, QStringLiteral("DROP TABLE IF EXISTS ") + NomTableTemp(Base, NomTable));
}

// ---- Names and reads ---------------------------------------------------------------------

QString QELBdd::NomSQL(TQELDAL* Moteur, const QString& Nom, bool EstChamp)
{
    // These characters could close a quoted name, open a literal or end the statement. They are
    // refused rather than escaped, and so are control characters.
    static const QString interdits = QStringLiteral("`[]\"';");
    const QString n = Trim(Nom);
    bool correct = !n.isEmpty();
    for (const QChar c : n)
        if (c.unicode() < 0x20 || interdits.contains(c))
            correct = false;
    // A dot separates qualifiers: "ventes.clients" has two parts, each quoted on its own. "a..b"
    // and ".b" hold an empty part and are refused.
    const QStringList parties = n.split(u'.');
    for (const QString& partie : parties)
        if (Trim(partie).isEmpty())
            correct = false;
    if (!correct)
        throw TQELDALException(QStringLiteral("Nom incorrect \"%s\" !"), {Nom});
    QStringList quotees;
    for (int i = 0; i < parties.size(); ++i) {
        const QString partie = Trim(parties.at(i));
        // Only the last part can be a column: with EstChamp, "T.C" has T quoted as a table and C
        // as a field.
        quotees.append(EstChamp && i == parties.size() - 1 ? Moteur->NomChampMotReserve(partie)
                                                           : Moteur->NomTableMotReserve(partie));
    }
    return quotees.join(u'.');
}

namespace {

// Raises for an unknown name, so the pointer returned is never null.
TQELDataBase* BaseParNom(const QString& Nom)
{
    TQELDataBase* base = TrouverBaseParNom(Nom);
    if (!base)
        throw TQELDALException(QStringLiteral("Base de données \"%s\" manquante !"), {Nom});
    return base;
}

// The rows of a statement in the program's dialect, read into a dataset
// positioned on the first one.
std::unique_ptr<TQELDataSet> Lire(TQELDataBase* Base, const QString& Requete)
{
    // Called for its checks alone: without them a null Base would be used on the next line.
    MoteurDe(Base);
    return Base->OuvrirLecture(Requete);
}

// The rows are opened and counted on this side. The dataset is a temporary that lives until the
// count has been taken.
int NbLignes(TQELDataBase* Base, const QString& Requete)
{
    return Lire(Base, Requete)->RecordCount();
}

// The whole number of one column of the first row (0 when no row).
int Nombre(TQELDataBase* Base, const QString& Requete, const QString& Champ)
{
    auto l = Lire(Base, Requete);
    // The 0 stands only for an absent row. When there is one, its text goes through StrToInt.
    return l->IsEmpty() ? 0 : StrToInt(Trim(l->FieldByName(Champ)->AsString()));
}

QString Table(TQELDataBase* Base, const QString& Nom)
{
    return QELBdd::NomSQL(MoteurDe(Base), Nom);
}

QString Champ(TQELDataBase* Base, const QString& Nom)
{
    return QELBdd::NomSQL(MoteurDe(Base), Nom, true);
}

// LitteralCle is placed in the statement as it stands: the caller must pass a finished SQL
// literal, made by QELValSQLJet::Texte for a text or by Entier for a number.
QString ValeurChamp(TQELDataBase* Base, const QString& NomTable, const QString& Cle, const QString& LitteralCle,
                    const QString& NomChamp)
{
    auto l = Lire(Base,
                  QStringLiteral("SELECT ") + Champ(Base, NomChamp) + QStringLiteral(" FROM ") + Table(Base, NomTable)
                      + QStringLiteral(" WHERE (") + Champ(Base, Cle) + QStringLiteral(" = ") + LitteralCle + u')');
    // Only the first row counts when several match. An empty text means either no row or an empty
    // value, and the caller cannot tell which.
    return l->IsEmpty() ? QString() : l->Fields(0)->AsString();
}

QString Entier(int Valeur)
{
    return QString::number(Valeur);
}

} // namespace

// ---- Existence tests -------------------------------------------------------------------------

bool QELBdd::ExisteTable(const QString& Base, const QString& NomTable)
{
    Tracer(QStringLiteral("ExisteTable"), Base + u' ' + NomTable);
    // The table is tried rather than looked up. Any failure answers false, including an unknown
    // database or a refused name, so false does not prove that the table is missing.
    try {
        TQELDataBase* b = BaseParNom(Base);
        // The dataset is dropped at once: opening it without an exception is the whole test, so an
        // empty table exists too.
        Lire(b, QStringLiteral("SELECT TOP 1 * FROM ") + Table(b, NomTable));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Unlike the overload by name, this one catches nothing: a null base or a failed read raises.
// DATABASE() limits the search to the current base, and the name is compared as a text, without
// going through NomSQL.
bool QELBdd::ExisteTable(TQELDataBase* Base, const QString& NomTable)
{
    Tracer(QStringLiteral("ExisteTable (QEL)"), (Base ? Base->DatabaseName() : QString()) + u' ' + NomTable);
    // Compared with "=" in the catalogue: LIKE would read "_", "%" (and, once
    // rewritten, "?" and "*") in the name as wildcards.
    return NbLignes(Base,
                    QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                   "DATABASE() AND TABLE_NAME = ")
                        + QELValSQLJet::Texte(NomTable))
        >= 1;
}

bool QELBdd::ExisteChamp(TQELDataBase* Base, const QString& NomTable, const QString& NomChamp)
{
    Tracer(QStringLiteral("ExisteChamp (QEL)"),
           (Base ? Base->DatabaseName() : QString()) + u' ' + NomTable + u' ' + NomChamp);
    Table(Base, NomTable); // refuses a name that is none
    const QString nom = Trim(NomTable);
    // "arch.clients" is looked up as table clients in schema arch. Without a dot, point is -1, so
    // mid(point + 1) below keeps the whole name and the schema is the current base.
    const qsizetype point = nom.indexOf(u'.');
    const QString schema = point < 0 ? QStringLiteral("DATABASE()") : QELValSQLJet::Texte(Trim(nom.left(point)));
    // The catalogue has one row per column of a table, so a column that exists gives exactly one.
    return NbLignes(Base,
                    QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") + schema
                        + QStringLiteral(" AND TABLE_NAME = ") + QELValSQLJet::Texte(Trim(nom.mid(point + 1)))
                        + QStringLiteral(" AND COLUMN_NAME = ") + QELValSQLJet::Texte(NomChamp))
        == 1;
}

bool QELBdd::ExisteIndex(TQELDataBase* Base, const QString& NomTable, const QString& Index)
{
    Tracer(QStringLiteral("ExisteIndex (QEL)"),
           (Base ? Base->DatabaseName() : QString()) + u' ' + NomTable + u' ' + Index);
    // One row per column of the index: an index on several columns exists
    // as much as one on a single column.
    return NbLignes(Base,
                    QStringLiteral("show index from ") + Table(Base, NomTable) + QStringLiteral(" where Key_Name = ")
                        + QELValSQLJet::Texte(Index))
        >= 1;
}

bool QELBdd::ExisteClause(TQELDataBase* Base, const QString& NomTable, const QString& ClauseWhere)
{
    // ClauseWhere follows the table name as written: it must bring its own WHERE keyword, with its
    // values already quoted. An empty clause asks whether the table has any row.
    return NbLignes(Base, QStringLiteral("SELECT TOP 1 TRUE FROM ") + Table(Base, NomTable) + u' ' + ClauseWhere) >= 1;
}

bool QELBdd::ExisteClause(const QString& Base, const QString& NomTable, const QString& ClauseWhere)
{
    return ExisteClause(BaseParNom(Base), NomTable, ClauseWhere);
}

// The value is compared as a text literal; the overload taking an int writes a bare number
// instead. TOP 1 is enough, since only the presence of a row matters.
bool QELBdd::ExisteValeur(TQELDataBase* Base, const QString& NomTable, const QString& NomChamp, const QString& Valeur)
{
    return NbLignes(Base,
                    QStringLiteral("SELECT TOP 1 TRUE FROM ") + Table(Base, NomTable) + QStringLiteral(" WHERE (")
                        + Champ(Base, NomChamp) + QStringLiteral(" = ") + QELValSQLJet::Texte(Valeur) + u')')
        >= 1;
}

// Builds its own statement instead of calling the overload above. It selects the text 'TRUE' and
// not the constant, which changes nothing here as only the rows are counted.
bool QELBdd::ExisteValeur(const QString& Base, const QString& NomTable, const QString& NomChamp, const QString& Valeur)
{
    TQELDataBase* b = BaseParNom(Base);
    return NbLignes(b,
                    QStringLiteral("SELECT TOP 1 'TRUE' FROM ") + Table(b, NomTable) + QStringLiteral(" WHERE (")
                        + Champ(b, NomChamp) + QStringLiteral(" = ") + QELValSQLJet::Texte(Valeur) + u')')
        >= 1;
}

bool QELBdd::ExisteValeur(TQELDataBase* Base, const QString& NomTable, const QString& NomChamp, int Valeur)
{
    return NbLignes(Base,
                    QStringLiteral("SELECT TOP 1 TRUE FROM ") + Table(Base, NomTable) + QStringLiteral(" WHERE (")
                        + Champ(Base, NomChamp) + QStringLiteral(" = ") + Entier(Valeur) + u')')
        >= 1;
}

bool QELBdd::ExisteValeur(const QString& Base, const QString& NomTable, const QString& NomChamp, int Valeur)
{
    return ExisteValeur(BaseParNom(Base), NomTable, NomChamp, Valeur);
}

// ---- Counts ------------------------------------------------------------------------------------

int QELBdd::CompterNbEnregTable(const QString& BDD, const QString& NomTable)
{
    Tracer(QStringLiteral("CompterNbEnregTable"), BDD + u'|' + NomTable);
    TQELDataBase* base = BaseParNom(BDD);
    int nb = 0;
    int idx = -1;
    // An index table already in the cache gives its count without a query to the server.
    if (base->TableIndexEnCache(NomTable, idx))
        nb = base->ObtenirTableIndexEnCache(idx)->RecordCount();
    // Reached when the table is not cached, but also when the cached one is empty: a zero from the
    // cache is not taken as final and is checked on the server.
    if (nb == 0)
        nb = Nombre(base, QStringLiteral("SELECT COUNT(*) AS NB_ENREG FROM ") + Table(base, NomTable),
                    QStringLiteral("NB_ENREG"));
    return nb;
}

// Always asks the server, where the overload by name may answer from the cache, so the two can
// differ while a cached table is out of date.
int QELBdd::CompterNbEnregTable(TQELDataBase* Base, const QString& NomTable)
{
    Tracer(QStringLiteral("CompterNbEnregTable (QEL)"), (Base ? Base->DatabaseName() : QString()) + u'|' + NomTable);
    return Nombre(Base, QStringLiteral("SELECT COUNT(*) AS NB_ENREG FROM ") + Table(Base, NomTable),
                  QStringLiteral("NB_ENREG"));
}

// Opens the full result to count it, at a cost that grows with the rows. A statement that is
// itself a SELECT COUNT(*) gives 1, its single row, and not the number it computed.
int QELBdd::CompterNbEnregRequete(TQELDataBase* Base, const QString& Requete)
{
    return NbLignes(Base, Requete);
}

int QELBdd::CompterNbEnregRequete(const QString& BDD, const QString& Requete)
{
    return NbLignes(BaseParNom(BDD), Requete);
}

// ---- Single values --------------------------------------------------------------------------

QString QELBdd::RecupererValeurChampStr(TQELDataBase* Base, const QString& NomTable, const QString& Cle,
                                        const QString& ValeurCle, const QString& NomChamp)
{
    // The key is quoted as a text here, while the next overload writes an int key bare; each suits
    // a key column of its own type.
    return ValeurChamp(Base, NomTable, Cle, QELValSQLJet::Texte(ValeurCle), NomChamp);
}

QString QELBdd::RecupererValeurChampStr(TQELDataBase* Base, const QString& NomTable, const QString& Cle, int ValeurCle,
                                        const QString& NomChamp)
{
    return ValeurChamp(Base, NomTable, Cle, Entier(ValeurCle), NomChamp);
}

QString QELBdd::RecupererValeurChampStr(const QString& Base, const QString& NomTable, const QString& Cle,
                                        const QString& ValeurCle, const QString& NomChamp)
{
    return RecupererValeurChampStr(BaseParNom(Base), NomTable, Cle, ValeurCle, NomChamp);
}

QString QELBdd::RecupererValeurChampStr(const QString& Base, const QString& NomTable, const QString& Cle, int ValeurCle,
                                        const QString& NomChamp)
{
    return RecupererValeurChampStr(BaseParNom(Base), NomTable, Cle, ValeurCle, NomChamp);
}

Currency QELBdd::RecupererValeurChampCurr(const QString& Base, const QString& NomTable, const QString& Cle,
                                          const QString& ValeurCle, const QString& NomChamp)
{
    const QString texte = RecupererValeurChampStr(Base, NomTable, Cle, ValeurCle, NomChamp);
    // No row and an empty value both give zero, so a caller who must tell them apart has to test
    // the row's existence first.
    return texte.isEmpty() ? Currency() : StrToCurr(texte);
}

int QELBdd::RecupererValeurChampInteger(const QString& Base, const QString& NomTable, const QString& Cle,
                                        const QString& ValeurCle, const QString& NomChamp)
{
    const QString texte = RecupererValeurChampStr(Base, NomTable, Cle, ValeurCle, NomChamp);
    // Same rule as for the currency: an empty text is 0, whether the row is missing or its field
    // empty. StrToInt sees only a text that holds something.
    return texte.isEmpty() ? 0 : StrToInt(texte);
}

bool QELBdd::ValeurEstChampBoolean(const QString& Base, const QString& NomTable, const QString& Cle,
                                   const QString& ValeurCle, const QString& NomChamp)
{
    // The field is compared in its text form, upper-cased, with the French word for true. A
    // missing row compares as an empty text.
    return UpperCase(RecupererValeurChampStr(Base, NomTable, Cle, ValeurCle, NomChamp))
        == QELValSQL::BooleenFrancais(true);
}

bool QELBdd::ValeurEstChampBoolean(const QString& Base, const QString& NomTable, const QString& Cle, int ValeurCle,
                                   const QString& NomChamp)
{
    return UpperCase(RecupererValeurChampStr(Base, NomTable, Cle, ValeurCle, NomChamp))
        == QELValSQL::BooleenFrancais(true);
}

// ---- Server connections -------------------------------------------------------------------------

int QELBdd::CompterNbUtilisateurConnecteDossierWeb(TQELDataBase* Base)
{
    // Checked first because the name of the database is read on the next line.
    MoteurDe(Base);
    const QString nomBase = Base->DatabaseName();
    // Asks whether the server offers the process list as a table. If it does, the server filters
    // and counts; otherwise the rows of SHOW PROCESSLIST are filtered below by the same two
    // conditions: same base, and not asleep.
    if (Nombre(
            Base,
            QStringLiteral("SELECT COUNT(*) AS NB FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = \"PROCESSLIST\""),
            QStringLiteral("NB"))
        >= 1)
        return Nombre(Base,
                      QStringLiteral("SELECT COUNT(*) AS NB FROM INFORMATION_SCHEMA.PROCESSLIST WHERE DB = ")
                          + QELValSQLJet::Texte(nomBase) + QStringLiteral(" AND COMMAND <> \"Sleep\""),
                      QStringLiteral("NB"));
    auto l = Lire(Base, QStringLiteral("SHOW PROCESSLIST"));
    // FindField gives null for a column that is absent. Without both columns nothing can be
    // compared and the count stays 0.
    TField* db = l->FindField(QStringLiteral("db"));
    TField* commande = l->FindField(QStringLiteral("command"));
    int nb = 0;
    if (db && commande)
        for (l->First(); !l->Eof(); l->Next())
            if (db->AsString() == nomBase && UpperCase(commande->AsString()) != u"SLEEP")
                ++nb;
    return nb;
}

bool QELBdd::UtilisateurEstConnecteWeb(TQELDataBase* Base)
{
    // The connection that runs the count is itself active on this base and is counted, hence more
    // than 1, and not more than 0, for somebody else. Idle connections do not count.
    return CompterNbUtilisateurConnecteDossierWeb(Base) > 1;
}

// ---- Statements by name ---------------------------------------------------------------------------

int QELBdd::ExecuterSQLInsert(const QString& BDD, const QString& Requete, bool RenvoyerAutoInc)
{
    Tracer(QStringLiteral("ExecuterSQLInsert"), BDD + u'|' + Requete);
    // Leading blanks and case do not matter, but a blank must follow the word: "insert into T"
    // passes, "INSERTED" does not.
    if (!UpperCase(Trim(Requete)).startsWith(QLatin1String("INSERT ")))
        throw Exception(QStringLiteral("ExecuterSQLInsert: Requête ne correspond pas à une requête d'insertion !"));
    TQELDataBase* base = BaseParNom(BDD);
    MoteurDe(base);
    // The query below is created closed, so the connection is opened here before the statement is
    // run.
    if (!base->Connected())
        base->Open();
    // Through a query, as any statement: its parameters, the refusal of a
    // table without auto-increment field and the cached index tables of the
    // table written to, dropped so that a partial load sees the new row.
    auto q = CreerRequete(BDD, Requete, false);
    return q->ExecSQLInsert(RenvoyerAutoInc);
}

bool QELBdd::DetruireTableTemp(const QString& NomBDD, const QString& NomTable)
{
    Tracer(QStringLiteral("DetruireTableTemp"), NomBDD + u'|' + NomTable);
    // Tested before the try, so that a wrong prefix is raised even when the database is unknown,
    // which would otherwise answer false.
    if (!NomTable.startsWith(QLatin1String("TMP_")))
        throw EDetruireTableTemp(Format(QStringLiteral("Nom de table temporaire incorrect \"%s\" ! "), {NomTable}));
    try {
        TQELDataBase* base = BaseParNom(NomBDD);
        // There is no IF EXISTS here: dropping an absent table fails and gives false, where the
        // overload taking a database accepts it silently.
        ExecuterSQL(base, QStringLiteral("DROP TABLE ") + NomTableTemp(base, NomTable));
        // Comes after the drop: when that fails, the cached index table is kept along with the
        // table it describes.
        base->SupprimerTableIndexEnCache(NomTable);
        return true;
    } catch (const EDetruireTableTemp&) {
        // NomTableTemp also refuses delimiters and control characters; this clause keeps the
        // general one below from turning that refusal into a plain false.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Records ------------------------------------------------------------------------------------

void QELBdd::EditerEnreg(TDataSet* DataSet)
{
    Tracer(QStringLiteral("EditerEnreg (DataSet)"), DataSet->Name());
    // A record already being edited or inserted is left as it is, with its pending values.
    if (DataSet->State() != dsEdit && DataSet->State() != dsInsert)
        DataSet->Edit();
}

void QELBdd::EditerEnreg(TDataSet* DataSet, int NbEssais, int Delai)
{
    Tracer(QStringLiteral("EditerEnreg (DataSet + Essais)"), DataSet->Name());
    // With no attempt allowed the method returns without an error and without entering edit mode,
    // so the caller must pass at least 1.
    if (NbEssais <= 0 || DataSet->State() == dsEdit || DataSet->State() == dsInsert)
        return;
    // With NbEssais 3 and Delai 100, Edit is tried up to three times with two waits of 100 ms
    // between them; the third failure is raised without a further wait.
    for (int essai = 1;; ++essai) {
        try {
            DataSet->Edit();
            // Edit may return without an exception and still not be in edit mode; this counts as a
            // failed attempt.
            if (DataSet->State() == dsEdit)
                return;
            // This exception is caught just below and raised again at once, because the same
            // condition holds there.
            if (essai >= NbEssais)
                throw EDatabaseError(Format(
                    QStringLiteral("Modification de l'enregistrement impossible après %d essais !"), {NbEssais}));
        } catch (const std::exception&) {
            // Giving up is the caller's to know: it must not write into a
            // record it could not lock.
            if (essai >= NbEssais)
                throw;
        }
        // A negative delay becomes 0; converted to unsigned it would be a huge wait. The calling
        // thread sleeps, so a long delay in the interface thread freezes the display.
        QThread::msleep(static_cast<unsigned long>(std::max(0, Delai)));
    }
}

// ---- Queries and tables ----------------------------------------------------------------------

std::unique_ptr<TQELQuery> QELBdd::CreerRequete(const QString& BDD, const QString& Requete, bool Ouvrir,
                                                TOptionsRequete Options)
{
    Tracer(QStringLiteral("CreerRequete (Début)"),
           BDD + QStringLiteral("|Ouvrir=") + (Ouvrir ? QStringLiteral("OUI") : QStringLiteral("NON")) + u'|'
               + Requete);
    auto q = std::make_unique<TQELQuery>();
    // Set before the text, so that the choice is in force when SetSQL receives the statement.
    q->SetParamCheck(Options.PCheck);
    q->SetDatabaseName(BDD);
    // An INSERT or UPDATE loses its wildcard escapes here, so callers that write literal "#", "?"
    // or "*" may pass them escaped. Other statements keep theirs.
    q->SetSQL(QStringList{DesEchapperJokers(Requete)});
    q->SetVolumeImportant(Options.VolImportant);
    q->SetSynchrone(Options.ForcerSynchrone);
    q->SetForcerEnvoi(Options.ForcerEnvoiRequete);
    if (Ouvrir) {
        // The statement and the message are both journalled before the error goes on, since the
        // exception alone does not say which statement failed. The query is destroyed on the way
        // out.
        try {
            q->Open();
        } catch (const std::exception& e) {
            QELDALJournal::Signaler(BDD + u' ' + Requete);
            QELDALJournal::Signaler(MessageDe(e));
            throw;
        }
    }
    Tracer(QStringLiteral("CreerRequete (Fin)"), BDD + u'|' + Requete);
    return q;
}

std::unique_ptr<TQELQuery> QELBdd::CreerRequete(TQELDataBase* Base, const QString& Requete, bool Ouvrir)
{
    MoteurDe(Base);
    // Created closed on purpose: the query must be tied to this Base before it opens, so that it
    // runs on the object given and not only on its name. A failure of the later Open is therefore
    // not journalled by the other overload.
    auto q = CreerRequete(Base->DatabaseName(), Requete, false);
    q->SetDataBase(Base);
    if (Ouvrir) {
        q->Open();
        Tracer(QStringLiteral("CreerRequete (QEL)"), Base->DatabaseName() + u'|' + Requete);
    }
    return q;
}

void QELBdd::ExecuterSQL(const QString& BDD, const QString& Requete, bool ForcerSynchrone)
{
    // The statement runs with the parameter check off, so values must already be written in it.
    // The options not named here keep their defaults.
    auto q = CreerRequete(BDD, Requete, false, {.PCheck = false, .ForcerSynchrone = ForcerSynchrone});
    Tracer(QStringLiteral("Executer"), BDD + u'|' + Requete);
    q->ExecSQL();
}

void QELBdd::Executer(const QString& BDD, const QString& Requete, bool ForcerSynchrone)
{
    ExecuterSQL(BDD, Requete, ForcerSynchrone);
}

namespace {

QString TexteTable(const QString& Base, const QString& Table, const QString& Index)
{
    return Base + u'|' + Table + u'|' + Index;
}

// Sets what both CreerTable variants share and leaves the table closed, without a database: the
// caller must attach one before opening it.
std::unique_ptr<TQELTable> NouvelleTable(const QString& Table, const QString& Index, TQELModeChargement MChargement,
                                         bool VolImportant)
{
    auto t = std::make_unique<TQELTable>();
    t->SetTableName(Table);
    t->SetIndexName(Index);
    t->SetModeChargement(MChargement);
    t->SetVolumeImportant(VolImportant);
    return t;
}

} // namespace

std::unique_ptr<TQELTable> QELBdd::CreerTable(TQELDataBase* Base, const QString& Table, const QString& Index,
                                              bool Ouvrir, TQELModeChargement MChargement, bool VolImportant)
{
    MoteurDe(Base);
    const QString texte = TexteTable(Base->DatabaseName(), Table, Index);
    Tracer(QStringLiteral("CreerTable (Début)"), texte);
    auto t = NouvelleTable(Table, Index, MChargement, VolImportant);
    // Attached by object, where the overload below attaches by name; in both cases this must come
    // before Open.
    t->SetDataBase(Base);
    if (Ouvrir)
        t->Open();
    Tracer(QStringLiteral("CreerTable (Fin)"), texte);
    return t;
}

std::unique_ptr<TQELTable> QELBdd::CreerTable(const QString& BDD, const QString& Table, const QString& Index,
                                              bool Ouvrir, TQELModeChargement MChargement, bool VolImportant)
{
    // The empty list selects the overload with Champs and means that no choice of fields is made.
    return CreerTable(BDD, Table, Index, {}, Ouvrir, MChargement, VolImportant);
}

std::unique_ptr<TQELTable> QELBdd::CreerTable(const QString& BDD, const QString& Table, const QString& Index,
                                              const std::vector<QString>& Champs, bool Ouvrir,
                                              TQELModeChargement MChargement, bool VolImportant)
{
    const QString texte = TexteTable(BDD, Table, Index);
    Tracer(QStringLiteral("CreerTable (Début)"), texte);
    auto t = NouvelleTable(Table, Index, MChargement, VolImportant);
    t->SetDatabaseName(BDD);
    // Without a list, the table takes every field of its structure.
    if (!Champs.empty())
        BaseParNom(BDD)->CreerChampsPersistantsTable(t.get(), Table, Champs);
    // Opened last, once the chosen fields exist. When a list is given, BaseParNom has already
    // raised for an unknown database; without one, that name has not been checked yet at this
    // point.
    if (Ouvrir)
        t->Open();
    Tracer(QStringLiteral("CreerTable (Fin)"), texte);
    return t;
}

void QELBdd::RafraichirTables(const QList<TQELTable*>& Tables)
{
    Tracer(QStringLiteral("RafraichirTables"), QString::number(Tables.size()));
    // The pointers are used unchecked, so the list must hold no null. An error on one table leaves
    // those after it unrefreshed.
    for (TQELTable* t : Tables)
        t->RafraichirDepuisBase();
}

void QELBdd::RafraichirDataSets(const QList<TQELDataSet*>& DataSets)
{
    Tracer(QStringLiteral("RafraichirDataSets (QEL)"), QString::number(DataSets.size()));
    for (TQELDataSet* d : DataSets) {
        // Closed datasets are opened rather than skipped, so after a call without error the list
        // is open and up to date.
        if (d->Active())
            d->Refresh();
        else
            d->Open();
    }
}

void QELBdd::AssignerDataBase(TQELDataBase* Base, const QList<TQELDataSet*>& DataSets)
{
    Tracer(QStringLiteral("AssignerDataBase (QEL)"), QString::number(DataSets.size()));
    for (TQELDataSet* d : DataSets) {
        // A dataset is closed before its database changes, and it stays closed afterwards: the
        // caller reopens it, for example with RafraichirDataSets.
        if (d->Active())
            d->Close();
        d->SetDataBase(Base);
    }
}

void QELBdd::RafraichirRequete(TQELQuery* Query, const QString& Champ)
{
    Tracer(QStringLiteral("RafraichirRequete"), Query->Name() + u' ' + Query->TexteSQL());
    Query->DisableControls();
    try {
        QString valeur;
        // A position can be noted only if a field is named and the query is open on a row. In the
        // other cases the reopened query goes to its first row.
        const bool noter = !Champ.isEmpty() && Query->Active() && !Query->IsEmpty();
        // Read before Close, after which the current row is gone.
        if (noter)
            valeur = Query->FieldByName(Champ)->AsString();
        Query->Close();
        Query->Open();
        // The search accepts a value that merely begins with the noted one, and its result is not
        // tested: if the row has disappeared, no error is raised.
        if (noter)
            Query->Locate(Champ, valeur, loPartialKey);
        else
            Query->First();
    } catch (...) {
        // DisableControls must be matched on every way out, or the attached controls would stay
        // frozen; hence the same call here and at the normal end.
        Query->EnableControls();
        throw;
    }
    Query->EnableControls();
}

// ---- Tables and their records ----------------------------------------------------------------

int QELBdd::CompterNbEnregTable(TQELTable* Table)
{
    // An open table counts the records it holds; a closed one is counted by name, from the cached
    // index table or by the server. The same table can thus give two numbers depending on its
    // state.
    const int nb =
        Table->Active() ? Table->RecordCount() : CompterNbEnregTable(Table->DatabaseName(), Table->TableName());
    Tracer(Format(QStringLiteral("CompterNbEnregTable (%s)"), {Table->TableName()}),
           Format(QStringLiteral("RecordCount=%d"), {nb}));
    return nb;
}

bool QELBdd::EstTableVide(TQELTable* Table)
{
    Tracer(QStringLiteral("EstTableVide"), Table->TableName());
    return CompterNbEnregTable(Table) == 0;
}

void QELBdd::ViderTable(TQELTable* Table)
{
    Tracer(QStringLiteral("ViderTable"), Table->TableName());
    // Closed first so that EstTableVide counts by name and not through the open table, whose count
    // could cover only part of the rows.
    Table->Close();
    if (!EstTableVide(Table))
        Table->EmptyTable();
    // The table ends open, even if it was closed on entry.
    Table->Open();
}

void QELBdd::AjouterEnreg(TQELTable* Table, int NbEnregTables)
{
    Tracer(QStringLiteral("AjouterEnreg"), Table->TableName());
    // In a filtered or detail table known to be empty, the record is inserted; in all other cases
    // it is appended. NbEnregTables is the count when the caller knows it: 0 means empty, and -1
    // has the table counted here, the only case that costs a count.
    if ((Table->Filtered() || Table->MasterSource())
        && (NbEnregTables == 0 || (NbEnregTables == -1 && EstTableVide(Table))))
        Table->Insert();
    else
        Table->Append();
}

void QELBdd::ValiderEnreg(TDataSet* Table)
{
    Tracer(QStringLiteral("ValiderEnreg"), Table->Name());
    // Without a pending change there is nothing to post, so the method may be called at any time.
    if (Table->State() != dsEdit && Table->State() != dsInsert)
        return;
    try {
        Table->Post();
    } catch (const std::exception& e) {
        // The cast gives null for a dataset that is no TQELTable; the journal then shows the
        // object's name in place of the table's.
        auto* t = qobject_cast<TQELTable*>(Table);
        QELDALJournal::Signaler(QStringLiteral("ValiderEnreg | ") + (t ? t->TableName() : Table->Name()));
        QELDALJournal::Signaler(MessageDe(e));
        throw;
    }
}

void QELBdd::SupprimerEnreg(TDataSet* Table)
{
    Tracer(QStringLiteral("SupprimerEnreg"), Table->Name());
    // A record being inserted is not stored yet: cancelling drops it, where Delete is for a record
    // that exists.
    if (Table->State() == dsInsert)
        Table->Cancel();
    else
        Table->Delete();
}

void QELBdd::AllerDernierEnreg(TDataSet* Table)
{
    Tracer(QStringLiteral("AllerDernierEnreg"), Table->Name());
    // An empty dataset is left where it is. One with records goes to its end in a single move,
    // unlike ForcerDernierEnreg.
    if (Table->RecordCount() > 0)
        Table->Last();
}

void QELBdd::ForcerDernierEnreg(TDataSet* Table)
{
    Tracer(QStringLiteral("ForcerDernierEnreg"), Table->Name());
    // The cursor stops on every record on its way to the end; with the controls disabled, the
    // attached views do not follow each step. They are enabled again on both ways out.
    Table->DisableControls();
    try {
        while (!Table->Eof())
            Table->Next();
    } catch (...) {
        Table->EnableControls();
        throw;
    }
    Table->EnableControls();
}

// ---- Table locks --------------------------------------------------------------------------------

namespace {

// Two locks: a caller waiting to lock a table never keeps another from
// unlocking it.
std::mutex& VerrouBloquer()
{
    // A local static is created at the first call, and C++ makes that creation safe between
    // threads.
    static std::mutex verrou;
    return verrou;
}

std::mutex& VerrouDebloquer()
{
    static std::mutex verrou;
    return verrou;
}

} // namespace

void QELBdd::BloquerTables(const QList<TQELMemTable*>& Tables)
{
    // Held for the whole list: two callers whose lists overlap cannot each take a part and wait
    // for the other's. While one waits for a table, other callers of this method wait too.
    std::lock_guard garde(VerrouBloquer());
    for (TQELMemTable* t : Tables) {
        // A table is locked only when no edit or insertion is in progress. The state is read every
        // 25 ms with no time limit, so the call lasts as long as the edit does, and a closed table
        // keeps it waiting.
        while (t->State() != dsBrowse)
            QThread::msleep(25);
        t->Lock();
    }
}

// To be called with the same list as BloquerTables, once for each call, and also when the work
// between the two fails: nothing else here releases the tables.
void QELBdd::DebloquerTables(const QList<TQELMemTable*>& Tables)
{
    std::lock_guard garde(VerrouDebloquer());
    for (TQELMemTable* t : Tables)
        t->Unlock();
}
