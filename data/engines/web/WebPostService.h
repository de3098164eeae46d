#pragma once
// The program's small HTTP client: one request at a time to one server,
// keeping the answer, its status and a failure flag for the caller. GET
// (into text or a memory stream), POST (text body, form items, XML envelope
// or a multipart upload of one file), PUT, DELETE and PATCH, over HTTP or
// TLS, gzip answers decoded; a connection reset is retried once. Built on
// libcurl; TLS peers are verified (system CAs, plus an optional extra CA
// file named in the settings) and TLS 1.2 is the least version accepted.

#include "foundation/runtime/Exception.h"

#include <QBuffer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class EWebPostService : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EWebPostService"); }
};

enum class TMethode
{
    GET,
    POST,
    PUT,
    DELETE,
    PATCH
};

struct TProxyInfo
{
    QString ProxyURL;
    QString ProxyBypass;
    bool ProxyAutoDetected = false;
    quint32 ProxyError = 0;
};

// One name/value item of a form post.
struct TWebPostItem
{
    QString Nom;
    QString Valeur;
};
using TWebPostItems = QList<TWebPostItem>;

class TTransportHTTP;

namespace webpost {
struct Requete;
struct Reponse;
} // namespace webpost

class TWebPostService : public QObject
{
public:
    static inline const QString PrefixeXML =
        QStringLiteral("<?xml version='1.0' encoding='utf-8'?><iwservice><![CDATA[");
    static inline const QString SuffixeXML = QStringLiteral("]]></iwservice>");
    static inline const QString EnteteFormulaire = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
    static inline const QString EnteteXML = QStringLiteral("Content-Type: text/xml, application/xml");

    explicit TWebPostService(QObject* Owner = nullptr, bool ConnexionPersistante = false);
    ~TWebPostService() override;
    TWebPostService(const TWebPostService&) = delete;
    TWebPostService& operator=(const TWebPostService&) = delete;

    // Sends the request the properties describe. On return StatusCode,
    // StatusTexte, PostErreur, PostResult, the content properties and
    // QELError describe the answer. Raises EWebPostService on failure when
    // GenererExceptionPost; a failed GET into MemoryStreamFichier whose
    // content is a JSON object with a text "Message" raises that message.
    void Execute();

    // The answer text; unwrapped from the XML envelope when EncapsulerXML.
    QString PostResult() const;
    // Writes the raw answer text (not unwrapped), UTF-8, replacing the file.
    void SaveToFile(const QString& NomFichier) const;

    QString MethodeToString() const;
    static QString MethodeToString(TMethode Methode);
    static bool StrDansArrayErreur(const QString& Texte);

    static QString AjouterEnveloppeXML(const QString& Texte);
    static QString RetirerEnveloppeXML(const QString& Texte);

    // The extra CA file (PEM) trusted besides the system's, from the user's
    // settings ("Software\VORNE-SELKA\WebPostService", value "FichierCA");
    // empty when none.
    static QString FichierCASupplementaire();
    static inline const QString CleReglages = QStringLiteral("Software\\VORNE-SELKA\\WebPostService");

    // ---- Properties ----
    QString Server() const { return FServer; }
    void SetServer(const QString& V) { FServer = V; }
    QString Action() const { return FAction; }
    void SetAction(const QString& V) { FAction = V; }
    const TWebPostItems& Items() const { return FItems; }
    void SetItems(const TWebPostItems& V) { FItems = V; }
    QString Body() const { return FBody; }
    void SetBody(const QString& V) { FBody = V; }
    QString UrlParams() const { return FUrlParams; }
    void SetUrlParams(const QString& V) { FUrlParams = V; }
    int Port() const { return FPort; }
    void SetPort(int V) { FPort = V; }
    QString Agent() const { return FAgent; }
    void SetAgent(const QString& V) { FAgent = V; }
    // Milliseconds; 0 = no limit.
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int V) { FTimeOut = V; }
    // The whole request's limit in milliseconds (connection, sending and
    // answer), however the answer trickles; 0 = none.
    int DelaiTotal() const { return FDelaiTotal; }
    void SetDelaiTotal(int V) { FDelaiTotal = V; }
    // The longest answer accepted in bytes, both as it arrives (compressed)
    // and decoded; a longer one fails the request. 0 = no limit.
    qint64 TailleMaxReponse() const { return FTailleMaxReponse; }
    void SetTailleMaxReponse(qint64 V) { FTailleMaxReponse = V; }
    // When set, the request stops soon after the flag turns true (another
    // thread may set it); the component does not own it.
    void SetInterruption(const std::atomic<bool>* V) { FInterruption = V; }
    // Called for each request with its action and the body's bytes as
    // sent; a non-empty answer ("Name: value") goes as one more header.
    using TSignataire = std::function<QByteArray(const QString& Action, const QByteArray& Corps)>;
    void SetSignataire(TSignataire V) { FSignataire = std::move(V); }
    bool TimeOutConnect() const { return FTimeOutConnect; }
    void SetTimeOutConnect(bool V) { FTimeOutConnect = V; }
    bool WaitResponse() const { return FWaitResponse; }
    void SetWaitResponse(bool V) { FWaitResponse = V; }
    bool EncapsulerXML() const { return FEncapsulerXML; }
    // Also replaces Header by the XML or the form content type.
    void SetEncapsulerXML(bool V);
    QString StatusCode() const { return FStatusCode; }
    void SetStatusCode(const QString& V) { FStatusCode = V; }
    QString StatusTexte() const { return FStatusTexte; }
    void SetStatusTexte(const QString& V) { FStatusTexte = V; }
    QString CheminFichier() const { return FCheminFichier; }
    void SetCheminFichier(const QString& V) { FCheminFichier = V; }
    bool RecuperationFichier() const { return FRecuperationFichier; }
    void SetRecuperationFichier(bool V) { FRecuperationFichier = V; }
    bool PostErreur() const { return FPostErreur; }
    TMethode Methode() const { return FMethode; }
    void SetMethode(TMethode V) { FMethode = V; }
    // Extra request headers, "Name: value" lines separated by CR LF.
    QString Header() const { return FHeader; }
    void SetHeader(const QString& V) { FHeader = V; }
    QString ContentType() const { return FContentType; }
    QString ContentDisposition() const { return FContentDisposition; }
    QString ContentEncoding() const { return FContentEncoding; }
    QString QELError() const { return FQELError; }
    bool GenererExceptionPost() const { return FGenererExceptionPost; }
    void SetGenererExceptionPost(bool V) { FGenererExceptionPost = V; }
    bool ModeHttps() const { return FModeHttps; }
    void SetModeHttps(bool V) { FModeHttps = V; }
    // When set, a GET answer is written into it; the component owns it.
    QBuffer* MemoryStreamFichier() const { return FMemoryStreamFichier.get(); }
    void SetMemoryStreamFichier(std::unique_ptr<QBuffer> V) { FMemoryStreamFichier = std::move(V); }

private:
    // One try of Execute: the answer's state emptied, the request built and
    // sent, its answer or its transport failure recorded.
    void ReinitialiserReponse();
    webpost::Requete PreparerRequete();
    void AjouterEntetes(webpost::Requete& R);
    webpost::Reponse EnvoyerRequete(const webpost::Requete& R);
    void EnregistrerReponse(const webpost::Requete& R, const webpost::Reponse& Rep);
    void EnregistrerEchecTransport(const webpost::Reponse& Rep);
    // After a failed post: the message of a JSON answer, the "QELError"
    // header, then the exception when the component raises them.
    void SignalerEchec();
    void CreerClientHTTP(bool Persistante);
    void LibererClientHTTP();
    [[noreturn]] void LeverErreurPost();
    QString UrlRequete() const;

    std::unique_ptr<TTransportHTTP> HTTPClient;
    QHash<QString, TProxyInfo> ListeConfigsProxy;
    QString FServer;
    QString FAction;
    TWebPostItems FItems;
    QString FPostResult;
    QString FBody;
    QString FUrlParams;
    int FPort = 0;
    QString FAgent = QStringLiteral("WebPostService");
    int FTimeOut = 0;
    int FDelaiTotal = 0;
    qint64 FTailleMaxReponse = 0;
    TSignataire FSignataire;
    const std::atomic<bool>* FInterruption = nullptr;
    bool FTimeOutConnect = true;
    bool FWaitResponse = true;
    bool FEncapsulerXML = false;
    QString FStatusCode;
    QString FStatusTexte;
    QString FCheminFichier;
    bool FRecuperationFichier = false;
    bool FPostErreur = false;
    TMethode FMethode = TMethode::POST;
    QString FHeader = EnteteFormulaire;
    QString FContentType;
    QString FContentDisposition;
    QString FContentEncoding;
    QString FQELError;
    bool FGenererExceptionPost = true;
    bool FModeHttps = false;
    std::unique_ptr<QBuffer> FMemoryStreamFichier;
    // Raw header lines of the last answer, for QELError.
    QStringList FEntetesReponse;
    // The request headers made of the last header text, for a multipart
    // post or not: a component posts the same text each time.
    bool FEntetesFaitesValides = false;
    QString FEntetesDe;
    bool FEntetesMultipart = false;
    QList<QByteArray> FEntetesFaites;
};
