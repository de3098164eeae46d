// The web-service engine: configuration, keys, the protocol's bodies, the
// contract's operations and the filling of datasets from the answers.
#include "data/engines/web/QELMoteurWebService.h"

#include "data/datasets/Field.h"
#include "data/sql/QELTexteSQL.h"
#include "data/database/QELClassesMoteur.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/tables/QELQuery.h"
#include "data/engines/web/WebPostService.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/text/QELValSQL.h"
#include "foundation/runtime/QELType.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// What filling changes on a dataset, put back afterwards.
class TAlimentationJSON
{
public:
    explicit TAlimentationJSON(TQELDataSet* DataSet)
        : FDataSet(DataSet), FAlimentation(DataSet->EnAlimentation),
          FSansDefauts(DataSet->IgnorerAjoutValeurParDefaut()), FIgnorerLectureSeule(DataSet->IgnoreReadOnly())
    {
        DataSet->EnAlimentation = true;
        DataSet->SetIgnorerAjoutValeurParDefaut(true);
        DataSet->SetIgnoreReadOnly(true);
    }
    ~TAlimentationJSON()
    {
        FDataSet->EnAlimentation = FAlimentation;
        FDataSet->SetIgnorerAjoutValeurParDefaut(FSansDefauts);
        FDataSet->SetIgnoreReadOnly(FIgnorerLectureSeule);
    }
    TAlimentationJSON(const TAlimentationJSON&) = delete;
    TAlimentationJSON& operator=(const TAlimentationJSON&) = delete;

private:
    TQELDataSet* FDataSet;
    bool FAlimentation;
    bool FSansDefauts;
    bool FIgnorerLectureSeule;
};

bool EstTexte(const TField* F)
{
    const TFieldType T = F->DataType();
    return T == ftString || T == ftWideString || T == ftFixedChar || T == ftFixedWideChar;
}

} // namespace

TDelaisWebService& TQELMoteurWebService::Delais()
{
    static TDelaisWebService D;
    return D;
}

TQELMoteurWebService::TQELMoteurWebService(QObject* Owner) : TQELDAL(Owner)
{
    SetNbEnregLecture(50);
    SetService(QStringLiteral("ServiceQelProd.svc"));
    FSession = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The dialog exists only for an engine of the main thread.
    if (EstThreadPrincipal()) {
        FFormErreurServeur = TFormErreurServeur::Creer();
        if (auto* SansFenetre = dynamic_cast<TFormErreurServeurSansFenetre*>(FFormErreurServeur.get()))
            SansFenetre->SetAttenteMs(Delais().DecompteSecondes * 1000);
    }
    QString Phrase;
    try {
        Phrase = Trim(QELRegistre::Lire(HKEY_CURRENT_USER, CleReglages, ValeurPhraseFixe));
    } catch (const std::exception&) {
        // A value of another type: the shared default.
    }
    DefinirCleEncryptage(Phrase.isEmpty() ? PhraseFixeParDefaut : Phrase, false);
}

TQELMoteurWebService::~TQELMoteurWebService()
{
    try {
        FermerConnexion();
    } catch (const std::exception& E) {
        QELDALJournal::Signaler(QStringLiteral("TQELMoteurWebService : ") + QString::fromUtf8(E.what()));
    }
    if (ThreadTransaction.joinable()) {
        // The writes that could not be sent are reported one by one.
        TracerNonEnvoyees();
        {
            std::lock_guard L(FSCTransaction);
            FAbandon = true;
            FFile.clear();
        }
        ArreterThread();
    }
    CryptageAES::LibererCle(ContexteCryptageAES, CleCryptageAES);
    CryptageAES::LibererCle(ContexteCryptageAESUuid, CleCryptageAESUuid);
}

void TQELMoteurWebService::EnregistrerClasse()
{
    QELClassesMoteur::Enregistrer(gmWebService, [] { return std::make_unique<TQELMoteurWebService>(); });
}

void TQELMoteurWebService::Configurer(const TConfigurationMoteur& Configuration)
{
    TQELDAL::Configurer(Configuration);
    if (!Configuration.Url.isEmpty())
        SetUrl(Configuration.Url);
    if (!Configuration.NomBaseDeDonnees.isEmpty())
        SetNomBaseDeDonnees(Configuration.NomBaseDeDonnees);
    if (!Configuration.BaseReference.isEmpty())
        SetBaseDeReference(Configuration.BaseReference);
}

void TQELMoteurWebService::Tracer(const QString& Operation, const QString& Detail) const
{
    QELDALJournal::Ecrire(QStringLiteral("QELMoteurWebService.") + Operation, Detail);
}

void TQELMoteurWebService::TracerAdaptee(const QString& Operation, const QString& Avant, const QString& Apres) const
{
    if (QELLog::EstActive() && Trim(Avant) != Trim(Apres))
        QELDALJournal::Ecrire(
            QStringLiteral("TQELMoteurWebService.") + Operation + QStringLiteral(" (adaptée au moteur)"), Apres);
}

bool TQELMoteurWebService::EstThreadPrincipal()
{
    const QCoreApplication* App = QCoreApplication::instance();
    return App && QThread::currentThread() == App->thread();
}

// ---- Properties -------------------------------------------------------------------------

void TQELMoteurWebService::SetService(const QString& Service)
{
    FService = Service.endsWith(u'/') ? Service : Service + u'/';
}

void TQELMoteurWebService::SetUrl(const QString& Url)
{
    const qsizetype Question = Url.indexOf(u'?');
    FParamsUrl = Question < 0 ? QString() : u'?' + Url.mid(Question + 1);
    const QString Base = Question < 0 ? Url : Url.left(Question);
    FUrl = Base.endsWith(u'/') ? Base : Base + u'/';
}

void TQELMoteurWebService::SetCleEncryptage(const QString& Cle)
{
    if (Cle.size() != 16)
        throw TQELDALException(QStringLiteral("La clé de chiffrement ne correspond pas à une clé de 128 bits !"));
    DefinirCleEncryptage(Cle, true);
}

bool TQELMoteurWebService::BaseMySQL() const
{
    if (!Connecte())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    return FBaseMySQL;
}

bool TQELMoteurWebService::Connecte() const
{
    std::lock_guard L(SCConnecte);
    return FConnecte;
}

bool TQELMoteurWebService::TransactionsBloquees() const
{
    std::lock_guard L(FSCTransaction);
    return FTransactionsBloquees;
}

void TQELMoteurWebService::SetTransactionsBloquees(bool V)
{
    std::lock_guard L(FSCTransaction);
    FTransactionsBloquees = V;
    if (V) {
        // The head may be on its way: it stays until its answer.
        while (FFile.size() > (FThreadSuspendu ? 0u : 1u))
            FFile.pop_back();
        FFileChangee.notify_all();
    }
}

QString TQELMoteurWebService::ErreurAsynchrone() const
{
    std::lock_guard L(FSCTransaction);
    return FErreurAsynchrone;
}

int TQELMoteurWebService::NbEcrituresEnAttente() const
{
    std::lock_guard L(FSCTransaction);
    return static_cast<int>(FFile.size());
}

int TQELMoteurWebService::TimeOutSynchrone() const
{
    return WebPostSynchrone ? WebPostSynchrone->TimeOut() : TempsTimeOut;
}

int TQELMoteurWebService::TimeOutAsynchrone() const
{
    return WebPostAsynchrone ? WebPostAsynchrone->TimeOut() : TempsTimeOut;
}

// ---- Keys ---------------------------------------------------------------------------------

void TQELMoteurWebService::DefinirCleEncryptage(const QString& PhraseSecrete, bool CleSecondaire)
{
    HCRYPTPROV& Contexte = CleSecondaire ? ContexteCryptageAESUuid : ContexteCryptageAES;
    HCRYPTKEY& Cle = CleSecondaire ? CleCryptageAESUuid : CleCryptageAES;
    CryptageAES::LibererCle(Contexte, Cle);
    Contexte = 0;
    Cle = 0;
    CryptageAES::CreerCle(PhraseSecrete, Contexte, Cle);
    if (CleSecondaire)
        FCleEncryptage = PhraseSecrete;
}

void TQELMoteurWebService::ChargerCleSecondaire()
{
    QString Fichier;
    try {
        Fichier = Trim(QELRegistre::Lire(HKEY_CURRENT_USER, CleReglages, ValeurFichierCle));
    } catch (const std::exception&) { }
    if (Fichier.isEmpty())
        throw TQELDALException(QStringLiteral(
            "Aucune clé de chiffrement n'est définie pour le service web : le fichier de clé (\"FichierCle\") "
            "n'est pas indiqué dans les réglages du service web !"));
    QFile F(Fichier);
    if (!F.open(QIODevice::ReadOnly))
        throw TQELDALException(QStringLiteral("Le fichier de clé du service web \"%1\" est illisible !").arg(Fichier));
    if (F.permissions()
        & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw TQELDALException(
            QStringLiteral("Le fichier de clé du service web \"%1\" ne doit être lisible que par son propriétaire !")
                .arg(Fichier));
    const QString Cle = QString::fromUtf8(F.readAll()).trimmed();
    if (Cle.size() != 16)
        throw TQELDALException(QStringLiteral("La clé de chiffrement ne correspond pas à une clé de 128 bits !"));
    DefinirCleEncryptage(Cle, true);
}

QString TQELMoteurWebService::Encrypter(const QString& Texte) const
{
    return CryptageAES::EncrypterDouble(CleCryptageAES, CleCryptageAESUuid, Texte);
}

// ---- Bodies --------------------------------------------------------------------------

QString TQELMoteurWebService::Json(const QJsonObject& O)
{
    return QString::fromUtf8(QJsonDocument(O).toJson(QJsonDocument::Compact));
}

QString TQELMoteurWebService::NumeroRequete()
{
    return FSession + u'-' + QString::number(++FNumeroRequete);
}

void TQELMoteurWebService::ConfigurerWebPost(TWebPostService& WebPost)
{
    WebPost.SetAgent(QStringLiteral("QelDalWS"));
    // Each post goes at once: no wait for a "100 Continue" the service
    // does not send.
    WebPost.SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip\r\nExpect:"));
    QString Url = Trim(FUrl).toLower();
    if (Url.contains(QLatin1String("https://"))) {
        WebPost.SetModeHttps(true);
        Url.remove(Url.indexOf(QLatin1String("https://")), 8);
    } else if (Url.contains(QLatin1String("http://"))) {
        Url.remove(Url.indexOf(QLatin1String("http://")), 7);
    }
    WebPost.SetUrlParams(FParamsUrl);
    const qsizetype Barre = Url.indexOf(u'/');
    const QString Hote = Barre < 0 ? Url : Url.left(Barre);
    const QString Chemin = Barre < 0 ? QString() : Url.mid(Barre + 1);
    ActionWebPost = Chemin.isEmpty() ? FService : u'/' + Chemin + FService;
    const qsizetype DeuxPoints = Hote.indexOf(u':');
    WebPost.SetServer(DeuxPoints < 0 ? Hote : Hote.left(DeuxPoints));
    int Port = 0;
    if (DeuxPoints >= 0 && TryStrToInt(Hote.mid(DeuxPoints + 1), Port))
        WebPost.SetPort(Port);
    else if (WebPost.ModeHttps())
        WebPost.SetPort(443);
    WebPost.SetTimeOut(TempsTimeOut);
}

QString TQELMoteurWebService::CorpsOuverture() const
{
    return Json(
        {{QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
         {QStringLiteral("Dbf"), Encrypter(FBaseDeReference)},
         {QStringLiteral("Erc"), FEnregistrerRequetesEnCache ? QStringLiteral("true") : QStringLiteral("false")},
         {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")}});
}

QString TQELMoteurWebService::PreparerTransaction(const QString& Requete, const QString& Table,
                                                  const QString& ChampAutoInc)
{
    QJsonObject O{{QStringLiteral("Rq"), Encrypter(Requete)},
                  {QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                  {QStringLiteral("Tb"), Encrypter(Table)},
                  {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")},
                  {QStringLiteral("Nr"), NumeroRequete()}};
    if (!ChampAutoInc.isEmpty())
        O.insert(QStringLiteral("Cai"), ChampAutoInc);
    return Json(O);
}

QString TQELMoteurWebService::ValeurChaineJSON(const QJsonValue& Valeur, const QString& Chemin)
{
    QJsonValue V = Valeur;
    if (!Chemin.isEmpty())
        for (const QString& Nom : Chemin.split(u'.'))
            V = V.toObject().value(Nom);
    if (V.isString())
        return V.toString();
    if (V.isDouble())
        return QString::number(V.toDouble(), 'g', 17);
    if (V.isBool())
        return V.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

QString TQELMoteurWebService::RepertoireDossier(const QString& Chemin)
{
    QString C = Chemin;
    while (C.endsWith(u'\\'))
        C.chop(1);
    return C.section(u'\\', -1) + u'\\';
}

// ---- Contract ---------------------------------------------------------------------------------

void TQELMoteurWebService::SetTimeOutMs(int Ms)
{
    std::lock_guard G(SCPoster);
    TempsTimeOut = Ms;
    if (WebPostSynchrone)
        WebPostSynchrone->SetTimeOut(Ms);
    if (WebPostAsynchrone)
        WebPostAsynchrone->SetTimeOut(Ms);
}

void TQELMoteurWebService::AdapterRequete(QString& Requete)
{
    if (FBaseMySQL)
        AdapterRequeteMySQL(Requete, true);
    else
        AdapterRequeteJet(Requete);
}

void TQELMoteurWebService::AdapterCondition(QString& Requete)
{
    Requete = Trim(Requete);
    TQELDAL::AdapterCondition(Requete);
    AdapterRequete(Requete);
}

QString TQELMoteurWebService::DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour)
{
    if (FBaseMySQL)
        return TQELMoteurMySQL::DateHeureMySQL(Annee, Mois, DateHeure, Jour);
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(DateHeure, h, n, s, ms);
    const bool Date = Annee != 0 || Mois != 0 || Jour != 0;
    const bool Heure = h != 0 || n != 0 || s != 0;
    if (Date && Heure)
        return Format(QStringLiteral("'%.2d-%.2d-%.4d %.2d:%.2d:%.2d'"), {Jour, Mois, Annee, h, n, s});
    if (Date)
        return Format(QStringLiteral("DATESERIAL(%d,%d,%d)"), {Annee, Mois, Jour});
    if (Heure)
        return Format(QStringLiteral("TIMESERIAL(%d,%d,%d)"), {h, n, s});
    return QStringLiteral("0");
}

int TQELMoteurWebService::Executer(const QString& Requete)
{
    QStringList Rien;
    if (!Connecte())
        OuvrirConnexion();
    QELDALJournal::Ecrire(QStringLiteral("TQELMoteurWebService.Executer"), Requete);
    QString Adaptee = Requete;
    AdapterRequete(Adaptee);
    TracerAdaptee(QStringLiteral("Executer"), Requete, Adaptee);
    // A direct statement comes after every write queued before it.
    AttendreFileVide();
    std::lock_guard G(SCPoster);
    DernierMessage.clear();
    const int Delai = WebPostSynchrone->TimeOut();
    WebPostSynchrone->SetTimeOut(Delais().Long);
    TRetourPost R;
    try {
        R = Poster(QStringLiteral("Executer"),
                   Json({{QStringLiteral("Rq"), Encrypter(Adaptee)},
                         {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")},
                         {QStringLiteral("Db"), QString()}}),
                   true);
    } catch (...) {
        WebPostSynchrone->SetTimeOut(Delai);
        throw;
    }
    WebPostSynchrone->SetTimeOut(Delai);
    if (R.Echec)
        throw TQELDALException(Trim(R.Reponse).isEmpty()
                                   ? QStringLiteral("Erreur lors de l'envoi d'une demande au serveur !")
                                   : R.Reponse);
    return Trim(R.Reponse).toInt();
}

int TQELMoteurWebService::Executer(const QString& Requete, QStringList& Liste)
{
    const QString Ordre = QELTexteSQL::ExtraireOrdre(Requete);
    // A statement that changes rows is run once: only reads are asked for
    // their rows.
    if (Ordre != u"SELECT" && Ordre != u"SHOW")
        return Executer(Requete);
    if (!Connecte())
        OuvrirConnexion();
    QELDALJournal::Ecrire(QStringLiteral("TQELMoteurWebService.Executer"), Requete);
    QString Adaptee = Requete;
    AdapterRequete(Adaptee);
    AttendreFileVide();
    const TRetourPost R =
        Poster(QStringLiteral("Select"),
               Json({{QStringLiteral("Ric"), 0},
                     {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")},
                     {QStringLiteral("Rq"), Encrypter(Adaptee)},
                     {QStringLiteral("Tb"), QString()},
                     {QStringLiteral("Db"), QString()}}),
               true);
    if (R.Echec)
        throw TQELDALException(R.Reponse);
    const QJsonArray V = QJsonDocument::fromJson(R.Reponse.toUtf8()).object().value(QStringLiteral("V")).toArray();
    for (const QJsonValue& Ligne : V) {
        QStringList Valeurs;
        for (const QJsonValue& Valeur : Ligne.toArray())
            Valeurs.append(ValeurChaineJSON(Valeur, QString()));
        Liste.append(Valeurs.join(QStringLiteral("£¤")));
    }
    return static_cast<int>(V.size());
}

void TQELMoteurWebService::CreerTable(bool, TQELDataSet*, TQELDataSet*)
{
    throw TQELDALException(QStringLiteral("Il n'est pas possible de créer une table avec le moteur web service !"));
}

void TQELMoteurWebService::DetruireTable(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("DetruireTable"));
    const QString Table = DataSet->NomTable(false);
    if (TQELDataBase* Base = QELDataBaseReliee())
        Base->SupprimerTableIndexEnCache(Table);
    EnvoyerRequete(QStringLiteral("DROP TABLE IF EXISTS ") + NomTableMotReserve(Table));
}

void TQELMoteurWebService::OuvrirTable(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("OuvrirTable"));
    ExecuterSQL(DataSet, RequeteSelect(DataSet, QString(), true), false, false, false, false);
}

void TQELMoteurWebService::ViderTable(const QString& NomTable)
{
    EnvoyerRequete(QStringLiteral("DELETE FROM ") + NomTableMotReserve(NomTable));
}

void TQELMoteurWebService::Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Ajouter"));
    ExecuterSQL(DataSet, RequeteInsert(DataSet, Valeurs), false, false, DataSet->ForcerOrdreSynchrone(), false);
}

void TQELMoteurWebService::Modifier(TQELDataSet* DataSet, const QString& ChampsModifies,
                                    const QStringList& ChampsClePrimaireModifies, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Modifier"));
    ExecuterSQL(DataSet, RequeteUpdate(DataSet, ChampsModifies, Valeurs, ChampsClePrimaireModifies), false, false,
                DataSet->ForcerOrdreSynchrone(), false);
}

void TQELMoteurWebService::Supprimer(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("Supprimer"));
    ExecuterSQL(DataSet, RequeteDelete(DataSet), false, false, DataSet->ForcerOrdreSynchrone(), false);
}

void TQELMoteurWebService::EnvoyerRequete(const QString& Requete)
{
    if (!Connecte())
        OuvrirConnexion();
    QELDALJournal::Ecrire(QStringLiteral("TQELMoteurWebService.EnvoyerRequete"), Trim(Requete));
    QString Adaptee = Requete;
    AdapterRequete(Adaptee);
    TracerAdaptee(QStringLiteral("EnvoyerRequete"), Requete, Adaptee);
    // Through the queue: it reaches the server after the writes before it.
    AjouterTransaction(QStringLiteral("Requete"), PreparerTransaction(Adaptee, QString(), QString()), false, false);
}

void TQELMoteurWebService::EnvoyerRequeteSansAdaptation(const QString& Requete)
{
    if (!Connecte())
        OuvrirConnexion();
    QString Texte = Requete;
    if (!RequeteDejaAdaptee()) {
        if (FBaseMySQL)
            AdapterRequeteMySQL(Texte, false);
        else
            AdapterRequeteJet(Texte);
    }
    AjouterTransaction(QStringLiteral("Requete"), PreparerTransaction(Texte, QString(), QString()), false, false);
}

void TQELMoteurWebService::EnvoyerRequeteParametree(const TQELQueryInfos&)
{
    throw TQELDALException(QStringLiteral("Les requêtes paramétrées ne sont pas gérées par le moteur web service !"));
}

void TQELMoteurWebService::ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, bool CreerChampsPersistants,
                                       bool ForcerAdaptation, bool ForcerSynchrone, bool ForcerEnvoi)
{
    if (!Connecte())
        OuvrirConnexion();
    Tracer(QStringLiteral("ExecuterSQL"), Requete);
    QString Texte = Requete;
    // A query's statement is in the program's dialect, its parameters Jet
    // literals: only the rewriting makes them the server's literals.
    if (ForcerAdaptation || qobject_cast<TQELQuery*>(DataSet)) {
        AdapterRequete(Texte);
        TracerAdaptee(QStringLiteral("ExecuterSQL"), Requete, Texte);
    }
    VolumeImportantActif = DataSet && DataSet->VolumeImportant();
    if (ForcerEnvoi) {
        std::lock_guard G(SCPoster);
        DernierMessage.clear();
    }
    QString Ordre = Trim(Texte);
    if (Ordre.startsWith(u'"'))
        Ordre.remove(0, 1);
    Ordre = QELTexteSQL::ExtraireOrdre(Ordre);
    const QString Table = DataSet ? DataSet->NomTable(true) : QString();

    if (Ordre == u"SELECT" || Ordre == u"SHOW") {
        ExecuterSelect(Texte, Table, CreerChampsPersistants);
        RemplirDataSetProtege(DataSet, CreerChampsPersistants);
        return;
    }
    if (Ordre == u"INSERT") {
        const bool AutoInc = DataSet && !DataSet->ChampAutoInc().isEmpty() && !ChampAutoAIgnorer && DataSet->Active()
            && DataSet->FindField(DataSet->ChampAutoInc());
        if (!AutoInc) {
            AjouterTransaction(QStringLiteral("Insert"), PreparerTransaction(Texte, Table, QString()), ForcerSynchrone,
                               false);
            return;
        }
        if (BlocTransactionnelActif())
            throw TQELDALException(QStringLiteral(
                "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
        const qint64 Code = AjouterTransaction(QStringLiteral("Insert"),
                                               PreparerTransaction(Texte, Table, DataSet->ChampAutoInc()), true, true);
        QString Message;
        const qint64 Id = AttendreResultat(Code, Message);
        if (Id == -2) {
            DataSet->Cancel();
            throw TQELDALException(QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"%s\""), {Message});
        }
        if (Id >= 0) {
            TField* F = DataSet->FindField(DataSet->ChampAutoInc());
            const bool Ignorer = DataSet->IgnoreReadOnly();
            DataSet->SetIgnoreReadOnly(true);
            try {
                if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) {
                    F->SetValue(Id);
                } else {
                    TAlimentationJSON Alimentation(DataSet);
                    DataSet->Edit();
                    F->SetValue(Id);
                    DataSet->Post();
                }
            } catch (...) {
                DataSet->SetIgnoreReadOnly(Ignorer);
                throw;
            }
            DataSet->SetIgnoreReadOnly(Ignorer);
        }
        return;
    }
    if (Ordre == u"UPDATE" || Ordre == u"DELETE") {
        AjouterTransaction(Ordre == u"UPDATE" ? QStringLiteral("Update") : QStringLiteral("Delete"),
                           PreparerTransaction(Texte, Table, QString()), ForcerSynchrone, false);
        return;
    }
    if (Ordre == u"CREATE" || Ordre == u"ALTER" || Ordre == u"DROP")
        throw TQELDALException(QStringLiteral("Moteur \"%s\" ne permet pas la modification de structure des tables !"),
                               {Name()});
    throw TQELDALException(QStringLiteral("%s: méthode non gérée !"), {Ordre});
}

qint64 TQELMoteurWebService::ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc)
{
    Tracer(QStringLiteral("ExecuterSQLInsert"), Requete);
    if (!RetournerAutoInc) {
        ExecuterSQL(DataSet, Requete, false, false, false, false);
        return -1;
    }
    if (BlocTransactionnelActif())
        throw TQELDALException(
            QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    if (!Connecte())
        OuvrirConnexion();
    const QString Table = DataSet ? DataSet->NomTable(true) : QString();
    TQELDataBase* Base = BaseDe(DataSet);
    QString Champ = Base ? Base->ObtenirChampAutoInc(Table) : QString();
    // The server reads the new value of its own connection.
    if (Champ.isEmpty())
        Champ = QStringLiteral("ID");
    // Through the queue, so that it comes after the writes before it.
    const qint64 Code =
        AjouterTransaction(QStringLiteral("Insert"), PreparerTransaction(Requete, Table, Champ), true, true);
    QString Message;
    const qint64 Id = AttendreResultat(Code, Message);
    if (Id == -2)
        throw TQELDALException(QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"%s\""), {Message});
    return Id;
}

TQELDataBase* TQELMoteurWebService::BaseDe(TQELDataSet* DataSet) const
{
    TQELDataBase* Base = DataSet ? DataSet->DataBase() : nullptr;
    return Base ? Base : QELDataBaseReliee();
}

TQELDataSet* TQELMoteurWebService::ObtenirDataSetReference(TQELDataSet* DataSet, const QString&)
{
    auto* Reference = new TQELDataSet();
    Reference->SetDataBase(BaseDe(DataSet));
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField* F = DataSet->Fields(i);
        if (F->FieldKind() != fkData)
            continue;
        TField* C = Reference->AjouterChamp(F->DataType(), F->FieldName(), F->Size());
        C->SetRequired(F->Required());
        C->SetDisplayLabel(F->DisplayLabel());
    }
    return Reference;
}

bool TQELMoteurWebService::BaseDeDonneesExiste(const QString& NomBase)
{
    if (!Connecte())
        OuvrirConnexion();
    const TRetourPost R =
        Poster(QStringLiteral("Existe"),
               Json({{QStringLiteral("Db"), Encrypter(NomBase)},
                     {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")}}),
               true);
    if (R.Echec)
        throw TQELDALException(R.Reponse);
    return Trim(R.Reponse).toInt() != 0;
}

void TQELMoteurWebService::ObtenirListeTables(QStringList& Liste)
{
    Tracer(QStringLiteral("ObtenirListeTables"));
    // The base's own name, as a quoted literal.
    Executer(QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ")
                 + QELValSQL::ValeurChamp(ftString, FNomBaseDeDonnees),
             Liste);
}

// ---- Reads ------------------------------------------------------------------------------

void TQELMoteurWebService::ExecuterSelect(const QString& Requete, const QString& Table, bool CreerChamps)
{
    Tracer(QStringLiteral("ExecuterSelect"), Requete);
    // Every write queued before has been answered.
    AttendreFileVide();
    const TRetourPost R =
        Poster(QStringLiteral("Select"),
               Json({{QStringLiteral("Ric"), CreerChamps ? QStringLiteral("true") : QStringLiteral("false")},
                     {QStringLiteral("Rq"), Encrypter(Requete)},
                     {QStringLiteral("Tb"), Table.contains(u',') ? QString() : Encrypter(Table)},
                     {QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                     {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")}}),
               true);
    JSON = R.Reponse;
    if (R.Echec)
        throw TQELDALException(R.Reponse);
    Tracer(QStringLiteral("ExecuterSelect (retour serveur)"), JSON);
}

QJsonObject TQELMoteurWebService::ReponseJSON() const
{
    QJsonParseError E;
    const QJsonDocument D = QJsonDocument::fromJson(JSON.toUtf8(), &E);
    if (!D.isObject())
        throw TQELDALException(QStringLiteral("Réponse du serveur illisible : %1").arg(E.errorString()));
    return D.object();
}

void TQELMoteurWebService::RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps)
{
    if (!DataSet)
        throw TQELDALException(QStringLiteral("Aucun ensemble de données à remplir !"));
    const QJsonObject Reponse = ReponseJSON();
    if (CreerChamps)
        CreerChampsDepuisJSON(DataSet, Reponse);
    if (!DataSet->Active())
        DataSet->Open();
    RemplirDepuisJSON(DataSet, Reponse);
}

void TQELMoteurWebService::CreerChampsDepuisJSON(TQELDataSet* DataSet, const QJsonObject& Reponse)
{
    TQELDataBase* Base = BaseDe(DataSet);
    for (const QJsonValue& V : Reponse.value(QStringLiteral("P")).toArray()) {
        const QJsonObject P = V.toObject();
        const QString Libelle = P.value(QStringLiteral("Dl")).toString();
        QString Nom = P.value(QStringLiteral("Fn")).toString();
        if (Nom.isEmpty())
            Nom = Libelle;
        bool Requis = P.value(QStringLiteral("Rq")).toBool();
        for (int n = 0; DataSet->FindField(Nom);) {
            Nom = Nom + u'_' + QString::number(++n);
            Requis = false;
        }
        TFieldType Type = TQELDataBase::ObtenirTypeChamp(P.value(QStringLiteral("Dt")).toString());
        const int Taille = P.value(QStringLiteral("Sz")).toInt();
        if (Type == ftBlob || Type == ftWideMemo || Type == ftMemo)
            Requis = false;
        if (Base) {
            Base->CreerChamp(DataSet, Type, Libelle, Nom, Taille, true, Requis);
        } else {
            TField* F = DataSet->AjouterChamp(Type == ftString && Taille >= 256 ? ftWideMemo : Type, Nom, Taille);
            F->SetDisplayLabel(Libelle);
            F->SetRequired(Requis);
        }
    }
}

void TQELMoteurWebService::RemplirDepuisJSON(TQELDataSet* DataSet, const QJsonObject& Reponse)
{
    TAlimentationJSON Alimentation(DataSet);
    QStringList Colonnes;
    const QJsonArray C = Reponse.value(QStringLiteral("C")).toArray();
    if (!C.isEmpty())
        for (const QJsonValue& V : C)
            Colonnes.append(V.toString());
    else
        for (const QJsonValue& V : Reponse.value(QStringLiteral("P")).toArray())
            Colonnes.append(V.toObject().value(QStringLiteral("Fn")).toString());
    if (Colonnes.size() > 1024)
        throw TQELDALException(QStringLiteral("La réponse du serveur compte plus de 1024 colonnes !"));
    std::vector<TField*> Champs;
    for (const QString& Nom : Colonnes)
        Champs.push_back(DataSet->FindField(Nom));
    for (const QJsonValue& Ligne : Reponse.value(QStringLiteral("V")).toArray()) {
        const QJsonArray Valeurs = Ligne.toArray();
        DataSet->Append();
        try {
            for (qsizetype i = 0; i < Valeurs.size() && i < static_cast<qsizetype>(Champs.size()); ++i) {
                TField* F = Champs[static_cast<size_t>(i)];
                if (!F || F->FieldKind() != fkData)
                    continue;
                const QJsonValue V = Valeurs.at(i);
                if (V.isNull() || V.isUndefined()) {
                    AttribuerValeurChamp(F, QStringLiteral("NULL"));
                } else {
                    const QString Texte = ValeurChaineJSON(V, QString());
                    // The text "NULL" itself is a value, not the null marker.
                    if (EstTexte(F) && SameText(Texte, QStringLiteral("NULL")))
                        F->SetAsString(Texte);
                    else
                        AttribuerValeurChamp(F, Texte);
                }
            }
            DataSet->Post();
        } catch (...) {
            DataSet->Cancel();
            throw;
        }
    }
}

void TQELMoteurWebService::RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle,
                                                 const QVariantList& ValeursCle)
{
    QString Requete = RequeteSelectCle(DataSet, ChampsCle, ValeursCle);
    AdapterCondition(Requete);
    ExecuterSelect(Requete, DataSet->NomTable(true), false);
    const bool LectureSeule = DataSet->ReadOnly();
    DataSet->SetReadOnly(false);
    try {
        if (!DataSet->Active())
            DataSet->Open();
        RemplirDepuisJSON(DataSet, ReponseJSON());
    } catch (...) {
        DataSet->SetReadOnly(LectureSeule);
        throw;
    }
    DataSet->SetReadOnly(LectureSeule);
}

void TQELMoteurWebService::RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference,
                                                    const QString& ChampsCle, const QStringList& ValeursCles)
{
    Reference->Close();
    QString Requete = RequeteSelectCles(DataSet, ChampsCle, ValeursCles);
    AdapterCondition(Requete);
    ExecuterSelect(Requete, DataSet->NomTable(true), false);
    const QJsonObject Reponse = ReponseJSON();
    if (Reference->FieldCount() == 0)
        CreerChampsDepuisJSON(Reference, Reponse);
    Reference->Open();
    RemplirDepuisJSON(Reference, Reponse);
    Reference->First();
}

bool TQELMoteurWebService::ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex,
                                                 const QVariantList& Valeurs)
{
    const QStringList Champs = ChampsIndex.split(u';', Qt::SkipEmptyParts);
    QStringList Conditions;
    for (int i = 0; i < Valeurs.size(); ++i) {
        const QString Nom = Trim(Champs.value(i));
        TField* F = DataSet->FindField(Nom);
        if (!F)
            throw TQELDALException(QStringLiteral("%s: Champ '%s' non trouvé."), {DataSet->NomPourMessage(), Nom});
        Conditions.append(Nom + u'=' + ValeurChamp(F, QELVariant::ConvertirEnChaine(Valeurs.at(i)), true));
    }
    QString Requete = RequeteSelect(DataSet, QString(), false);
    if (!Conditions.isEmpty())
        Requete += QStringLiteral(" WHERE ") + Conditions.join(QStringLiteral(" AND "));
    AdapterCondition(Requete);
    ExecuterSelect(Requete, DataSet->NomTable(true), false);
    const QJsonObject Reponse = ReponseJSON();
    // The rows themselves are counted.
    const qsizetype NbLignes = Reponse.value(QStringLiteral("V")).toArray().size();
    if (NbLignes == 0)
        return false;
    if (NbLignes > 1)
        throw TQELDALException(QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    if (!DataSet->Active())
        DataSet->Open();
    RemplirDepuisJSON(DataSet, Reponse);
    return true;
}

QVariant TQELMoteurWebService::ObtenirValeurChamp(TQELDataSet*, TQELDataSet* Reference, int, int NumChampReference)
{
    return Reference->Fields(NumChampReference)->Value();
}

int TQELMoteurWebService::NbEnregFindKey(TQELDataSet* DataSet)
{
    if (!DataSet)
        return 10;
    const int N = static_cast<int>(std::nearbyint(DataSet->RecordCount() / 10.0));
    return std::clamp(N, 10, 50);
}

TTempsTransmission TQELMoteurWebService::RecupererTempsTransmission(const QString& Requete)
{
    if (!Connecte())
        OuvrirConnexion();
    AttendreFileVide();
    std::lock_guard G(SCPoster);
    TWebPostService& W = *WebPostSynchrone;
    W.SetAction(ActionWebPost + QStringLiteral("RecupererTempsTransmission"));
    W.SetBody(Json({{QStringLiteral("Ric"), QStringLiteral("false")},
                    {QStringLiteral("Rq"), Encrypter(Requete)},
                    {QStringLiteral("Tb"), QString()},
                    {QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                    {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")}}));
    QElapsedTimer Chrono;
    Chrono.start();
    try {
        W.Execute();
    } catch (const std::exception& E) {
        if (W.PostResult().contains(QLatin1String("RecupererTempsTransmission")))
            throw TQELDALException(QStringLiteral(
                "La mesure du temps de traitement n'est pas disponible : elle demande la version 1.0.0.11 du service "
                "Windows du serveur."));
        throw TQELDALException(
            QStringLiteral("Une erreur est survenue lors de la récupération du temps de traitement du "
                           "serveur : %s"),
            {W.PostResult()});
    }
    TTempsTransmission T;
    T.TpsClientVersServeur = static_cast<int>(Chrono.elapsed());
    T.TpsServeurVersService = Trim(W.PostResult()).toInt();
    return T;
}
