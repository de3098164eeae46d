// The calculation service's stand-in, driven as the console and the tests
// drive it: the real program on a free port, curl as the client.

#include "testsupport/OutilsProcessus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using qeltest::ExecuterCommande;
using qeltest::ProcessusServeur;

namespace {

const QString Service = QStringLiteral("/Areas/Paie/qelpaieservice.svc/RecupererInfoServeurCalcul");

// Each test gets its own server process from SetUp, so counters, state and failures start fresh.
// Demarrer fills Programme and Base, and the request helpers build their URLs from Base; Corps and
// Statut take apart what Curl returns.
class ServeurCalculPaie : public ::testing::Test
{
protected:
    void Demarrer(const QStringList& Arguments = {})
    {
        // Port 0 lets the system pick a free port, and the pattern captures it from the line the
        // program prints. On a second call the new process object is created before the old one is
        // released, so the two must not share a fixed port.
        Programme = std::make_unique<ProcessusServeur>(
            QCoreApplication::applicationDirPath() + QStringLiteral("/ServiceCalculPaie"),
            QStringList{QStringLiteral("--port"), QStringLiteral("0")} + Arguments,
            QRegularExpression(QStringLiteral("^Port: (\\d+)$")));
        Base = QStringLiteral("127.0.0.1:") + Programme->Capture();
    }
    void SetUp() override { Demarrer(); }

    // curl's own answer: the status on the last line, after the body.
    QByteArray Curl(const QStringList& Arguments) const
    {
        return ExecuterCommande(
            QStringLiteral("curl"),
            QStringList{QStringLiteral("-s"), QStringLiteral("-w"), QStringLiteral("\n%{http_code}")} + Arguments);
    }
    QByteArray Etat(const QString& Requete = Service + QStringLiteral("?codeCabinet=CAB1"),
                    const QStringList& Autres = {}) const
    {
        return Curl(Autres + QStringList{QStringLiteral("http://") + Base + Requete});
    }
    QJsonObject Controler(const QByteArray& Ordre = {}) const
    {
        QStringList arguments{QStringLiteral("http://") + Base + QStringLiteral("/controle")};
        // --data-binary makes curl send a POST; an empty order leaves it a GET, which reads the
        // report without changing anything.
        if (!Ordre.isEmpty())
            arguments << QStringLiteral("--data-binary") << QString::fromUtf8(Ordre);
        const QByteArray reponse = Curl(arguments);
        return QJsonDocument::fromJson(reponse.left(reponse.lastIndexOf('\n'))).object();
    }
    // The last newline is the one curl's -w format adds, so line breaks or gzip bytes within the
    // body don't upset the split: {"a":1}, newline, 200 gives {"a":1} here and "200" from Statut.
    static QByteArray Corps(const QByteArray& Reponse) { return Reponse.left(Reponse.lastIndexOf('\n')); }
    static QByteArray Statut(const QByteArray& Reponse) { return Reponse.mid(Reponse.lastIndexOf('\n') + 1); }

    std::unique_ptr<ProcessusServeur> Programme;
    QString Base;
};

TEST_F(ServeurCalculPaie, AnswersTheStateBehindAnyWebSuitePathAndRecordsTheRequest)
{
    const QByteArray reponse = Etat(QStringLiteral("/suite/web") + Service + QStringLiteral("?codeCabinet=CAB%202"),
                                    {QStringLiteral("-H"), QStringLiteral("UUID:6f1c"), QStringLiteral("-H"),
                                     QStringLiteral("Content-Type: application/json")});
    ASSERT_EQ(Statut(reponse), "200");
    const QJsonObject etat = QJsonDocument::fromJson(Corps(reponse)).object();
    // toInt gives 0 for a missing key or a value that isn't a number, so expecting 1 checks
    // presence and type as well.
    for (const char* cle : {"CommunicationEtat", "ProgrammeEtat", "ParametrageEtat"})
        EXPECT_EQ(etat.value(QLatin1String(cle)).toInt(), 1) << cle;
    EXPECT_TRUE(etat.value(QStringLiteral("DateDernierVerifMaj")).isString());

    const QJsonObject controle = Controler();
    EXPECT_EQ(controle.value(QStringLiteral("requetes")).toInt(), 1);
    const QJsonObject derniere = controle.value(QStringLiteral("derniere")).toObject();
    EXPECT_EQ(derniere.value(QStringLiteral("chemin")).toString(), QStringLiteral("/suite/web") + Service);
    EXPECT_EQ(derniere.value(QStringLiteral("codeCabinet")).toString(), QStringLiteral("CAB 2"));
    EXPECT_EQ(derniere.value(QStringLiteral("uuid")).toString(), QStringLiteral("6f1c"));
}

TEST_F(ServeurCalculPaie, CompressesWithGzipOnlyWhenAsked)
{
    // curl decompresses a gzip body itself with --compressed; without it the
    // raw bytes start with gzip's magic number.
    const QByteArray brut = Etat(Service, {QStringLiteral("-H"), QStringLiteral("Accept-Encoding: gzip")});
    EXPECT_TRUE(Corps(brut).startsWith("\x1f\x8b"));
    const QByteArray decompresse = Etat(Service, {QStringLiteral("--compressed")});
    EXPECT_TRUE(QJsonDocument::fromJson(Corps(decompresse)).isObject()) << decompresse.constData();
    EXPECT_TRUE(Corps(Etat()).startsWith('{'));
}

TEST_F(ServeurCalculPaie, ControlSetsStatesAndFailures)
{
    struct Cas
    {
        const char* Nom;
        QByteArray Ordre;
        QByteArray StatutAttendu;
        bool Json;
        const char* CleAbsente;
    };
    // The cases run in order against one server, and each order builds on what the last one left:
    // ParametrageEtat stays at 0 from the first case until the last one resets it. Resetting
    // doesn't clear the failure, hence "panne":"aucune" beside it.
    const Cas cas[] = {
        {"settings out of date", R"({"etat":{"ParametrageEtat":0,"ParametrageMsgMaj":""}})", "200", true, nullptr},
        {"server error", R"({"panne":"500"})", "500", false, nullptr},
        {"not JSON", R"({"panne":"pasjson"})", "200", false, nullptr},
        {"key missing", R"({"panne":"clemanquante"})", "200", true, "ParametrageEtat"},
        {"back to normal", R"({"panne":"aucune","reinitialiser":true})", "200", true, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Controler(c.Ordre);
        const QByteArray reponse = Etat();
        EXPECT_EQ(Statut(reponse), c.StatutAttendu);
        const QJsonDocument document = QJsonDocument::fromJson(Corps(reponse));
        EXPECT_EQ(document.isObject(), c.Json);
        if (c.CleAbsente) {
            EXPECT_FALSE(document.object().contains(QLatin1String(c.CleAbsente)));
        }
    }
    // Back to 1 from the 0 set by the first case: the last order restored the defaults.
    EXPECT_EQ(QJsonDocument::fromJson(Corps(Etat())).object().value(QStringLiteral("ParametrageEtat")).toInt(), 1);
}

TEST_F(ServeurCalculPaie, RefusesUnknownOrdersAndPaths)
{
    // -d makes curl POST the order. An unknown failure word and a body that isn't JSON are refused
    // with 400; the service path answers GET only, so a POST there gives 404 like an unknown path.
    EXPECT_EQ(Statut(Curl({QStringLiteral("http://") + Base + QStringLiteral("/controle"), QStringLiteral("-d"),
                           QStringLiteral(R"({"panne":"fumee"})")})),
              "400");
    EXPECT_EQ(Statut(Curl({QStringLiteral("http://") + Base + QStringLiteral("/controle"), QStringLiteral("-d"),
                           QStringLiteral("pas du json")})),
              "400");
    EXPECT_EQ(Statut(Etat(QStringLiteral("/Areas/Paie/autre"))), "404");
    EXPECT_EQ(Statut(Curl({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("http://") + Base + Service})),
              "404");
}

TEST_F(ServeurCalculPaie, ASlowAnswerLeavesTheControlRouteFree)
{
    Controler(R"({"panne":"lent","delaiMs":3000})");
    // Run in the background, as the test has to query the control route before this request is
    // answered.
    QProcess lent;
    lent.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("http://") + Base + Service});
    ASSERT_TRUE(lent.waitForStarted());
    QElapsedTimer chrono;
    chrono.start();
    // The control route answers while the slow request waits; poll it until
    // the slow request has been seen.
    int vues = 0;
    // The limit is below the 3000 ms delay, so a count of 1 reached in time was read while the
    // slow answer was still pending. Control requests aren't counted and so don't disturb it.
    while (vues == 0 && chrono.elapsed() < 2500)
        vues = Controler().value(QStringLiteral("requetes")).toInt();
    EXPECT_EQ(vues, 1);
    EXPECT_LT(chrono.elapsed(), 2500);
    ASSERT_TRUE(lent.waitForFinished(10000));
    // The clock starts after curl does, so the bound sits well below 3000 ms to leave room for
    // that gap.
    EXPECT_GE(chrono.elapsed(), 2000);
    EXPECT_TRUE(QJsonDocument::fromJson(lent.readAllStandardOutput()).isObject());
}

TEST_F(ServeurCalculPaie, ServesHttpsWithTheGivenCertificate)
{
    // Stays in scope to the end, since curl still reads the certificate from it for --cacert.
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const auto [certificat, cle] = qeltest::CreerCertificatAutoSigne(dossier.path());
    // Replaces the plain HTTP server started by SetUp and points Base at the new port.
    Demarrer({QStringLiteral("--certificat"), certificat, QStringLiteral("--cle"), cle});
    const QString url = QStringLiteral("https://") + Base + Service;
    // curl's exit status 60: the peer's certificate is not trusted.
    QProcess sansAutorite;
    sansAutorite.start(QStringLiteral("curl"), {QStringLiteral("-s"), url});
    ASSERT_TRUE(sansAutorite.waitForFinished(30000));
    EXPECT_EQ(sansAutorite.exitCode(), 60);
    // The certificate is self-signed, so it serves as its own authority: naming it with --cacert
    // is enough for curl to accept the connection refused above.
    const QByteArray reponse = Curl({QStringLiteral("--cacert"), certificat, url});
    EXPECT_EQ(Statut(reponse), "200");
    EXPECT_TRUE(QJsonDocument::fromJson(Corps(reponse)).isObject());
}

} // namespace
