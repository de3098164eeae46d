// The web-service engine: configuration, keys, the protocol's bodies, the
// contract's operations and the filling of datasets from the answers.
#include "data/engines/web/QELMoteurWebService.h"

#include "data/engines/web/ChaineJSON.h"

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
    // The initialisers save the three flags before the body raises them. Since the previous values
    // are put back, and not simply false, an instance created while another is active on the same
    // dataset leaves the outer one's settings in force.
    explicit TAlimentationJSON(TQELDataSet* DataSet)
        : FDataSet(DataSet), FAlimentation(DataSet->EnAlimentation),
          FSansDefauts(DataSet->IgnorerAjoutValeurParDefaut()), FIgnorerLectureSeule(DataSet->IgnoreReadOnly())
    {
        DataSet->EnAlimentation = true;
        DataSet->SetIgnorerAjoutValeurParDefaut(true);
        DataSet->SetIgnoreReadOnly(true);
    }
    // Runs on exceptions too, so a row that fails to fill does not leave the dataset in filling
    // mode.
    ~TAlimentationJSON()
    {
        FDataSet->EnAlimentation = FAlimentation;
        FDataSet->SetIgnorerAjoutValeurParDefaut(FSansDefauts);
        FDataSet->SetIgnoreReadOnly(FIgnorerLectureSeule);
    }
    // A copy would put the flags back a second time, possibly over values set in between.
    TAlimentationJSON(const TAlimentationJSON&) = delete;
    TAlimentationJSON& operator=(const TAlimentationJSON&) = delete;

private:
    TQELDataSet* FDataSet;
    bool FAlimentation;
    bool FSansDefauts;
    bool FIgnorerLectureSeule;
};

// Memo types are not counted as text here. RemplirDepuisJSON relies on this to choose which fields
// may receive the word NULL as an ordinary value.
bool EstTexte(const TField* F)
{
    const TFieldType t = F->DataType();
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar;
}

} // namespace

TDelaisWebService& TQELMoteurWebService::Delais()
{
    // One object shared by the engines of the process and returned by reference, so a change is
    // seen by later readers. The countdown is read when an engine is constructed, the long delay
    // at each direct Executer.
    static TDelaisWebService d;
    return d;
}

TQELMoteurWebService::TQELMoteurWebService(QObject* Owner) : TQELDAL(Owner)
{
    SetNbEnregLecture(50);
    SetService(QStringLiteral("ServiceQelProd.svc"));
    // Generated once per engine; NumeroRequete puts it in front of its counter, which keeps the
    // request numbers of two engines apart.
    FSession = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The dialog exists only for an engine of the main thread.
    if (EstThreadPrincipal()) {
        FFormErreurServeur = TFormErreurServeur::Creer();
        if (auto* sansFenetre = dynamic_cast<TFormErreurServeurSansFenetre*>(FFormErreurServeur.get()))
            sansFenetre->SetAttenteMs(Delais().DecompteSecondes * 1000);
    }
    QString phrase;
    try {
        phrase = Trim(QELRegistre::Lire(HKEY_CURRENT_USER, CleReglages, ValeurPhraseFixe));
    } catch (const std::exception&) {
        // A value of another type: the shared default.
    }
    // A missing, blank or unreadable setting ends with the default phrase, so the primary key is
    // set in the constructor in each case. The secondary key is not set here: it comes from
    // SetCleEncryptage or ChargerCleSecondaire.
    DefinirCleEncryptage(phrase.isEmpty() ? PhraseFixeParDefaut : phrase, false);
}

TQELMoteurWebService::~TQELMoteurWebService()
{
    // An exception leaving a destructor would end the program, so a failed close is logged and the
    // clean-up below still takes place.
    try {
        FermerConnexion();
    } catch (const std::exception& e) {
        QELDALJournal::Signaler(QStringLiteral("TQELMoteurWebService : ") + QString::fromUtf8(e.what()));
    }
    if (ThreadTransaction.joinable()) {
        // The writes that could not be sent are reported one by one.
        TracerNonEnvoyees();
        {
            // The queue is cleared after TracerNonEnvoyees, which needs its contents. The block
            // gives the mutex back before ArreterThread, because a thread waiting for it could not
            // otherwise see FAbandon and finish.
            std::lock_guard l(FSCTransaction);
            FAbandon = true;
            FFile.clear();
        }
        ArreterThread();
    }
    // Freed after the sending thread has been stopped, so no work left on that thread can still
    // use the keys.
    CryptageAES::LibererCle(ContexteCryptageAES, CleCryptageAES);
    CryptageAES::LibererCle(ContexteCryptageAESUuid, CleCryptageAESUuid);
}

void TQELMoteurWebService::EnregistrerClasse()
{
    QELClassesMoteur::Enregistrer(gmWebService, [] { return std::make_unique<TQELMoteurWebService>(); });
}

void TQELMoteurWebService::Configurer(const TConfigurationMoteur& Configuration)
{
    // The base class takes the configuration first; an empty field below then means "keep the
    // present value" and does not erase it.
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
    // The activity test comes first, so the two trims cost nothing when the log is off. A
    // rewriting that changed only the outer blanks is not logged.
    if (QELLog::EstActive() && Trim(Avant) != Trim(Apres))
        QELDALJournal::Ecrire(
            QStringLiteral("TQELMoteurWebService.") + Operation + QStringLiteral(" (adaptée au moteur)"), Apres);
}

bool TQELMoteurWebService::EstThreadPrincipal()
{
    // Without an application object there is no main thread to compare with, and the answer is
    // false: the constructor then creates no dialog.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// ---- Properties -------------------------------------------------------------------------

void TQELMoteurWebService::SetService(const QString& Service)
{
    // The final slash is part of the value, because an operation's name is appended directly to
    // it: "ServiceQelProd.svc" is kept as "ServiceQelProd.svc/".
    FService = Service.endsWith(u'/') ? Service : Service + u'/';
}

void TQELMoteurWebService::SetUrl(const QString& Url)
{
    // Splits the address at the first question mark. "hote/app?x=1" gives FUrl "hote/app/" and
    // FParamsUrl "?x=1"; without a question mark the parameters become empty, so those of a
    // previous address do not linger.
    const qsizetype question = Url.indexOf(u'?');
    FParamsUrl = question < 0 ? QString() : u'?' + Url.mid(question + 1);
    const QString base = question < 0 ? Url : Url.left(question);
    FUrl = base.endsWith(u'/') ? base : base + u'/';
}

void TQELMoteurWebService::SetCleEncryptage(const QString& Cle)
{
    // Sixteen characters are counted as 16 * 8 = 128 bits. The length is checked before
    // DefinirCleEncryptage, so a refused key leaves the current one in place.
    if (Cle.size() != 16)
        throw TQELDALException(QStringLiteral("La clé de chiffrement ne correspond pas à une clé de 128 bits !"));
    DefinirCleEncryptage(Cle, true);
}

bool TQELMoteurWebService::BaseMySQL() const
{
    // The kind of server is given only while connected. The operations below read FBaseMySQL
    // through AdapterRequete without this check, which is why they open the connection before they
    // adapt a statement.
    if (!Connecte())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    return FBaseMySQL;
}

bool TQELMoteurWebService::Connecte() const
{
    std::lock_guard l(SCConnecte);
    return FConnecte;
}

bool TQELMoteurWebService::TransactionsBloquees() const
{
    std::lock_guard l(FSCTransaction);
    return FTransactionsBloquees;
}

void TQELMoteurWebService::SetTransactionsBloquees(bool V)
{
    // Blocking drops the waiting writes from the tail. With five queued and the thread running,
    // four go and the head stays; with the thread suspended and nothing on its way, all five go.
    // Passing false only lowers the flag and drops nothing.
    std::lock_guard l(FSCTransaction);
    FTransactionsBloquees = V;
    if (V) {
        // The head may be on its way: it stays until its answer.
        while (FFile.size() > (FThreadSuspendu && !FEnVol ? 0u : 1u))
            FFile.pop_back();
        // The queue has shrunk without any answer arriving, so whoever waits on it has to be woken
        // to look at it again.
        FFileChangee.notify_all();
    }
}

QString TQELMoteurWebService::ErreurAsynchrone() const
{
    std::lock_guard l(FSCTransaction);
    return FErreurAsynchrone;
}

int TQELMoteurWebService::NbEcrituresEnAttente() const
{
    std::lock_guard l(FSCTransaction);
    return static_cast<int>(FFile.size());
}

int TQELMoteurWebService::TimeOutSynchrone() const
{
    // Before the connection has its post object, the delay is the stored one that
    // ConfigurerWebPost will give it.
    return WebPostSynchrone ? WebPostSynchrone->TimeOut() : TempsTimeOut;
}

int TQELMoteurWebService::TimeOutAsynchrone() const
{
    return WebPostAsynchrone ? WebPostAsynchrone->TimeOut() : TempsTimeOut;
}

// ---- Keys ---------------------------------------------------------------------------------

void TQELMoteurWebService::DefinirCleEncryptage(const QString& PhraseSecrete, bool CleSecondaire)
{
    // References to the members, so that the same code replaces either key in place. The primary
    // pair comes from the fixed phrase, the secondary pair from the 16-character key.
    HCRYPTPROV& contexte = CleSecondaire ? ContexteCryptageAESUuid : ContexteCryptageAES;
    HCRYPTKEY& cle = CleSecondaire ? CleCryptageAESUuid : CleCryptageAES;
    CryptageAES::LibererCle(contexte, cle);
    // The members are zeroed between release and creation, so they do not keep the freed handles
    // if CreerCle throws.
    contexte = 0;
    cle = 0;
    CryptageAES::CreerCle(PhraseSecrete, contexte, cle);
    // Recorded after CreerCle has succeeded: FCleEncryptage does not name a key that could not be
    // created.
    if (CleSecondaire)
        FCleEncryptage = PhraseSecrete;
}

void TQELMoteurWebService::ChargerCleSecondaire()
{
    QString fichier;
    try {
        // A failed registry read leaves the name empty and so ends in the same message as a
        // setting that is absent.
        fichier = Trim(QELRegistre::Lire(HKEY_CURRENT_USER, CleReglages, ValeurFichierCle));
    } catch (const std::exception&) { }
    if (fichier.isEmpty())
        throw TQELDALException(QStringLiteral(
            "Aucune clé de chiffrement n'est définie pour le service web : le fichier de clé (\"FichierCle\") "
            "n'est pas indiqué dans les réglages du service web !"));
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw TQELDALException(QStringLiteral("Le fichier de clé du service web \"%1\" est illisible !").arg(fichier));
    // A single read or write bit for the group or for others is enough to refuse the file, before
    // its contents are read.
    if (f.permissions()
        & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw TQELDALException(
            QStringLiteral("Le fichier de clé du service web \"%1\" ne doit être lisible que par son propriétaire !")
                .arg(fichier));
    // Trimming comes before the length test, so a key file ending with a newline still counts 16
    // characters.
    const QString cle = QString::fromUtf8(f.readAll()).trimmed();
    if (cle.size() != 16)
        throw TQELDALException(QStringLiteral("La clé de chiffrement ne correspond pas à une clé de 128 bits !"));
    DefinirCleEncryptage(cle, true);
}

QString TQELMoteurWebService::Encrypter(const QString& Texte) const
{
    // Both keys take part, so the secondary one must have been set before a body is built.
    return CryptageAES::EncrypterDouble(CleCryptageAES, CleCryptageAESUuid, Texte);
}

// ---- Bodies --------------------------------------------------------------------------

TQELMoteurWebService::TMembreJSON::TMembreJSON(const QString& Nom, const QString& Valeur)
    : Nom(Nom), Texte(Valeur), EstChaine(true)
{ }

TQELMoteurWebService::TMembreJSON::TMembreJSON(const QString& Nom, int Valeur)
    : Nom(Nom), Texte(QString::number(Valeur))
{ }

TQELMoteurWebService::TMembreJSON::TMembreJSON(const QString& Nom, const QJsonArray& Valeur)
    : Nom(Nom), Texte(QString::fromUtf8(QJsonDocument(Valeur).toJson(QJsonDocument::Compact)))
{ }

TQELMoteurWebService::TMembreJSON TQELMoteurWebService::TMembreJSON::Brut(const QString& Nom, const QString& TexteJSON)
{
    // The text goes into the body without quotes or escaping. The caller must pass a complete JSON
    // value, such as the result of TableauJSON.
    TMembreJSON m;
    m.Nom = Nom;
    m.Texte = TexteJSON;
    return m;
}

QString TQELMoteurWebService::Json(std::initializer_list<TMembreJSON> Membres)
{
    // Room for the quotes and separators; only escapes grow it again.
    qsizetype taille = 2;
    // Six per member covers four quotes, a colon and a comma. For one member Db with the text x
    // the estimate is 2 + 2 + 1 + 6 = 11, and {"Db":"x"} takes 10.
    for (const TMembreJSON& m : Membres)
        taille += m.Nom.size() + m.Texte.size() + 6;
    QString json;
    json.reserve(taille);
    json += u'{';
    for (const TMembreJSON& m : Membres) {
        // More than the opening brace means a member has already been written, so a comma is due.
        if (json.size() > 1)
            json += u',';
        QELJSON::AjouterChaine(json, m.Nom);
        json += u':';
        if (m.EstChaine)
            QELJSON::AjouterChaine(json, m.Texte);
        else
            json += m.Texte;
    }
    json += u'}';
    return json;
}

QString TQELMoteurWebService::TableauJSON(const QStringList& Elements)
{
    // The elements must already be JSON texts; they are joined as they stand. An empty list gives
    // [].
    return u'[' + Elements.join(u',') + u']';
}

QString TQELMoteurWebService::NumeroRequete()
{
    return FSession + u'-' + QString::number(++FNumeroRequete);
}

QByteArray TQELMoteurWebService::EnteteSession(const QString& Action, const QByteArray& Corps)
{
    // The identifier and the secret are read under one lock, so a header cannot mix the values of
    // two sessions. With no session the result is empty. The signature covers the last segment of
    // the action and the exact bytes of the body.
    std::lock_guard l(FSCSessionService);
    if (FIdSessionService.isEmpty())
        return {};
    return CryptageAES::EnteteSession + ": " + FIdSessionService.toLatin1() + ' '
        + CryptageAES::SignatureSession(FSecretSessionService, Action.section(u'/', -1), Corps);
}

void TQELMoteurWebService::RetenirSessionService(const QString& Ss)
{
    QString id;
    QByteArray secret;
    if (!Ss.isEmpty()) {
        // "identifiant:secret en hexadécimal", encrypted as the fields are.
        const QString clair = CryptageAES::DecrypterDouble(CleCryptageAES, CleCryptageAESUuid, Ss);
        // Only the first colon separates: "42:0aff" gives the identifier 42 and the two bytes 0A
        // and FF.
        id = clair.section(u':', 0, 0);
        secret = QByteArray::fromHex(clair.section(u':', 1).toLatin1());
    }
    // Decryption is finished before the lock is taken, and a failure there leaves the previous
    // session as it was. An empty Ss stores two empty values, after which EnteteSession returns no
    // header.
    std::lock_guard l(FSCSessionService);
    FIdSessionService = id;
    FSecretSessionService = secret;
}

void TQELMoteurWebService::ConfigurerWebPost(TWebPostService& WebPost)
{
    WebPost.SetAgent(AgentWebPost);
    WebPost.SetHeader(EntetesWebPost);
    // The function keeps a pointer to this engine, so the post object must not sign anything after
    // the engine is gone. The session is looked up at each call, so a new one is used without
    // configuring again.
    WebPost.SetSignataire(
        [this](const QString& Action, const QByteArray& Corps) { return EnteteSession(Action, Corps); });
    QString url = Trim(FUrl).toLower();
    if (url.contains(QLatin1String("https://"))) {
        WebPost.SetModeHttps(true);
        url.remove(url.indexOf(QLatin1String("https://")), 8);
    } else if (url.contains(QLatin1String("http://"))) {
        url.remove(url.indexOf(QLatin1String("http://")), 7);
    }
    WebPost.SetUrlParams(FParamsUrl);
    // What is left is host, optional port and path. "hote:8443/app/" gives the server hote, the
    // port 8443 and the action "/app/ServiceQelProd.svc/"; with no path the action is FService
    // alone.
    const qsizetype barre = url.indexOf(u'/');
    const QString hote = barre < 0 ? url : url.left(barre);
    const QString chemin = barre < 0 ? QString() : url.mid(barre + 1);
    ActionWebPost = chemin.isEmpty() ? FService : u'/' + chemin + FService;
    const qsizetype deuxPoints = hote.indexOf(u':');
    WebPost.SetServer(deuxPoints < 0 ? hote : hote.left(deuxPoints));
    int port = 0;
    // A port written in the address wins; 443 is set only when none can be read and the mode is
    // HTTPS. Otherwise the post object keeps its own port.
    if (deuxPoints >= 0 && TryStrToInt(hote.mid(deuxPoints + 1), port))
        WebPost.SetPort(port);
    else if (WebPost.ModeHttps())
        WebPost.SetPort(443);
    WebPost.SetTimeOut(TempsTimeOut);
}

QString TQELMoteurWebService::CorpsOuverture() const
{
    // The two flags travel as the strings "true" and "false", in quotes, and not as JSON booleans.
    // The other bodies send Dbr in the same form.
    return Json(
        {{QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
         {QStringLiteral("Dbf"), Encrypter(FBaseDeReference)},
         {QStringLiteral("Erc"), FEnregistrerRequetesEnCache ? QStringLiteral("true") : QStringLiteral("false")},
         {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")}});
}

QString TQELMoteurWebService::PreparerTransaction(const QString& Requete, const QString& Table,
                                                  const QString& ChampAutoInc)
{
    // The statement and the table are encrypted here, while the base name is already stored
    // encrypted. Each call takes a new request number, so preparing the same statement twice gives
    // two different requests. A ChampAutoInc is inserted just before the closing brace and is left
    // out when empty.
    QString json = Json({{QStringLiteral("Rq"), Encrypter(Requete)},
                         {QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                         {QStringLiteral("Tb"), Encrypter(Table)},
                         {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")},
                         {QStringLiteral("Nr"), NumeroRequete()}});
    // The service's peers write the field after a comma and a blank.
    if (!ChampAutoInc.isEmpty())
        json.insert(json.size() - 1, QStringLiteral(", \"Cai\":") + QELJSON::Chaine(ChampAutoInc));
    return json;
}

QString TQELMoteurWebService::ValeurChaineJSON(const QJsonValue& Valeur, const QString& Chemin)
{
    // Follows a dotted path one name at a time: "a.b" reads member b of member a. A missing name,
    // or a step through something that is not an object, gives an undefined value and in the end
    // an empty string, as do null, arrays and objects.
    QJsonValue v = Valeur;
    if (!Chemin.isEmpty())
        for (const QString& nom : Chemin.split(u'.'))
            v = v.toObject().value(nom);
    if (v.isString())
        return v.toString();
    // Seventeen significant digits let a double be read back exactly, at the price of a longer
    // text: 1 stays "1", but 0.1 becomes "0.10000000000000001".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

namespace {

// The platform reader's class of a JSON value, as its messages name it.
QString ClasseValeurJSON(QJsonValue::Type Type)
{
    switch (Type) {
    case QJsonValue::Null: return QStringLiteral("TJSONNull");
    case QJsonValue::Bool: return QStringLiteral("TJSONBool");
    case QJsonValue::Double: return QStringLiteral("TJSONNumber");
    case QJsonValue::String: return QStringLiteral("TJSONString");
    case QJsonValue::Array: return QStringLiteral("TJSONArray");
    case QJsonValue::Object: return QStringLiteral("TJSONObject");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("TJSONValue");
}

[[noreturn]] void RefuserBooleen(QJsonValue::Type Type)
{
    // Names the class actually found: a string in place of a boolean is reported as TJSONString,
    // and a missing member, whose type is Undefined, as TJSONValue.
    throw EConvertError(Format(QStringLiteral("La conversion de %0:s en %1:s n'est pas supportée"),
                               {ClasseValeurJSON(Type), QStringLiteral("Boolean")}));
}

} // namespace

bool TQELMoteurWebService::ValeurBooleenneJSON(const QJsonValue& Valeur, const QString& Chemin)
{
    QJsonValue v = Valeur;
    if (!Chemin.isEmpty())
        for (const QString& nom : Chemin.split(u'.'))
            v = v.toObject().value(nom);
    // There is no conversion: the text "true" or the number 1 is refused, and so is a path that
    // leads nowhere.
    if (!v.isBool())
        RefuserBooleen(v.type());
    return v.toBool();
}

namespace {

// The answer's values as the engine's JSON helpers above read them.
bool BooleenJSON(const QELJSON::TNoeudJSON& Valeur)
{
    if (Valeur.Type() != QJsonValue::Bool)
        RefuserBooleen(Valeur.Type());
    return Valeur.Booleen();
}

// Gives the same texts as ValeurChaineJSON for the nodes of the answer's tree, 17 digits included.
// Null, arrays and objects give an empty string, so RemplirDepuisJSON tests for null before it
// calls this.
QString TexteJSON(const QELJSON::TNoeudJSON& Valeur)
{
    switch (Valeur.Type()) {
    case QJsonValue::String: return Valeur.Texte();
    case QJsonValue::Double: return QString::number(Valeur.Nombre(), 'g', 17);
    case QJsonValue::Bool: return Valeur.Booleen() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString();
    }
}

} // namespace

QString TQELMoteurWebService::RepertoireDossier(const QString& Chemin)
{
    QString c = Chemin;
    // Trailing backslashes go first, or the last section would be empty: "C:\data\base\" gives
    // "base\".
    while (c.endsWith(u'\\'))
        c.chop(1);
    return c.section(u'\\', -1) + u'\\';
}

// ---- Contract ---------------------------------------------------------------------------------

void TQELMoteurWebService::SetTimeOutMs(int Ms)
{
    // The value is stored even when no post object exists yet, since ConfigurerWebPost reads it
    // later. The lock is the one Executer holds while it lengthens the delay, so a change cannot
    // fall between its saving and its restoring.
    std::lock_guard g(SCPoster);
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
    // The trimmed text goes through the base class's handling of conditions first, and the
    // server's dialect is applied to the result.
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
    const bool date = Annee != 0 || Mois != 0 || Jour != 0;
    // Midnight counts as no time and milliseconds are ignored. The 5th of March 2024 at midnight
    // gives DATESERIAL(2024,3,5), with 14:30 it gives '05-03-2024 14:30:00', and 14:30 without a
    // date gives TIMESERIAL(14,30,0).
    const bool heure = h != 0 || n != 0 || s != 0;
    if (date && heure)
        return Format(QStringLiteral("'%.2d-%.2d-%.4d %.2d:%.2d:%.2d'"), {Jour, Mois, Annee, h, n, s});
    if (date)
        return Format(QStringLiteral("DATESERIAL(%d,%d,%d)"), {Annee, Mois, Jour});
    if (heure)
        return Format(QStringLiteral("TIMESERIAL(%d,%d,%d)"), {h, n, s});
    return QStringLiteral("0");
}

int TQELMoteurWebService::Executer(const QString& Requete)
{
    QStringList rien;
    if (!Connecte())
        OuvrirConnexion();
    QELDALJournal::Ecrire(QStringLiteral("TQELMoteurWebService.Executer"), Requete);
    QString adaptee = Requete;
    AdapterRequete(adaptee);
    TracerAdaptee(QStringLiteral("Executer"), Requete, adaptee);
    // A direct statement comes after every write queued before it.
    AttendreFileVide();
    std::lock_guard g(SCPoster);
    DernierMessage.clear();
    const int delai = WebPostSynchrone->TimeOut();
    // The longer delay applies to this call alone. It is put back on both ways out, by the handler
    // when Poster throws and by the line after it otherwise, while SCPoster is still held.
    WebPostSynchrone->SetTimeOut(Delais().Long);
    TRetourPost r;
    try {
        r = Poster(QStringLiteral("Executer"),
                   Json({{QStringLiteral("Rq"), Encrypter(adaptee)},
                         {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")},
                         {QStringLiteral("Db"), QString()}}),
                   true);
    } catch (...) {
        WebPostSynchrone->SetTimeOut(delai);
        throw;
    }
    WebPostSynchrone->SetTimeOut(delai);
    if (r.Echec)
        throw TQELDALException(Trim(r.Reponse).isEmpty()
                                   ? QStringLiteral("Erreur lors de l'envoi d'une demande au serveur !")
                                   : r.Reponse);
    // The answer is expected to be a bare number; a text that is not one counts as 0.
    return Trim(r.Reponse).toInt();
}

int TQELMoteurWebService::Executer(const QString& Requete, QStringList& Liste)
{
    // The first keyword decides the route. Anything but SELECT or SHOW goes to the other overload,
    // which returns its own number and leaves Liste untouched.
    const QString ordre = QELTexteSQL::ExtraireOrdre(Requete);
    // A statement that changes rows is run once: only reads are asked for
    // their rows.
    if (ordre != u"SELECT" && ordre != u"SHOW")
        return Executer(Requete);
    if (!Connecte())
        OuvrirConnexion();
    QELDALJournal::Ecrire(QStringLiteral("TQELMoteurWebService.Executer"), Requete);
    QString adaptee = Requete;
    AdapterRequete(adaptee);
    AttendreFileVide();
    const TRetourPost r =
        Poster(QStringLiteral("Select"),
               Json({{QStringLiteral("Ric"), 0},
                     {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")},
                     {QStringLiteral("Rq"), Encrypter(adaptee)},
                     {QStringLiteral("Tb"), QString()},
                     {QStringLiteral("Db"), QString()}}),
               true);
    if (r.Echec)
        throw TQELDALException(r.Reponse);
    // An answer that is not an object, or has no V, turns into an empty array: nothing is added
    // and the result is 0.
    const QJsonArray v = QJsonDocument::fromJson(r.Reponse.toUtf8()).object().value(QStringLiteral("V")).toArray();
    for (const QJsonValue& ligne : v) {
        QStringList valeurs;
        for (const QJsonValue& valeur : ligne.toArray())
            valeurs.append(ValeurChaineJSON(valeur, QString()));
        // Each row becomes one string, added after whatever Liste already held. The row
        // [1,"a",null] gives "1£¤a£¤", the null leaving an empty last part.
        Liste.append(valeurs.join(QStringLiteral("£¤")));
    }
    return static_cast<int>(v.size());
}

void TQELMoteurWebService::CreerTable(bool, TQELDataSet*, TQELDataSet*)
{
    throw TQELDALException(QStringLiteral("Il n'est pas possible de créer une table avec le moteur web service !"));
}

void TQELMoteurWebService::DetruireTable(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("DetruireTable"));
    const QString table = DataSet->NomTable(false);
    // The cached index data goes before the table does. The DROP then passes through
    // EnvoyerRequete, because ExecuterSQL refuses statements that change the structure.
    if (TQELDataBase* base = QELDataBaseReliee())
        base->SupprimerTableIndexEnCache(table);
    EnvoyerRequete(QStringLiteral("DROP TABLE IF EXISTS ") + NomTableMotReserve(table));
}

void TQELMoteurWebService::OuvrirTable(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("OuvrirTable"));
    // The SELECT branch of ExecuterSQL both fetches the rows and fills the dataset, so nothing
    // remains to be done here.
    ExecuterSQL(DataSet, RequeteSelect(DataSet, QString(), true), {});
}

void TQELMoteurWebService::ViderTable(const QString& NomTable)
{
    EnvoyerRequete(QStringLiteral("DELETE FROM ") + NomTableMotReserve(NomTable));
}

void TQELMoteurWebService::Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Ajouter"));
    // The write is queued by ExecuterSQL. ForcerOrdreSynchrone is the dataset's way to ask for the
    // synchronous form, here as in Modifier and Supprimer.
    ExecuterSQL(DataSet, RequeteInsert(DataSet, Valeurs), {.ForcerSynchrone = DataSet->ForcerOrdreSynchrone()});
}

void TQELMoteurWebService::Modifier(TQELDataSet* DataSet, const QString& ChampsModifies,
                                    const QStringList& ChampsClePrimaireModifies, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Modifier"));
    ExecuterSQL(DataSet, RequeteUpdate(DataSet, ChampsModifies, Valeurs, ChampsClePrimaireModifies),
                {.ForcerSynchrone = DataSet->ForcerOrdreSynchrone()});
}

void TQELMoteurWebService::Supprimer(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("Supprimer"));
    ExecuterSQL(DataSet, RequeteDelete(DataSet), {.ForcerSynchrone = DataSet->ForcerOrdreSynchrone()});
}

void TQELMoteurWebService::EnvoyerRequete(const QString& Requete)
{
    if (!Connecte())
        OuvrirConnexion();
    QELDALJournal::Ecrire(QStringLiteral("TQELMoteurWebService.EnvoyerRequete"), Trim(Requete));
    QString adaptee = Requete;
    AdapterRequete(adaptee);
    TracerAdaptee(QStringLiteral("EnvoyerRequete"), Requete, adaptee);
    // Through the queue: it reaches the server after the writes before it.
    AjouterTransaction(QStringLiteral("Requete"), PreparerTransaction(adaptee, QString(), QString()), false, false);
}

void TQELMoteurWebService::EnvoyerRequeteSansAdaptation(const QString& Requete)
{
    if (!Connecte())
        OuvrirConnexion();
    QString texte = Requete;
    // Despite the method's name, a statement not marked as already adapted is still rewritten. For
    // MySQL the second argument is false, where AdapterRequete passes true.
    if (!RequeteDejaAdaptee()) {
        if (FBaseMySQL)
            AdapterRequeteMySQL(texte, false);
        else
            AdapterRequeteJet(texte);
    }
    AjouterTransaction(QStringLiteral("Requete"), PreparerTransaction(texte, QString(), QString()), false, false);
}

void TQELMoteurWebService::EnvoyerRequeteParametree(const TQELQueryInfos&)
{
    throw TQELDALException(QStringLiteral("Les requêtes paramétrées ne sont pas gérées par le moteur web service !"));
}

void TQELMoteurWebService::ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options)
{
    if (!Connecte())
        OuvrirConnexion();
    Tracer(QStringLiteral("ExecuterSQL"), Requete);
    QString texte = Requete;
    // A query's statement is in the program's dialect, its parameters Jet
    // literals: only the rewriting makes them the server's literals.
    if (Options.ForcerAdaptation || qobject_cast<TQELQuery*>(DataSet)) {
        AdapterRequete(texte);
        TracerAdaptee(QStringLiteral("ExecuterSQL"), Requete, texte);
    }
    // Set anew for each statement, so the setting of a previous dataset does not carry over;
    // without a dataset it is false.
    VolumeImportantActif = DataSet && DataSet->VolumeImportant();
    if (Options.ForcerEnvoi) {
        std::lock_guard g(SCPoster);
        DernierMessage.clear();
    }
    QString ordre = Trim(texte);
    // A leading quote is removed from this copy only, to find the keyword behind it; the text that
    // is sent keeps it.
    if (ordre.startsWith(u'"'))
        ordre.remove(0, 1);
    ordre = QELTexteSQL::ExtraireOrdre(ordre);
    const QString table = DataSet ? DataSet->NomTable(true) : QString();

    if (ordre == u"SELECT" || ordre == u"SHOW") {
        // ExecuterSelect leaves the answer in JSON and RemplirDataSetProtege puts it into the
        // dataset, so no other read may come between the two calls.
        ExecuterSelect(texte, table, Options.CreerChampsPersistants);
        RemplirDataSetProtege(DataSet, Options.CreerChampsPersistants);
        return;
    }
    if (ordre == u"INSERT") {
        // The new value is asked for only if the dataset names such a field, is open and really
        // has that field, and ChampAutoAIgnorer is not set. Otherwise the insert is queued and no
        // value is waited for.
        const bool autoInc = DataSet && !DataSet->ChampAutoInc().isEmpty() && !ChampAutoAIgnorer && DataSet->Active()
            && DataSet->FindField(DataSet->ChampAutoInc());
        if (!autoInc) {
            AjouterTransaction(QStringLiteral("Insert"), PreparerTransaction(texte, table, QString()),
                               Options.ForcerSynchrone, false);
            return;
        }
        // Refused before anything is queued, so the insert does not reach the server without its
        // value being collected.
        if (BlocTransactionnelActif())
            throw TQELDALException(QStringLiteral(
                "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
        const qint64 code = AjouterTransaction(QStringLiteral("Insert"),
                                               PreparerTransaction(texte, table, DataSet->ChampAutoInc()), true, true);
        QString message;
        const qint64 id = AttendreResultat(code, message);
        // -2 stands for a server error: the record being entered is cancelled before the message
        // is raised. The other negative results fall through, and the field keeps what it had.
        if (id == -2) {
            DataSet->Cancel();
            throw TQELDALException(QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"%s\""), {message});
        }
        if (id >= 0) {
            TField* f = DataSet->FindField(DataSet->ChampAutoInc());
            const bool ignorer = DataSet->IgnoreReadOnly();
            DataSet->SetIgnoreReadOnly(true);
            try {
                // A record already in edition takes the value directly and is left for its owner
                // to post. Otherwise the record is opened and posted here, with the filling flags
                // raised for the time of the change.
                if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) {
                    f->SetValue(id);
                } else {
                    TAlimentationJSON alimentation(DataSet);
                    DataSet->Edit();
                    f->SetValue(id);
                    DataSet->Post();
                }
            } catch (...) {
                // IgnoreReadOnly is put back here and again after the block, so a failed
                // assignment does not leave read-only fields open to writing.
                DataSet->SetIgnoreReadOnly(ignorer);
                throw;
            }
            DataSet->SetIgnoreReadOnly(ignorer);
        }
        return;
    }
    if (ordre == u"UPDATE" || ordre == u"DELETE") {
        AjouterTransaction(ordre == u"UPDATE" ? QStringLiteral("Update") : QStringLiteral("Delete"),
                           PreparerTransaction(texte, table, QString()), Options.ForcerSynchrone, false);
        return;
    }
    if (ordre == u"CREATE" || ordre == u"ALTER" || ordre == u"DROP")
        throw TQELDALException(QStringLiteral("Moteur \"%s\" ne permet pas la modification de structure des tables !"),
                               {Name()});
    throw TQELDALException(QStringLiteral("%s: méthode non gérée !"), {ordre});
}

qint64 TQELMoteurWebService::ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc)
{
    Tracer(QStringLiteral("ExecuterSQLInsert"), Requete);
    // Without the value the statement follows the ordinary route, and -1 tells the caller that
    // there is none to use.
    if (!RetournerAutoInc) {
        ExecuterSQL(DataSet, Requete, {});
        return -1;
    }
    if (BlocTransactionnelActif())
        throw TQELDALException(
            QStringLiteral("Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    if (!Connecte())
        OuvrirConnexion();
    // In the program's dialect like every other statement: the server's own
    // engine reads only its own.
    QString adaptee = Requete;
    AdapterRequete(adaptee);
    TracerAdaptee(QStringLiteral("ExecuterSQLInsert"), Requete, adaptee);
    const QString table = DataSet ? DataSet->NomTable(true) : QString();
    TQELDataBase* base = BaseDe(DataSet);
    // The dataset may be null here: the table name is then empty and the base is the one linked to
    // the engine, if there is one.
    QString champ = base ? base->ObtenirChampAutoInc(table) : QString();
    // The server reads the new value of its own connection.
    if (champ.isEmpty())
        champ = QStringLiteral("ID");
    // Through the queue, so that it comes after the writes before it.
    const qint64 code =
        AjouterTransaction(QStringLiteral("Insert"), PreparerTransaction(adaptee, table, champ), true, true);
    QString message;
    // Waits for the answer to this very insert, identified by the code from the queue. Only -2 is
    // turned into an exception; another negative result is returned as it is.
    const qint64 id = AttendreResultat(code, message);
    if (id == -2)
        throw TQELDALException(QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"%s\""), {message});
    return id;
}

TQELDataBase* TQELMoteurWebService::BaseDe(TQELDataSet* DataSet) const
{
    TQELDataBase* base = DataSet ? DataSet->DataBase() : nullptr;
    // The dataset's own base comes first, then the one linked to the engine. Both may be absent,
    // so callers must be ready for null.
    return base ? base : QELDataBaseReliee();
}

TQELDataSet* TQELMoteurWebService::ObtenirDataSetReference(TQELDataSet* DataSet, const QString&)
{
    // Returned as a bare pointer and without an owner: the caller must delete it. Only data fields
    // are copied, in their order, since lookup and calculated ones have no column in an answer.
    auto* reference = new TQELDataSet();
    reference->SetDataBase(BaseDe(DataSet));
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField* f = DataSet->Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        TField* c = reference->AjouterChamp(f->DataType(), f->FieldName(), f->Size());
        c->SetRequired(f->Required());
        c->SetDisplayLabel(f->DisplayLabel());
    }
    return reference;
}

bool TQELMoteurWebService::BaseDeDonneesExiste(const QString& NomBase)
{
    if (!Connecte())
        OuvrirConnexion();
    const TRetourPost r =
        Poster(QStringLiteral("Existe"),
               Json({{QStringLiteral("Db"), Encrypter(NomBase)},
                     {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")}}),
               true);
    if (r.Echec)
        throw TQELDALException(r.Reponse);
    // Any number but 0 means yes. An answer that is not a number reads as 0, and so as no.
    return Trim(r.Reponse).toInt() != 0;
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
    const TRetourPost r =
        Poster(QStringLiteral("Select"),
               Json({{QStringLiteral("Ric"), CreerChamps ? QStringLiteral("true") : QStringLiteral("false")},
                     {QStringLiteral("Rq"), Encrypter(Requete)},
                     {QStringLiteral("Tb"), Table.contains(u',') ? QString() : Encrypter(Table)},
                     {QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                     {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")}}),
               true);
    // Kept as a member for LireReponse, which reads it afterwards; the next read replaces it. It
    // is stored before the failure test, so after an exception JSON holds the server's message.
    JSON = r.Reponse;
    if (r.Echec)
        throw TQELDALException(r.Reponse);
    Tracer(QStringLiteral("ExecuterSelect (retour serveur)"), JSON);
}

void TQELMoteurWebService::LireReponse(QELJSON::TArbreJSON& Arbre) const
{
    QJsonParseError e;
    // A text that parses but whose root is an array is refused too, since the readers look for the
    // members C, P and V by name.
    if (!Arbre.Lire(JSON, &e) || Arbre.Racine().Type() != QJsonValue::Object)
        throw TQELDALException(QStringLiteral("Réponse du serveur illisible : %1").arg(e.errorString()));
}

void TQELMoteurWebService::RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps)
{
    if (!DataSet)
        throw TQELDALException(QStringLiteral("Aucun ensemble de données à remplir !"));
    QELJSON::TArbreJSON reponse;
    LireReponse(reponse);
    // Fields have to exist before the dataset is opened, and it must be open before rows can be
    // appended: hence this order.
    if (CreerChamps)
        CreerChampsDepuisJSON(DataSet, reponse.Racine());
    if (!DataSet->Active())
        DataSet->Open();
    RemplirDepuisJSON(DataSet, reponse.Racine());
}

void TQELMoteurWebService::CreerChampsDepuisJSON(TQELDataSet* DataSet, const QELJSON::TNoeudJSON& Reponse)
{
    TQELDataBase* base = BaseDe(DataSet);
    for (QELJSON::TNoeudJSON p = Reponse.Membre(u"P").PremierElement(); !p.EstIndefini(); p = p.Suivant()) {
        const QString libelle = p.Membre(u"Dl").Texte();
        QString nom = p.Membre(u"Fn").Texte();
        if (nom.isEmpty())
            nom = libelle;
        bool requis = BooleenJSON(p.Membre(u"Rq"));
        // Repeats until the name is free, each suffix being added to the previous attempt: a
        // second ID becomes ID_1, and if that is taken too, ID_1_2. A renamed column is no longer
        // required.
        for (int n = 0; DataSet->FindField(nom);) {
            nom = nom + u'_' + QString::number(++n);
            requis = false;
        }
        TFieldType type = TQELDataBase::ObtenirTypeChamp(p.Membre(u"Dt").Texte());
        const int taille = p.Membre(u"Sz").Entier();
        // Large fields are not made mandatory, whatever the server says of them.
        if (type == ftBlob || type == ftWideMemo || type == ftMemo)
            requis = false;
        if (base) {
            base->CreerChamp(DataSet, type, libelle, nom, taille, true, requis);
        } else {
            // Without a base the field is created here, and a string of 256 characters or more
            // becomes a memo: 255 stays a string, 256 does not.
            TField* f = DataSet->AjouterChamp(type == ftString && taille >= 256 ? ftWideMemo : type, nom, taille);
            f->SetDisplayLabel(libelle);
            f->SetRequired(requis);
        }
    }
}

void TQELMoteurWebService::RemplirDepuisJSON(TQELDataSet* DataSet, const QELJSON::TNoeudJSON& Reponse)
{
    TAlimentationJSON alimentation(DataSet);
    QStringList colonnes;
    const QELJSON::TNoeudJSON c = Reponse.Membre(u"C");
    // The names come from C when it holds at least one; otherwise they are taken from the column
    // descriptions in P.
    if (c.Type() == QJsonValue::Array && c.Taille() > 0)
        for (QELJSON::TNoeudJSON v = c.Premier(); !v.EstIndefini(); v = v.Suivant())
            colonnes.append(v.Texte());
    else
        for (QELJSON::TNoeudJSON v = Reponse.Membre(u"P").PremierElement(); !v.EstIndefini(); v = v.Suivant())
            colonnes.append(v.Membre(u"Fn").Texte());
    if (colonnes.size() > 1024)
        throw TQELDALException(QStringLiteral("La réponse du serveur compte plus de 1024 colonnes !"));
    std::vector<TField*> champs;
    // An unknown column keeps its place as a null pointer, so positions still match those of the
    // row. With columns A, X, B and no field X, the row [1,2,3] sets A to 1 and B to 3.
    for (const QString& nom : colonnes)
        champs.push_back(DataSet->FindField(nom));
    for (QELJSON::TNoeudJSON ligne = Reponse.Membre(u"V").PremierElement(); !ligne.EstIndefini();
         ligne = ligne.Suivant()) {
        DataSet->Append();
        try {
            size_t i = 0;
            // The shorter side ends the loop: extra values are ignored, and fields beyond a short
            // row are not assigned.
            for (QELJSON::TNoeudJSON v = ligne.PremierElement(); !v.EstIndefini() && i < champs.size();
                 v = v.Suivant(), ++i) {
                TField* f = champs[i];
                if (!f || f->FieldKind() != fkData)
                    continue;
                if (v.EstNul()) {
                    // AttribuerValeurChamp takes this word as the null marker, which is why a real
                    // text NULL, in upper or lower case, goes through SetAsString below.
                    AttribuerValeurChamp(f, QStringLiteral("NULL"));
                } else {
                    const QString texte = TexteJSON(v);
                    // The text "NULL" itself is a value, not the null marker.
                    if (EstTexte(f) && SameText(texte, QStringLiteral("NULL")))
                        f->SetAsString(texte);
                    else
                        AttribuerValeurChamp(f, texte);
                }
            }
            DataSet->Post();
        } catch (...) {
            // Only the row in progress is given up; those posted before it stay in the dataset.
            DataSet->Cancel();
            throw;
        }
    }
}

void TQELMoteurWebService::RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle,
                                                 const QVariantList& ValeursCle)
{
    QString requete = RequeteSelectCle(DataSet, ChampsCle, ValeursCle);
    AdapterCondition(requete);
    ExecuterSelect(requete, DataSet->NomTable(true), false);
    // Read-only is lifted after the query has succeeded, so a failed read has nothing to restore.
    // From here on, both ways out put the old value back.
    const bool lectureSeule = DataSet->ReadOnly();
    DataSet->SetReadOnly(false);
    try {
        if (!DataSet->Active())
            DataSet->Open();
        QELJSON::TArbreJSON reponse;
        LireReponse(reponse);
        RemplirDepuisJSON(DataSet, reponse.Racine());
    } catch (...) {
        DataSet->SetReadOnly(lectureSeule);
        throw;
    }
    DataSet->SetReadOnly(lectureSeule);
}

void TQELMoteurWebService::RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference,
                                                    const QString& ChampsCle, const QStringList& ValeursCles)
{
    Reference->Close();
    QString requete = RequeteSelectCles(DataSet, ChampsCle, ValeursCles);
    AdapterCondition(requete);
    ExecuterSelect(requete, DataSet->NomTable(true), false);
    QELJSON::TArbreJSON reponse;
    LireReponse(reponse);
    // The fields are created on the first use only; a reference that already has some keeps them
    // and merely receives the new rows.
    if (Reference->FieldCount() == 0)
        CreerChampsDepuisJSON(Reference, reponse.Racine());
    Reference->Open();
    RemplirDepuisJSON(Reference, reponse.Racine());
    Reference->First();
}

bool TQELMoteurWebService::ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex,
                                                 const QVariantList& Valeurs)
{
    QString requete = RequeteSelectIndex(DataSet, ChampsIndex, Valeurs);
    AdapterCondition(requete);
    ExecuterSelect(requete, DataSet->NomTable(true), false);
    QELJSON::TArbreJSON reponse;
    LireReponse(reponse);
    // The rows themselves are counted.
    const QELJSON::TNoeudJSON v = reponse.Racine().Membre(u"V");
    const qsizetype nbLignes = v.Type() == QJsonValue::Array ? v.Taille() : 0;
    // No row is an ordinary outcome and leaves the dataset as it was. More than one is an error,
    // raised before any row is appended.
    if (nbLignes == 0)
        return false;
    if (nbLignes > 1)
        throw TQELDALException(QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    if (!DataSet->Active())
        DataSet->Open();
    RemplirDepuisJSON(DataSet, reponse.Racine());
    return true;
}

QVariant TQELMoteurWebService::ObtenirValeurChamp(TQELDataSet*, TQELDataSet* Reference, int, int NumChampReference)
{
    // Only the reference's field number is used, on its current record; the dataset and the other
    // number are ignored.
    return Reference->Fields(NumChampReference)->Value();
}

int TQELMoteurWebService::NbEnregFindKey(TQELDataSet* DataSet)
{
    if (!DataSet)
        return 10;
    // A tenth of the records, kept between 10 and 50: 237 gives 24, 40 gives 4 raised to 10, and
    // 3000 gives 300 lowered to 50.
    const int n = static_cast<int>(std::nearbyint(DataSet->RecordCount() / 10.0));
    return std::clamp(n, 10, 50);
}

TTempsTransmission TQELMoteurWebService::RecupererTempsTransmission(const QString& Requete)
{
    if (!Connecte())
        OuvrirConnexion();
    AttendreFileVide();
    // The post object is driven directly here, not through Poster, so the lock is held from
    // setting the action to reading the result.
    std::lock_guard g(SCPoster);
    TWebPostService& w = *WebPostSynchrone;
    w.SetAction(ActionWebPost + QStringLiteral("RecupererTempsTransmission"));
    w.SetBody(Json({{QStringLiteral("Ric"), QStringLiteral("false")},
                    {QStringLiteral("Rq"), Encrypter(Requete)},
                    {QStringLiteral("Tb"), QString()},
                    {QStringLiteral("Db"), NomBaseDeDonneesEncrypte},
                    {QStringLiteral("Dbr"), FNomBaseRenomme ? QStringLiteral("true") : QStringLiteral("false")}}));
    QElapsedTimer chrono;
    // Started after the body has been built and encrypted, so the time covers only the exchange
    // itself, in milliseconds.
    chrono.start();
    try {
        w.Execute();
    } catch (const std::exception& e) {
        // An error text that repeats the operation's name is taken to mean that the server does
        // not know the operation; other failures are reported with the server's own text.
        if (w.PostResult().contains(QLatin1String("RecupererTempsTransmission")))
            throw TQELDALException(QStringLiteral(
                "La mesure du temps de traitement n'est pas disponible : elle demande la version 1.0.0.11 du service "
                "Windows du serveur."));
        throw TQELDALException(
            QStringLiteral("Une erreur est survenue lors de la récupération du temps de traitement du "
                           "serveur : %s"),
            {w.PostResult()});
    }
    TTempsTransmission t;
    t.TpsClientVersServeur = static_cast<int>(chrono.elapsed());
    t.TpsServeurVersService = Trim(w.PostResult()).toInt();
    return t;
}
