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
    if (!ContientJoker(Requete))
        return Requete;
    const QString Debut = UpperCase(Requete.left(6));
    if (Debut != u"INSERT" && Debut != u"UPDATE")
        return Requete;
    const QString S = TrimLeft(Requete);
    if (Debut == u"INSERT")
        return SansJokers(S);
    const QString Majuscules = UpperCase(S);
    const qsizetype Where = Majuscules.indexOf(QLatin1String("WHERE"));
    if (Where < 0)
        return SansJokers(S);
    if (Majuscules.indexOf(QLatin1String("WHERE"), Where + 1) >= 0)
        return S;
    return SansJokers(S.left(Where)) + S.mid(Where);
}

QStringList QELBdd::DecouperScript(const QStringList& Lignes)
{
    QStringList Requetes;
    QString Courante;
    for (const QString& Brute : Lignes) {
        const QString Ligne = Trim(Brute);
        if (Ligne.isEmpty() || Ligne.startsWith(QLatin1String("--")))
            continue;
        Courante = Courante.isEmpty() ? Ligne : Courante + u' ' + Ligne;
        if (Courante.endsWith(u';')) {
            Requetes.append(Courante);
            Courante.clear();
        }
    }
    // A script whose last statement lacks its semicolon still means it.
    if (!Courante.isEmpty())
        Requetes.append(Courante);
    return Requetes;
}

QString QELBdd::TDateTimeToStr(TDateTime D)
{
    int Annee = 0, Mois = 0, Jour = 0;
    DecodeDate(D, Annee, Mois, Jour);
    return QStringLiteral("DATE('%1-%2-%3')").arg(Annee).arg(Mois).arg(Jour);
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
    QString S = Chemin;
    S.replace(u'\\', u'/');
    return S.mid(S.lastIndexOf(u'/') + 1);
}

} // namespace

std::unique_ptr<TQELDataBase> QELBdd::CreerConnexion(const QString& DataBase, const QString& Nom, bool Ouvrir,
                                                     const QString& Mdp, const QString& RepFichStruct,
                                                     const QString& FichStruct, const QString& Utilisateur)
{
    auto Base = std::make_unique<TQELDataBase>();
    Base->SetDatabaseName(Nom);
    Base->SetRepertoireStructure(RepFichStruct);
    if (!FichStruct.isEmpty()) {
        Base->SetNomFichierStruct(FichStruct);
    } else {
        const QString Fichier = NomFichier(DataBase);
        const qsizetype Point = Fichier.indexOf(u'.');
        Base->SetNomFichierStruct(QStringLiteral("DB_") + (Point < 0 ? Fichier : Fichier.left(Point)));
    }
    Base->CreerMoteur(ChoisirClasseMoteur(DataBase), DataBase, Mdp, Nom, QString(), Utilisateur);
    Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("\r\n") + DataBase);
    if (Ouvrir) {
        Base->Open();
        Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("Base ouverte"));
    }
    return Base;
}

std::unique_ptr<TQELDataBase> QELBdd::CreerConnexionMariaDB(const QString& NomConnexion, const QString& HostConnexion,
                                                            const QString& PortConnexion, const QString& UtilConnexion,
                                                            const QString& MdpConnexion, const QString& RepBase,
                                                            const QString& NomFicStruct, bool Connecter)
{
    TConfigurationMoteur C;
    C.NomBaseDeDonnees = NomConnexion;
    C.Hote = HostConnexion;
    C.Port = QELChaine::ConvertirEnEntier(PortConnexion, true);
    C.Utilisateur = UtilConnexion;
    C.MotDePasse = MdpConnexion;
    return CreerConnexionMoteur(gmMySQL, RepBase, NomFicStruct, NomConnexion, Connecter,
                                [&](TQELDAL& Moteur) { Moteur.Configurer(C); });
}

std::unique_ptr<TQELDataBase> QELBdd::CreerConnexionWebService(const QString& UrlConnexion, const QString& NomConnexion,
                                                               const QString& RepBase, const QString& NomFicStruct,
                                                               bool Connecter)
{
    TConfigurationMoteur C;
    C.Url = UrlConnexion;
    C.NomBaseDeDonnees = NomConnexion;
    return CreerConnexionMoteur(gmWebService, RepBase, NomFicStruct, NomConnexion, Connecter, [&](TQELDAL& Moteur) {
        Moteur.Configurer(C);
        Moteur.SetTimeOut(tmLong);
    });
}

std::unique_ptr<TQELDataBase> QELBdd::CreerConnexionMoteur(TGenreMoteur Genre, const QString& RepBase,
                                                           const QString& NomFicStruct, const QString& NomStructure,
                                                           bool Connecter, const std::function<void(TQELDAL&)>& Regler)
{
    auto Base = std::make_unique<TQELDataBase>();
    Base->SetRepertoireStructure(RepBase);
    Base->CreerMoteur(QELClassesMoteur::Classe(Genre));
    Regler(*Base->Moteur());
    Base->SetNomFichierStruct(NomFicStruct.isEmpty() ? QStringLiteral("DB_%1.STRUCT").arg(NomStructure) : NomFicStruct);
    Base->SetConnected(Connecter);
    return Base;
}

TQELDataBase* QELBdd::ObtenirDataBase(const QString& Base)
{
    TQELDataBase* DataBase = TrouverBaseParNom(Base);
    if (!DataBase)
        throw TQELDALException(QStringLiteral("Base de données \"%s\" manquante !"), {Base});
    if (!DataBase->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur d'attribué pour %s !"), {DataBase->Name()});
    if (DataBase->Moteur()->Genre() != gmJet)
        throw TQELDALException(QStringLiteral("Moteur ne correspond pas à un moteur Jet !"));
    return DataBase;
}

void QELBdd::RafraichirDataBase(TQELDataBase* DataBase)
{
    Tracer(QStringLiteral("RafraichirDataBase"), DataBase->DatabaseName());
    DataBase->SetConnected(false);
    DataBase->SetConnected(true);
}

QString QELBdd::CreerBase(TQELDataBase* MySQLDataBasePourCreation, TQELDataBase* MySQLDataBaseDestination,
                          const QString& Base, const QString& FichierSQL)
{
    // The name is quoted whatever it holds; the bases of the program are
    // in utf8mb4 like everything else on the server.
    ExecuterSQL(MySQLDataBasePourCreation,
                QStringLiteral("CREATE DATABASE ") + TQELMoteurMySQL::NomQuote(Base.toLower())
                    + QStringLiteral(" CHARACTER SET utf8mb4;"));
    QString Erreurs;
    if (!FichierSQL.isEmpty())
        ExecuterRequeteFichier(MySQLDataBaseDestination, FichierSQL, Erreurs);
    return Erreurs;
}

// ---- Statements ------------------------------------------------------------------------

namespace {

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
    TQELDAL* Moteur = MoteurDe(Base);
    Tracer(QStringLiteral("ExecuterSQL (QEL)"), Base->DatabaseName() + u'|' + Requete);
    Moteur->EnvoyerRequete(Requete);
}

void QELBdd::ExecuterRequeteFichier(TQELDataBase* Base, const QString& Fichier, QString& Erreurs)
{
    if (!Base)
        throw Exception(QStringLiteral("\"QELDataBase\" non renseignée !"));
    Erreurs.clear();
    if (!QELFichier::Existe(Fichier)) {
        Erreurs = Format(QStringLiteral("Fichier \"%s\" non trouvé !"), {Fichier});
        return;
    }
    if (!Base->Connected())
        Base->Open();
    TQELDAL* Moteur = MoteurDe(Base);
    // A script is written for its base's server: each engine sends it its
    // own way.
    for (const QString& Requete : DecouperScript(QELFichier::LireLignes(Fichier))) {
        try {
            Moteur->EnvoyerRequeteScript(Requete);
        } catch (const std::exception& E) {
            if (!Erreurs.isEmpty())
                Erreurs += QStringLiteral("\r\n");
            Erreurs += MessageDe(E);
        }
    }
}

QString QELBdd::NomTableTemp(TQELDataBase* Base, const QString& NomTable)
{
    // The name reaches the statement quoted: one made to escape its quotes
    // is refused with the others.
    const bool Controle = std::any_of(NomTable.cbegin(), NomTable.cend(),
                                      [](QChar C) { return C.unicode() < 0x20 || C.unicode() == 0x7F; });
    if (!NomTable.startsWith(QLatin1String("TMP_")) || NomTable.contains(u'`') || NomTable.contains(u'[')
        || NomTable.contains(u']') || Controle)
        throw EDetruireTableTemp(Format(QStringLiteral("Nom de table temporaire incorrect \"%s\" ! "), {NomTable}));
    return MoteurDe(Base)->NomTableMotReserve(NomTable);
}

void QELBdd::DetruireTableTemp(TQELDataBase* Base, const QString& NomTable)
{
    Tracer(QStringLiteral("DetruireTableTemp (QEL)"), (Base ? Base->DatabaseName() : QString()) + u'|' + NomTable);
    ExecuterSQL(Base, QStringLiteral("DROP TABLE IF EXISTS ") + NomTableTemp(Base, NomTable));
}

// ---- Names and reads ---------------------------------------------------------------------

QString QELBdd::NomSQL(TQELDAL* Moteur, const QString& Nom, bool EstChamp)
{
    static const QString Interdits = QStringLiteral("`[]\"';");
    const QString N = Trim(Nom);
    bool Correct = !N.isEmpty();
    for (const QChar C : N)
        if (C.unicode() < 0x20 || Interdits.contains(C))
            Correct = false;
    const QStringList Parties = N.split(u'.');
    for (const QString& Partie : Parties)
        if (Trim(Partie).isEmpty())
            Correct = false;
    if (!Correct)
        throw TQELDALException(QStringLiteral("Nom incorrect \"%s\" !"), {Nom});
    QStringList Quotees;
    for (int i = 0; i < Parties.size(); ++i) {
        const QString Partie = Trim(Parties.at(i));
        Quotees.append(EstChamp && i == Parties.size() - 1 ? Moteur->NomChampMotReserve(Partie)
                                                           : Moteur->NomTableMotReserve(Partie));
    }
    return Quotees.join(u'.');
}

namespace {

TQELDataBase* BaseParNom(const QString& Nom)
{
    TQELDataBase* Base = TrouverBaseParNom(Nom);
    if (!Base)
        throw TQELDALException(QStringLiteral("Base de données \"%s\" manquante !"), {Nom});
    return Base;
}

// The rows of a statement in the program's dialect, read into a dataset
// positioned on the first one.
std::unique_ptr<TQELDataSet> Lire(TQELDataBase* Base, const QString& Requete)
{
    MoteurDe(Base);
    return Base->OuvrirLecture(Requete);
}

int NbLignes(TQELDataBase* Base, const QString& Requete)
{
    return Lire(Base, Requete)->RecordCount();
}

// The whole number of one column of the first row (0 when no row).
int Nombre(TQELDataBase* Base, const QString& Requete, const QString& Champ)
{
    auto L = Lire(Base, Requete);
    return L->IsEmpty() ? 0 : StrToInt(Trim(L->FieldByName(Champ)->AsString()));
}

QString Table(TQELDataBase* Base, const QString& Nom)
{
    return QELBdd::NomSQL(MoteurDe(Base), Nom);
}

QString Champ(TQELDataBase* Base, const QString& Nom)
{
    return QELBdd::NomSQL(MoteurDe(Base), Nom, true);
}

QString ValeurChamp(TQELDataBase* Base, const QString& NomTable, const QString& Cle, const QString& LitteralCle,
                    const QString& NomChamp)
{
    auto L = Lire(Base,
                  QStringLiteral("SELECT ") + Champ(Base, NomChamp) + QStringLiteral(" FROM ") + Table(Base, NomTable)
                      + QStringLiteral(" WHERE (") + Champ(Base, Cle) + QStringLiteral(" = ") + LitteralCle + u')');
    return L->IsEmpty() ? QString() : L->Fields(0)->AsString();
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
    try {
        TQELDataBase* B = BaseParNom(Base);
        Lire(B, QStringLiteral("SELECT TOP 1 * FROM ") + Table(B, NomTable));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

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
    const QString Nom = Trim(NomTable);
    const qsizetype Point = Nom.indexOf(u'.');
    const QString Schema = Point < 0 ? QStringLiteral("DATABASE()") : QELValSQLJet::Texte(Trim(Nom.left(Point)));
    return NbLignes(Base,
                    QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") + Schema
                        + QStringLiteral(" AND TABLE_NAME = ") + QELValSQLJet::Texte(Trim(Nom.mid(Point + 1)))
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
    return NbLignes(Base, QStringLiteral("SELECT TOP 1 TRUE FROM ") + Table(Base, NomTable) + u' ' + ClauseWhere) >= 1;
}

bool QELBdd::ExisteClause(const QString& Base, const QString& NomTable, const QString& ClauseWhere)
{
    return ExisteClause(BaseParNom(Base), NomTable, ClauseWhere);
}

bool QELBdd::ExisteValeur(TQELDataBase* Base, const QString& NomTable, const QString& NomChamp, const QString& Valeur)
{
    return NbLignes(Base,
                    QStringLiteral("SELECT TOP 1 TRUE FROM ") + Table(Base, NomTable) + QStringLiteral(" WHERE (")
                        + Champ(Base, NomChamp) + QStringLiteral(" = ") + QELValSQLJet::Texte(Valeur) + u')')
        >= 1;
}

bool QELBdd::ExisteValeur(const QString& Base, const QString& NomTable, const QString& NomChamp, const QString& Valeur)
{
    TQELDataBase* B = BaseParNom(Base);
    return NbLignes(B,
                    QStringLiteral("SELECT TOP 1 'TRUE' FROM ") + Table(B, NomTable) + QStringLiteral(" WHERE (")
                        + Champ(B, NomChamp) + QStringLiteral(" = ") + QELValSQLJet::Texte(Valeur) + u')')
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
    TQELDataBase* Base = BaseParNom(BDD);
    int Nb = 0;
    int Idx = -1;
    if (Base->TableIndexEnCache(NomTable, Idx))
        Nb = Base->ObtenirTableIndexEnCache(Idx)->RecordCount();
    if (Nb == 0)
        Nb = Nombre(Base, QStringLiteral("SELECT COUNT(*) AS NB_ENREG FROM ") + Table(Base, NomTable),
                    QStringLiteral("NB_ENREG"));
    return Nb;
}

int QELBdd::CompterNbEnregTable(TQELDataBase* Base, const QString& NomTable)
{
    Tracer(QStringLiteral("CompterNbEnregTable (QEL)"), (Base ? Base->DatabaseName() : QString()) + u'|' + NomTable);
    return Nombre(Base, QStringLiteral("SELECT COUNT(*) AS NB_ENREG FROM ") + Table(Base, NomTable),
                  QStringLiteral("NB_ENREG"));
}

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
    const QString Texte = RecupererValeurChampStr(Base, NomTable, Cle, ValeurCle, NomChamp);
    return Texte.isEmpty() ? Currency() : StrToCurr(Texte);
}

int QELBdd::RecupererValeurChampInteger(const QString& Base, const QString& NomTable, const QString& Cle,
                                        const QString& ValeurCle, const QString& NomChamp)
{
    const QString Texte = RecupererValeurChampStr(Base, NomTable, Cle, ValeurCle, NomChamp);
    return Texte.isEmpty() ? 0 : StrToInt(Texte);
}

bool QELBdd::ValeurEstChampBoolean(const QString& Base, const QString& NomTable, const QString& Cle,
                                   const QString& ValeurCle, const QString& NomChamp)
{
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
    MoteurDe(Base);
    const QString NomBase = Base->DatabaseName();
    if (Nombre(
            Base,
            QStringLiteral("SELECT COUNT(*) AS NB FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = \"PROCESSLIST\""),
            QStringLiteral("NB"))
        >= 1)
        return Nombre(Base,
                      QStringLiteral("SELECT COUNT(*) AS NB FROM INFORMATION_SCHEMA.PROCESSLIST WHERE DB = ")
                          + QELValSQLJet::Texte(NomBase) + QStringLiteral(" AND COMMAND <> \"Sleep\""),
                      QStringLiteral("NB"));
    auto L = Lire(Base, QStringLiteral("SHOW PROCESSLIST"));
    TField* Db = L->FindField(QStringLiteral("db"));
    TField* Commande = L->FindField(QStringLiteral("command"));
    int Nb = 0;
    if (Db && Commande)
        for (L->First(); !L->Eof(); L->Next())
            if (Db->AsString() == NomBase && UpperCase(Commande->AsString()) != u"SLEEP")
                ++Nb;
    return Nb;
}

bool QELBdd::UtilisateurEstConnecteWeb(TQELDataBase* Base)
{
    return CompterNbUtilisateurConnecteDossierWeb(Base) > 1;
}

// ---- Statements by name ---------------------------------------------------------------------------

int QELBdd::ExecuterSQLInsert(const QString& BDD, const QString& Requete, bool RenvoyerAutoInc)
{
    Tracer(QStringLiteral("ExecuterSQLInsert"), BDD + u'|' + Requete);
    if (!UpperCase(Trim(Requete)).startsWith(QLatin1String("INSERT ")))
        throw Exception(QStringLiteral("ExecuterSQLInsert: Requête ne correspond pas à une requête d'insertion !"));
    TQELDataBase* Base = BaseParNom(BDD);
    MoteurDe(Base);
    if (!Base->Connected())
        Base->Open();
    // Through a query, as any statement: its parameters, the refusal of a
    // table without auto-increment field and the cached index tables of the
    // table written to, dropped so that a partial load sees the new row.
    auto Q = CreerRequete(BDD, Requete, false, true);
    return Q->ExecSQLInsert(RenvoyerAutoInc);
}

bool QELBdd::DetruireTableTemp(const QString& NomBDD, const QString& NomTable)
{
    Tracer(QStringLiteral("DetruireTableTemp"), NomBDD + u'|' + NomTable);
    if (!NomTable.startsWith(QLatin1String("TMP_")))
        throw EDetruireTableTemp(Format(QStringLiteral("Nom de table temporaire incorrect \"%s\" ! "), {NomTable}));
    try {
        TQELDataBase* Base = BaseParNom(NomBDD);
        ExecuterSQL(Base, QStringLiteral("DROP TABLE ") + NomTableTemp(Base, NomTable));
        Base->SupprimerTableIndexEnCache(NomTable);
        return true;
    } catch (const EDetruireTableTemp&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Records ------------------------------------------------------------------------------------

void QELBdd::EditerEnreg(TDataSet* DataSet)
{
    Tracer(QStringLiteral("EditerEnreg (DataSet)"), DataSet->Name());
    if (DataSet->State() != dsEdit && DataSet->State() != dsInsert)
        DataSet->Edit();
}

void QELBdd::EditerEnreg(TDataSet* DataSet, int NbEssais, int Delai)
{
    Tracer(QStringLiteral("EditerEnreg (DataSet + Essais)"), DataSet->Name());
    if (NbEssais <= 0 || DataSet->State() == dsEdit || DataSet->State() == dsInsert)
        return;
    for (int Essai = 1;; ++Essai) {
        try {
            DataSet->Edit();
            if (DataSet->State() == dsEdit)
                return;
            if (Essai >= NbEssais)
                throw EDatabaseError(Format(
                    QStringLiteral("Modification de l'enregistrement impossible après %d essais !"), {NbEssais}));
        } catch (const std::exception&) {
            // Giving up is the caller's to know: it must not write into a
            // record it could not lock.
            if (Essai >= NbEssais)
                throw;
        }
        QThread::msleep(static_cast<unsigned long>(std::max(0, Delai)));
    }
}

// ---- Queries and tables ----------------------------------------------------------------------

std::unique_ptr<TQELQuery> QELBdd::CreerRequete(const QString& BDD, const QString& Requete, bool Ouvrir, bool PCheck,
                                                bool VolImportant, bool ForcerSynchrone, bool ForcerEnvoiRequete)
{
    Tracer(QStringLiteral("CreerRequete (Début)"),
           BDD + QStringLiteral("|Ouvrir=") + (Ouvrir ? QStringLiteral("OUI") : QStringLiteral("NON")) + u'|'
               + Requete);
    auto Q = std::make_unique<TQELQuery>();
    Q->SetParamCheck(PCheck);
    Q->SetDatabaseName(BDD);
    Q->SetSQL(QStringList{DesEchapperJokers(Requete)});
    Q->SetVolumeImportant(VolImportant);
    Q->SetSynchrone(ForcerSynchrone);
    Q->SetForcerEnvoi(ForcerEnvoiRequete);
    if (Ouvrir) {
        try {
            Q->Open();
        } catch (const std::exception& E) {
            QELDALJournal::Signaler(BDD + u' ' + Requete);
            QELDALJournal::Signaler(MessageDe(E));
            throw;
        }
    }
    Tracer(QStringLiteral("CreerRequete (Fin)"), BDD + u'|' + Requete);
    return Q;
}

std::unique_ptr<TQELQuery> QELBdd::CreerRequete(TQELDataBase* Base, const QString& Requete, bool Ouvrir)
{
    MoteurDe(Base);
    auto Q = CreerRequete(Base->DatabaseName(), Requete, false, true);
    Q->SetDataBase(Base);
    if (Ouvrir) {
        Q->Open();
        Tracer(QStringLiteral("CreerRequete (QEL)"), Base->DatabaseName() + u'|' + Requete);
    }
    return Q;
}

void QELBdd::ExecuterSQL(const QString& BDD, const QString& Requete, bool ForcerSynchrone)
{
    auto Q = CreerRequete(BDD, Requete, false, false, false, ForcerSynchrone);
    Tracer(QStringLiteral("Executer"), BDD + u'|' + Requete);
    Q->ExecSQL();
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

std::unique_ptr<TQELTable> NouvelleTable(const QString& Table, const QString& Index, TQELModeChargement MChargement,
                                         bool VolImportant)
{
    auto T = std::make_unique<TQELTable>();
    T->SetTableName(Table);
    T->SetIndexName(Index);
    T->SetModeChargement(MChargement);
    T->SetVolumeImportant(VolImportant);
    return T;
}

} // namespace

std::unique_ptr<TQELTable> QELBdd::CreerTable(TQELDataBase* Base, const QString& Table, const QString& Index,
                                              bool Ouvrir, TQELModeChargement MChargement, bool VolImportant)
{
    MoteurDe(Base);
    const QString Texte = TexteTable(Base->DatabaseName(), Table, Index);
    Tracer(QStringLiteral("CreerTable (Début)"), Texte);
    auto T = NouvelleTable(Table, Index, MChargement, VolImportant);
    T->SetDataBase(Base);
    if (Ouvrir)
        T->Open();
    Tracer(QStringLiteral("CreerTable (Fin)"), Texte);
    return T;
}

std::unique_ptr<TQELTable> QELBdd::CreerTable(const QString& BDD, const QString& Table, const QString& Index,
                                              bool Ouvrir, TQELModeChargement MChargement, bool VolImportant)
{
    return CreerTable(BDD, Table, Index, {}, Ouvrir, MChargement, VolImportant);
}

std::unique_ptr<TQELTable> QELBdd::CreerTable(const QString& BDD, const QString& Table, const QString& Index,
                                              const std::vector<QString>& Champs, bool Ouvrir,
                                              TQELModeChargement MChargement, bool VolImportant)
{
    const QString Texte = TexteTable(BDD, Table, Index);
    Tracer(QStringLiteral("CreerTable (Début)"), Texte);
    auto T = NouvelleTable(Table, Index, MChargement, VolImportant);
    T->SetDatabaseName(BDD);
    // Without a list, the table takes every field of its structure.
    if (!Champs.empty())
        BaseParNom(BDD)->CreerChampsPersistantsTable(T.get(), Table, Champs);
    if (Ouvrir)
        T->Open();
    Tracer(QStringLiteral("CreerTable (Fin)"), Texte);
    return T;
}

void QELBdd::RafraichirTables(const QList<TQELTable*>& Tables)
{
    Tracer(QStringLiteral("RafraichirTables"), QString::number(Tables.size()));
    for (TQELTable* T : Tables)
        T->RafraichirDepuisBase();
}

void QELBdd::RafraichirDataSets(const QList<TQELDataSet*>& DataSets)
{
    Tracer(QStringLiteral("RafraichirDataSets (QEL)"), QString::number(DataSets.size()));
    for (TQELDataSet* D : DataSets) {
        if (D->Active())
            D->Refresh();
        else
            D->Open();
    }
}

void QELBdd::AssignerDataBase(TQELDataBase* Base, const QList<TQELDataSet*>& DataSets)
{
    Tracer(QStringLiteral("AssignerDataBase (QEL)"), QString::number(DataSets.size()));
    for (TQELDataSet* D : DataSets) {
        if (D->Active())
            D->Close();
        D->SetDataBase(Base);
    }
}

void QELBdd::RafraichirRequete(TQELQuery* Query, const QString& Champ)
{
    Tracer(QStringLiteral("RafraichirRequete"), Query->Name() + u' ' + Query->TexteSQL());
    Query->DisableControls();
    try {
        QString Valeur;
        const bool Noter = !Champ.isEmpty() && Query->Active() && !Query->IsEmpty();
        if (Noter)
            Valeur = Query->FieldByName(Champ)->AsString();
        Query->Close();
        Query->Open();
        if (Noter)
            Query->Locate(Champ, Valeur, loPartialKey);
        else
            Query->First();
    } catch (...) {
        Query->EnableControls();
        throw;
    }
    Query->EnableControls();
}

// ---- Tables and their records ----------------------------------------------------------------

int QELBdd::CompterNbEnregTable(TQELTable* Table)
{
    const int Nb =
        Table->Active() ? Table->RecordCount() : CompterNbEnregTable(Table->DatabaseName(), Table->TableName());
    Tracer(Format(QStringLiteral("CompterNbEnregTable (%s)"), {Table->TableName()}),
           Format(QStringLiteral("RecordCount=%d"), {Nb}));
    return Nb;
}

bool QELBdd::EstTableVide(TQELTable* Table)
{
    Tracer(QStringLiteral("EstTableVide"), Table->TableName());
    return CompterNbEnregTable(Table) == 0;
}

void QELBdd::ViderTable(TQELTable* Table)
{
    Tracer(QStringLiteral("ViderTable"), Table->TableName());
    Table->Close();
    if (!EstTableVide(Table))
        Table->EmptyTable();
    Table->Open();
}

void QELBdd::AjouterEnreg(TQELTable* Table, int NbEnregTables)
{
    Tracer(QStringLiteral("AjouterEnreg"), Table->TableName());
    if ((Table->Filtered() || Table->MasterSource())
        && (NbEnregTables == 0 || (NbEnregTables == -1 && EstTableVide(Table))))
        Table->Insert();
    else
        Table->Append();
}

void QELBdd::ValiderEnreg(TDataSet* Table)
{
    Tracer(QStringLiteral("ValiderEnreg"), Table->Name());
    if (Table->State() != dsEdit && Table->State() != dsInsert)
        return;
    try {
        Table->Post();
    } catch (const std::exception& E) {
        auto* T = qobject_cast<TQELTable*>(Table);
        QELDALJournal::Signaler(QStringLiteral("ValiderEnreg | ") + (T ? T->TableName() : Table->Name()));
        QELDALJournal::Signaler(MessageDe(E));
        throw;
    }
}

void QELBdd::SupprimerEnreg(TDataSet* Table)
{
    Tracer(QStringLiteral("SupprimerEnreg"), Table->Name());
    if (Table->State() == dsInsert)
        Table->Cancel();
    else
        Table->Delete();
}

void QELBdd::AllerDernierEnreg(TDataSet* Table)
{
    Tracer(QStringLiteral("AllerDernierEnreg"), Table->Name());
    if (Table->RecordCount() > 0)
        Table->Last();
}

void QELBdd::ForcerDernierEnreg(TDataSet* Table)
{
    Tracer(QStringLiteral("ForcerDernierEnreg"), Table->Name());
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
    static std::mutex Verrou;
    return Verrou;
}

std::mutex& VerrouDebloquer()
{
    static std::mutex Verrou;
    return Verrou;
}

} // namespace

void QELBdd::BloquerTables(const QList<TQELMemTable*>& Tables)
{
    std::lock_guard Garde(VerrouBloquer());
    for (TQELMemTable* T : Tables) {
        while (T->State() != dsBrowse)
            QThread::msleep(25);
        T->Lock();
    }
}

void QELBdd::DebloquerTables(const QList<TQELMemTable*>& Tables)
{
    std::lock_guard Garde(VerrouDebloquer());
    for (TQELMemTable* T : Tables)
        T->Unlock();
}
