// The calculation-service check: what the firm window makes of an answer,
// and the check itself against the service's stand-in.

#include "console/service/EtatServiceCalcul.h"
#include "console/service/ServiceCalculQELPaie.h"
#include "data/engines/web/WebPostService.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/OutilsProcessus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using qeltest::ExecuterCommande;
using qeltest::ProcessusServeur;

namespace {

// State 1 means in order and 0 out of order; the optional message is what the service would have
// sent with it.
TResMaj Ok(const QString& Msg = {})
{
    return {1, Msg};
}
TResMaj Ko(const QString& Msg = {})
{
    return {0, Msg};
}

// A failed communication gives esKO whatever the other parts say; with communication in order, a
// program or settings part at 0 gives esKOK. The text then lists the parts at fault, with "Erreur
// indéterminée" for an empty message, which is why "joignable" is absent from the second case.
// When everything is in order, the parts that sent a message are listed and the silent ones left
// out.
TEST(EvaluerEtatService, StatesTextsAndPopUp)
{
    struct Cas
    {
        const char* Nom;
        // The initialisers below give communication first, then a field left empty, then program
        // and settings.
        TResultatMaj Resultat;
        // The state before this check. It bears on the pop-up: the same failure opens it when
        // coming from esOK or esKOK, but not when the state was already esKO, so a lasting failure
        // does not interrupt the user at every check.
        TEtatService Precedent;
        TEtatService Etat;
        QString Texte;
        bool Popup;
    };
    const QString echec = TServiceCalculQELPaie::MessageEchecCommunication;
    const Cas cas[] = {
        {"settings out of date without a message",
         {Ok(), {}, Ok(), Ko()},
         TEtatService::esOK,
         TEtatService::esKOK,
         QStringLiteral("- Paramétrage : Erreur indéterminée"),
         false},
        {"program and settings out of date",
         {Ok("joignable"), {}, Ko("v2 requise"), Ko("")},
         TEtatService::esOK,
         TEtatService::esKOK,
         QStringLiteral("- Programme : v2 requise\n- Paramétrage : Erreur indéterminée"),
         false},
        {"entering failure",
         {Ko(echec), {}, Ok(), Ok()},
         TEtatService::esOK,
         TEtatService::esKO,
         QStringLiteral("- Communication : ") + echec,
         true},
        {"failure from partly in order",
         {Ko(), {}, Ok(), Ok()},
         TEtatService::esKOK,
         TEtatService::esKO,
         QStringLiteral("- Communication : Erreur indéterminée"),
         true},
        {"failure lasting",
         {Ko(echec), {}, Ok(), Ok()},
         TEtatService::esKO,
         TEtatService::esKO,
         QStringLiteral("- Communication : ") + echec,
         false},
        {"in order, messages as sent",
         {Ok("joignable"), {}, Ok("à jour"), Ok()},
         TEtatService::esKO,
         TEtatService::esOK,
         QStringLiteral("- Communication : joignable\n- Programme : à jour"),
         false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TEvaluationEtatService e = EvaluerEtatService(c.Resultat, c.Precedent);
        EXPECT_EQ(e.Etat, c.Etat);
        EXPECT_EQ(e.InfosServiceCalcul, c.Texte);
        EXPECT_EQ(e.AfficherPopup, c.Popup);
    }
}

// The width is the widest text plus the extra, held between 100 and 500: 40 + 20 = 60 is raised to
// 100. The height is the extra plus a number of line units, 3 for a single text that fits.
TEST(TaillePopupEtatService, WidthWithinItsRangeAndWrappedLinesCounted)
{
    // extra 20 × 30, lines 16 pixels high.
    EXPECT_EQ(TaillePopupEtatService({40}, 20, 30, 16), QSize(100, 30 + 3 * 16));
    // The widest text decides: 300 + 20 = 320. The second text adds two units to the height, hence
    // 5.
    EXPECT_EQ(TaillePopupEtatService({200, 300}, 20, 30, 16), QSize(320, 30 + 5 * 16));
    // 1000 pixels in 480: two more units than a line that fits.
    EXPECT_EQ(TaillePopupEtatService({1000}, 20, 30, 16), QSize(500, 30 + 5 * 16));
    // Forty texts would need far more than 500 pixels, so the height stops at its own maximum.
    EXPECT_EQ(TaillePopupEtatService(QList<int>(40, 100), 20, 30, 16).height(), 500);
}

// When the parameter is repeated, the last one wins, here b2 over a1. A missing or empty parameter
// and a text that is no address give an empty identifier, not an exception; the callers' check
// then reports the empty UUID.
TEST(IdentifiantSession, LastUuidParameterWithoutRegardToCase)
{
    const std::pair<const char*, const char*> cas[] = {
        {"https://suite.example/web?UUID=a1", "a1"},
        {"https://suite.example/web?uuid=a1&x=2&Uuid=b2", "b2"},
        {"https://suite.example/web?UUID=", ""},
        {"https://suite.example/web?SESSION=a1", ""},
        {"pas une url", ""},
    };
    for (const auto& [url, attendu] : cas)
        EXPECT_EQ(TServiceCalculQELPaie::IdentifiantSession(QString::fromUtf8(url)), QString::fromUtf8(attendu)) << url;
}

// Gives each test its own registry and log in a temporary folder. A test calls Demarrer first,
// then SourceVers, since the session address needs the port that the started process prints; after
// that Controler can set the answers and Verifier run a check.
class ServiceCalcul : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("registre")));
        ASSERT_TRUE(QELLog::CreerFichierLog(Dossier.path(), QStringLiteral("test.rpt"), true));
    }
    void TearDown() override
    {
        // The session source and the registry folder are static settings that outlive the fixture,
        // so they are put back here to keep one test from affecting the next.
        TServiceCalculQELPaie::EnregistrerSourceSession({});
        QELRegistre::DefinirRepertoire(QString());
    }

    // Port 0 lets the system pick a free port, so parallel runs do not collide. The process prints
    // the port it got and the expression captures it, which is what StandIn->Capture() returns
    // later.
    void Demarrer(const QStringList& Arguments = {})
    {
        StandIn = std::make_unique<ProcessusServeur>(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../standins/calcservice/ServiceCalculPaie"),
            QStringList{QStringLiteral("--port"), QStringLiteral("0")} + Arguments,
            QRegularExpression(QStringLiteral("^Port: (\\d+)$")));
    }
    // The web suite hands out a session under its own path.
    void SourceVers(const QString& Schema, const QString& Requete = QStringLiteral("?UUID=5e1f-42"))
    {
        const QString url =
            Schema + QStringLiteral("://127.0.0.1:") + StandIn->Capture() + QStringLiteral("/suite") + Requete;
        // The address is captured by value because the registered function is called after
        // SourceVers has returned. A password other than "secret" throws, which plays a web suite
        // refusing the login.
        TServiceCalculQELPaie::EnregistrerSourceSession([url](const TIdentificationSuite& I) {
            if (I.MdpCollab != QStringLiteral("secret"))
                throw std::runtime_error("refus");
            return url;
        });
    }
    QJsonObject Controler(const QByteArray& Ordre = {}) const
    {
        QStringList arguments{QStringLiteral("-s"),
                              QStringLiteral("http://127.0.0.1:") + StandIn->Capture() + QStringLiteral("/controle")};
        if (!Ordre.isEmpty())
            arguments << QStringLiteral("--data-binary") << QString::fromUtf8(Ordre);
        return QJsonDocument::fromJson(ExecuterCommande(QStringLiteral("curl"), arguments)).object();
    }
    // Runs the check in the calling thread and returns its result, unlike RecupererEtatService,
    // which works in the background.
    static TResultatMaj Verifier(const QString& Mdp = QStringLiteral("secret"))
    {
        return TServiceCalculQELPaie::Verifier(
            QStringLiteral("CAB1"),
            {QStringLiteral("C1"), Mdp, QStringLiteral("srv-annuaire"), QStringLiteral("orsa_demo")});
    }
    // Reads the whole current log afresh at each call, and gives an empty text if it cannot be
    // opened.
    QString Journal() const
    {
        QFile fichier(QELLog::ObtenirNomFichierErreurEnCours());
        return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
    }

    // Declared before StandIn so that it is destroyed after it: the process stops before the
    // folder holding its certificate is removed.
    QTemporaryDir Dossier;
    std::unique_ptr<ProcessusServeur> StandIn;
};

TEST_F(ServiceCalcul, ReadsTheStateAndSendsSessionAndFirm)
{
    Demarrer();
    SourceVers(QStringLiteral("http"));
    Controler(R"({"etat":{"ParametrageEtat":0,"ParametrageMsgMaj":"Taux 2027 à charger"}})");
    const TResultatMaj r = Verifier();
    EXPECT_EQ(r.Communication.Etat, 1);
    EXPECT_EQ(r.Programme.Etat, 1);
    EXPECT_EQ(r.Parametrage.Etat, 0);
    EXPECT_EQ(r.Parametrage.Msg, QStringLiteral("Taux 2027 à charger"));
    EXPECT_FALSE(r.DateDerniereVerifMaj.isEmpty());

    const QJsonObject vue = Controler().value(QStringLiteral("derniere")).toObject();
    EXPECT_EQ(vue.value(QStringLiteral("uuid")).toString(), QStringLiteral("5e1f-42"));
    EXPECT_EQ(vue.value(QStringLiteral("codeCabinet")).toString(), QStringLiteral("CAB1"));
    // The service's path is added after the "/suite" of the session address, not put in its place.
    EXPECT_EQ(vue.value(QStringLiteral("chemin")).toString(),
              QStringLiteral("/suite") + TServiceCalculQELPaie::CheminService);
    EXPECT_TRUE(vue.value(QStringLiteral("acceptEncoding")).toString().contains(QStringLiteral("gzip")));
}

// The user gets one fixed message whatever went wrong, while the log tells the causes apart, so
// both are checked for each case.
TEST_F(ServiceCalcul, EveryFailureIsAFailedCommunicationWithALogLine)
{
    Demarrer();
    struct Cas
    {
        const char* Nom;
        QByteArray Ordre;
        // In two cases this holds an encoded line break. Decoded and copied into a request,
        // "%0D%0AX-Injecte:%201" would begin a header line of its own, so the address must be
        // refused, whether the break is in the identifier or in the path.
        QString Requete;
        QString Mdp;
        QString Journal;
    };
    const Cas cas[] = {
        {"server error", R"({"panne":"500"})", QStringLiteral("?UUID=u"), QStringLiteral("secret"),
         QStringLiteral("illisible")},
        {"not JSON", R"({"panne":"pasjson"})", QStringLiteral("?UUID=u"), QStringLiteral("secret"),
         QStringLiteral("illisible")},
        {"key missing", R"({"panne":"clemanquante"})", QStringLiteral("?UUID=u"), QStringLiteral("secret"),
         QStringLiteral("\"ParametrageEtat\"")},
        {"no session id", R"({"panne":"aucune"})", QStringLiteral("?session=u"), QStringLiteral("secret"),
         QStringLiteral("Echec de génération de session collaborateur (UUID vide).")},
        {"line break in the session id", R"({"panne":"aucune"})", QStringLiteral("?UUID=u%0D%0AX-Injecte:%201"),
         QStringLiteral("secret"), QStringLiteral("Adresse de session refusée")},
        {"line break in the path", R"({"panne":"aucune"})", QStringLiteral("%0AX-Injecte:%201?UUID=u"),
         QStringLiteral("secret"), QStringLiteral("Adresse de session refusée")},
        {"suite refuses the login", R"({"panne":"aucune"})", QStringLiteral("?UUID=u"), QStringLiteral("faux"),
         QStringLiteral("Echec de connexion à QELTovela (Collaborateur : C1 / Serveur : srv-annuaire / Base : "
                        "orsa_demo)")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Controler(c.Ordre);
        SourceVers(QStringLiteral("http"), c.Requete);
        const TResultatMaj r = Verifier(c.Mdp);
        EXPECT_EQ(r.Communication.Etat, 0);
        EXPECT_EQ(r.Communication.Msg, TServiceCalculQELPaie::MessageEchecCommunication);
        EXPECT_TRUE(Journal().contains(c.Journal)) << Journal().toStdString();
    }
    // Without any web-suite access, a refused login too.
    TServiceCalculQELPaie::EnregistrerSourceSession({});
    // With no source registered there is no session to ask for, and the result must still be the
    // ordinary failure, not an exception.
    EXPECT_EQ(Verifier().Communication.Msg, TServiceCalculQELPaie::MessageEchecCommunication);
}

TEST_F(ServiceCalcul, SelfSignedServiceIsTrustedOnlyWithItsCa)
{
    const auto [certificat, cle] = qeltest::CreerCertificatAutoSigne(Dossier.path());
    Demarrer({QStringLiteral("--certificat"), certificat, QStringLiteral("--cle"), cle});
    SourceVers(QStringLiteral("https"));
    // The certificate is signed by itself, so no authority known to the system vouches for it and
    // the connection must fail.
    EXPECT_EQ(Verifier().Communication.Etat, 0);
    // Naming the certificate as its own authority is enough for the next check to succeed, without
    // a restart: the setting is read again. It goes to the registry folder set in SetUp.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TWebPostService::CleReglages, QStringLiteral("FichierCA"), certificat);
    EXPECT_EQ(Verifier().Communication.Etat, 1);
}

TEST_F(ServiceCalcul, OneCheckAtATimeAndTheResultOnTheGuiThread)
{
    Demarrer();
    SourceVers(QStringLiteral("http"));
    // The 1.5 second delay keeps the first check running while the second call is made.
    Controler(R"({"panne":"lent","delaiMs":1500})");
    std::optional<TResultatMaj> recu;
    int appels = 0;
    // The callback runs on the GUI thread, which is also the thread waiting below, so recu and
    // appels need no lock. They are captured by reference and must live until the check has ended.
    const auto rappel = [&](const TResultatMaj& R) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        recu = R;
        ++appels;
    };
    TServiceCalculQELPaie::RecupererEtatService(QStringLiteral("CAB1"), QStringLiteral("C1"), QStringLiteral("secret"),
                                                QStringLiteral("h"), QStringLiteral("b"), rappel);
    // A tick while the first check runs does nothing.
    TServiceCalculQELPaie::RecupererEtatService(QStringLiteral("CAB1"), QStringLiteral("C1"), QStringLiteral("secret"),
                                                QStringLiteral("h"), QStringLiteral("b"), rappel);
    EXPECT_TRUE(TServiceCalculQELPaie::VerificationEnCours());
    QDeadlineTimer limite(30000);
    // The result is delivered through the event loop: without processing events here, the callback
    // would not run and the loop would last until the deadline.
    while (TServiceCalculQELPaie::VerificationEnCours() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(recu.has_value());
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(recu->Communication.Etat, 1);
    EXPECT_EQ(Controler().value(QStringLiteral("requetes")).toInt(), 1);
}

// States are one byte: a value the byte cannot hold, or with a fraction,
// fails the check instead of wrapping (257 would read as 1, in order).
TEST_F(ServiceCalcul, StatesOutsideAByteFailTheCheck)
{
    Demarrer();
    SourceVers(QStringLiteral("http"));
    const struct
    {
        const char* Nom;
        QByteArray Etat;
        // The state expected for the program, or -1 when the whole check must fail.
        int Attendu;
    } cas[] = {
        {"257", R"({"etat":{"ProgrammeEtat":257}})", -1},
        {"256", R"({"etat":{"CommunicationEtat":256}})", -1},
        {"négatif", R"({"etat":{"ParametrageEtat":-255}})", -1},
        {"fraction", R"({"etat":{"ProgrammeEtat":1.5}})", -1},
        {"très grand", R"({"etat":{"ProgrammeEtat":4294967297}})", -1},
        {"255", R"({"etat":{"ProgrammeEtat":255}})", 255},
        {"0", R"({"etat":{"ProgrammeEtat":0}})", 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Clears the states ordered by the case before; otherwise a ProgrammeEtat of 257 would
        // still be answered in the next case and make it fail for the wrong reason.
        Controler(R"({"reinitialiser":true})");
        Controler(c.Etat);
        const TResultatMaj r = Verifier();
        if (c.Attendu < 0) {
            EXPECT_EQ(r.Communication.Etat, 0);
            EXPECT_EQ(r.Communication.Msg, TServiceCalculQELPaie::MessageEchecCommunication);
            // A wrapped or truncated value would show here as 1: -255 and 4294967297 both reduce
            // to 1 in a byte, and 1.5 loses its fraction.
            EXPECT_NE(r.Programme.Etat, 1);
            EXPECT_TRUE(Journal().contains(QStringLiteral("hors des valeurs admises"))) << Journal().toStdString();
        } else {
            // 0 and 255 are the ends of the byte's range. Both are accepted as they are, and a
            // program state other than 1 leaves communication in order.
            EXPECT_EQ(r.Communication.Etat, 1);
            EXPECT_EQ(r.Programme.Etat, c.Attendu);
        }
    }
}

// A hostile or broken service, served by Python's standard library: the
// answer's size and the whole check's time are bounded, and a check that
// is told to stop (quitting) ends at once.
class ServiceCalculHostile : public ServiceCalcul
{
protected:
    void SetUp() override
    {
        ServiceCalcul::SetUp();
        // The limits are 1 MiB for the answer, 1.5 seconds for a read and 3 seconds for the whole
        // request, short enough to keep the tests quick.
        TServiceCalculQELPaie::DefinirLimites({1024 * 1024, 1500, 3000});
        const QString script = Dossier.filePath(QStringLiteral("hostile.py"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script takes a mode and the path of a marker file, which it creates when a request
        // arrives. "muet" sends nothing, "goutte" sends one byte every 0.2 seconds out of 100000
        // announced, "bombe" a small gzip body that expands hugely, and any other mode, such as
        // "gros", a plain body of about 5 MiB. The PY delimiter lets the Python text hold quotes
        // and brackets.
        f.write(R"PY(
import gzip, http.server, os, sys, time, zlib
mode, temoin = sys.argv[1], sys.argv[2]
# The bomb is made before the port is given: made on demand, it would hold
# the answer back past the read limit on a busy machine.
if mode == "bombe":
    # About 200 KB on the wire, 200 MB once decoded.
    bombe = gzip.compress(b"{" + b" " * (200 * 1024 * 1024), 9)
class Gestion(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a):
        pass
    def do_GET(self):
        open(temoin, "w").close()
        if mode == "muet":
            time.sleep(3600)
        if mode == "goutte":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            while True:
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(0.2)
        if mode == "bombe":
            corps, entetes = bombe, {"Content-Encoding": "gzip"}
        else:
            corps, entetes = b'{"x":"' + b"a" * (5 * 1024 * 1024) + b'"}', {}
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(corps)))
        for k, v in entetes.items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(corps)
serveur = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Gestion)
serveur.daemon_threads = True
print("Port: %d" % serveur.server_address[1], flush=True)
serveur.serve_forever()
)PY");
        // Closing writes out the buffered text, which must be on disk before Python is started on
        // it.
        f.close();
        Script = script;
    }
    void TearDown() override
    {
        // The limits are static too, so the defaults come back for the tests that follow.
        TServiceCalculQELPaie::DefinirLimites({});
        Hostile.reset();
        ServiceCalcul::TearDown();
    }
    void DemarrerHostile(const QString& Mode)
    {
        // The marker's name holds the mode, so a file left by another mode in the same test is not
        // mistaken for this one's.
        Temoin = Dossier.filePath(QStringLiteral("temoin-") + Mode);
        Hostile =
            std::make_unique<ProcessusServeur>(QStringLiteral("/usr/bin/python3"), QStringList{Script, Mode, Temoin},
                                               QRegularExpression(QStringLiteral("^Port: (\\d+)$")));
        const QString url = QStringLiteral("http://127.0.0.1:") + Hostile->Capture() + QStringLiteral("/suite?UUID=u");
        // This source accepts whatever login it is given, since the tests using it look at the
        // service's answer alone.
        TServiceCalculQELPaie::EnregistrerSourceSession([url](const TIdentificationSuite&) { return url; });
    }
    // The process's resident memory, in kB.
    static qint64 MemoireResidente()
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        // The line reads like "VmRSS:   51200 kB": dropping the six characters of the label and
        // trimming leaves "51200 kB", whose first word is the figure.
        for (const QByteArray& ligne : f.readAll().split('\n'))
            if (ligne.startsWith("VmRSS:"))
                return ligne.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }

    QString Script;
    QString Temoin;
    std::unique_ptr<ProcessusServeur> Hostile;
};

TEST_F(ServiceCalculHostile, AnswersTooLargeSlowOrSilentFailWithinTheDeadline)
{
    // Two cases reach the size limit: 5 MiB in plain form, and 200 MiB once decoded although about
    // 200 KB are sent, so the decoded size has to be counted. "goutte" keeps sending within the
    // 1.5 second read limit and so runs into the 3 second limit for the whole request; "muet"
    // sends nothing and meets the read limit first.
    const struct
    {
        const char* Mode;
        const char* Journal;
    } cas[] = {
        {"bombe", "trop volumineuse"},
        {"gros", "trop volumineuse"},
        {"goutte", "Délai de la requête dépassé"},
        {"muet", "Délai de lecture dépassé"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Mode);
        DemarrerHostile(QString::fromLatin1(c.Mode));
        // Taken before each check so that the growth measured is that check's own. The bound below
        // is in kB: 64 * 1024 is 64 MiB.
        const qint64 avant = MemoireResidente();
        QElapsedTimer chrono;
        chrono.start();
        const TResultatMaj r = Verifier();
        // Well above the 3 second limit, to leave room for a busy machine.
        EXPECT_LT(chrono.elapsed(), 10000);
        EXPECT_EQ(r.Communication.Etat, 0);
        EXPECT_EQ(r.Communication.Msg, TServiceCalculQELPaie::MessageEchecCommunication);
        EXPECT_TRUE(Journal().contains(QString::fromUtf8(c.Journal))) << Journal().toStdString();
        // Far below the 200 MB the bomb expands to.
        EXPECT_LT(MemoireResidente() - avant, 64 * 1024);
        // Stops this mode's server before the next one is started.
        Hostile.reset();
    }
}

TEST_F(ServiceCalculHostile, QuittingStopsARunningCheckAtOnce)
{
    // The fixture's short limits are lifted, because the silent service would otherwise end the
    // check after 1.5 seconds by itself and the interruption would not be what is measured.
    TServiceCalculQELPaie::DefinirLimites({});
    DemarrerHostile(QStringLiteral("muet"));
    std::optional<TResultatMaj> recu;
    TServiceCalculQELPaie::RecupererEtatService(QStringLiteral("CAB1"), QStringLiteral("C1"), QStringLiteral("secret"),
                                                QStringLiteral("h"), QStringLiteral("b"),
                                                [&](const TResultatMaj& R) { recu = R; });
    // The request is at the silent service.
    QDeadlineTimer arrivee(20000);
    // Waits for the marker so that the interruption hits a request already sent, not a check that
    // has yet to connect.
    while (!QFile::exists(Temoin) && !arrivee.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(QFile::exists(Temoin));
    QElapsedTimer chrono;
    chrono.start();
    TServiceCalculQELPaie::Interrompre();
    QDeadlineTimer limite(20000);
    // Interrompre asks the check to stop; its end and its callback still come through the event
    // loop, which therefore has to keep turning.
    while (TServiceCalculQELPaie::VerificationEnCours() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(TServiceCalculQELPaie::VerificationEnCours());
    EXPECT_LT(chrono.elapsed(), 3000);
    // An interrupted check still reports to its caller, as a failed communication, so code waiting
    // for the callback is not left hanging.
    ASSERT_TRUE(recu.has_value());
    EXPECT_EQ(recu->Communication.Etat, 0);
    EXPECT_TRUE(Journal().contains(QStringLiteral("Requête interrompue"))) << Journal().toStdString();
}

} // namespace
