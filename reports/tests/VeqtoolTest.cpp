// The demo report over 20,000 rows that sqlite3 makes, read back with
// poppler and qpdf: pages as veqtool says, one group per page, the sums and
// counts of sqlite3's GROUP BY, "Page n/N" everywhere, a memo longer than a
// page in full; its text export, read by python3's csv after iconv, row by
// row as pdftotext shows the pages. And the text report from the command
// line.
#include "reports/tests/OutilsPDF.h"
#include "testsupport/RepertoireSource.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using qeltest::Lancer;

QString Veqtool()
{
    return QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
}

void Ecrire(const QString& Fichier, const QByteArray& Octets)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

// Makes the report once for the whole suite, as 20,000 rows and a long memo are costly to print,
// and keeps the paths, the memo and the tool's output in static members. The tests only read
// these, so they can run in any order.
class DemoVeqtool : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Dossier = new QTemporaryDir();
        Base = Dossier->filePath(QStringLiteral("demo.db"));
        // 20,000 rows over seven agencies in shuffled order, amounts with cents.
        const QByteArray sql =
            "CREATE TABLE ventes (agence TEXT, montant REAL);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
            " INSERT INTO ventes SELECT printf('AG%02d', (i * 7919) % 7 + 1), ((i * 104729) % 100000) / 100.0 FROM n;";
        // The statements go in through sqlite3's standard input. Row 1 gets 7919 % 7 + 1 = 3, so
        // AG03, and 104729 % 100000 / 100 = 47.29. Neighbouring rows fall in different agencies,
        // so the report has to bring each group together itself.
        const qeltest::Sortie creation = Lancer(QStringLiteral("sqlite3"), {Base}, sql);
        ASSERT_EQ(creation.Code, 0) << creation.Texte.toStdString();
        QStringList memo;
        // Each line carries its number, so one that is lost, doubled or moved at a page break can
        // be told from the others.
        for (int i = 1; i <= 120; ++i)
            memo << QStringLiteral("Note de mémo numéro %1 à conserver").arg(i, 3, 10, QChar(u'0'));
        Memo = memo;
        Ecrire(Dossier->filePath(QStringLiteral("memo.txt")), memo.join(u'\n').toUtf8());
        Pdf = Dossier->filePath(QStringLiteral("demo.pdf"));
        Export = Dossier->filePath(QStringLiteral("demo.csv"));
        // One run makes both the PDF and the text export, so the two can be compared row by row.
        const qeltest::Sortie s = Lancer(
            Veqtool(),
            {QStringLiteral("qr-demo"), QStringLiteral("--db"), Base, QStringLiteral("--table"),
             QStringLiteral("ventes"), QStringLiteral("--group"), QStringLiteral("agence"), QStringLiteral("--value"),
             QStringLiteral("montant"), QStringLiteral("--out"), Pdf, QStringLiteral("--export-text"), Export,
             QStringLiteral("--memo"), Dossier->filePath(QStringLiteral("memo.txt"))});
        // The result is kept and not judged here; each test first checks the exit code, so a
        // failed run shows up in every one of them.
        Sortie = s;
    }
    // Deleting the QTemporaryDir also removes the database, the PDF and the export from the disk.
    static void TearDownTestSuite() { delete Dossier; }

    static inline QTemporaryDir* Dossier = nullptr;
    static inline QString Base, Pdf, Export;
    static inline QStringList Memo;
    static inline qeltest::Sortie Sortie;
};

TEST_F(DemoVeqtool, PagesGroupesTotauxEtNumeros)
{
    ASSERT_EQ(Sortie.Code, 0) << Sortie.Texte.toStdString();
    // The tool states its page count in its output; it is compared with pdfinfo, with the pages
    // pdftotext gives and with the N of each "Page n/N".
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages : (\\d+)")).match(QString::fromUtf8(Sortie.Texte));
    ASSERT_TRUE(m.hasMatch());
    const int nbPages = m.captured(1).toInt();
    EXPECT_EQ(qeltest::NbPagesPdfinfo(Pdf), nbPages);
    EXPECT_EQ(qeltest::VerifierQpdf(Pdf).Code, 0) << qeltest::VerifierQpdf(Pdf).Texte.toStdString();

    const QStringList pages = qeltest::PagesTexte(Pdf);
    ASSERT_EQ(pages.size(), nbPages);
    const QRegularExpression agence(QStringLiteral("\\bAG\\d\\d\\b"));
    std::map<QString, QString> totaux;
    std::map<QString, QString> nombres;
    for (int i = 0; i < nbPages; ++i) {
        SCOPED_TRACE(i + 1);
        const QString& page = pages.at(i);
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1/%2").arg(i + 1).arg(nbPages)));
        // A set, because an agency's name may stand several times on its page; what matters is how
        // many different ones there are.
        QSet<QString> vues;
        for (auto it = agence.globalMatch(page); it.hasNext();)
            vues.insert(it.next().captured());
        // The last page may hold the summary alone.
        EXPECT_LE(vues.size(), 1) << page.left(400).toStdString();
        const QRegularExpressionMatch total =
            QRegularExpression(QStringLiteral("Total (AG\\d\\d) : (\\S+)\\s+Lignes : (\\d+)")).match(page);
        // A group that runs over several pages has pages without a total line, which are passed
        // over. The check on seven entries further down finds a group whose total was never
        // printed.
        if (total.hasMatch()) {
            totaux[total.captured(1)] = total.captured(2);
            nombres[total.captured(1)] = total.captured(3);
        }
    }
    // sqlite3's own sums and counts, with a decimal comma.
    const QString attendu = QString::fromUtf8(
        Lancer(QStringLiteral("sqlite3"),
               {Base,
                QStringLiteral("SELECT agence || ' ' || printf('%.2f', SUM(montant)) || ' ' || COUNT(*)"
                               " FROM ventes GROUP BY agence ORDER BY agence")})
            .Texte);
    QStringList lignes = attendu.split(u'\n', Qt::SkipEmptyParts);
    // Both sizes are checked before the loop: a missing agency would otherwise appear as an empty
    // string in the map.
    ASSERT_EQ(lignes.size(), 7);
    ASSERT_EQ(totaux.size(), 7u);
    for (const QString& l : lignes) {
        // Each line of sqlite3 is agency, sum and count, separated by blanks. As 20,000 is 7 x
        // 2857 + 1, AG03, the agency of row 1, has 2858 rows and the other six have 2857.
        const QStringList c = l.split(u' ');
        SCOPED_TRACE(c.at(0).toStdString());
        // The sums are compared as text, so a missing cent, a lost zero or a thousands separator
        // would show.
        EXPECT_EQ(totaux[c.at(0)], QString(c.at(1)).replace(u'.', u','));
        EXPECT_EQ(nombres[c.at(0)], c.at(2));
    }
    // The pages are joined because the summary may stand on a page of its own or below the last
    // group.
    EXPECT_TRUE(pages.join(u'\f').contains(QStringLiteral("Nombre de lignes : 20000")));
}

TEST_F(DemoVeqtool, LeMemoPlusLongQuUnePageNePerdAucuneLigne)
{
    ASSERT_EQ(Sortie.Code, 0);
    const QStringList pages = qeltest::PagesTexte(Pdf);
    QStringList lues;
    int pagesMemo = 0;
    for (const QString& page : pages) {
        bool dansPage = false;
        for (const QString& l : page.split(u'\n'))
            if (l.trimmed().startsWith(QStringLiteral("Note de mémo"))) {
                lues << l.trimmed();
                dansPage = true;
            }
        pagesMemo += dansPage ? 1 : 0;
    }
    // The list must equal the memo line for line, which covers order and repeats as well as
    // losses.
    EXPECT_EQ(lues, Memo);
    // Shows that the memo really crossed a page break; on a single page the comparison above would
    // prove little.
    EXPECT_GE(pagesMemo, 2);
}

TEST_F(DemoVeqtool, LExportTexteSuitLesLignesDePdftotext)
{
    ASSERT_EQ(Sortie.Code, 0);
    // The export is in code page 1252; it is turned into UTF-8 so that python3 can read it from
    // its standard input.
    const qeltest::Sortie utf8 =
        Lancer(QStringLiteral("iconv"),
               {QStringLiteral("-f"), QStringLiteral("cp1252"), QStringLiteral("-t"), QStringLiteral("utf-8"), Export});
    ASSERT_EQ(utf8.Code, 0);
    QFile brut(Export);
    ASSERT_TRUE(brut.open(QIODevice::ReadOnly));
    const QByteArray octets = brut.readAll();
    EXPECT_TRUE(octets.contains("\r\n"));
    // C3 A9 is é in UTF-8, while code page 1252 writes it as the single byte E9.
    EXPECT_FALSE(octets.contains("\xc3\xa9")) << "UTF-8 found in a cp1252 file";
    // Each row: its cells joined by one blank.
    const QByteArray script = "import csv, sys\n"
                              "for row in csv.reader(sys.stdin, delimiter=';'):\n"
                              "    cells = [c for c in row if c]\n"
                              "    if cells: print(' '.join(cells))\n";
    const qeltest::Sortie lignesCsv =
        Lancer(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)}, utf8.Texte);
    ASSERT_EQ(lignesCsv.Code, 0) << lignesCsv.Texte.toStdString();
    const QStringList csv = QString::fromUtf8(lignesCsv.Texte).split(u'\n', Qt::SkipEmptyParts);
    QStringList pdf;
    // pdftotext spreads a row with runs of blanks to imitate the page. simplified() reduces each
    // run to one blank, the form the script gives the cells, and empty lines are left out on both
    // sides.
    for (const QString& page : qeltest::PagesTexte(Pdf))
        for (const QString& l : page.split(u'\n'))
            if (!l.trimmed().isEmpty())
                pdf << l.simplified();
    // The sizes must agree before the loop, which uses the same index in both lists. Inside it
    // ASSERT stops at the first difference, since one shifted row would make all the later ones
    // fail.
    ASSERT_EQ(csv.size(), pdf.size());
    for (qsizetype i = 0; i < csv.size(); ++i)
        ASSERT_EQ(csv.at(i).simplified(), pdf.at(i)) << "ligne " << i + 1;
}

TEST(Veqtool, RapportTexteEtErreurs)
{
    QTemporaryDir dossier;
    const QString lignes = dossier.filePath(QStringLiteral("lignes.txt"));
    // The line #SDP starts a new page even with blanks around it, hence the two pages expected
    // below.
    Ecrire(lignes, "Première ligne\n  #SDP  \nDeuxième page\n");
    const QString pdf = dossier.filePath(QStringLiteral("texte.pdf"));
    const qeltest::Sortie s =
        Lancer(Veqtool(),
               {QStringLiteral("texte"), QStringLiteral("--titre"), QStringLiteral("Compte-rendu"),
                QStringLiteral("--lignes"), lignes, QStringLiteral("--pdf"), pdf, QStringLiteral("/CRYPTER-")});
    ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    EXPECT_EQ(qeltest::VerifierQpdf(pdf).Code, 0);
    // With /CRYPTER- on the command line the PDF must come out without encryption, and qpdf is the
    // one to confirm it.
    EXPECT_TRUE(QString::fromUtf8(Lancer(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), pdf}).Texte)
                    .contains(QStringLiteral("not encrypted")));
    const QStringList pages = qeltest::PagesTexte(pdf);
    // The check on the size must stop the test, as at(1) on a shorter list would abort the
    // program.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Compte-rendu")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Deuxième page")));

    // Each case is a command line that must be refused with exit code 1 and its own message, so a
    // failure for some other reason doesn't pass.
    struct TCas
    {
        const char* Nom;
        QStringList Arguments;
        const char* Message;
    };
    const QString db = dossier.filePath(QStringLiteral("x.db"));
    const TCas cas[] = {
        {"commande inconnue", {QStringLiteral("inconnue")}, "Commande inconnue"},
        {"option manquante",
         {QStringLiteral("texte"), QStringLiteral("--titre"), QStringLiteral("T")},
         "Option manquante : --lignes"},
        {"nom de table hostile",
         {QStringLiteral("qr-demo"), QStringLiteral("--db"), db, QStringLiteral("--table"),
          QStringLiteral("t; DROP TABLE t"), QStringLiteral("--group"), QStringLiteral("g"), QStringLiteral("--value"),
          QStringLiteral("v"), QStringLiteral("--out"), pdf},
         "Nom de table ou de colonne invalide"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const qeltest::Sortie e = Lancer(Veqtool(), c.Arguments);
        EXPECT_EQ(e.Code, 1);
        EXPECT_TRUE(QString::fromUtf8(e.Texte).contains(QString::fromUtf8(c.Message))) << e.Texte.toStdString();
    }
}

} // namespace

// By hand, "veqtool designer" keeps its window until the user closes it
// (with a script it ends once the script has run: the designer's tests).
TEST(Veqtool, LeConcepteurResteOuvertJusquASaFermeture)
{
    QTemporaryDir dossier;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the designer open its window on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The settings folder is a temporary one, so the test neither reads nor changes those of the
    // user who runs it.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dossier.filePath(QStringLiteral("config")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Veqtool(), {QStringLiteral("designer")});
    ASSERT_TRUE(p.waitForStarted(30000));
    QByteArray sortie;
    // The loop ends when the message arrives, after 60 seconds, or as soon as the process stops,
    // so a crash at start isn't waited out.
    const QDeadlineTimer fin(60000);
    while (!sortie.contains("Concepteur ouvert") && !fin.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        // The message may arrive in several pieces, so the output is gathered and searched as a
        // whole.
        sortie += p.readAllStandardOutput();
    }
    EXPECT_TRUE(sortie.contains("Concepteur ouvert")) << sortie.constData() << p.readAllStandardError().constData();
    // Still there a while later: its window is the user's.
    EXPECT_FALSE(p.waitForFinished(500));
    EXPECT_EQ(p.state(), QProcess::Running);
    // terminate() asks the process to close, where kill() would force it; the designer has ten
    // seconds to end by itself.
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(10000));
}
