// Mail: SMTP against a local aiosmtpd server (STARTTLS with a test
// certificate, a login), the message read back by python3's email package;
// no STARTTLS or an untrusted certificate sends nothing, not even the login,
// and logs two lines without any secret; the mail client through a stub
// "xdg-email" that records its arguments; the address checks.
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "reports/output/QELMail.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/OutilsProcessus.h"
#include "testsupport/RepertoireSource.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString Script()
{
    return QDir(qeltest::RepertoireSource()).filePath(QStringLiteral("reports/tests/mail/serveur_smtp.py"));
}

// A file that can't be opened gives an empty list, exactly like an empty file, so the tests can
// ask for events or log lines before anything was written.
QStringList LireLignes(const QString& Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Accepts both CRLF and LF endings. Blank lines are dropped, so "a\r\n\r\nb\n" gives two
    // entries, and an empty argument recorded by the xdg-email stub would not show up.
    return QString::fromLatin1(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

// Returns void because ASSERT_TRUE can only be used in a function that does. An existing file is
// truncated, so calling it twice with the same name leaves the last content.
void Ecrire(const QString& Fichier, const QByteArray& Octets)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

// A mail read by python3's email package: its headers, text and attachments.
QJsonObject LireMessage(const QString& Fichier)
{
    // The default policy is what gives the message get_body() and iter_attachments(), and headers
    // already decoded to Unicode. The plain text body is preferred to the HTML one, and a mail
    // with neither yields empty strings. The MD5 is taken after the transfer encoding is undone,
    // so it compares with the bytes of the file on disk.
    static const char* script = R"(
import email, email.policy, hashlib, json, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
corps = m.get_body(preferencelist=('plain', 'html'))
pieces = [{'nom': p.get_filename(), 'type': p.get_content_type(),
           'md5': hashlib.md5(p.get_payload(decode=True)).hexdigest()} for p in m.iter_attachments()]
print(json.dumps({'de': str(m['From']), 'a': str(m['To']), 'sujet': str(m['Subject']),
                  'texte': corps.get_content() if corps else '', 'type': corps.get_content_type() if corps else '',
                  'pieces': pieces}))
)";
    // With "-c" python puts the first extra argument in sys.argv[1], which is where the script
    // looks for the file to open.
    const QByteArray sortie =
        qeltest::ExecuterCommande(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), Fichier});
    // Output that isn't JSON gives an empty object, so a script that fails shows up as empty
    // fields in the caller's comparisons.
    return QJsonDocument::fromJson(sortie).object();
}

// Lowercase hexadecimal, the same form as python's hexdigest(), so the two can be compared as
// strings.
QString Md5(const QByteArray& Octets)
{
    return QString::fromLatin1(QCryptographicHash::hash(Octets, QCryptographicHash::Md5).toHex());
}

// Each test gets its own temporary folder holding settings, log, certificate and the server's
// output. SetUp leaves the server stopped: a test calls Demarrer() with the login it wants, sends,
// then reads back Evenements(), Messages() and LignesLog().
class Mail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // veqtool, started by a test, reads the same settings.
        AncienConfig = qgetenv("XDG_CONFIG_HOME");
        // The environment is inherited by child processes, which is how the folder reaches
        // veqtool. The previous value is kept first for TearDown().
        qputenv("XDG_CONFIG_HOME", Dossier.filePath(QStringLiteral("config")).toUtf8());
        // This path must stay under the XDG_CONFIG_HOME set just above: the test process is
        // pointed at the folder directly, veqtool finds it through the variable. If only one of
        // them moved, veqtool would no longer see the relay settings the tests write.
        QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("config/qel/registre")));
        QELLog::Initialiser();
        // A fatal failure here makes gtest skip the test body, but TearDown() still runs.
        ASSERT_TRUE(QELLog::CreerFichierLog(Dossier.path(), QStringLiteral("mail.rpt"), true));
        Certificat = qeltest::CreerCertificatAutoSigne(Dossier.path());
        // The server receives this folder as an argument; evenements.txt and the message-*.eml
        // files are read from it.
        QDir(Dossier.path()).mkpath(QStringLiteral("serveur"));
    }
    void TearDown() override
    {
        // The server is released before the log and the settings are closed, and while its folder
        // still exists: Dossier is only removed when the fixture itself is destroyed.
        Serveur.reset();
        QELLog::Finaliser();
        QELRegistre::DefinirRepertoire(QString());
        // A null value means the variable was not set at all, which differs from set but empty. It
        // is then removed rather than put back as an empty string.
        if (AncienConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", AncienConfig);
    }

    // The server, with or without STARTTLS; the relay settings point at it.
    void Demarrer(bool Tls, const QString& Utilisateur, const QString& Mdp, bool FaireConfiance = true)
    {
        // The login the server will accept is passed on its command line, so a test decides
        // whether the client's account matches.
        QStringList arguments{Script(), Dossier.filePath(QStringLiteral("serveur")), Utilisateur, Mdp};
        // The certificate and its key are two optional trailing arguments; leaving them out is
        // what gives a server without STARTTLS.
        if (Tls)
            arguments << Certificat.Certificat << Certificat.Cle;
        // The wait is for a line such as "PRET 40231", whose number becomes the capture and then
        // the PortSMTP setting. The new process is created before the assignment destroys the old
        // one, so a test that starts several servers resets Serveur in between.
        Serveur = std::make_unique<qeltest::ProcessusServeur>(QStringLiteral("/usr/bin/python3"), arguments,
                                                              QRegularExpression(QStringLiteral("^PRET (\\d+)$")));
        QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("ServeurSMTP"),
                            QStringLiteral("127.0.0.1"));
        QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("PortSMTP"), Serveur->Capture());
        // The certificate is self-signed, so it serves as its own authority. With FaireConfiance
        // false nothing is written, but a FichierCA left by an earlier call is not removed either:
        // the caller has to do that.
        if (FaireConfiance)
            QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("FichierCA"),
                                Certificat.Certificat);
    }
    QStringList Evenements() const { return LireLignes(Dossier.filePath(QStringLiteral("serveur/evenements.txt"))); }
    // Bare file names sorted by name, without their folder; callers put "serveur/" in front before
    // opening one.
    QStringList Messages() const
    {
        return QDir(Dossier.filePath(QStringLiteral("serveur")))
            .entryList({QStringLiteral("message-*.eml")}, QDir::Files, QDir::Name);
    }
    // Leaves out the first line of the log, so that the tests count only what follows it. The
    // guard is needed because removeFirst() requires a list that isn't empty.
    QStringList LignesLog() const
    {
        QStringList l = LireLignes(Dossier.filePath(QStringLiteral("mail.rpt")));
        if (!l.isEmpty())
            l.removeFirst();
        return l;
    }
    // The name has an accent and a space, so the attachment's file name must survive header
    // encoding. The content is 34 bytes repeated 50 times, 1700 bytes, too long for a single line
    // of base64. Each call rewrites the same file with the same bytes.
    QString Pdf()
    {
        const QString f = Dossier.filePath(QStringLiteral("Édition mai.pdf"));
        Ecrire(f, QByteArray("%PDF-1.4\n% un faux document\n%%EOF\n").repeated(50));
        return f;
    }

    // Declared first and therefore destroyed last: members go in reverse order, so the server is
    // gone before the folder is deleted.
    QTemporaryDir Dossier;
    QByteArray AncienConfig;
    qeltest::CertificatTest Certificat;
    std::unique_ptr<qeltest::ProcessusServeur> Serveur;
};

TEST_F(Mail, UnMessageADeuxDestinatairesAvecSaPieceJointe)
{
    Demarrer(true, QStringLiteral("paie@x.fr"), QStringLiteral("s3cret"));
    const QString pdf = Pdf();
    // The second file doesn't exist. The send must succeed all the same, and the single attachment
    // checked below shows that it was left out.
    const QStringList fichiers{pdf, Dossier.filePath(QStringLiteral("absent.pdf"))};
    // The blank entry between the two semicolons must be skipped, which leaves two recipients. The
    // last argument asks for plain text, as the content type checked below confirms.
    ASSERT_TRUE(TQELMail::EnvoyerSMTP(QStringLiteral("a@x.fr; ;b@x.fr"), QStringLiteral("Édition générée"),
                                      QStringLiteral("Bonjour,\r\nci-joint l'édition."), fichiers,
                                      QStringLiteral("paie@x.fr"), QStringLiteral("s3cret"), false))
        << LignesLog().join(u'\n').toStdString();

    const QStringList ev = Evenements();
    // Either login mechanism will do; what counts is that the server accepted this account.
    EXPECT_TRUE(ev.contains(QStringLiteral("AUTH PLAIN paie@x.fr ok")) || ev.contains(QStringLiteral("AUTH LOGIN paie@x.fr ok")))
        << ev.join(u'\n').toStdString();
    EXPECT_EQ(ev.filter(QStringLiteral("RCPT ")), (QStringList{QStringLiteral("RCPT a@x.fr"), QStringLiteral("RCPT b@x.fr")}));
    // Every command after the first greeting went over TLS.
    EXPECT_EQ(ev.filter(QStringLiteral("tls=False")).size(), 1) << ev.join(u'\n').toStdString();
    ASSERT_EQ(Messages().size(), 1);
    const QJsonObject m = LireMessage(Dossier.filePath(QStringLiteral("serveur/") + Messages().first()));
    EXPECT_EQ(m[u"de"].toString(), QStringLiteral("paie@x.fr"));
    // The semicolons of the request become the comma-separated list of a mail header, again
    // without the blank entry.
    EXPECT_EQ(m[u"a"].toString(), QStringLiteral("a@x.fr, b@x.fr"));
    EXPECT_EQ(m[u"sujet"].toString(), QStringLiteral("Édition générée"));
    EXPECT_EQ(m[u"type"].toString(), QStringLiteral("text/plain"));
    // The CRLF of the text sent comes back as a single line feed from python, and trimmed()
    // removes the line end that closes the body.
    EXPECT_EQ(m[u"texte"].toString().trimmed(), QStringLiteral("Bonjour,\nci-joint l'édition."));
    const QJsonArray pieces = m[u"pieces"].toArray();
    // Fatal, since the next line reads the first element.
    ASSERT_EQ(pieces.size(), 1);
    const QJsonObject piece = pieces[0].toObject();
    EXPECT_EQ(piece[u"nom"].toString(), QStringLiteral("Édition mai.pdf"));
    EXPECT_EQ(piece[u"type"].toString(), QStringLiteral("application/pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(piece[u"md5"].toString(), Md5(f.readAll()));
}

TEST_F(Mail, LaBoiteDuSupportPrendSonMotDePasseParDefautEtUnCorpsHtml)
{
    // The server only accepts the default password, and MotDePasseSupport is not written to the
    // settings. A successful send therefore proves that the default was used.
    Demarrer(true, QStringLiteral("support@x.fr"), TQELMail::MotDePasseSupportParDefaut);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("AdresseSupport"),
                        QStringLiteral("support@x.fr"));
    // No account is passed in this call, so the sender comes from AdresseSupport. The final true
    // makes the body HTML, and the null list means no attachments.
    ASSERT_TRUE(TQELMail::EnvoyerSMTP(QStringLiteral("c@x.fr"), QStringLiteral("Sujet"), QStringLiteral("<p>Bonjour</p>"),
                                      nullptr, true));
    ASSERT_EQ(Messages().size(), 1);
    const QJsonObject m = LireMessage(Dossier.filePath(QStringLiteral("serveur/") + Messages().first()));
    EXPECT_EQ(m[u"type"].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(m[u"texte"].toString().trimmed(), QStringLiteral("<p>Bonjour</p>"));
    EXPECT_TRUE(m[u"pieces"].toArray().isEmpty());
    // The default password never reaches the log.
    EXPECT_FALSE(LignesLog().join(u'\n').contains(TQELMail::MotDePasseSupportParDefaut));
}

// Both cases must fail before the login: one server offers no encryption, the other offers it with
// a certificate that no setting vouches for.
TEST_F(Mail, SansTlsOuCertificatInconnuRienNePartPasMemeLeCompte)
{
    struct Cas
    {
        const char* Nom;
        bool Tls;
        bool Confiance;
    };
    for (const Cas& c : {Cas{"sans STARTTLS", false, true}, Cas{"certificat inconnu", true, false}}) {
        SCOPED_TRACE(c.Nom);
        // The events file is emptied by removal, so the second case is judged on its own session
        // and not on the first one's.
        QFile::remove(Dossier.filePath(QStringLiteral("serveur/evenements.txt")));
        // The first case writes FichierCA. Left in place, it would make the second case trust the
        // certificate and the message would go out.
        QELRegistre::SupprimerValeur(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("FichierCA"));
        Demarrer(c.Tls, QStringLiteral("paie@x.fr"), QStringLiteral("s3cret"), c.Confiance);
        // The log runs on through both cases, so its length before the send marks where the new
        // lines start: with 2 lines already there, mid(2) keeps only those of this case.
        const int avant = int(LignesLog().size());
        EXPECT_FALSE(TQELMail::EnvoyerSMTP(QStringLiteral("a@x.fr"), QStringLiteral("S"), QStringLiteral("T"),
                                           QStringList{Pdf()}, QStringLiteral("paie@x.fr"), QStringLiteral("s3cret"),
                                           false));
        const QStringList ev = Evenements();
        // Other events are allowed, because the client must connect to find out what the server
        // offers. Only the login and the start of a message are ruled out.
        EXPECT_TRUE(ev.filter(QStringLiteral("AUTH")).isEmpty()) << ev.join(u'\n').toStdString();
        EXPECT_TRUE(ev.filter(QStringLiteral("MAIL")).isEmpty()) << ev.join(u'\n').toStdString();
        EXPECT_TRUE(Messages().isEmpty());
        const QStringList log = LignesLog().mid(avant);
        // Exactly two lines per failure. The first has a fixed wording; the second is free, as
        // long as neither holds the password.
        ASSERT_EQ(log.size(), 2) << log.join(u'\n').toStdString();
        EXPECT_TRUE(log[0].endsWith(QStringLiteral("EnvoyerMailSMTP : Exception sur connexion au serveur SMTP.")));
        EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("s3cret")));
        // Stops this server before the next turn starts another one.
        Serveur.reset();
    }
}

TEST_F(Mail, SansCompteUtilisateurRienNePartEtAvecLuiLaSignatureSuitLeTexte)
{
    // Collects the messages meant for the user, so they can be compared as text.
    qeltest::MessagesCaptures messages;
    // The address is valid but no account is set yet: the call fails without a message. The list
    // checked below holds one entry only, the one for the invalid address that follows.
    EXPECT_FALSE(TQELMail::EnvoyerEmailOutlookSansFenetre(QStringLiteral("a@x.fr"), QStringLiteral("S"),
                                                           QStringLiteral("T"), QString()));
    EXPECT_FALSE(TQELMail::EnvoyerEmailOutlookSansFenetre(QStringLiteral("a@x"), QStringLiteral("S"),
                                                           QStringLiteral("T"), QString()));
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("L'adresse : a@x est invalide.")});

    Demarrer(true, QStringLiteral("moi@cabinet.fr"), QStringLiteral("perso"));
    // The user's account has a key of its own with its own server and port, so the values
    // Demarrer() wrote under CleReglages are repeated here. Only FichierCA is left under
    // CleReglages.
    const QString cle = TQELMail::CleCompte;
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, QStringLiteral("Adresse"), QStringLiteral("moi@cabinet.fr"));
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, QStringLiteral("MotDePasse"), QStringLiteral("perso"));
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, QStringLiteral("ServeurSMTP"), QStringLiteral("127.0.0.1"));
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, QStringLiteral("PortSMTP"), Serveur->Capture());
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, QStringLiteral("Signature"), QStringLiteral("-- \r\nLe cabinet"));
    ASSERT_TRUE(TQELMail::EnvoyerEmailOutlookSansFenetre(QStringLiteral("a@x.fr"), QStringLiteral("S"),
                                                          QStringLiteral("Le texte"), Pdf()));
    ASSERT_EQ(Messages().size(), 1);
    const QJsonObject m = LireMessage(Dossier.filePath(QStringLiteral("serveur/") + Messages().first()));
    EXPECT_EQ(m[u"de"].toString(), QStringLiteral("moi@cabinet.fr"));
    // One blank line separates the text from the signature, and the space after the two dashes is
    // kept.
    EXPECT_EQ(m[u"texte"].toString().trimmed(), QStringLiteral("Le texte\n\n-- \nLe cabinet"));
    EXPECT_EQ(m[u"pieces"].toArray().size(), 1);
}

TEST_F(Mail, VeqtoolEnvoieDepuisLaBoiteDuSupport)
{
    // A password other than the default one, so the send only works if veqtool reads
    // MotDePasseSupport from the shared settings.
    Demarrer(true, QStringLiteral("support@x.fr"), QStringLiteral("autre"));
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("AdresseSupport"),
                        QStringLiteral("support@x.fr"));
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("MotDePasseSupport"),
                        QStringLiteral("autre"));
    const QString veqtool = QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
    // The same file is attached twice on purpose: repeated --attach options add up and duplicates
    // are kept, hence two attachments at the end.
    const QByteArray sortie = qeltest::ExecuterCommande(
        veqtool, {QStringLiteral("mail"), QStringLiteral("--to"), QStringLiteral("a@x.fr; ;b@x.fr"), QStringLiteral("--sujet"),
                  QStringLiteral("Sujet"), QStringLiteral("--texte"), QStringLiteral("Texte"), QStringLiteral("--attach"),
                  Pdf(), QStringLiteral("--attach"), Pdf()});
    // The text stops before the accented letter, so the check on raw bytes doesn't depend on the
    // output's encoding.
    EXPECT_TRUE(sortie.contains("Message envoy"));
    EXPECT_EQ(Evenements().filter(QStringLiteral("RCPT ")).size(), 2);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(LireMessage(Dossier.filePath(QStringLiteral("serveur/") + Messages().first()))[u"pieces"].toArray().size(), 2);
}

// A failed send names the journal that says why: the one asked for, else
// one of the user's own.
TEST_F(Mail, VeqtoolNommeLeJournalDeSonEchec)
{
    // Without STARTTLS nothing goes, not even the account.
    Demarrer(false, QStringLiteral("support@x.fr"), QStringLiteral("Mdp-Support-7"));
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("AdresseSupport"),
                        QStringLiteral("support@x.fr"));
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TQELMail::CleReglages, QStringLiteral("MotDePasseSupport"),
                        QStringLiteral("Mdp-Support-7"));
    const QString veqtool = QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
    const QString demande = Dossier.filePath(QStringLiteral("journaux/envoi.rpt"));
    // Creates the folder of the requested journal before veqtool is asked to write there.
    ASSERT_TRUE(QDir().mkpath(Dossier.filePath(QStringLiteral("journaux"))));
    for (const bool avecLog : {true, false}) {
        SCOPED_TRACE(avecLog ? "--log" : "sans --log");
        QStringList arguments{QStringLiteral("mail"),    QStringLiteral("--to"), QStringLiteral("a@x.fr"),
                              QStringLiteral("--sujet"), QStringLiteral("S"),    QStringLiteral("--texte"),
                              QStringLiteral("T")};
        if (avecLog)
            arguments << QStringLiteral("--log") << demande;
        // Started directly because the test needs the exit code as well as the output.
        QProcess p;
        p.start(veqtool, arguments);
        // Also false when the program can't be started, so a veqtool that isn't built fails here
        // at once and not after the 60 seconds.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        const QString sortie = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        // Captures the path between "journal " and the last parenthesis, so a path that contains
        // parentheses itself is still taken whole.
        static const QRegularExpression message(QStringLiteral("^Échec de l'envoi \\(voir le journal (.+)\\)$"));
        const QRegularExpressionMatch m = message.match(sortie);
        ASSERT_TRUE(m.hasMatch()) << sortie.toStdString();
        if (avecLog) {
            // Compared as files and not as strings, so another spelling of the same path is
            // accepted.
            EXPECT_EQ(QFileInfo(m.captured(1)), QFileInfo(demande));
        }
        // Opened in both cases: without --log the path named in the message must also lead to a
        // real journal that holds the reason.
        QFile journal(m.captured(1));
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly)) << m.captured(1).toStdString();
        const QString texte = QString::fromUtf8(journal.readAll());
        EXPECT_TRUE(texte.contains(QStringLiteral("EnvoyerMailSMTP : Exception sur connexion au serveur SMTP.")))
            << texte.toStdString();
        EXPECT_FALSE(texte.contains(QStringLiteral("Mdp-Support-7")));
    }
}

// The mail client: a stub on the PATH records its arguments.
class ClientMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString script = Dossier.filePath(QStringLiteral("xdg-email"));
        // The stub writes one argument per line and starts its file afresh at each call, so
        // Arguments() shows the last call only. Its exit code is XDG_EMAIL_CODE, or 0 when that
        // isn't set.
        Ecrire(script, QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"") +
                           Dossier.filePath(QStringLiteral("arguments.txt")).toUtf8() + "\"\nexit ${XDG_EMAIL_CODE:-0}\n");
        // A script can only be found and run through the PATH with the execute permission, which a
        // newly written file lacks.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Path = qgetenv("PATH");
        // The folder goes in front, so the stub is found before a real xdg-email on the machine.
        qputenv("PATH", Dossier.path().toUtf8() + ':' + Path);
    }
    void TearDown() override
    {
        qputenv("PATH", Path);
        // Set by a test to simulate a failure; left behind, it would make the stub fail in the
        // next one.
        qunsetenv("XDG_EMAIL_CODE");
    }
    QStringList Arguments() const { return LireLignes(Dossier.filePath(QStringLiteral("arguments.txt"))); }

    QTemporaryDir Dossier;
    QByteArray Path;
};

TEST_F(ClientMail, TrenteDeuxPiecesAuPlusEtDeuxDestinataires)
{
    QStringList fichiers;
    // Forty names for a limit of 32. The list counts from 0, so fichiers[31] is piece32.pdf, the
    // last one passed, and fichiers[32] is piece33.pdf, the first one dropped.
    for (int i = 1; i <= 40; ++i)
        fichiers << Dossier.filePath(QStringLiteral("piece%1.pdf").arg(i));
    ASSERT_TRUE(TQELMail::EnvoyerMAPI(QStringLiteral("a@x.fr; ;b@x.fr"), QStringLiteral("Sujet"), QStringLiteral("Texte"),
                                      &fichiers));
    const QStringList a = Arguments();
    EXPECT_EQ(a.mid(0, 5), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Sujet"),
                                        QStringLiteral("--body"), QStringLiteral("Texte")}));
    // Missing files are handed over all the same; only the first 32 go.
    EXPECT_EQ(a.count(QStringLiteral("--attach")), 32);
    EXPECT_TRUE(a.contains(fichiers[31]));
    EXPECT_FALSE(a.contains(fichiers[32]));
    // The recipients come last, after the options, as separate arguments and without the blank
    // entry.
    EXPECT_EQ(a.mid(a.size() - 2), (QStringList{QStringLiteral("a@x.fr"), QStringLiteral("b@x.fr")}));

    ASSERT_TRUE(TQELMail::EnvoyerMAPI(QStringLiteral("a@x.fr"), QStringLiteral("S"), QStringLiteral("T"), QString()));
    EXPECT_FALSE(Arguments().contains(QStringLiteral("--attach")));

    // The stub now exits with 3, and the failure has to come back as the result of EnvoyerMAPI().
    qputenv("XDG_EMAIL_CODE", "3");
    EXPECT_FALSE(TQELMail::EnvoyerMAPI(QStringLiteral("a@x.fr"), QStringLiteral("S"), QStringLiteral("T"), QString()));
}

TEST(AdresseMail, FormesAccepteesEtRefusees)
{
    struct Cas
    {
        const char* Adresse;
        bool Valide;
    };
    // The refused forms differ from a good address by one detail each: no dot in the domain, an
    // ending of one letter or with a digit, nothing before the @, a space, an accent on either
    // side, a trailing blank.
    const Cas cas[] = {
        {"jean.dupont@cabinet.fr", true},
        {"j-d_2.x@mail.sous.domaine.com", true},
        {"a@x.fr", true},
        {"a@xfr", false},
        {"a@x.f", false},
        {"a@x.f2", false},
        {"@x.fr", false},
        {"a b@x.fr", false},
        {"é@x.fr", false},
        {"a@é.fr", false},
        {"a@x.fr ", false},
        {"", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Adresse);
        // A new capture for each address. With false as second argument the check must stay
        // silent, whatever the result.
        qeltest::MessagesCaptures messages;
        EXPECT_EQ(TQELMail::VerifierEmailValide(QString::fromUtf8(c.Adresse), false), c.Valide);
        EXPECT_TRUE(messages.Messages.isEmpty());
    }
    qeltest::MessagesCaptures messages;
    EXPECT_FALSE(TQELMail::VerifierEmailValide(QStringLiteral("a@xfr"), true));
    // Blanks alone are refused without a message even when messages are asked for, which is why
    // only one is counted after two refusals.
    EXPECT_FALSE(TQELMail::VerifierEmailValide(QStringLiteral("   "), true));
    ASSERT_EQ(messages.Details.size(), 1);
    EXPECT_EQ(messages.Details[0].Texte, QStringLiteral("L'adresse : a@xfr est invalide."));
    EXPECT_EQ(messages.Details[0].Type, mtError);
    EXPECT_TRUE(messages.Details[0].Boutons == TMsgDlgButtons(mbOK));
}

} // namespace
