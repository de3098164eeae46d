// The HTTP client against a small local peer (ServeurHttpTest.py) and, for
// TLS, against openssl s_server with a self-signed certificate.
#include "data/engines/web/WebPostService.h"
#include "data/tests/ServeurHttpEssai.h"
#include "testsupport/RepertoireSource.h"

#include "testsupport/OutilsProcessus.h"
#include "foundation/platform/QELRegistre.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qeltest::ProcessusServeur;
using qeltest::ServeurHttp;

// What the peer saw of a request sent to /echo.
struct Echo
{
    QString Methode;
    QString Chemin;
    // The port on the client's side of the connection. Two requests that show the same port
    // travelled over the same connection.
    int PortClient = 0;
    // A list of pairs, not a map, so that a header sent twice stays visible as two entries.
    QList<QPair<QString, QString>> Entetes;
    QByteArray Corps;

    // Header names are compared without regard to case, as HTTP defines them. Returning all the
    // values lets a test detect a duplicate by comparing the whole list.
    QStringList Valeurs(const QString& Nom) const
    {
        QStringList v;
        for (const auto& e : Entetes)
            if (e.first.compare(Nom, Qt::CaseInsensitive) == 0)
                v << e.second;
        return v;
    }
    // Gives the first value, or an empty string when the header is absent. A() is what tells an
    // absent header from an empty one.
    QString Valeur(const QString& Nom) const { return Valeurs(Nom).value(0); }
    bool A(const QString& Nom) const { return !Valeurs(Nom).isEmpty(); }
};

// A file of these bytes in the folder; its path.
QString EcrireFichier(const QTemporaryDir& Dossier, const QString& Nom, const QByteArray& Contenu)
{
    const QString chemin = Dossier.filePath(Nom);
    QFile f(chemin);
    // ASSERT_ macros return from a void function and so cannot be used here, where a path is
    // returned. The file is closed, and its data flushed, when f goes out of scope.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(Contenu), Contenu.size());
    return chemin;
}

// The peer describes the request as JSON, with the body in base64 so that arbitrary bytes pass
// through unchanged. A text that is not JSON gives an empty object, and so an Echo with blank
// fields, which makes the comparisons in the callers fail without a crash.
Echo LireEcho(const QString& Texte)
{
    const QJsonObject o = QJsonDocument::fromJson(Texte.toUtf8()).object();
    Echo e;
    e.Methode = o.value("method").toString();
    e.Chemin = o.value("path").toString();
    e.PortClient = o.value("client_port").toInt();
    for (const auto& v : o.value("headers").toArray())
        e.Entetes.append({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
    e.Corps = QByteArray::fromBase64(o.value("body").toString().toLatin1());
    return e;
}

// GoogleTest builds a new fixture for each test, so each one has its own peer process, and the
// request counts kept by the peer start afresh.
class WebPostServiceTest : public ::testing::Test
{
protected:
    // A component aimed at the peer, raising nothing on failure.
    std::unique_ptr<TWebPostService> Client(const QString& Action, bool Persistante = false)
    {
        auto c = std::make_unique<TWebPostService>(nullptr, Persistante);
        c->SetServer(QStringLiteral("127.0.0.1"));
        c->SetPort(Serveur.Port());
        c->SetAction(Action);
        // By default a failure raises an exception. Turning that off lets the tests read
        // PostErreur and the status after Execute.
        c->SetGenererExceptionPost(false);
        c->SetTimeOut(20000);
        return c;
    }

    ServeurHttp Serveur;
};

// These values apply to callers that set nothing. In particular, failures raise an exception and
// the time-out is 0 until it is changed.
TEST(WebPostServiceDefauts, AConstructedComponentHasTheDocumentedDefaults)
{
    const TWebPostService c;
    EXPECT_EQ(c.Port(), 0);
    EXPECT_EQ(c.Agent(), QStringLiteral("WebPostService"));
    EXPECT_EQ(c.CheminFichier(), QString());
    EXPECT_EQ(c.Methode(), TMethode::POST);
    EXPECT_FALSE(c.PostErreur());
    EXPECT_EQ(c.TimeOut(), 0);
    EXPECT_TRUE(c.TimeOutConnect());
    EXPECT_TRUE(c.WaitResponse());
    EXPECT_EQ(c.Header(), QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_FALSE(c.EncapsulerXML());
    EXPECT_FALSE(c.ModeHttps());
    EXPECT_TRUE(c.GenererExceptionPost());
    EXPECT_EQ(c.MemoryStreamFichier(), nullptr);
}

// Switching the envelope on or off replaces the whole header text, and "X-Autre: 1" is lost. A
// caller with its own headers must therefore call SetHeader after SetEncapsulerXML.
TEST(WebPostServiceDefauts, XmlEnvelopeSwitchesTheContentTypeHeader)
{
    TWebPostService c;
    c.SetHeader(QStringLiteral("X-Autre: 1"));
    c.SetEncapsulerXML(true);
    EXPECT_EQ(c.Header(), QStringLiteral("Content-Type: text/xml, application/xml"));
    c.SetEncapsulerXML(false);
    EXPECT_EQ(c.Header(), QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
}

// Enveloppe is what adding gives for Texte. Retire is what removing gives for Enveloppe, not for
// Texte.
struct CasEnveloppe
{
    QString Texte;
    QString Enveloppe;
    QString Retire;
};

TEST(WebPostServiceDefauts, EnvelopeIsAddedOnceAndRemovedFromBothEnds)
{
    const QString p = TWebPostService::PrefixeXML;
    const QString s = TWebPostService::SuffixeXML;
    EXPECT_EQ(p.size(), 58);
    EXPECT_EQ(s.size(), 15);
    // Each end is looked for separately, so a text that has only one of them receives only the
    // other. In the fourth case the suffix is recognised despite the blanks behind it: no second
    // one is added, and the blanks stay in place.
    const CasEnveloppe cas[] = {
        {"X", p + "X" + s, "X"},
        {p + "X" + s, p + "X" + s, "X"},
        {p + "X", p + "X" + s, "X"},
        {"X" + s + "  \r\n", p + "X" + s + "  \r\n", "X"},
        {"", p + s, ""},
        // The end is found on the trimmed text, so leading blanks go too.
        {" a b ", p + " a b " + s, "a b "},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TWebPostService::AjouterEnveloppeXML(c.Texte), c.Enveloppe) << c.Texte.toStdString();
        EXPECT_EQ(TWebPostService::RetirerEnveloppeXML(c.Enveloppe), c.Retire) << c.Texte.toStdString();
    }
}

TEST(WebPostServiceDefauts, MethodWordsAndErrorCodeList)
{
    const std::pair<TMethode, const char*> methodes[] = {{TMethode::GET, "GET"},
                                                         {TMethode::POST, "POST"},
                                                         {TMethode::PUT, "PUT"},
                                                         {TMethode::DELETE, "DELETE"},
                                                         {TMethode::PATCH, "PATCH"}};
    for (const auto& [m, mot] : methodes)
        EXPECT_EQ(TWebPostService::MethodeToString(m), QString::fromLatin1(mot));
    for (const char* code : {"400", "405", "502", "503", "504"})
        EXPECT_TRUE(TWebPostService::StrDansArrayErreur(QString::fromLatin1(code))) << code;
    // The match is exact: " 400" with a leading blank is not in the list. An error status such as
    // 500 is not in it either.
    for (const char* code : {"200", "404", "500", "", " 400"})
        EXPECT_FALSE(TWebPostService::StrDansArrayErreur(QString::fromLatin1(code))) << code;
}

// A header line with a name and no value removes that header. Without this line the component
// sends "Expect: 100-continue", as the next test shows.
TEST_F(WebPostServiceTest, AnEmptyExpectLineSendsNoExpectation)
{
    auto c = Client(QStringLiteral("echo/action"));
    c->SetHeader(QStringLiteral("Content-Type: application/json\r\nExpect:"));
    c->SetBody(QStringLiteral("{}"));
    c->Execute();
    ASSERT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
    EXPECT_FALSE(LireEcho(c->PostResult()).A("Expect"));
}

TEST_F(WebPostServiceTest, PostSendsTheBodyAndTheHeadersAsGiven)
{
    auto c = Client(QStringLiteral("echo/action"));
    c->SetAgent(QStringLiteral("QelDalWS"));
    // The empty line and the line of blanks must be skipped. Sent as they are, an empty line would
    // end the header block, and the headers after it would become part of the body.
    c->SetHeader(QStringLiteral("Content-Type: application/json\r\n\r\nAccept-Encoding: gzip\r\n  \r\nUUID:abc:def"));
    c->SetBody(QStringLiteral("{\"Rq\":\"données é€\"}"));
    // The blanks are trimmed and a "?" is put in front, so "  LOG=1 " becomes "?LOG=1". Together
    // with the action this gives the path "/echo/action?LOG=1", where the leading slash is also
    // added by the component.
    c->SetUrlParams(QStringLiteral("  LOG=1 "));
    c->Execute();
    ASSERT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
    EXPECT_EQ(c->UrlParams(), QStringLiteral("?LOG=1"));
    const Echo e = LireEcho(c->PostResult());
    EXPECT_EQ(e.Methode, QStringLiteral("POST"));
    EXPECT_EQ(e.Chemin, QStringLiteral("/echo/action?LOG=1"));
    EXPECT_EQ(e.Corps, QStringLiteral("{\"Rq\":\"données é€\"}").toUtf8());
    // Comparing the full list, not just the first value, would reveal a second Content-Type added
    // by the transport.
    EXPECT_EQ(e.Valeurs("Content-Type"), QStringList{"application/json"});
    EXPECT_EQ(e.Valeurs("Accept-Encoding"), QStringList{"gzip"});
    // A value stops at its next ":".
    EXPECT_EQ(e.Valeur("UUID"), QStringLiteral("abc"));
    EXPECT_EQ(e.Valeur("User-Agent"), QStringLiteral("QelDalWS"));
    EXPECT_EQ(e.Valeur("Expect"), QStringLiteral("100-continue"));
    EXPECT_EQ(e.Valeur("Connection"), QStringLiteral("close"));
    EXPECT_FALSE(e.A("Accept"));
    EXPECT_EQ(c->StatusCode(), QStringLiteral("200"));
    EXPECT_EQ(c->StatusTexte(), QStringLiteral("OK"));
    EXPECT_EQ(c->ContentType(), QStringLiteral("application/json"));
}

// One component posts several times: each post's headers are those of the
// header text and the upload of that post, not of the one before.
TEST_F(WebPostServiceTest, EachPostSendsTheHeadersOfItsOwnHeaderText)
{
    QTemporaryDir dossier;
    const QString chemin = EcrireFichier(dossier, QStringLiteral("piece.txt"), "x");
    auto c = Client(QStringLiteral("echo"));
    c->SetBody(QStringLiteral("{}"));
    // Runs one post with the component's current settings and returns what the peer received, so
    // that each step below changes a single setting.
    const auto poster = [&] {
        c->Execute();
        EXPECT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
        return LireEcho(c->PostResult());
    };
    c->SetHeader(QStringLiteral("Content-Type: application/json\r\nUUID: un"));
    EXPECT_EQ(poster().Valeur("UUID"), QStringLiteral("un"));
    // The second post changes nothing, which shows that sending does not use up the header text.
    EXPECT_EQ(poster().Valeur("UUID"), QStringLiteral("un"));
    c->SetHeader(QStringLiteral("Content-Type: text/plain\r\nUUID: deux\r\nExpect:"));
    Echo e = poster();
    EXPECT_EQ(e.Valeur("UUID"), QStringLiteral("deux"));
    EXPECT_EQ(e.Valeurs("Content-Type"), QStringList{"text/plain"});
    EXPECT_FALSE(e.A("Expect"));
    // The same text with an upload: the multipart type wins.
    c->SetCheminFichier(chemin);
    e = poster();
    // This has to be an ASSERT, since the next line reads element 0. A size of 1 also shows that
    // the text/plain line was replaced and not sent beside the multipart type.
    ASSERT_EQ(e.Valeurs("Content-Type").size(), 1);
    EXPECT_TRUE(e.Valeurs("Content-Type")[0].startsWith(QStringLiteral("multipart/form-data")));
    EXPECT_EQ(e.Valeur("UUID"), QStringLiteral("deux"));
    // Clearing the path ends the upload, and the type written in the header text applies again.
    c->SetCheminFichier(QString());
    e = poster();
    EXPECT_EQ(e.Valeurs("Content-Type"), QStringList{"text/plain"});
    // With an empty header text the UUID line is gone, and so is the empty "Expect:" line, which
    // is why the default expectation comes back.
    c->SetHeader(QString());
    e = poster();
    EXPECT_FALSE(e.A("UUID"));
    EXPECT_EQ(e.Valeur("Expect"), QStringLiteral("100-continue"));
}

struct CasFormulaire
{
    TWebPostItems Items;
    QString Header;
    QByteArray Corps;
    // The full list of Content-Type values expected. An empty list means that the header must be
    // absent.
    QStringList TypeContenu;
};

TEST_F(WebPostServiceTest, FormItemsAreJoinedWithBlanksAsPlus)
{
    // Items are joined as name=value with "&" between them. Blanks become "+" and reserved
    // characters are percent-encoded, so "x&y=z+%" gives "x%26y%3Dz%2B%25". The é is sent as its
    // two raw UTF-8 bytes, C3 A9, without percent-encoding.
    const CasFormulaire cas[] = {
        {{{"a", "1"}, {"b", "deux mots"}},
         TWebPostService::EnteteFormulaire,
         "a=1&b=deux+mots",
         {"application/x-www-form-urlencoded"}},
        // A value cannot add a field or end its own.
        {{{"c", "x&y=z+%"}},
         TWebPostService::EnteteFormulaire,
         "c=x%26y%3Dz%2B%25",
         {"application/x-www-form-urlencoded"}},
        {{{"n", "é"}}, TWebPostService::EnteteFormulaire, "n=\xC3\xA9", {"application/x-www-form-urlencoded"}},
        // No item, no body: nothing is sent, and no content type of our own.
        {{}, QString(), "", {}},
        {{}, TWebPostService::EnteteFormulaire, "", {"application/x-www-form-urlencoded"}},
    };
    for (const auto& cf : cas) {
        auto c = Client(QStringLiteral("echo"));
        c->SetItems(cf.Items);
        c->SetHeader(cf.Header);
        c->Execute();
        ASSERT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
        const Echo e = LireEcho(c->PostResult());
        EXPECT_EQ(e.Corps, cf.Corps);
        EXPECT_EQ(e.Valeurs("Content-Type"), cf.TypeContenu) << cf.Corps.toStdString();
    }
}

TEST_F(WebPostServiceTest, XmlEnvelopeWrapsTheFormText)
{
    auto c = Client(QStringLiteral("echo"));
    c->SetEncapsulerXML(true);
    // The form text is built first and wrapped afterwards: the blank becomes "+", giving "a=b+c",
    // and the prefix and suffix are added around it with their own markup left unescaped.
    c->SetItems({{"a", "b c"}});
    c->Execute();
    ASSERT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
    // The echo answer carries no envelope: PostResult gives it unchanged.
    const Echo e = LireEcho(c->PostResult());
    EXPECT_EQ(QString::fromUtf8(e.Corps), TWebPostService::PrefixeXML + "a=b+c" + TWebPostService::SuffixeXML);
    EXPECT_EQ(e.Valeur("Content-Type"), QStringLiteral("text/xml, application/xml"));
}

TEST_F(WebPostServiceTest, EachMethodSendsItsWordAndItsBody)
{
    // GET and DELETE expect an empty body although the loop sets "corps" for every method.
    const std::tuple<TMethode, const char*, QByteArray> cas[] = {
        {TMethode::GET, "GET", ""},          {TMethode::POST, "POST", "corps"}, {TMethode::PUT, "PUT", "corps"},
        {TMethode::PATCH, "PATCH", "corps"}, {TMethode::DELETE, "DELETE", ""},
    };
    // One component serves the five methods, so each round also checks that nothing of the
    // previous method remains, such as the body of PATCH when DELETE follows it.
    auto c = Client(QStringLiteral("echo"));
    for (const auto& [methode, mot, corps] : cas) {
        c->SetMethode(methode);
        c->SetBody(QStringLiteral("corps"));
        c->Execute();
        ASSERT_FALSE(c->PostErreur()) << mot << ": " << c->StatusTexte().toStdString();
        const Echo e = LireEcho(c->PostResult());
        EXPECT_EQ(e.Methode, QString::fromLatin1(mot));
        EXPECT_EQ(e.Corps, corps) << mot;
    }
}

TEST_F(WebPostServiceTest, MultipartUploadCarriesTheItemsAndTheFile)
{
    QTemporaryDir dossier;
    // The bytes 01 and FF do not form valid UTF-8 text, so they arrive intact only if the file is
    // sent as raw bytes.
    const QString chemin = EcrireFichier(dossier, QStringLiteral("bulletin.txt"), "contenu du fichier\n\x01\xFF");
    auto c = Client(QStringLiteral("echo"));
    c->SetItems({{"dossier", "42"}, {"libelle", "mai 2024"}});
    c->SetCheminFichier(chemin);
    c->Execute();
    ASSERT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
    const Echo e = LireEcho(c->PostResult());
    const QStringList types = e.Valeurs("Content-Type");
    ASSERT_EQ(types.size(), 1);
    EXPECT_TRUE(types[0].startsWith(QStringLiteral("multipart/form-data; boundary="))) << types[0].toStdString();
    // Inside the body each part is introduced by "--" and the boundary, so the delimiter is
    // rebuilt from the value that follows "=" in the header.
    const QByteArray limite = "--" + types[0].section(u'=', 1).toLatin1();
    EXPECT_TRUE(e.Corps.startsWith(limite));
    EXPECT_TRUE(e.Corps.contains("name=\"dossier\"\r\n\r\n42\r\n"));
    // Multipart values are not form-encoded: the blank of "mai 2024" stays a blank.
    EXPECT_TRUE(e.Corps.contains("name=\"libelle\"\r\n\r\nmai 2024\r\n"));
    EXPECT_TRUE(e.Corps.contains("name=\"file\"; filename=\"bulletin.txt\""));
    // The boundary followed by "--" closes the whole body. Finding it right after the file's bytes
    // shows that the file is the last part and that nothing was added to its content.
    EXPECT_TRUE(e.Corps.contains(QByteArray("\r\n\r\ncontenu du fichier\n\x01\xFF\r\n" + limite + "--")));
    EXPECT_LT(e.Corps.indexOf("name=\"libelle\""), e.Corps.indexOf("name=\"file\""));
}

TEST_F(WebPostServiceTest, MissingUploadFileFailsWithoutSending)
{
    // The peer counts requests under the key "fichier" in this action. The count of 0 read at the
    // end shows that the missing file was noticed before anything was sent.
    auto c = Client(QStringLiteral("reset/fichier/0"));
    c->SetCheminFichier(QStringLiteral("/nonexistent/fichier.pdf"));
    c->Execute();
    EXPECT_TRUE(c->PostErreur());
    // A status of -1 stands for a failure that happened without any HTTP answer.
    EXPECT_EQ(c->StatusCode(), QStringLiteral("-1"));
    EXPECT_TRUE(c->StatusTexte().contains(QStringLiteral("/nonexistent/fichier.pdf")));
    auto compte = Client(QStringLiteral("compte/fichier"));
    compte->SetMethode(TMethode::GET);
    compte->Execute();
    EXPECT_EQ(compte->PostResult(), QStringLiteral("0"));
}

struct CasStatut
{
    int Code;
    bool Echec;
    QString Texte;
};

TEST_F(WebPostServiceTest, OnlyTwoHundredTwoHundredOneAndTwoHundredFourSucceed)
{
    // A status in the 200 range is not enough, since 202 counts as a failure. The 301 is reported
    // as it is and not followed.
    const CasStatut cas[] = {
        {200, false, "OK"},
        {201, false, "Created"},
        {204, false, "No Content"},
        {202, true, "Accepted"},
        {301, true, "Moved Permanently"},
        {400, true, "Bad Request"},
        {404, true, "Not Found"},
        {500, true, "Internal Server Error"},
        {503, true, "Service Unavailable"},
    };
    for (const auto& s : cas) {
        auto c = Client(QStringLiteral("statut/%1").arg(s.Code));
        c->Execute();
        EXPECT_EQ(c->PostErreur(), s.Echec) << s.Code;
        EXPECT_EQ(c->StatusCode(), QString::number(s.Code));
        EXPECT_EQ(c->StatusTexte(), s.Texte);
        // The body of a failed answer remains readable in PostResult. A 204 has no body by
        // definition, so there the result is empty.
        EXPECT_EQ(c->PostResult(), s.Code == 204 ? QString() : QStringLiteral("corps %1").arg(s.Code));
    }
}

TEST_F(WebPostServiceTest, FailedStatusRaisesWithCodeTextAndAnswerWhenAsked)
{
    auto c = Client(QStringLiteral("statut/404"));
    // The exception's message is a fixed sentence, then "code: status text !", then the body of
    // the answer, each on its own line. Raising it does not clear the component's error flag.
    c->SetGenererExceptionPost(true);
    try {
        c->Execute();
        FAIL() << "no exception";
    } catch (const EWebPostService& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Une erreur s'est produite lors de l'envoi au serveur !\r\n404: Not Found !\r\ncorps 404"));
    }
    EXPECT_TRUE(c->PostErreur());
}

TEST_F(WebPostServiceTest, GzipAndDeclaredCharsetsAreDecoded)
{
    // With the default headers, and with the web service's own.
    for (const QString& entete : {TWebPostService::EnteteFormulaire,
                                  QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip")}) {
        auto c = Client(QStringLiteral("gzip"));
        c->SetMethode(TMethode::GET);
        c->SetHeader(entete);
        c->Execute();
        ASSERT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
        EXPECT_EQ(c->PostResult(), QStringLiteral("Réponse compressée ").repeated(50));
        // The content has already been decompressed, yet the property still reports the encoding
        // that the server announced.
        EXPECT_EQ(c->ContentEncoding(), QStringLiteral("gzip"));
    }

    auto l = Client(QStringLiteral("latin1"));
    l->SetMethode(TMethode::GET);
    l->Execute();
    // In Latin-1 the é is the single byte E9, which is not valid UTF-8 on its own, so this text
    // comes out right only if the bytes are decoded as Latin-1.
    EXPECT_EQ(l->PostResult(), QStringLiteral("café"));
}

TEST_F(WebPostServiceTest, QelErrorKeepsTheWholeHeaderLineOfAFailedAnswer)
{
    auto c = Client(QStringLiteral("qelerror"));
    c->Execute();
    EXPECT_TRUE(c->PostErreur());
    // The line is kept with its header name, and the colons inside the value do not cut it, unlike
    // the values of request headers.
    EXPECT_EQ(c->QELError(), QStringLiteral("X-QELError-Detail: Table inconnue : A:B"));
    // The same component is used again: an answer without the error header must clear the text
    // left by the previous one.
    c->SetAction(QStringLiteral("statut/200"));
    c->Execute();
    EXPECT_EQ(c->QELError(), QString());
}

TEST_F(WebPostServiceTest, GetIntoAMemoryStream)
{
    auto c = Client(QStringLiteral("gzip"));
    c->SetMethode(TMethode::GET);
    // The component takes ownership of the buffer, which is read back through MemoryStreamFichier.
    // The content goes there already decompressed, and PostResult stays empty.
    c->SetMemoryStreamFichier(std::make_unique<QBuffer>());
    c->Execute();
    ASSERT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
    EXPECT_EQ(c->PostResult(), QString());
    EXPECT_EQ(QString::fromUtf8(c->MemoryStreamFichier()->data()), QStringLiteral("Réponse compressée ").repeated(50));
}

// Client() has switched failure exceptions off, yet this call must still throw: the message found
// in the failed answer is raised regardless of that setting. The separate first handler checks
// that the type thrown is not EWebPostService.
TEST_F(WebPostServiceTest, FailedGetIntoAStreamRaisesTheServersMessageFirst)
{
    auto c = Client(QStringLiteral("message"));
    c->SetMethode(TMethode::GET);
    c->SetMemoryStreamFichier(std::make_unique<QBuffer>());
    try {
        c->Execute();
        FAIL() << "no exception";
    } catch (const EWebPostService&) {
        FAIL() << "the server's message comes first";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Accès refusé au dossier"));
    }
    // A failure whose content has no message falls back to the usual rules.
    auto s = Client(QStringLiteral("statut/500"));
    s->SetMethode(TMethode::GET);
    s->SetMemoryStreamFichier(std::make_unique<QBuffer>());
    // Nothing is thrown here because exceptions are off and the answer holds no message; only the
    // error flag is set.
    EXPECT_NO_THROW(s->Execute());
    EXPECT_TRUE(s->PostErreur());
}

TEST_F(WebPostServiceTest, EnvelopedAnswerReadsBackUnwrappedAndSavesWhole)
{
    auto c = Client(QStringLiteral("enveloppe"));
    c->SetEncapsulerXML(true);
    c->Execute();
    ASSERT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
    EXPECT_EQ(c->PostResult(), QStringLiteral("contenu <b>é</b>"));
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("reponse.xml"));
    c->SaveToFile(chemin);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // PostResult gives the content without its envelope, while the saved file holds the answer
    // with the envelope and a final line break.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              TWebPostService::PrefixeXML + "contenu <b>é</b>" + TWebPostService::SuffixeXML + "\r\n");
    // SaveToFile does not create missing folders; it raises an exception instead.
    EXPECT_THROW(c->SaveToFile(dossier.filePath(QStringLiteral("absent/reponse.xml"))), EInOutError);
}

// Asks the peer how many requests it has seen under this key. It changes the action and the method
// of the component it is given, so a test should call it once its own posts are done.
QString Compte(TWebPostService& C, const QString& Cle)
{
    C.SetAction(QStringLiteral("compte/") + Cle);
    C.SetMethode(TMethode::GET);
    C.Execute();
    return C.PostResult();
}

TEST_F(WebPostServiceTest, AConnectionResetIsRetriedOnce)
{
    // The last number is how many requests the peer resets before it answers. With 1, the first
    // attempt is cut and the retry succeeds, which makes 2 requests.
    auto c = Client(QStringLiteral("reset/une/1"));
    c->Execute();
    EXPECT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
    EXPECT_EQ(c->PostResult(), QStringLiteral("apres reset"));
    EXPECT_EQ(Compte(*c, QStringLiteral("une")), QStringLiteral("2"));

    // With 2 resets both the first attempt and its retry are cut. The count of 2 read below shows
    // that no third attempt was made.
    auto d = Client(QStringLiteral("reset/deux/2"));
    d->Execute();
    EXPECT_TRUE(d->PostErreur());
    EXPECT_EQ(d->StatusCode(), QStringLiteral("-1"));
    EXPECT_TRUE(d->StatusTexte().startsWith(QStringLiteral("Erreur de socket n° 10054")))
        << d->StatusTexte().toStdString();
    // There is no answer to return, so the error text takes its place.
    EXPECT_EQ(d->PostResult(), d->StatusTexte());
    // The component still works after its transport was rebuilt.
    EXPECT_EQ(Compte(*d, QStringLiteral("deux")), QStringLiteral("2"));
}

TEST_F(WebPostServiceTest, PersistentComponentKeepsItsConnection)
{
    for (const bool persistante : {true, false}) {
        auto c = Client(QStringLiteral("echo"), persistante);
        c->Execute();
        const Echo premier = LireEcho(c->PostResult());
        c->Execute();
        const Echo second = LireEcho(c->PostResult());
        EXPECT_EQ(premier.Valeur("Connection"), persistante ? QStringLiteral("keep-alive") : QStringLiteral("close"));
        // One comparison covers both cases: the ports must be equal for a persistent component and
        // different for the other, which opens a connection for each post.
        EXPECT_EQ(premier.PortClient == second.PortClient, persistante);
    }
}

TEST_F(WebPostServiceTest, SilentServerEndsWithAReadTimeOut)
{
    auto c = Client(QStringLiteral("muet"));
    // This replaces the 20000 ms set by Client(). The test accepts anything under 10000 ms, so it
    // passes only if the shorter limit is the one applied, with ample margin for a slow machine.
    c->SetTimeOut(300);
    QElapsedTimer chrono;
    chrono.start();
    c->Execute();
    EXPECT_TRUE(c->PostErreur());
    EXPECT_EQ(c->StatusCode(), QStringLiteral("-1"));
    EXPECT_EQ(c->StatusTexte(), QStringLiteral("Délai de lecture dépassé."));
    EXPECT_LT(chrono.elapsed(), 10000);
}

TEST(WebPostServiceConnexion, RefusedConnectionGivesSocketError10061)
{
    // Supplies the port that is expected to refuse the connection, and is kept alive until the
    // request has been made.
    const qeltest::PortFerme ferme;
    TWebPostService c;
    c.SetServer(QStringLiteral("127.0.0.1"));
    c.SetPort(ferme.Port());
    c.SetAction(QStringLiteral("x"));
    try {
        c.Execute();
        FAIL() << "no exception";
    } catch (const EWebPostService& e) {
        // The layout is the same as for an HTTP failure, with -1 as the code. The socket text
        // appears twice because it is both the status text and the result that replaces the
        // missing answer.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Une erreur s'est produite lors de l'envoi au serveur !\r\n-1: "
                                 "Erreur de socket n° 10061\r\nConnexion refusée. !\r\n"
                                 "Erreur de socket n° 10061\r\nConnexion refusée."));
    }
    EXPECT_TRUE(c.PostErreur());
    EXPECT_EQ(c.StatusCode(), QStringLiteral("-1"));
}

// ---- TLS ----------------------------------------------------------------------

class WebPostServiceTls : public ::testing::Test
{
protected:
    // Port 0 lets the system choose a free port, and the expression extracts it from the ACCEPT
    // line that openssl prints. The certificate must exist before the server starts, since the
    // server is given its files.
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        qeltest::CreerCertificatAutoSigne(Dossier.path());
        Serveur = std::make_unique<ProcessusServeur>(QStringLiteral("openssl"),
                                                     QStringList{"s_server", "-accept", "127.0.0.1:0", "-cert",
                                                                 Dossier.filePath("cert.pem"), "-key",
                                                                 Dossier.filePath("cle.pem"), "-www"},
                                                     QRegularExpression(QStringLiteral("^ACCEPT .*:(\\d+)$")));
        // The user's settings live in the test's own folder.
        QELRegistre::DefinirRepertoire(Dossier.filePath("registre"));
    }

    // The folder was set through a static call and would outlast the fixture, so it is reset here
    // before the temporary folder is deleted.
    void TearDown() override { QELRegistre::DefinirRepertoire(QString()); }

    // To be called before Execute. The setting goes to the folder chosen in SetUp, so the settings
    // of the person running the tests are not touched.
    void ConfigurerCA(const QString& Chemin)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, TWebPostService::CleReglages, QStringLiteral("FichierCA"), Chemin);
    }

    std::unique_ptr<TWebPostService> Client()
    {
        auto c = std::make_unique<TWebPostService>();
        c->SetServer(QStringLiteral("127.0.0.1"));
        c->SetPort(Serveur->Capture().toInt());
        c->SetModeHttps(true);
        c->SetMethode(TMethode::GET);
        c->SetAction(QStringLiteral("index.html"));
        c->SetGenererExceptionPost(false);
        c->SetTimeOut(20000);
        return c;
    }

    QTemporaryDir Dossier;
    // Declared after Dossier and so destroyed before it: the server process is released while its
    // certificate files still exist.
    std::unique_ptr<ProcessusServeur> Serveur;
};

TEST_F(WebPostServiceTls, SelfSignedServerIsRefusedByDefault)
{
    // The settings folder is new for each test, so no extra authority is configured and nothing
    // vouches for the server's certificate.
    EXPECT_EQ(TWebPostService::FichierCASupplementaire(), QString());
    auto c = Client();
    c->Execute();
    EXPECT_TRUE(c->PostErreur());
    EXPECT_EQ(c->StatusCode(), QStringLiteral("-1"));
    EXPECT_TRUE(c->StatusTexte().startsWith(QStringLiteral("Erreur TLS : "))) << c->StatusTexte().toStdString();
}

TEST_F(WebPostServiceTls, SelfSignedServerIsAcceptedOnceItsCaIsConfigured)
{
    // A self-signed certificate is its own issuer, so the server's certificate file can itself be
    // given as the authority.
    ConfigurerCA(Dossier.filePath("cert.pem"));
    EXPECT_EQ(TWebPostService::FichierCASupplementaire(), Dossier.filePath("cert.pem"));
    auto c = Client();
    c->Execute();
    EXPECT_FALSE(c->PostErreur()) << c->StatusTexte().toStdString();
    EXPECT_EQ(c->StatusCode(), QStringLiteral("200"));
    // s_server's status page names the protocol it negotiated.
    EXPECT_TRUE(c->PostResult().contains(QStringLiteral("TLSv1.3"))
                || c->PostResult().contains(QStringLiteral("TLSv1.2")))
        << c->PostResult().left(300).toStdString();
}

TEST_F(WebPostServiceTls, AnUnreadableCaFileIsATlsFailure)
{
    // The file is not created. The failure appears when the request is executed, and it is
    // reported through the status like a refused certificate.
    ConfigurerCA(Dossier.filePath("absent.pem"));
    auto c = Client();
    c->Execute();
    EXPECT_TRUE(c->PostErreur());
    EXPECT_TRUE(c->StatusTexte().startsWith(QStringLiteral("Erreur TLS : "))) << c->StatusTexte().toStdString();
}

} // namespace
