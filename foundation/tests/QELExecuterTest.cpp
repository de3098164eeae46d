/*
 * Runs process launching, machine and version queries, hashing and text repair against the real
 * system and compares the results with known values. Child programs such as sh, printf, id and
 * md5sum are started through QELExecuter, and the last two also serve as an independent source for
 * the user name and the MD5 digests. A detached child leaves no handle to wait on, so those tests
 * poll for the file it writes. The message dialog and the registry folder are shared by the whole
 * process: a test that replaces one puts it back before it ends.
 */
#include "foundation/process/QELExecuter.h"
#include "foundation/text/QELHachage.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/platform/QELSysteme.h"
#include "foundation/platform/QELVersionFichier.h"
#include "foundation/runtime/QELException.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/UTF8.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Waits until the file exists and is not empty, for thirty seconds at most.
bool AttendreFichier(const QString& Chemin)
{
    // The deadline is looked at before each probe, so a child that never writes costs thirty
    // seconds and then a false result, not a hang.
    QDeadlineTimer limite(30000);
    while (!limite.hasExpired()) {
        // size() is 0 for a missing file too, so one test covers both "not created yet" and
        // "created by the redirection but still empty". A new QFileInfo is built on each turn
        // because an existing one may answer from its cache.
        if (QFileInfo(Chemin).size() > 0)
            return true;
        QThread::msleep(5);
    }
    return false;
}

QByteArray Lire(const QString& Chemin)
{
    QFile f(Chemin);
    // A file that cannot be opened gives the same empty array as an empty file, so a caller can
    // only detect the failure by expecting some content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The shared message dialog as the user interface would show it.
struct MessagesCaptures : IQelMessageDlg
{
    // The dialog receives a raw pointer to this object, so the object must outlive the calls it
    // records. Use one instance at a time: destroying a second one would unregister the first as
    // well.
    MessagesCaptures() { QelMessageDlg::EnregistrerImplementation(this); }
    ~MessagesCaptures() override { QelMessageDlg::EnregistrerImplementation(nullptr); }
    int Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int, quint16,
                 QObject*) override
    {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which is impossible in
        // a function that returns int, and the message must be recorded in any case.
        EXPECT_EQ(AButtons, TMsgDlgButtons(mbOK));
        Messages.append({ADialogType, AMessage});
        return mrOk;
    }
    QList<QPair<TMsgDlgType, QString>> Messages;
};

TEST(QELExecuter, ExitCodesAndOutput)
{
    // With the third argument false a bare name is looked up in the PATH. The next call passes
    // true, which demands an existing file, hence the full path.
    EXPECT_EQ(QELExecuter::ExecDOS("sh", {"-c", "exit 3"}, false, SW_SHOW), 3);
    EXPECT_EQ(QELExecuter::ExecDOS("/bin/sh", {"-c", "exit 0"}, true, SW_HIDE), 0);
    QByteArray sortie;
    // One buffer receives both streams: the first line goes to standard output, the second to
    // standard error, and they come back in the order written. The exit code is still returned
    // next to the captured text.
    EXPECT_EQ(QELExecuter::ExecDOS("sh", {"-c", "printf 'élève\\n'; echo erreur >&2; exit 7"}, false, SW_SHOW, &sortie),
              7);
    EXPECT_EQ(QString::fromUtf8(sortie), "élève\nerreur\n");
    // -1 means that there is no exit code to report, either because the program could not start
    // or, in the next call, because a signal ended it: $$ is the shell's own process number.
    EXPECT_EQ(QELExecuter::ExecDOS("/absent/programme", {}, false, SW_SHOW), -1);
    EXPECT_EQ(QELExecuter::ExecDOS("sh", {"-c", "kill -9 $$"}, false, SW_SHOW), -1);
}

TEST(QELExecuter, ArgumentsReachTheProgramAsTheyAre)
{
    QByteArray sortie;
    // printf reuses its format "%s|" for the five arguments that follow, so each one is closed by
    // a bar and the empty last one shows as the second bar of "||". Had a shell come in between,
    // $(echo non) and the backquotes would have been replaced by their output.
    const QStringList arguments = {"%s|", "a b; rm -rf /tmp/x", "$(echo non)", "`id`", "\"guillemets\" 'simples'", ""};
    ASSERT_EQ(QELExecuter::ExecDOS("printf", arguments, false, SW_SHOW, &sortie), 0);
    EXPECT_EQ(QString::fromUtf8(sortie), "a b; rm -rf /tmp/x|$(echo non)|`id`|\"guillemets\" 'simples'||");
}

TEST(QELExecuter, MissingProgramIsRefusedWhenChecked)
{
    try {
        QELExecuter::ExecDOS("/absent/prog", {"x"}, true, SW_SHOW);
        // Reached only when no exception came; without it a silent return would pass the test.
        FAIL() << "the program does not exist";
    } catch (const EQELExecuter& e) {
        EXPECT_EQ(e.Message(), "Programme \"/absent/prog\" non trouvé !");
    }
    // Checking means a file: a program found only in the PATH is refused too.
    EXPECT_THROW(QELExecuter::ExecWin("sh", {}, true, SW_SHOW, false), EQELExecuter);
}

TEST(QELExecuter, StartsWithOrWithoutKeepingTheProcess)
{
    QTemporaryDir d;
    // With the last argument false the caller receives the process and can wait for it and read
    // its exit code. Null then means that the program did not start.
    auto processus = QELExecuter::ExecWin("sh", {"-c", "exit 4"}, false, SW_SHOW, false);
    ASSERT_NE(processus, nullptr);
    ASSERT_TRUE(processus->waitForFinished(30000));
    EXPECT_EQ(processus->exitCode(), 4);
    EXPECT_EQ(QELExecuter::ExecWin("/absent/programme", {}, false, SW_SHOW, false), nullptr);

    const QString fichier = d.filePath("detache.txt");
    // With the last argument true the result is null even though the program runs, so null is no
    // sign of failure here. The path comes after the script and therefore becomes $0, which the
    // quotes keep whole even if it contains blanks.
    EXPECT_EQ(QELExecuter::ExecWin("sh", {"-c", "echo fini > \"$0\"", fichier}, false, SW_SHOW, true), nullptr);
    ASSERT_TRUE(AttendreFichier(fichier));
    EXPECT_EQ(Lire(fichier), "fini\n");
}

TEST(QELExecuter, ShellRunReportsHowItWent)
{
    MessagesCaptures captures;
    QELExecuter::ExecShellAttendre("true", {}, false, true, SW_SHOW);
    QELExecuter::ExecShellAttendre("/absent/programme", {}, false, true, SW_SHOW);
    QELExecuter::ExecShellAttendre("true", {}, false, false, SW_SHOW);
    // Three runs give two messages because the third one passes false as fourth argument and stays
    // silent. A program that cannot start ends in a warning, not in an exception.
    ASSERT_EQ(captures.Messages.size(), 2);
    EXPECT_EQ(captures.Messages[0].first, mtInformation);
    EXPECT_EQ(captures.Messages[0].second, "La commande été exécutée avec succès !");
    EXPECT_EQ(captures.Messages[1].first, mtWarning);
    EXPECT_EQ(captures.Messages[1].second, "Erreur à l'exécution de la commande !");
}

TEST(QELExecuter, LaunchesAProgramInItsOwnFolder)
{
    QTemporaryDir d;
    const QString script = d.filePath("lance.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes into $PWD, so its output lands beside it only if LancePrg starts the
    // program in the program's own folder. printf adds no line end, which lets the test compare
    // the content exactly.
    f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$PWD/sortie.txt\"\n");
    // Closing writes the buffered script to disk, which must happen before the launch. The right
    // to execute is added afterwards, since a newly created file does not have it.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    MessagesCaptures captures;
    QELExecuter::LancePrg(script, {"bonjour à tous"}, true);
    ASSERT_TRUE(AttendreFichier(d.filePath("sortie.txt")));
    EXPECT_EQ(QString::fromUtf8(Lire(d.filePath("sortie.txt"))), "bonjour à tous");
    // A successful launch shows nothing, so the single message counted below can only come from
    // the missing program.
    EXPECT_TRUE(captures.Messages.isEmpty());

    QELExecuter::LancePrg(d.filePath("absent.exe"), {"/a", "b"}, true);
    ASSERT_EQ(captures.Messages.size(), 1);
    EXPECT_EQ(captures.Messages[0].first, mtWarning);
    EXPECT_EQ(captures.Messages[0].second, d.filePath("absent.exe") + " /a b introuvable !");
}

TEST(QELSysteme, ExecutableNames)
{
    // The expected names are in lower case whatever the path holds. Both kinds of separator end
    // the folder part, and quotes around the whole path are dropped.
    const struct
    {
        const char* Chemin;
        const char* Nom;
    } cas[] = {
        {"C:\\Dossier\\Console.EXE", "console.exe"},
        {"\"C:\\Program Files\\Qel\\QelPaie.exe\"", "qelpaie.exe"},
        {"/usr/local/bin/Qel-Console", "qel-console"},
        {"Seul.Exe", "seul.exe"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELSysteme::NomExecutableDepuisChemin(c.Chemin), c.Nom) << c.Chemin;
    // The name of the test program itself is expected here and in the process list below, so
    // renaming the build target breaks both tests.
    EXPECT_EQ(QELSysteme::ObtenirNomExecutable(), "qel_foundation_tests");
    EXPECT_EQ(QELSysteme::CheminExecutable(), QCoreApplication::applicationFilePath());
}

TEST(QELSysteme, MachineUserAndProcesses)
{
    const QString ordinateur = QELSysteme::ObtenirNomOrdinateur();
    EXPECT_FALSE(ordinateur.isEmpty());
    // For this to hold on every machine, a host name longer than fifteen characters has to come
    // back shortened.
    EXPECT_LE(ordinateur.size(), 15);
    QByteArray id;
    ASSERT_EQ(QELExecuter::ExecDOS("id", {"-un"}, false, SW_HIDE, &id), 0);
    EXPECT_EQ(QELSysteme::ObtenirNomUtilisateur(), QString::fromLocal8Bit(id).trimmed());

    // The entry put in beforehand must disappear: the list is replaced, not extended.
    QStringList processus{"reste"};
    QELSysteme::ObtenirListeProcessus(processus);
    EXPECT_FALSE(processus.contains("reste"));
    EXPECT_TRUE(processus.contains("qel_foundation_tests"));
    EXPECT_TRUE(QELSysteme::EstProcessusActif("QEL_Foundation_Tests"));
    // The running name merely begins with this text. The whole name has to match, while the
    // previous line shows that case is ignored.
    EXPECT_FALSE(QELSysteme::EstProcessusActif("qel_foundation"));
}

TEST(QELSysteme, PackagedInstallationIsReadFromTheMachineRegistry)
{
    QTemporaryDir d;
    // Registry data is redirected into a temporary folder, which is deleted when the test ends.
    // The last line must therefore take the setting back, or later tests would work on a folder
    // that is gone.
    QELRegistre::DefinirRepertoire(d.path());
    EXPECT_FALSE(QELSysteme::EstExecutionMSIX());
    QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevane", "MSIX", "oui");
    // The value is compared with its case: "oui" counts for as little as a missing value, and
    // "OUI" alone switches the answer.
    EXPECT_FALSE(QELSysteme::EstExecutionMSIX());
    QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevane", "MSIX", "OUI");
    EXPECT_TRUE(QELSysteme::EstExecutionMSIX());
    QELRegistre::DefinirRepertoire(QString());
}

TEST(QELVersionFichier, Layouts)
{
    // The small numbers show the padding: the first layout prints the second number bare, as in
    // 25.0, the others pad the second and third to two digits, as in 25.00.01, and the fourth is
    // never padded.
    const TQELEnregVersionFichier v{25, 0, 1, 3};
    const struct
    {
        TQELFormatVersionFichier Format;
        const char* Texte;
    } cas[] = {
        {qelfvfMajMin, "25.0"},
        {qelfvfMajMinSsVer, "25.00.01"},
        {qelfvfMajMinSsVerConstr, "25.00.01.3"},
        {qelfvfMajMinEtConstr, "25.00 Construction 3"},
        {qelfvfMajMinSsVerEtConstr, "25.00.01 Construction 3"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELVersionFichier::FormaterEnreg(v, c.Format), c.Texte);
    try {
        // The cast makes a value outside the layouts tried above. It must raise, and the text is
        // read from Details(), not from Message().
        QELVersionFichier::FormaterEnreg(v, static_cast<TQELFormatVersionFichier>(9));
        FAIL() << "no such layout";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(), "Le formatage demandé est invalide");
    }
    EXPECT_EQ(QELVersionFichier::ObtenirNouvEnreg(), TQELEnregVersionFichier{});
}

TEST(QELVersionFichier, TheProgramCarriesTheBuildVersion)
{
    TQELEnregVersionFichier attendu;
    ASSERT_TRUE(QELVersionFichier::LireTexteVersion(QStringLiteral(QEL_VERSION), attendu));
    // The nines make sure that the record is really filled: a call that returned true without
    // writing would leave them in place.
    TQELEnregVersionFichier v{9, 9, 9, 9};
    ASSERT_TRUE(QELVersionFichier::Obtenir(v));
    EXPECT_EQ(v, attendu);
    EXPECT_EQ(QELVersionFichier::ObtenirChaine(qelfvfMajMinSsVerConstr),
              QELVersionFichier::FormaterEnreg(attendu, qelfvfMajMinSsVerConstr));

    // Another program file: its version is read from the file itself.
    QTemporaryDir d;
    // The copy has another name and is not running, so the version can only come from the bytes of
    // the file.
    const QString copie = d.filePath("copie");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copie));
    v = {9, 9, 9, 9};
    EXPECT_TRUE(QELVersionFichier::ObtenirDepuisFichier(copie, v));
    EXPECT_EQ(v, attendu);

    QFile texte(d.filePath("texte.txt"));
    ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
    // The marker and a number are present but the end of the mark is not, so finding the marker
    // alone must not be enough.
    texte.write("sans version \x7fQEL-VERSION:1.2.3 pas de fin");
    texte.close();
    v = {9, 9, 9, 9};
    EXPECT_FALSE(QELVersionFichier::ObtenirDepuisFichier(texte.fileName(), v));
    // A failed read resets the record to zero instead of leaving the previous nines.
    EXPECT_EQ(v, TQELEnregVersionFichier{});
    EXPECT_EQ(QELVersionFichier::ObtenirChaineDepuisFichier(texte.fileName(), qelfvfMajMin), "<Pas de version>");
    EXPECT_EQ(QELVersionFichier::ObtenirChaineDepuisFichier(d.filePath("absent"), qelfvfMajMin), "<Pas de version>");
}

TEST(QELVersionFichier, VersionTexts)
{
    TQELEnregVersionFichier v;
    EXPECT_TRUE(QELVersionFichier::LireTexteVersion("25.0.1.3", v));
    EXPECT_EQ(v, (TQELEnregVersionFichier{25, 0, 1, 3}));
    // The fourth number may be left out and then counts as 0. The list below is refused for two or
    // five parts, a sign, a letter, an empty part and a part as large as 70000.
    EXPECT_TRUE(QELVersionFichier::LireTexteVersion("1.2.3", v));
    EXPECT_EQ(v, (TQELEnregVersionFichier{1, 2, 3, 0}));
    for (const char* faux : {"1.2", "1.2.3.4.5", "1.-2.3", "1.2.x", "1..3", "70000.0.0"})
        EXPECT_FALSE(QELVersionFichier::LireTexteVersion(faux, v)) << faux;
}

TEST(QELHachage, Md5OfUtf8Bytes)
{
    EXPECT_EQ(QELHachage::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(QELHachage::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    QTemporaryDir d;
    for (const QString& texte : {QString("Élève à l'été, cœur : 12 €"), QString("ligne\r\nsuivante")}) {
        QFile f(d.filePath("texte"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is opened without text mode, so "\r\n" reaches md5sum byte for byte as it was
        // given to the hash. The close that follows flushes the data before the other program
        // reads it.
        f.write(texte.toUtf8());
        f.close();
        QByteArray sortie;
        ASSERT_EQ(QELExecuter::ExecDOS("md5sum", {f.fileName()}, false, SW_HIDE, &sortie), 0);
        // md5sum prints the file name after the digest; the first 32 characters are the digest.
        EXPECT_EQ(QELHachage::MD5(texte), QString::fromLatin1(sortie.left(32))) << texte.toStdString();
    }
}

TEST(UTF8, RepairsUtf8ReadAsWindows1252)
{
    const QString lettres = "âéèêëîïôöùûüçœ€°ÂÉÈÊËÎÔÖÙÛÜÇŒÀ";
    for (QChar l : lettres) {
        // Makes the damage to be repaired: é is C3 A9 in UTF-8, and those two bytes read as
        // Windows-1252 become "Ã©". The check that follows proves that the letter really was
        // altered.
        const QString abime = AnsiDecoder(QString(l).toUtf8());
        ASSERT_NE(abime, QString(l));
        EXPECT_EQ(UTF8::Decoder(abime), QString(l)) << QString(l).toStdString();
    }
    const QString phrase = "Le cœur de l'élève coûte 12 € à Noël";
    // The second byte of à is A0, a no-break space in Windows-1252, so such spaces are removed
    // before comparing. The last line of this test shows that "Ã" alone already becomes à.
    EXPECT_EQ(UTF8::Decoder(AnsiDecoder(phrase.toUtf8())).replace(QChar(0xA0), ""),
              "Le cœur de l'élève coûte 12 € à Noël");
    EXPECT_EQ(UTF8::Decoder("rien à changer"), "rien à changer");
    EXPECT_EQ(UTF8::Decoder(QString::fromUtf16(u"\u00C3 seul")), "à seul");
}

TEST(UTF8, DecodesIntoBoundedBuffers)
{
    const QByteArray octets = QString("été").toUtf8();
    // Without a buffer the call only counts: 5 bytes give 3 characters, the terminator not
    // included.
    EXPECT_EQ(UTF8::ToUnicode(nullptr, 0, octets.constData(), octets.size()), 3u);
    char16_t tampon[3] = {u'x', u'x', u'x'};
    // The terminator takes one of the three places, so only "ét" fits. A caller who sizes a buffer
    // from the count above has to add one.
    EXPECT_EQ(UTF8::ToUnicode(tampon, 3, octets.constData(), octets.size()), 2u);
    EXPECT_EQ(QString::fromUtf16(tampon), "ét");
    const QByteArray long_(20000, 'a');
    // The result stops at 16384 characters and the rest is dropped without an error.
    EXPECT_EQ(UTF8::ConvertirEnChaine(long_.constData(), long_.size()).size(), 16384);
    // The length is in bytes: the first two bytes of "été" are the single letter é.
    EXPECT_EQ(UTF8::ConvertirEnChaine(octets.constData(), 2), "é");
}

TEST(JSONEncoder, LineBreaksBecomeBackslashN)
{
    EXPECT_EQ(JSONEncoder::Encoder("a\r\nb\rc"), "a\\nb\\nc");
    // "\r\n" is one break, but "\n\r" is two, so x and y end up separated by two.
    EXPECT_EQ(JSONEncoder::Encoder("x\n\ry\n"), "x\\n\\ny\\n");
    EXPECT_EQ(JSONEncoder::Encoder("rien"), "rien");
}

} // namespace
