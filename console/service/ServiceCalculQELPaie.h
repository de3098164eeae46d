#pragma once
// Whether the payroll calculation service is reachable and up to date, as
// the firm window shows it. The question goes to the service through the
// web suite: a collaborator session is asked of the suite (its URL carries
// the session id "UUID"), then the service's state is read with a GET under
// that URL's path. One check at a time runs on a worker thread; its result
// reaches the caller's callback on the GUI thread. Every failure becomes a
// failed communication and a log line, never an exception to the GUI.

#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>

// One part of the answer: Etat 1 means in order, anything else not.
struct TResMaj
{
    quint8 Etat = 0;
    QString Msg;
};

struct TResultatMaj
{
    TResMaj Communication;
    QString DateDerniereVerifMaj;
    TResMaj Programme;
    TResMaj Parametrage;
};

// What the check needs to open a web-suite session.
struct TIdentificationSuite
{
    QString CodeCollab;
    QString MdpCollab;
    QString Hote;
    QString Base;
};

class TServiceCalculQELPaie
{
public:
    using TCallBack = std::function<void(const TResultatMaj&)>;
    // Logs in to the web suite and returns a collaborator session's URL;
    // raises when the suite refuses the login. The client-management
    // wrappers register theirs at start-up.
    using TSourceSession = std::function<QString(const TIdentificationSuite&)>;

    static inline const QString MessageEchecCommunication = QStringLiteral("Echec de communication avec Tovela");
    static inline const QString CheminService =
        QStringLiteral("/Areas/Paie/qelpaieservice.svc/RecupererInfoServeurCalcul");
    // The service's answer: its largest size (compressed as it arrives, and
    // decoded), the longest silence and the whole request's deadline.
    struct TLimites
    {
        qint64 TailleMaxReponse = 1024 * 1024;
        int DelaiLectureMs = 15000;
        int DelaiVerificationMs = 30000;
    };
    // The limits the next checks use (tests shorten them).
    static void DefinirLimites(const TLimites& Limites);

    // Starts one check unless one is running, and returns at once. CallBack
    // runs on the GUI thread once the check ends.
    static void RecupererEtatService(const QString& CodeCab, const QString& CodeCollab, const QString& MdpCollab,
                                     const QString& Hote, const QString& Base, TCallBack CallBack);

    // Whether a check is running (tests, and the tick that skips).
    static bool VerificationEnCours();
    // Asks the running check, if any, to stop at once (quitting): its
    // request ends and it reports a failed communication.
    static void Interrompre();
    // Waits, without the event loop, until the running check's thread has
    // ended or the deadline passed (the end of the process from within
    // exit(), where no event may be processed any more).
    static void AttendreFin(QDeadlineTimer Limite);

    // Without a source every check fails as a refused login.
    static void EnregistrerSourceSession(TSourceSession Source);

    // The check itself, on the calling thread (the worker's body); its
    // request stops once Arret turns true.
    static TResultatMaj Verifier(const QString& CodeCab, const TIdentificationSuite& Identification,
                                 const std::atomic<bool>* Arret = nullptr);

    // The session id of a session URL: its "UUID" query parameter, without
    // regard to case, the last one when several; empty when none.
    static QString IdentifiantSession(const QString& Url);
};
