/*
 * Sends one HTTP request at a time through libcurl and turns the answer, or the failure to get
 * one, into state the caller reads back. Execute drives each try: the properties become a Requete,
 * Envoyer runs it on the component's handle, and the resulting Reponse is recorded as a status,
 * headers and text. During a transfer the libcurl callbacks share one Transfert, where they note
 * why they stopped it. A failure before a full answer arrives is kept apart from an HTTP error
 * status: it gives the status "-1" and replaces the handle. Exceptions for a failed request are
 * raised after the last try, once the state is recorded.
 */
#include "data/engines/web/WebPostService.h"

#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <cerrno>
#include <mutex>

// ---- Transport --------------------------------------------------------------

// One libcurl handle; its connection cache is what makes a persistent
// component reuse its connection.
class TTransportHTTP
{
public:
    explicit TTransportHTTP(bool Persistante) : FPersistante(Persistante)
    {
        // curl_global_init must run before any handle exists and only once per process; the
        // once_flag keeps that true when several threads build their first component together.
        static std::once_flag initialisation;
        std::call_once(initialisation, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        FCurl = curl_easy_init();
        if (!FCurl)
            throw EWebPostService(QStringLiteral("Impossible d'initialiser le client HTTP !"));
    }
    ~TTransportHTTP() { curl_easy_cleanup(FCurl); }
    TTransportHTTP(const TTransportHTTP&) = delete;
    TTransportHTTP& operator=(const TTransportHTTP&) = delete;

    bool Persistante() const { return FPersistante; }
    CURL* Curl() const { return FCurl; }

private:
    bool FPersistante;
    CURL* FCurl = nullptr;
};

namespace webpost {

struct ChampFormulaire
{
    QByteArray Nom;
    QByteArray Valeur;
};

// Everything one transfer needs, detached from the component. Destination and Interruption are
// borrowed pointers, and libcurl reads Corps and FichierCA in place, so the Requete and what it
// points to must outlive the call to Envoyer.
struct Requete
{
    QByteArray Url;
    TMethode Methode = TMethode::POST;
    QList<QByteArray> Entetes;
    bool AvecCorps = false;
    QByteArray Corps;
    bool Multipart = false;
    QList<ChampFormulaire> Champs;
    QByteArray Fichier;
    // Null collects the answer in Reponse::Corps; otherwise the bytes go straight to this device
    // and Corps stays empty.
    QIODevice* Destination = nullptr;
    long TimeOutConnexion = 0;
    // Longest silence in milliseconds, checked by SuivreProgression; DelaiTotal bounds the whole
    // exchange instead. Zero turns off either one.
    qint64 TimeOutLecture = 0;
    long DelaiTotal = 0;
    qint64 TailleMaxReponse = 0;
    const std::atomic<bool>* Interruption = nullptr;
    QByteArray Agent;
    // An empty path leaves only the system's authorities.
    QByteArray FichierCA;
};

// EchecTransport separates "no usable answer" from an HTTP error: a 500 arrives with
// EchecTransport false and Code 500, while a refused connection has it true, Code still 0 and the
// reason in Message.
struct Reponse
{
    bool EchecTransport = false;
    // Set only for a reset connection; it is what allows Execute a second try.
    bool Reinitialisee = false;
    QString Message;
    long Code = 0;
    QString TexteStatut;
    QStringList Entetes;
    QByteArray Corps;
};

} // namespace webpost

namespace {

using webpost::ChampFormulaire;
using webpost::Reponse;
using webpost::Requete;

// State the libcurl callbacks share during one transfer.
struct Transfert
{
    Reponse* Rep = nullptr;
    QIODevice* Destination = nullptr;
    qint64 TimeOutLecture = 0;
    qint64 TailleMaxReponse = 0;
    const std::atomic<bool>* Interruption = nullptr;
    // The three flags record which callback check stopped the transfer, because libcurl's own
    // result code does not tell them apart.
    bool TailleDepassee = false;
    bool Interrompue = false;
    QElapsedTimer DepuisActivite;
    // Starting at -1 makes the first real count, even 0, differ from the stored one, so the
    // silence clock starts at that call.
    curl_off_t DernierRecu = -1;
    curl_off_t DernierEnvoye = -1;
    bool DelaiLectureDepasse = false;
    CURL* Curl = nullptr;
};

// Returning fewer bytes than were given makes libcurl abort with a write error; that is how both
// an oversized answer and a failed write to the device end the transfer.
size_t RecevoirCorps(char* Donnees, size_t Taille, size_t Nombre, void* Contexte)
{
    auto* t = static_cast<Transfert*>(Contexte);
    const size_t n = Taille * Nombre;
    // The decoded answer's size: a small compressed answer may expand
    // without end.
    if (t->TailleMaxReponse > 0) {
        const qint64 deja = t->Destination ? t->Destination->pos() : t->Rep->Corps.size();
        // The test comes before the piece is stored, so the limit is never exceeded. With a limit
        // of 1000 and 900 bytes held, a piece of 100 is accepted and a piece of 200 is refused.
        if (deja + static_cast<qint64>(n) > t->TailleMaxReponse) {
            t->TailleDepassee = true;
            return 0;
        }
    }
    if (t->Destination) {
        if (t->Destination->write(Donnees, static_cast<qint64>(n)) != static_cast<qint64>(n))
            return 0;
    } else {
        t->Rep->Corps.append(Donnees, static_cast<qsizetype>(n));
    }
    return n;
}

// libcurl hands over one complete header line per call, line ending included, and the blank line
// that closes the block too.
size_t RecevoirEntete(char* Donnees, size_t Taille, size_t Nombre, void* Contexte)
{
    auto* t = static_cast<Transfert*>(Contexte);
    const size_t n = Taille * Nombre;
    QByteArray ligne(Donnees, static_cast<qsizetype>(n));
    while (ligne.endsWith('\n') || ligne.endsWith('\r'))
        ligne.chop(1);
    if (ligne.startsWith("HTTP/")) {
        // Each status line (an interim 100 Continue included) starts a new
        // header block: only the final answer's headers are kept.
        t->Rep->Entetes.clear();
        // For "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, so the text is "Not Found". A
        // status line without a reason, such as "HTTP/1.1 200", has no second blank and gives an
        // empty text.
        const int premier = ligne.indexOf(' ');
        const int second = premier < 0 ? -1 : ligne.indexOf(' ', premier + 1);
        t->Rep->TexteStatut = second < 0 ? QString() : QString::fromLatin1(ligne.mid(second + 1));
    } else if (!ligne.isEmpty()) {
        t->Rep->Entetes.append(QString::fromLatin1(ligne));
    }
    return n;
}

// The read time-out bounds the silence between two pieces of data once the
// connection is made, as a socket read time-out does.
int SuivreProgression(void* Contexte, curl_off_t, curl_off_t Recu, curl_off_t, curl_off_t Envoye)
{
    auto* t = static_cast<Transfert*>(Contexte);
    // Tested before the time-out checks so that a request without any time-out can still be
    // stopped.
    if (t->Interruption && t->Interruption->load()) {
        t->Interrompue = true;
        return 1;
    }
    // The bytes as they arrive, still compressed.
    if (t->TailleMaxReponse > 0 && Recu > t->TailleMaxReponse) {
        t->TailleDepassee = true;
        return 1;
    }
    if (t->TimeOutLecture <= 0)
        return 0;
    curl_off_t connexion = 0;
    curl_easy_getinfo(t->Curl, CURLINFO_CONNECT_TIME_T, &connexion);
    // A reused connection reports no connect time: bytes already sent show
    // that it is up.
    if (connexion == 0 && Envoye == 0) {
        // While the connection is being made the clock is pushed forward, so that this time is not
        // counted as read silence; the connection time-out covers that phase.
        t->DepuisActivite.restart();
        return 0;
    }
    if (Recu != t->DernierRecu || Envoye != t->DernierEnvoye || !t->DepuisActivite.isValid()) {
        t->DernierRecu = Recu;
        t->DernierEnvoye = Envoye;
        t->DepuisActivite.restart();
        return 0;
    }
    // With a limit of 5000 and the last byte seen at 2000 ms, a call at 7000 still passes (5000 is
    // not greater than 5000) and a call at 8000 stops the transfer.
    if (t->DepuisActivite.elapsed() > t->TimeOutLecture) {
        t->DelaiLectureDepasse = true;
        return 1;
    }
    return 0;
}

// libcurl calls this with the TLS context before the handshake. The file's certificates are added
// to the store already there, so the system's authorities stay accepted. A file that cannot be
// loaded fails the transfer, and MessageEchec reports it as a TLS error.
CURLcode AjouterCA(CURL*, void* ContexteSsl, void* Parametre)
{
    const auto* chemin = static_cast<const QByteArray*>(Parametre);
    // The store still belongs to the context and must not be freed here.
    X509_STORE* magasin = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ContexteSsl));
    if (!magasin || X509_STORE_load_file(magasin, chemin->constData()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

QString ErreurSocket(int Code, const QString& Texte)
{
    return Format(QStringLiteral("Erreur de socket n° %d\r\n%s"), {Code, Texte});
}

// The failure message, in the words the callers look for (socket error
// numbers 10054 and 10061 in particular).
QString MessageEchec(CURLcode Code, long Errno, bool Connecte, bool DelaiLecture, const char* Detail,
                     bool& Reinitialisee)
{
    Reinitialisee = false;
    // libcurl may leave its error buffer empty; the generic text for the code then stands in.
    const QString detail = QString::fromUtf8(*Detail ? Detail : curl_easy_strerror(Code));
    switch (Code) {
    case CURLE_COULDNT_RESOLVE_HOST: return ErreurSocket(11001, QStringLiteral("Hôte inconnu."));
    // The system's errno is tested by name but reported as a fixed number, so callers can search
    // for the same text on every platform. An errno other than the two tested counts as a refusal.
    case CURLE_COULDNT_CONNECT:
        if (Errno == ENETUNREACH)
            return ErreurSocket(10051, QStringLiteral("Réseau inaccessible."));
        if (Errno == EHOSTUNREACH)
            return ErreurSocket(10065, QStringLiteral("Hôte inaccessible."));
        return ErreurSocket(10061, QStringLiteral("Connexion refusée."));
    case CURLE_OPERATION_TIMEDOUT:
        return Connecte ? QStringLiteral("Délai de lecture dépassé.") : QStringLiteral("Délai de connexion dépassé.");
    case CURLE_ABORTED_BY_CALLBACK:
        // SuivreProgression aborts for silence, for a stop and for size under this same code. Only
        // silence is worded here; Envoyer replaces the message for the other two.
        if (DelaiLecture)
            return QStringLiteral("Délai de lecture dépassé.");
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        // A peer that dropped the connection shows up as either errno, depending on whether the
        // loss is met while reading or writing. Both allow the retry; other send and receive
        // errors do not.
        if (Errno == ECONNRESET || Errno == EPIPE) {
            Reinitialisee = true;
            return ErreurSocket(10054, QStringLiteral("Connexion ré-initialisée par le correspondant."));
        }
        return ErreurSocket(10053, detail);
    case CURLE_GOT_NOTHING: return QStringLiteral("Connexion fermée par le serveur sans réponse.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: return QStringLiteral("Erreur TLS : ") + detail;
    default: break;
    }
    return QStringLiteral("Erreur de transfert HTTP : ") + detail;
}

// Owns the header list for the length of a transfer. curl_slist_append copies the text, so
// temporaries may be passed, but libcurl does not copy the list itself: it must live until
// curl_easy_perform returns.
class ListeEntetes
{
public:
    ~ListeEntetes() { curl_slist_free_all(FListe); }
    void Ajouter(const QByteArray& Ligne) { FListe = curl_slist_append(FListe, Ligne.constData()); }
    curl_slist* Liste() const { return FListe; }

private:
    curl_slist* FListe = nullptr;
};

struct LibererMime
{
    void operator()(curl_mime* M) const { curl_mime_free(M); }
};

// Runs one request to its end. The handle is given pointers to locals (the error buffer, the
// Transfert, the header list, the form), so the transfer has to finish inside this function, and
// the reset at the start of the next call clears them before they could be used again.
Reponse Envoyer(TTransportHTTP& Transport, const Requete& R)
{
    Reponse rep;
    CURL* c = Transport.Curl();
    // Options start afresh; the connection cache stays.
    curl_easy_reset(c);
    // Starts empty so that MessageEchec can tell whether libcurl wrote a detail.
    char detail[CURL_ERROR_SIZE] = {};
    Transfert t;
    t.Rep = &rep;
    t.Destination = R.Destination;
    t.TimeOutLecture = R.TimeOutLecture;
    t.TailleMaxReponse = R.TailleMaxReponse;
    t.Interruption = R.Interruption;
    t.Curl = c;

    curl_easy_setopt(c, CURLOPT_URL, R.Url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which would not be usable in a program
    // with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_USERAGENT, R.Agent.constData());
    // libcurl decompresses the answer itself: RecevoirCorps sees decoded bytes while
    // SuivreProgression counts compressed ones, so each checks the size limit on its own side.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip");
    // A redirect is handed back as the answer; its 3xx status then counts as a failure in
    // EnregistrerReponse.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, Transport.Persistante() ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, R.TimeOutConnexion);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, R.DelaiTotal);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, RecevoirCorps);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, RecevoirEntete);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // Progress calls are off by default; without this line SuivreProgression would never run, and
    // neither the read time-out nor the interruption would work.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, SuivreProgression);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, besides the chain check of the
    // line before.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!R.FichierCA.isEmpty()) {
        // The extra CA goes into this connection's store; the shared CA
        // cache would carry it to other handles.
        curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, AjouterCA);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &R.FichierCA);
    }

    ListeEntetes entetes;
    // No Accept header of libcurl's own.
    entetes.Ajouter("Accept:");
    entetes.Ajouter(Transport.Persistante() ? "Connection: keep-alive" : "Connection: close");
    for (const QByteArray& e : R.Entetes)
        entetes.Ajouter(e);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes.Liste());

    // Declared outside the switch because the form must stay alive until curl_easy_perform has
    // sent it.
    std::unique_ptr<curl_mime, LibererMime> mime;
    switch (R.Methode) {
    case TMethode::GET: curl_easy_setopt(c, CURLOPT_HTTPGET, 1L); break;
    case TMethode::POST:
    case TMethode::PUT:
    case TMethode::PATCH:
        // PUT and PATCH are sent as a POST whose verb is replaced, so the three methods share the
        // body code below.
        if (R.Methode != TMethode::POST)
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, R.Methode == TMethode::PUT ? "PUT" : "PATCH");
        if (R.Multipart) {
            mime.reset(curl_mime_init(c));
            for (const auto& champ : R.Champs) {
                curl_mimepart* partie = curl_mime_addpart(mime.get());
                curl_mime_name(partie, champ.Nom.constData());
                curl_mime_data(partie, champ.Valeur.constData(), static_cast<size_t>(champ.Valeur.size()));
            }
            // The file goes after the form fields, under the fixed name "file". libcurl reads it
            // from disk during the transfer rather than loading it here.
            curl_mimepart* partie = curl_mime_addpart(mime.get());
            curl_mime_name(partie, "file");
            curl_mime_filedata(partie, R.Fichier.constData());
            curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
        } else {
            // The explicit size lets a body hold zero bytes and makes an empty body a length of 0.
            // CURLOPT_POSTFIELDS keeps only the pointer, so R.Corps must stay unchanged until the
            // transfer ends.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(R.Corps.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, R.Corps.constData());
        }
        break;
    case TMethode::DELETE: curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
    }

    const CURLcode code = curl_easy_perform(c);
    // Success means only that an answer was received in full; its status may still be an error.
    if (code == CURLE_OK) {
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &rep.Code);
        return rep;
    }
    long numero = 0;
    curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &numero);
    curl_off_t connexion = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connexion);
    rep.EchecTransport = true;
    rep.Message = MessageEchec(code, numero, connexion != 0, t.DelaiLectureDepasse, detail, rep.Reinitialisee);
    // What the callbacks noted is more exact than libcurl's code, so it overrides the message just
    // built, size before interruption.
    if (t.TailleDepassee)
        rep.Message = QStringLiteral("Réponse trop volumineuse (plus de %1 octets).").arg(R.TailleMaxReponse);
    else if (t.Interrompue)
        rep.Message = QStringLiteral("Requête interrompue.");
    else if (code == CURLE_OPERATION_TIMEDOUT && R.DelaiTotal > 0)
        rep.Message = QStringLiteral("Délai de la requête dépassé.");
    return rep;
}

// The value of a header of the answer ("Name: value"), case ignored.
QString ValeurEntete(const QStringList& Entetes, const QString& Nom)
{
    for (const QString& ligne : Entetes) {
        const qsizetype deuxPoints = ligne.indexOf(u':');
        if (deuxPoints <= 0)
            continue;
        // Only a name of the right length is compared as text.
        const QStringView nom = TrimVue(QStringView(ligne).left(deuxPoints));
        if (nom.size() == Nom.size() && SameText(nom.toString(), Nom))
            return Trim(ligne.mid(deuxPoints + 1));
    }
    return QString();
}

// The answer's bytes as text by the charset it announces; UTF-8 when none.
QString DecoderCorps(const QByteArray& Corps, const QString& TypeContenu)
{
    QString jeu;
    const qsizetype i = TypeContenu.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (i >= 0) {
        // "charset=" is 8 characters long. From text/html; charset="ISO-8859-1"; x=1 the part
        // after it is cut at the semicolon, then loses its quotes and capitals, giving iso-8859-1.
        jeu = TypeContenu.mid(i + 8).section(u';', 0, 0).trimmed().remove(u'"').toLower();
    }
    if (jeu == u"iso-8859-1" || jeu == u"latin1" || jeu == u"latin-1" || jeu == u"us-ascii")
        return QString::fromLatin1(Corps);
    if (jeu == u"windows-1252" || jeu == u"cp1252")
        return AnsiDecoder(Corps);
    // A charset not listed above is also read as UTF-8.
    return QString::fromUtf8(Corps);
}

// Blanks become "+" as in any form text; "%", "&", "+" and "=" are
// percent-encoded so that a value cannot add or cut form fields.
QByteArray EncoderChampFormulaire(const QString& Texte)
{
    QByteArray sortie;
    for (const char o : Texte.toUtf8()) {
        switch (o) {
        case ' ': sortie.append('+'); break;
        case '%': sortie.append("%25"); break;
        case '&': sortie.append("%26"); break;
        case '+': sortie.append("%2B"); break;
        case '=': sortie.append("%3D"); break;
        default: sortie.append(o); break;
        }
    }
    return sortie;
}

// Characters a URL cannot carry as they are (blanks, accents, quotes) are
// percent-encoded; the delimiters the caller wrote stay.
QByteArray EncoderUrl(const QString& Texte)
{
    // "%" is among the characters kept, so sequences the caller already encoded are not encoded
    // twice: "a b%20c" becomes "a%20b%20c".
    return QUrl::toPercentEncoding(Texte, "!$&'()*+,;=:@/?#[]%");
}

} // namespace

// ---- TWebPostService --------------------------------------------------------

TWebPostService::TWebPostService(QObject* Owner, bool ConnexionPersistante) : QObject(Owner)
{
    CreerClientHTTP(ConnexionPersistante);
}

TWebPostService::~TWebPostService()
{
    LibererClientHTTP();
}

void TWebPostService::CreerClientHTTP(bool Persistante)
{
    HTTPClient = std::make_unique<TTransportHTTP>(Persistante);
}

void TWebPostService::LibererClientHTTP()
{
    HTTPClient.reset();
}

QString TWebPostService::FichierCASupplementaire()
{
    try {
        return Trim(QELRegistre::Lire(HKEY_CURRENT_USER, CleReglages, QStringLiteral("FichierCA")));
    } catch (const ERegistryException&) {
        // A value of another type names no file: only the system's CAs.
        return QString();
    }
}

// The header text is replaced even when V does not change the mode, so a SetHeader call has to
// come after this one to keep its effect.
void TWebPostService::SetEncapsulerXML(bool V)
{
    FEncapsulerXML = V;
    FHeader = V ? EnteteXML : EnteteFormulaire;
}

QString TWebPostService::MethodeToString(TMethode Methode)
{
    switch (Methode) {
    case TMethode::GET: return QStringLiteral("GET");
    case TMethode::POST: return QStringLiteral("POST");
    case TMethode::PUT: return QStringLiteral("PUT");
    case TMethode::DELETE: return QStringLiteral("DELETE");
    case TMethode::PATCH: return QStringLiteral("PATCH");
    }
    return QString();
}

QString TWebPostService::MethodeToString() const
{
    return MethodeToString(FMethode);
}

// Compares the whole text with codes in the form StatusCode holds. "500" is not in the list, nor
// is the "-1" of a transport failure.
bool TWebPostService::StrDansArrayErreur(const QString& Texte)
{
    static const QStringList codes{"400", "405", "502", "503", "504"};
    return codes.contains(Texte);
}

// Each end is added only when missing, so a text already wrapped is not wrapped twice. The suffix
// is looked for after trimming, so a final line break does not hide it.
QString TWebPostService::AjouterEnveloppeXML(const QString& Texte)
{
    QString texte = Texte;
    if (!texte.startsWith(PrefixeXML))
        texte = PrefixeXML + texte;
    if (!Trim(texte).endsWith(SuffixeXML))
        texte += SuffixeXML;
    return texte;
}

// The two ends are removed independently: a text with neither comes back unchanged, and one with a
// single end loses just that end.
QString TWebPostService::RetirerEnveloppeXML(const QString& Texte)
{
    QString texte = Texte;
    if (texte.startsWith(PrefixeXML))
        texte = texte.mid(PrefixeXML.size());
    const QString rogne = Trim(texte);
    if (rogne.endsWith(SuffixeXML))
        texte = rogne.left(rogne.size() - SuffixeXML.size());
    return texte;
}

QString TWebPostService::PostResult() const
{
    // FPostResult keeps the text as received; the envelope is removed at each reading, so changing
    // EncapsulerXML after Execute changes what this returns.
    return FEncapsulerXML ? RetirerEnveloppeXML(FPostResult) : FPostResult;
}

void TWebPostService::SaveToFile(const QString& NomFichier) const
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure at any
    // step leaves the previous file untouched.
    QSaveFile fichier(NomFichier);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(FPostResult.toUtf8()) < 0 || !fichier.commit())
        throw EInOutError(Format(QStringLiteral("Cannot create file \"%s\". %s"), {NomFichier, fichier.errorString()}));
}

QString TWebPostService::UrlRequete() const
{
    QString base = FModeHttps ? QStringLiteral("https://") : QStringLiteral("http://");
    base += FServer;
    if (FPort != 0)
        base += u':' + QString::number(FPort);
    // One separator between the base and the action, even when the action
    // brings its own.
    if (!base.endsWith(u'/') && !FAction.startsWith(u'/'))
        base += u'/';
    else if (base.endsWith(u'/') && FAction.startsWith(u'/'))
        base.chop(1);
    return base + FAction + FUrlParams;
}

// Makes at most two tries. The request is rebuilt for each one, so the signing function runs again
// on the retry. Failures are raised only after the loop, so a reset cured by the second try stays
// invisible to the caller.
void TWebPostService::Execute()
{
    bool reinitialisationRetentee = false;
    for (;;) {
        ReinitialiserReponse();
        const Requete requete = PreparerRequete();
        const Reponse reponse = EnvoyerRequete(requete);
        if (!reponse.EchecTransport) {
            EnregistrerReponse(requete, reponse);
            break;
        }
        EnregistrerEchecTransport(reponse);
        // A connection the server reset is tried once more, on a new one.
        if (!reponse.Reinitialisee || reinitialisationRetentee)
            break;
        reinitialisationRetentee = true;
    }
    if (FPostErreur)
        SignalerEchec();
}

// Status code, status text and result are not cleared here: whichever way a try ends,
// EnregistrerReponse or EnregistrerEchecTransport overwrites them.
void TWebPostService::ReinitialiserReponse()
{
    FPostErreur = false;
    FContentType.clear();
    FContentDisposition.clear();
    FContentEncoding.clear();
    FQELError.clear();
    FEntetesReponse.clear();
}

Requete TWebPostService::PreparerRequete()
{
    Requete r;
    r.Methode = FMethode;
    QByteArray texteFormulaire;
    // A multipart upload goes with POST only; PUT and PATCH send Body.
    r.Multipart = FMethode == TMethode::POST && !Trim(FCheminFichier).isEmpty();
    if (r.Multipart) {
        for (const auto& item : FItems)
            r.Champs.append({item.Nom.toUtf8(), item.Valeur.toUtf8()});
        r.Fichier = QFile::encodeName(FCheminFichier);
    } else if (FCheminFichier.isEmpty() && !FItems.isEmpty()) {
        QList<QByteArray> paires;
        // Names and values are encoded before joining, so the only bare "=" and "&" are the
        // separators: items a="1 2" and b="x=y" give "a=1+2&b=x%3Dy".
        for (const auto& item : FItems)
            paires.append(EncoderChampFormulaire(item.Nom) + '=' + EncoderChampFormulaire(item.Valeur));
        texteFormulaire = paires.join('&');
        // The envelope goes around the joined items only; a text given in Body is sent as it is.
        if (FEncapsulerXML)
            texteFormulaire = AjouterEnveloppeXML(QString::fromUtf8(texteFormulaire)).toUtf8();
    }

    // The tidied text is stored back in the property. Doing it again changes nothing: "a=1"
    // becomes "?a=1", which the retry or the next request leaves alone. It must come before
    // UrlRequete is called.
    FUrlParams = Trim(FUrlParams);
    if (!FUrlParams.isEmpty() && !FUrlParams.startsWith(u'?'))
        FUrlParams = u'?' + FUrlParams;
    AjouterEntetes(r);

    // One setting serves two limits: the time to connect, unless FTimeOutConnect is off, and the
    // silence while reading.
    r.TimeOutConnexion = FTimeOutConnect ? FTimeOut : 0;
    r.TimeOutLecture = FTimeOut;
    r.DelaiTotal = FDelaiTotal;
    r.TailleMaxReponse = FTailleMaxReponse;
    r.Interruption = FInterruption;
    r.Agent = FAgent.toUtf8();
    r.Url = EncoderUrl(UrlRequete());
    // The extra authority only checks a server's certificate: a plain-HTTP
    // post has none, and reading the setting costs a settings-file lookup
    // per post.
    if (FModeHttps)
        r.FichierCA = QFile::encodeName(FichierCASupplementaire());

    switch (FMethode) {
    case TMethode::GET:
        // Only a GET writes into the stream; for the other methods the answer becomes text even
        // when a stream is set.
        if (FMemoryStreamFichier) {
            if (!FMemoryStreamFichier->isOpen())
                FMemoryStreamFichier->open(QIODevice::ReadWrite);
            r.Destination = FMemoryStreamFichier.get();
        }
        break;
    case TMethode::POST:
        if (r.Multipart)
            break;
        // A Body that is not blank takes precedence over the form items.
        r.Corps = !Trim(FBody).isEmpty() ? FBody.toUtf8() : texteFormulaire;
        break;
    case TMethode::PUT:
    case TMethode::PATCH: r.Corps = FBody.toUtf8(); break;
    case TMethode::DELETE: break;
    }
    // Runs once r.Corps is filled, since the signature is computed from it, and after
    // AjouterEntetes has stored its list, so a signature made for one request is never kept for
    // the next.
    if (FSignataire)
        if (const QByteArray entete = FSignataire(FAction, r.Corps); !entete.isEmpty())
            r.Entetes.append(entete);
    return r;
}

// Expects R.Entetes to be empty, since the whole list is stored at the end for reuse. The stored
// list depends on the header text and on the multipart choice, and a change in either rebuilds it.
void TWebPostService::AjouterEntetes(Requete& R)
{
    if (FEntetesFaitesValides && FEntetesDe == FHeader && FEntetesMultipart == R.Multipart) {
        R.Entetes = FEntetesFaites;
        return;
    }
    // Each line "Name: value"; a value stops at its next ":".
    bool typeContenuDonne = false;
    bool attenteDonnee = false;
    for (const QString& ligne : FHeader.split(QStringLiteral("\r\n"))) {
        if (ligne.isEmpty())
            continue;
        const QStringList morceaux = ligne.split(u':');
        const QString nom = Trim(morceaux.value(0));
        const QString valeur = Trim(morceaux.value(1));
        // A line of blanks names no header.
        if (nom.isEmpty())
            continue;
        const bool typeContenu = SameText(nom, QStringLiteral("Content-Type"));
        // The multipart content type carries the boundary: it wins.
        if (typeContenu && R.Multipart)
            continue;
        typeContenuDonne = typeContenuDonne || typeContenu;
        // An empty "Expect:" line sends no expectation at all: a server
        // that never answers "100 Continue" would cost a second a post.
        if (SameText(nom, QStringLiteral("Expect"))) {
            attenteDonnee = true;
            R.Entetes.append(valeur.isEmpty() ? QByteArray("Expect:") : QByteArray("Expect: " + valeur.toUtf8()));
            continue;
        }
        // "Name;" is how libcurl sends a header with an empty value.
        R.Entetes.append(valeur.isEmpty() ? QByteArray(nom.toUtf8() + ';')
                                          : QByteArray(nom.toUtf8() + ": " + valeur.toUtf8()));
    }
    if (!attenteDonnee)
        R.Entetes.append("Expect: 100-continue");
    // A name with nothing after the colon tells libcurl to drop its own header; otherwise it would
    // announce a form content type for a body whose type the caller left unstated.
    if (!typeContenuDonne && !R.Multipart)
        R.Entetes.append("Content-Type:");
    FEntetesFaitesValides = true;
    FEntetesDe = FHeader;
    FEntetesMultipart = R.Multipart;
    FEntetesFaites = R.Entetes;
}

Reponse TWebPostService::EnvoyerRequete(const Requete& R)
{
    // An unreadable file is reported as a transport failure without contacting the server.
    // Reinitialisee stays false, so Execute does not try again.
    if (R.Multipart && !QFileInfo(FCheminFichier).isReadable()) {
        Reponse reponse;
        reponse.EchecTransport = true;
        reponse.Message = Format(QStringLiteral("Impossible d'ouvrir le fichier \"%s\" !"), {FCheminFichier});
        return reponse;
    }
    return Envoyer(*HTTPClient, R);
}

void TWebPostService::EnregistrerReponse(const Requete& R, const Reponse& Rep)
{
    FStatusCode = QString::number(Rep.Code);
    FStatusTexte = Rep.TexteStatut;
    // Only these three statuses are successes; a 202 or a 302, for instance, is a failure.
    FPostErreur = FStatusCode != u"200" && FStatusCode != u"201" && FStatusCode != u"204";
    FEntetesReponse = Rep.Entetes;
    // Must be set before the body is decoded below, which takes the charset from it.
    FContentType = ValeurEntete(Rep.Entetes, QStringLiteral("Content-Type"));
    FContentDisposition = ValeurEntete(Rep.Entetes, QStringLiteral("Content-Disposition"));
    FContentEncoding = ValeurEntete(Rep.Entetes, QStringLiteral("Content-Encoding"));
    FPostResult = R.Destination ? QString() : DecoderCorps(Rep.Corps, FContentType);
}

void TWebPostService::EnregistrerEchecTransport(const Reponse& Rep)
{
    FStatusCode = QStringLiteral("-1");
    FStatusTexte = Rep.Message;
    FPostResult = FStatusTexte;
    FPostErreur = true;
    // The next try goes on a new connection.
    const bool persistante = HTTPClient->Persistante();
    LibererClientHTTP();
    CreerClientHTTP(persistante);
}

void TWebPostService::SignalerEchec()
{
    if (FMemoryStreamFichier) {
        const QByteArray contenu = FMemoryStreamFichier->data();
        // Content that is not a JSON object, or whose "Message" is not text, falls through to the
        // steps below. A message that is found is raised whatever FGenererExceptionPost says.
        const QJsonDocument json = QJsonDocument::fromJson(contenu);
        if (json.isObject() && json.object().value(QStringLiteral("Message")).isString())
            throw Exception(json.object().value(QStringLiteral("Message")).toString());
    }
    for (const QString& ligne : FEntetesReponse) {
        // The search covers the whole line, name and value, and is case-sensitive. The first match
        // is kept entire, name included.
        if (ligne.contains(QStringLiteral("QELError"))) {
            FQELError = ligne;
            break;
        }
    }
    if (FGenererExceptionPost)
        LeverErreurPost();
}

void TWebPostService::LeverErreurPost()
{
    // Taken before the fallback below: for a 404 without a body the exception's last line stays
    // empty, while PostResult afterwards returns the status text.
    const QString reponse = PostResult();
    if (FPostResult.isEmpty())
        FPostResult = FStatusTexte;
    throw EWebPostService(
        Format(QStringLiteral("Une erreur s'est produite lors de l'envoi au serveur !\r\n%s: %s !\r\n%s"),
               {FStatusCode, FStatusTexte, reponse}));
}
