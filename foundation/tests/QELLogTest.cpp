/*
 * Checks the log's two outputs, the report file and the ring held in memory, by calling the static
 * QELLog functions and then reading back what they left. Signaler writes to the file, while Ecrire
 * writes to the file when tracing is on and to the ring otherwise. The log's state belongs to the
 * whole process, so the fixture calls Initialiser, then CreerFichierLog before a test, and
 * Finaliser after it. A new file already holds one header line: the expected counts include it,
 * and the checks on messages start at index 1.
 */
#include "foundation/runtime/Exception.h"
#include "foundation/log/QELLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The milliseconds follow a third colon, as in 14:07:09:123. The pattern has no anchors, so that
// the tests can build longer ones around it.
const QString Horodatage = R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}:\d{3})";

// The file's lines; each must end with CR LF.
QStringList LignesFichier(const QString& Chemin)
{
    QFile f(Chemin);
    // A file that cannot be opened gives an empty list, so it is the caller's check of the line
    // count that fails.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray octets = f.readAll();
    EXPECT_TRUE(octets.isEmpty() || octets.endsWith("\r\n"));
    // The closing CR LF leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and "".
    // Removing it leaves only real lines, and an empty file gives an empty list.
    QStringList lignes = QString::fromUtf8(octets).split(QStringLiteral("\r\n"));
    lignes.removeLast();
    // After the split, a CR or LF still present stands alone, which means that a message's own
    // line break reached the file.
    for (const QString& l : lignes)
        EXPECT_FALSE(l.contains('\r') || l.contains('\n')) << l.toStdString();
    return lignes;
}

// googletest builds a new fixture object for each test, so each one gets its own folder and its
// own file.
class Log : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test's body from running on a log that has no folder.
        ASSERT_TRUE(Dossier.isValid());
        QELLog::Initialiser();
        // Must name the same file as the call to CreerFichierLog below, because tests read, delete
        // or replace the log through this path.
        Fichier = Dossier.filePath("test.rpt");
        ASSERT_TRUE(QELLog::CreerFichierLog(Dossier.path(), "test.rpt"));
    }
    // Runs before the members are destroyed, so the log is ended while its folder still exists.
    void TearDown() override { QELLog::Finaliser(); }

    QTemporaryDir Dossier;
    QString Fichier;
};

TEST_F(Log, HeaderAndLinesHaveTheirFormat)
{
    EXPECT_TRUE(QELLog::EstFichierErreurActif());
    EXPECT_EQ(QELLog::ObtenirNomFichierErreurEnCours(), Fichier);
    // Both kinds of line break become one space, so a report stays on one line of the file
    // whatever its text.
    QELLog::Signaler("Erreur de lecture\r\nsur deux lignes\net une de plus");
    const QStringList lignes = LignesFichier(Fichier);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_TRUE(
        QRegularExpression("^" + Horodatage + R"( Rapport d'erreurs \([^/]+/[^/]+\)$)").match(lignes[0]).hasMatch())
        << lignes[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^" + Horodatage + " Erreur de lecture sur deux lignes et une de plus$")
                    .match(lignes[1])
                    .hasMatch())
        << lignes[1].toStdString();
}

TEST_F(Log, EachStartBeginsANewFileWithTheProgramsName)
{
    QELLog::Signaler("ancienne");
    // Covers a folder with a trailing slash and an empty name, for which the log builds the name
    // from the program's. The expected name therefore holds only while the test executable is
    // called qel_foundation_tests.
    ASSERT_TRUE(QELLog::CreerFichierLog(Dossier.path() + "/", ""));
    const QString defaut = Dossier.filePath("erreurs_qel_foundation_tests.rpt");
    // cleanPath removes a doubled slash, so the way folder and name are joined does not matter
    // here.
    EXPECT_EQ(QDir::cleanPath(QELLog::ObtenirNomFichierErreurEnCours()), defaut);
    ASSERT_TRUE(QELLog::CreerFichierLog(Dossier.path(), "test.rpt"));
    // Only the header is left: starting the log again on the same file has dropped "ancienne".
    EXPECT_EQ(LignesFichier(Fichier).size(), 1);
}

TEST_F(Log, TraceLinesGoToTheFileWhileTracing)
{
    QELLog::Activer();
    EXPECT_TRUE(QELLog::EstActive());
    // In a trace a line break is shown as <CRLF>, unlike in a report, where it becomes a space. A
    // lone LF, as in the "Unix" case, is shown the same way.
    QELLog::Ecrire("TQELTable.Open", "PAIE|sELECT *\r\nFROM SALARIE");
    // With an empty text the arrow is left out too, and the line ends with the routine's name.
    QELLog::Ecrire("Routine", "");
    // The text is cut at 256 characters and "[...]" marks the cut, so 300 give 256 followed by the
    // mark.
    QELLog::Ecrire("Long", QString(300, 'x'));
    QELLog::Ecrire("Unix", "a\nb");
    const QStringList lignes = LignesFichier(Fichier);
    ASSERT_EQ(lignes.size(), 5);
    const QString trace = "^" + Horodatage + R"( TRACE\|\(\d+\)\|)";
    EXPECT_TRUE(QRegularExpression(trace + R"(TQELTable\.Open -> PAIE\|sELECT \*<CRLF>FROM SALARIE$)")
                    .match(lignes[1])
                    .hasMatch())
        << lignes[1].toStdString();
    EXPECT_TRUE(QRegularExpression(trace + "Routine$").match(lignes[2]).hasMatch()) << lignes[2].toStdString();
    EXPECT_TRUE(QRegularExpression(trace + "Long -> x{256}\\[\\.\\.\\.\\]$").match(lignes[3]).hasMatch())
        << lignes[3].toStdString();
    EXPECT_TRUE(QRegularExpression(trace + "Unix -> a<CRLF>b$").match(lignes[4]).hasMatch()) << lignes[4].toStdString();
    // Traces written to the file are not kept in the ring as well.
    QStringList cache;
    QELLog::AjouterErreursEnCache(cache);
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(Log, WithoutTracingTheRingKeepsTheLastThirty)
{
    QELLog::DefinirSiActive(false);
    // The ring holds 30 entries, so 35 traces push out 1 to 5. Entry i of the list then holds i +
    // 5: cache[1] is trace 6 and cache[30] is trace 35.
    for (int i = 1; i <= 35; ++i)
        QELLog::Ecrire("Etape", QString::number(i));
    // The entry already present shows that AjouterErreursEnCache adds to the list and does not
    // replace it.
    QStringList cache{"avant"};
    QELLog::AjouterErreursEnCache(cache);
    ASSERT_EQ(cache.size(), 31);
    EXPECT_EQ(cache[0], "avant");
    for (int i = 1; i <= 30; ++i)
        EXPECT_TRUE(QRegularExpression("^" + Horodatage + R"( TRACE\|Etape -> )" + QString::number(i + 5) + "$")
                        .match(cache[i])
                        .hasMatch())
            << cache[i].toStdString();
    EXPECT_EQ(LignesFichier(Fichier).size(), 1);
}

TEST_F(Log, EndOfTraceFromTheFileOrTheRing)
{
    QStringList fin{"reste"};
    // The list is emptied even when there is nothing to return, unlike with AjouterErreursEnCache.
    QELLog::RetournerFinTracer(fin, 10);
    EXPECT_TRUE(fin.isEmpty());
    for (int i = 0; i < 12; ++i)
        QELLog::Ecrire("Anneau", QString::number(i));
    // Twelve entries exceed the limit of 10, and then one fewer than the limit comes back: the
    // nine from 3 to 11.
    QELLog::RetournerFinTracer(fin, 10);
    ASSERT_EQ(fin.size(), 9);
    EXPECT_TRUE(fin.back().endsWith("Anneau -> 11"));
    EXPECT_TRUE(fin.front().endsWith("Anneau -> 3"));

    // Turning tracing on changes the source from the ring to the file. The header and nine reports
    // make ten lines, which fit the limit and all come back.
    QELLog::Activer();
    for (int i = 1; i <= 9; ++i)
        QELLog::Signaler("ligne " + QString::number(i));
    QELLog::RetournerFinTracer(fin, 10);
    EXPECT_EQ(fin.size(), 10);
    // The eleventh line exceeds the limit, so nine come back, from "ligne 2" to "ligne 10", by the
    // same count as for the ring.
    QELLog::Signaler("ligne 10");
    QELLog::RetournerFinTracer(fin, 10);
    ASSERT_EQ(fin.size(), 9);
    EXPECT_TRUE(fin.front().endsWith("ligne 2"));
    EXPECT_TRUE(fin.back().endsWith("ligne 10"));
}

TEST_F(Log, ADeletedFileIsMadeAgainWithAWarningFirst)
{
    // The next report finds no file and makes it again. The warning stands where the header would
    // be, which is why two lines are expected and not three.
    ASSERT_TRUE(QFile::remove(Fichier));
    QELLog::Signaler("après effacement");
    const QStringList lignes = LignesFichier(Fichier);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_TRUE(lignes[0].endsWith(" *** Droits insuffisants sur le répertoire (droit de listage) ou fichier de log "
                                   "recréé suite à effacement !"));
    EXPECT_TRUE(QRegularExpression("^" + Horodatage + " après effacement$").match(lignes[1]).hasMatch());
}

TEST_F(Log, AFailedWriteRaisesEFOpenError)
{
    // A file that exists but takes no byte.
    ASSERT_TRUE(QFile::remove(Fichier));
    // Opening the link reaches the Linux device /dev/full, where a write fails for lack of space.
    // The real file has to go first, since QFile::link does not overwrite an existing one.
    ASSERT_TRUE(QFile::link("/dev/full", Fichier));
    try {
        QELLog::Signaler("texte perdu MDP=secret");
        FAIL() << "the write cannot succeed";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().startsWith("Ecriture dans le fichier de log impossible (\""))
            << e.Message().toStdString();
        // The message carries the path and the lost text, so the report can still be read from the
        // exception. The secret is masked there as it would have been in the file.
        EXPECT_TRUE(e.Message().contains("\"/\"" + Fichier + "\"/\"texte perdu MDP=****\"/\""))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith("\") !"));
    }
}

TEST_F(Log, ReportsMadeWhileAnotherFailureIsReportedNeverRaise)
{
    // The data layer and the archive helpers log while they report their own
    // failure: a log that cannot be written must not replace it.
    ASSERT_TRUE(QFile::remove(Fichier));
    ASSERT_TRUE(QFile::link("/dev/full", Fichier));
    EXPECT_NO_THROW(QELLog::SignalerSansEchec("texte perdu"));
    // The same report through Signaler still raises, which proves that the call above met a real
    // failure and kept it to itself.
    EXPECT_THROW(QELLog::Signaler("texte perdu"), EFOpenError);
}

TEST(LogSansFichier, NothingIsWrittenAndNothingRaised)
{
    // Without the fixture, this test has to start and end the log itself.
    QELLog::Initialiser();
    QTemporaryDir d;
    // The parent folder is missing too. CreerFichierLog answers false and does not make it, as the
    // check below that the folder is still empty confirms.
    EXPECT_FALSE(QELLog::CreerFichierLog(d.filePath("absent/dossier"), "x.rpt"));
    EXPECT_FALSE(QELLog::EstFichierErreurActif());
    EXPECT_EQ(QELLog::ObtenirNomFichierErreurEnCours(), "");
    EXPECT_NO_THROW(QELLog::Signaler("rien"));
    QELLog::Activer();
    EXPECT_NO_THROW(QELLog::Ecrire("rien", "non plus"));
    QStringList fin;
    QELLog::RetournerFinTracer(fin, 10);
    EXPECT_TRUE(fin.isEmpty());
    EXPECT_TRUE(QDir(d.path()).isEmpty());
    QELLog::Finaliser();
    // Finaliser also turns off the tracing that was turned on above, so it does not carry over
    // into the next test.
    EXPECT_FALSE(QELLog::EstActive());
}

TEST_F(Log, SecretsAreMaskedInEveryLine)
{
    // Keys are found in any case, with or without a leading dash, but only as whole names: XMDP
    // ends in MDP and keeps its value.
    const QString parametres = " COLLAB=dupont MDP=s3cr3tÿà PASSCRYPTE=#6162cafe -CONNEXION=QUJDREVG -QELID=cleqelid "
                               "mdp=minuscule XMDP=garde BASE=paie";
    QELLog::Signaler(parametres);
    // Tracing is still off, so this line goes to the ring, and the same call after Activer goes to
    // the file. With the header and the report, that makes the four lines counted below.
    QELLog::Ecrire("Paramètres", parametres);
    QELLog::Activer();
    QELLog::Ecrire("Paramètres", parametres);
    QStringList lignes = LignesFichier(Fichier);
    QELLog::AjouterErreursEnCache(lignes);
    ASSERT_EQ(lignes.size(), 4);
    for (const QString& l : lignes.mid(1)) {
        for (const char* secret : {"s3cr3t", "6162cafe", "QUJDREVG", "cleqelid", "minuscule"})
            EXPECT_FALSE(l.contains(secret)) << l.toStdString();
        EXPECT_TRUE(l.contains(
            "COLLAB=dupont MDP=**** PASSCRYPTE=**** -CONNEXION=**** -QELID=**** mdp=**** XMDP=garde BASE=paie"))
            << l.toStdString();
    }
}

// The ring's line of a trace reads as the file's line of the same trace,
// short or long, whatever its secrets and line breaks.
TEST_F(Log, TheRingFormatsAsTheFile)
{
    // The secret alone is far longer than the length at which traces are cut. If one output masked
    // before cutting and the other after, only the first would still show " suite ", and the
    // comparison would fail.
    const QString longSecret = "MDP=" + QString(3000, u'z') + " suite " + QString(400, u'y');
    const struct
    {
        QString Methode, Chaine;
    } cas[] = {
        {"Court", "SELECT * FROM T WHERE ID = 1 MDP=abc\r\nfin"},
        {"Vide", QString()},
        {"Long -QELID=m", QString(3000, u'x') + " PASSCRYPTE=ab"},
        {"Secret long", longSecret},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Methode.toStdString());
        // Needed on every turn, because the previous one left tracing on and the trace would go to
        // the file.
        QELLog::DefinirSiActive(false);
        // A millisecond of slack on each side allows for rounding. The bounds are taken around
        // Ecrire alone, before the ring is read, because the stamp must be the time of the trace.
        const QDateTime avant = QDateTime::currentDateTime().addMSecs(-1);
        QELLog::Ecrire(c.Methode, c.Chaine);
        const QDateTime apres = QDateTime::currentDateTime().addMSecs(1);
        QStringList cache;
        QELLog::AjouterErreursEnCache(cache);
        ASSERT_FALSE(cache.isEmpty());
        QELLog::Activer();
        QELLog::Ecrire(c.Methode, c.Chaine);
        const QString dansLeFichier = LignesFichier(Fichier).constLast();
        // The file's line has a number in parentheses that the ring's line lacks, so only what
        // follows it is compared.
        const QRegularExpressionMatch fichier = QRegularExpression(R"(TRACE\|\(\d+\)\|(.*)$)").match(dansLeFichier);
        const QRegularExpressionMatch anneau =
            QRegularExpression("^(" + Horodatage + R"() TRACE\|(.*)$)").match(cache.constLast());
        ASSERT_TRUE(fichier.hasMatch()) << dansLeFichier.toStdString();
        ASSERT_TRUE(anneau.hasMatch()) << cache.constLast().toStdString();
        EXPECT_EQ(anneau.captured(2), fichier.captured(1));
        EXPECT_FALSE(anneau.captured(2).contains("zzz")) << "the secret is masked";
        const QDateTime ecrit = QDateTime::fromString(anneau.captured(1), "dd/MM/yyyy hh:mm:ss:zzz");
        EXPECT_TRUE(ecrit >= avant && ecrit <= apres) << anneau.captured(1).toStdString();
    }
}

// A secret runs to the next blank: no sign that may belong to it (";", a
// tab, a quote, a line break) ends the mask early.
TEST(LogSecrets, NothingOfTheSecretRemains)
{
    // In the fourth case the line break does not end the secret, so the mask also takes "ligne",
    // up to the next space. In the last one a space follows the key at once: there is no secret,
    // and no mask is added.
    const struct
    {
        const char* Texte;
        const char* Attendu;
    } cas[] = {
        {"MDP=alpha;SECRET1 BASE=paie", "MDP=**** BASE=paie"},
        {"PASSCRYPTE=ab\tSECRET2", "PASSCRYPTE=****"},
        {"X -QELID=id,\"SECRET3\" Y", "X -QELID=**** Y"},
        {"-CONNEXION=c'SECRET4\r\nligne suivante", "-CONNEXION=**** suivante"},
        {"MDP=\rSECRET6", "MDP=****"},
        {"mdp=SECRET5", "mdp=****"},
        {"MDP= BASE=paie", "MDP= BASE=paie"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELLog::MasquerSecrets(QString::fromUtf8(c.Texte)), QString::fromUtf8(c.Attendu)) << c.Texte;
}

TEST_F(Log, TheFileIsForItsOwnerOnly)
{
    const QFileDevice::Permissions proprietaire = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // On Unix, Qt also reports the current user's rights through the User flags. They are removed
    // so that only owner, group and others are compared.
    EXPECT_EQ(QFile::permissions(Fichier) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), proprietaire);
    // A file left readable by an earlier program is restricted when started again.
    QELLog::Finaliser();
    // The log is ended first, so the wider rights are set on a file that already exists when
    // CreerFichierLog takes it up again.
    QFile::setPermissions(Fichier, proprietaire | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(QELLog::CreerFichierLog(Dossier.path(), "test.rpt"));
    QELLog::Signaler("MDP=alpha;SECRET1");
    EXPECT_EQ(QFile::permissions(Fichier) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), proprietaire);
    EXPECT_FALSE(LignesFichier(Fichier).join(' ').contains("SECRET1"));
}

TEST_F(Log, ApplicationInformation)
{
    QELLog::EcrireInfoAppli();
    const QStringList lignes = LignesFichier(Fichier);
    ASSERT_EQ(lignes.size(), 4);
    // The second and third numbers have exactly two digits, as in 4.05.12.310.
    EXPECT_TRUE(QRegularExpression("^" + Horodatage + R"( Version du logiciel : \d+\.\d{2}\.\d{2}\.\d+$)")
                    .match(lignes[1])
                    .hasMatch())
        << lignes[1].toStdString();
    EXPECT_TRUE(lignes[2].endsWith(" Nom du répertoire : " + QCoreApplication::applicationFilePath()));
    // The time is optional in the pattern: a date alone is accepted.
    EXPECT_TRUE(
        QRegularExpression("^" + Horodatage + R"( Date de l'exécutable : \d{2}/\d{2}/\d{4}( \d{2}:\d{2}:\d{2})?$)")
            .match(lignes[3])
            .hasMatch())
        << lignes[3].toStdString();
}

TEST_F(Log, ConcurrentReportsGiveWholeLines)
{
    constexpr int nombreFils = 8;
    constexpr int nombreLignes = 150;
    std::vector<std::thread> fils;
    // Each thread gets its own copy of f, since the loop changes the variable while threads run.
    // The checks wait until all have been joined.
    for (int f = 0; f < nombreFils; ++f)
        fils.emplace_back([f] {
            for (int i = 0; i < nombreLignes; ++i) {
                // The 60 letters depend on the thread, "c" for thread 2, so a line mixed from two
                // threads breaks the run or its match with the number.
                QELLog::Signaler(QString("fil %1 ligne %2 ").arg(f).arg(i) + QString(60, QChar('a' + f)));
                QELLog::Ecrire("Fil", QString::number(f));
            }
        });
    for (auto& t : fils)
        t.join();
    const QStringList lignes = LignesFichier(Fichier);
    ASSERT_EQ(lignes.size(), 1 + nombreFils * nombreLignes);
    // One letter and 59 repeats of it make the 60 written. The classes allow for eight threads, so
    // a higher nombreFils needs a wider pattern.
    const QRegularExpression forme("^" + Horodatage + R"( fil (\d) ligne (\d+) ([a-h])\3{59}$)");
    // A pair written twice counts once here, so the full size proves that no line was lost or
    // doubled.
    QSet<QString> vues;
    for (const QString& l : lignes.mid(1)) {
        const auto m = forme.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        EXPECT_EQ(m.captured(3).at(0).unicode() - 'a', m.captured(1).toInt());
        vues.insert(m.captured(1) + "/" + m.captured(2));
    }
    EXPECT_EQ(vues.size(), nombreFils * nombreLignes);
    QStringList cache;
    QELLog::AjouterErreursEnCache(cache);
    // Tracing was never turned on, so the 1200 traces went to the ring, which stays at its fixed
    // size under concurrent writes.
    EXPECT_EQ(cache.size(), QELLog::TailleCache);
}

} // namespace
