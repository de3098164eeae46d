/*
 * Runs a check as one straight path: get a session URL, take the id and the address from it, send
 * a GET, and read the JSON answer into a TResultatMaj. A step that fails throws, and one catch at
 * the end turns the exception into a failed communication. A worker thread follows this path, and
 * a mutex guards the state it shares with its callers: the thread pointer, its stop flag, the
 * limits and the session source. The source must be registered before a check copies it, since a
 * check works on the copies it makes at its start.
 */
#include "console/service/ServiceCalculQELPaie.h"

#include "data/engines/web/WebPostService.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

QMutex verrou;
// Not null from the start of a check until its callback has returned, which is later than the end
// of the thread's own work.
QThread* travailleur = nullptr;
// The running worker's stop flag.
std::shared_ptr<std::atomic<bool>> arretTravailleur;
TServiceCalculQELPaie::TLimites limites;
TServiceCalculQELPaie::TSourceSession source;

// The reply's keys, each required with its type: a missing key or one of
// another type fails the whole check.
qint64 EntierRequis(const QJsonObject& Objet, const QString& Cle)
{
    const QJsonValue valeur = Objet.value(Cle);
    if (!valeur.isDouble())
        throw Exception(
            QStringLiteral("Clé \"%1\" absente ou non entière dans la réponse du service de calcul.").arg(Cle));
    return valeur.toInteger();
}

QString TexteRequis(const QJsonObject& Objet, const QString& Cle)
{
    const QJsonValue valeur = Objet.value(Cle);
    if (!valeur.isString())
        throw Exception(
            QStringLiteral("Clé \"%1\" absente ou non textuelle dans la réponse du service de calcul.").arg(Cle));
    return valeur.toString();
}

// A state is one byte: a value outside 0 to 255 (257 would wrap to 1, "in
// order") or with a fraction fails the check.
TResMaj LirePartie(const QJsonObject& Objet, const QString& CleEtat, const QString& CleMsg)
{
    const qint64 etat = EntierRequis(Objet, CleEtat);
    // The round trip through double catches fractions: for 1.5, toInteger() gives its default 0,
    // which differs from 1.5, so the value is refused and not read as state 0.
    if (etat < 0 || etat > 255 || Objet.value(CleEtat).toDouble() != static_cast<double>(etat))
        throw Exception(QStringLiteral("Etat \"%1\" hors des valeurs admises (0 à 255) dans la réponse du service "
                                       "de calcul : %2.")
                            .arg(CleEtat, QString::number(Objet.value(CleEtat).toDouble(), 'g', 17)));
    return {static_cast<quint8>(etat), TexteRequis(Objet, CleMsg)};
}

} // namespace

void TServiceCalculQELPaie::EnregistrerSourceSession(TSourceSession Source)
{
    QMutexLocker garde(&verrou);
    source = std::move(Source);
}

bool TServiceCalculQELPaie::VerificationEnCours()
{
    QMutexLocker garde(&verrou);
    return travailleur != nullptr;
}

void TServiceCalculQELPaie::AttendreFin(QDeadlineTimer Limite)
{
    QThread* fil = nullptr;
    {
        // Only the pointer is read under the mutex. Waiting with it held would block a worker that
        // has yet to copy the source and limits, and the wait would then run to its deadline. The
        // queued callback needs the event loop, so the check can still count as running when this
        // returns.
        QMutexLocker garde(&verrou);
        fil = travailleur;
    }
    // Forgotten and deleted only on the GUI thread, which is here.
    if (fil)
        fil->wait(Limite);
}

QString TServiceCalculQELPaie::IdentifiantSession(const QString& Url)
{
    QString identifiant;
    // There is no break, so "?uuid=a&UUID=b" gives "b". Full decoding turns an escaped "%0A" into
    // a real line break, which the control-character test in Verifier then sees.
    for (const auto& [nom, valeur] : QUrlQuery(QUrl(Url)).queryItems(QUrl::FullyDecoded)) {
        if (nom.compare(QStringLiteral("UUID"), Qt::CaseInsensitive) == 0)
            identifiant = valeur;
    }
    return identifiant;
}

void TServiceCalculQELPaie::DefinirLimites(const TLimites& Limites)
{
    QMutexLocker garde(&verrou);
    limites = Limites;
}

void TServiceCalculQELPaie::Interrompre()
{
    QMutexLocker garde(&verrou);
    // The flag exists only while a check counts as running; otherwise there is nothing to stop.
    // Setting it does not wait for the thread, which is the part of AttendreFin.
    if (arretTravailleur)
        arretTravailleur->store(true);
}

TResultatMaj TServiceCalculQELPaie::Verifier(const QString& CodeCab, const TIdentificationSuite& Identification,
                                             const std::atomic<bool>* Arret)
{
    // Filled from the answer only at the very end, so on failure Programme and Parametrage keep
    // state 0 and empty texts.
    TResultatMaj resultat;
    try {
        TSourceSession sourceSession;
        TLimites limitesVerification;
        {
            // The mutex is released before the login and the request, so that the GUI thread can
            // ask for the state or interrupt without waiting for the network.
            QMutexLocker garde(&verrou);
            sourceSession = source;
            limitesVerification = limites;
        }
        QString urlSession;
        try {
            if (!sourceSession)
                throw Exception(QStringLiteral("aucun accès à la suite web"));
            urlSession = sourceSession(Identification);
        } catch (const std::exception&) {
            // Whatever the login raised, one message replaces it. It names the collaborator, the
            // host and the base, and leaves the password out.
            throw Exception(
                QStringLiteral("Echec de connexion à QELTovela (Collaborateur : %1 / Serveur : %2 / Base : %3)")
                    .arg(Identification.CodeCollab, Identification.Hote, Identification.Base));
        }
        const QString identifiant = IdentifiantSession(urlSession);
        if (identifiant.isEmpty())
            throw Exception(QStringLiteral("Echec de génération de session collaborateur (UUID vide)."));

        const QUrl url(urlSession);
        // The address goes into the request line and a header: a line break
        // (or any control) in it would add headers of the suite's choosing.
        const auto controle = [](const QString& Texte) {
            return std::any_of(Texte.cbegin(), Texte.cend(),
                               [](QChar c) { return c.unicode() < 0x20 || c == u'\x7F'; });
        };
        if (controle(identifiant) || controle(url.host()) || controle(url.path()) || controle(urlSession))
            throw Exception(QStringLiteral("Adresse de session refusée : elle contient un retour à la ligne ou un "
                                           "caractère de contrôle."));
        TWebPostService requete;
        requete.SetMethode(TMethode::GET);
        requete.SetModeHttps(url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0);
        requete.SetServer(url.host());
        requete.SetPort(url.port(0));
        QString chemin = url.path();
        // CheminService begins with a slash, so "/suite/" must lose its own or the path would hold
        // two in a row.
        if (chemin.endsWith(u'/'))
            chemin.chop(1);
        requete.SetAction(chemin + CheminService);
        // Encoded so that the code stays a single parameter: "A&B" is sent as "A%26B".
        requete.SetUrlParams(QStringLiteral("codeCabinet=") + QString::fromUtf8(QUrl::toPercentEncoding(CodeCab)));
        requete.SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip\r\nUUID:")
                          + identifiant);
        requete.SetGenererExceptionPost(false);
        // A silent, slow or endless answer must not hold the check (nor the
        // next ones, nor quitting).
        requete.SetTimeOut(limitesVerification.DelaiLectureMs);
        requete.SetDelaiTotal(limitesVerification.DelaiVerificationMs);
        requete.SetTailleMaxReponse(limitesVerification.TailleMaxReponse);
        requete.SetInterruption(Arret);
        requete.Execute();
        // A transport failure (time-out, answer too large, interrupted).
        if (requete.StatusCode() == u"-1")
            throw Exception(QStringLiteral("Echec de récupération des informations : %1").arg(requete.PostResult()));
        const QString reponse = requete.PostResult();
        // Only an empty body is refused here. An HTTP error that comes with a body goes on to the
        // JSON reading, which decides.
        if (reponse.isEmpty())
            throw Exception(QStringLiteral("Echec de récupération des informations (retour HTTP : %1 - %2)")
                                .arg(requete.StatusCode(), requete.StatusTexte()));
        QJsonParseError erreur;
        const QJsonDocument document = QJsonDocument::fromJson(reponse.toUtf8(), &erreur);
        if (!document.isObject())
            throw Exception(QStringLiteral("Réponse du service de calcul illisible : %1").arg(erreur.errorString()));
        const QJsonObject objet = document.object();
        // Read whole before it counts: a failing key leaves no part read
        // before it (a program "in order" beside refused settings).
        TResultatMaj lu;
        // The keys of all three parts are required even when the communication is out of order.
        lu.Communication = LirePartie(objet, QStringLiteral("CommunicationEtat"), QStringLiteral("CommunicationMsg"));
        lu.DateDerniereVerifMaj = TexteRequis(objet, QStringLiteral("DateDernierVerifMaj"));
        lu.Programme = LirePartie(objet, QStringLiteral("ProgrammeEtat"), QStringLiteral("ProgrammeMsgMaj"));
        lu.Parametrage = LirePartie(objet, QStringLiteral("ParametrageEtat"), QStringLiteral("ParametrageMsgMaj"));
        resultat = lu;
    } catch (const std::exception& e) {
        // The precise cause goes to the log only; the caller gets the fixed
        // MessageEchecCommunication.
        QELLog::SignalerSansEchec(QString::fromUtf8(e.what()));
        resultat.Communication = {0, MessageEchecCommunication};
    }
    return resultat;
}

void TServiceCalculQELPaie::RecupererEtatService(const QString& CodeCab, const QString& CodeCollab,
                                                 const QString& MdpCollab, const QString& Hote, const QString& Base,
                                                 TCallBack CallBack)
{
    // Held until the thread has started, so two calls cannot both find no worker and start one
    // each. The new worker waits on it briefly when it copies the source and limits.
    QMutexLocker garde(&verrou);
    if (travailleur)
        return;
    const TIdentificationSuite identification{CodeCollab, MdpCollab, Hote, Base};
    // A new flag for each check, so an earlier interruption does not stop this one. The worker's
    // lambda shares its ownership, which keeps the raw pointer given to Verifier valid for the
    // whole request.
    arretTravailleur = std::make_shared<std::atomic<bool>>(false);
    travailleur = QThread::create([CodeCab, identification, arret = arretTravailleur, CallBack = std::move(CallBack)] {
        const TResultatMaj resultat = Verifier(CodeCab, identification, arret.get());
        // The callback runs on the GUI thread; the worker is forgotten only
        // once it has run, so a tick in between still finds a check running.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [resultat, CallBack] {
                if (CallBack)
                    CallBack(resultat);
                // Locked only after the callback, because the mutex is not recursive: a callback
                // that calls VerificationEnCours would otherwise block itself. A new check asked
                // for from inside the callback is ignored, as this one still counts as running.
                QMutexLocker fin(&verrou);
                travailleur = nullptr;
                arretTravailleur.reset();
            },
            Qt::QueuedConnection);
    });
    // The signal comes from the worker, but the QThread object belongs to the thread that created
    // it, so its deletion is queued there.
    QObject::connect(travailleur, &QThread::finished, travailleur, &QObject::deleteLater);
    travailleur->start();
}
