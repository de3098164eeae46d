// The comment zone's text: codes replaced in order and in their format, the
// font over the whole text, trailing blanks removed; flowed zone after zone
// (the answers chain to -1, every line once and in order, as pdftotext reads
// veqtool rtf-pages) and cut into pages (printed pages = measured pages) with
// one layout only; the UI kit's rich edits through the engine's converter.
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/SpecialPrinterWrapper.h"
#include "reports/richtext/ConvertisseurRTF.h"
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/LecteurRTF.h"
#include "reports/richtext/TexteRiche.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/RepertoireSource.h"
#include "ui/controls/QELRichText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The tool is taken from the build tree and run as a separate process, so its exit code and output
// are tested too.
QString Veqtool()
{
    return QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
}

// ASSERT_TRUE returns from the function it stands in, which must therefore return void; a failure
// ends this helper but not the test that called it. The file is closed when f goes out of scope,
// so callers can read it at once.
void Ecrire(const QString& Fichier, const QByteArray& Octets)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

// Gives the format of the first place where the word is found; a word that isn't there is reported
// as a failure.
QTextCharFormat FormatDe(QTextDocument& D, const QString& Mot)
{
    const QTextCursor c = D.find(Mot);
    EXPECT_FALSE(c.isNull()) << Mot.toStdString();
    QTextCursor premier(&D);
    // A cursor's charFormat is that of the character before it, hence the + 1: for a word starting
    // at 7, position 8 reads the format of character 7, the word's first letter.
    premier.setPosition(c.selectionStart() + 1);
    return premier.charFormat();
}

// N one-line paragraphs "Ligne 0001 du commentaire"..., Arial 12.
QByteArray TexteLong(int N)
{
    // RTF counts font sizes in half points: \fs24 is 12 points.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\n";
    for (int i = 1; i <= N; ++i)
        rtf += QStringLiteral("Ligne %1 du commentaire\\par\n").arg(i, 4, 10, QChar(u'0')).toLatin1();
    return rtf + "}";
}

TEST(TexteRiche, CodesPoliceEtBlancs)
{
    TTexteRiche t;
    // The text mixes the hard cases: a code inside a bold group, codes with a # part, a bracket
    // within a bracket, a bracket never closed, and blanks, tabs and empty paragraphs at the end.
    t.ChargerTexte(
        QStringLiteral(R"({\rtf1{\fonttbl{\f0 Times New Roman;}}\f0\fs20 Madame {\b [NOM]}, vous )"
                       R"(percevez [MONTANT#DMD] le [DATE] ; [X#Q]. [[A]B] fin [INCONNU \par  \tab \par\par  })"));
    QStringList codes;
    // The callback gets the code without its outer brackets. Brackets in the value it returns
    // don't reach the text: "[Dupont]" is expected as "Dupont", and "<[A>", made from the code
    // "[A", as "<A>". Leading blanks and a # in a value are kept.
    const int n = t.RemplacerCodes([&codes](const QString& Code) {
        codes << Code;
        if (Code == u"NOM")
            return QStringLiteral("[Dupont]");
        if (Code == u"MONTANT#DMD")
            return QStringLiteral("    1 234,50");
        if (Code == u"X#Q")
            return QStringLiteral("#VALEUR");
        return QStringLiteral("<%1>").arg(Code);
    });
    // The five are NOM, MONTANT#DMD, DATE, X#Q and "[A". "[INCONNU" has no closing bracket, so it
    // isn't counted and stays in the text as it is.
    EXPECT_EQ(n, 5);
    EXPECT_EQ(codes,
              (QStringList{QStringLiteral("NOM"), QStringLiteral("MONTANT#DMD"), QStringLiteral("DATE"),
                           QStringLiteral("X#Q"), QStringLiteral("[A")}))
        << "in order, from the first bracket to the first closing one, the search going on after each value";
    // What goes is the blank, the tab and the empty paragraphs after INCONNU; the run of blanks
    // before 1 234,50 lies inside the text and stays.
    t.RetirerBlancsFinaux();
    EXPECT_EQ(t.Document().toPlainText(),
              QStringLiteral("Madame Dupont, vous percevez     1 234,50 le <DATE> ; "
                             "#VALEUR. <A>B] fin [INCONNU"));
    EXPECT_EQ(FormatDe(t.Document(), QStringLiteral("Dupont")).fontWeight(), int(QFont::Bold))
        << "the value takes its code's format";
    EXPECT_LT(FormatDe(t.Document(), QStringLiteral("Madame")).fontWeight(), int(QFont::DemiBold));

    // Family, size and colour are replaced everywhere, while the weight must be left alone, as the
    // last check on Dupont shows.
    t.AppliquerPolice(QStringLiteral("Arial"), 9, QColor(0, 0, 128));
    for (const QString& mot : {QStringLiteral("Madame"), QStringLiteral("Dupont"), QStringLiteral("INCONNU")}) {
        const QTextCharFormat f = FormatDe(t.Document(), mot);
        EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
        EXPECT_EQ(f.fontPointSize(), 9.0);
        EXPECT_EQ(f.foreground().color(), QColor(0, 0, 128));
    }
    EXPECT_EQ(FormatDe(t.Document(), QStringLiteral("Dupont")).fontWeight(), int(QFont::Bold)) << "bold kept";
}

TEST(TexteRiche, FichierAbsentOuIllisible)
{
    QTemporaryDir dossier;
    TTexteRiche t;
    EXPECT_ANY_THROW(t.ChargerFichier(dossier.filePath(QStringLiteral("absent.cmt"))));
    const QString brut = dossier.filePath(QStringLiteral("brut.cmt"));
    // These bytes don't form RTF, so they are taken as plain text; \xe9 is é in code page 1252.
    Ecrire(brut, "Texte simple \xe9t\xe9");
    t.ChargerFichier(brut);
    EXPECT_EQ(t.Document().toPlainText(), QStringLiteral("Texte simple été")) << "code page 1252";
    // Saved as RTF, the file reads back the same.
    const QString sauve = dossier.filePath(QStringLiteral("sauve.cmt"));
    t.EnregistrerFichier(sauve);
    // A second object reads the saved file, so nothing can come from the text still held by the
    // first.
    TTexteRiche relu;
    relu.ChargerFichier(sauve);
    EXPECT_EQ(relu.Document().toPlainText(), QStringLiteral("Texte simple été"));
    EXPECT_THROW(t.EnregistrerFichier(dossier.filePath(QStringLiteral("absent/x.cmt"))), ERichText);
}

// Zone after zone at 96 and at 300 pixels per inch: each answer is the line
// after the last one drawn, the last is -1, the zones hold every line once;
// one layout for all of it and for the pages too.
TEST(TexteRiche, FluxParZonesUneSeuleMiseEnPage)
{
    TTexteRiche t;
    t.ChargerTexte(QString::fromLatin1(TexteLong(500)));
    const int lignes = t.NombreLignes();
    EXPECT_EQ(lignes, 500);
    for (const int resolution : {96, 300}) {
        SCOPED_TRACE(resolution);
        // The image keeps its physical size at both resolutions: 700 x 300 pixels at 96 per inch
        // become 2187 x 937 at 300. The number of zones must therefore stay in the same range.
        QImage image(700 * resolution / 96, 300 * resolution / 96, QImage::Format_RGB32);
        int ligne = 0;
        int zones = 0;
        int dessinees = 0;
        while (ligne != -1) {
            QPainter p(&image);
            const int suivante =
                t.DessinerLignes(p, QPoint(12, 12), image.height() - 24, ligne, resolution, resolution);
            // An answer that didn't move forward would draw the same zone for ever, so the test
            // stops there.
            ASSERT_TRUE(suivante == -1 || suivante > ligne) << "from " << ligne << " to " << suivante;
            dessinees += (suivante == -1 ? lignes : suivante) - ligne;
            ligne = suivante;
            ASSERT_LT(++zones, 1000);
        }
        EXPECT_EQ(dessinees, 500);
        // Between 31 and 44 zones for 500 lines means some 11 to 16 lines a zone, a range wide
        // enough for small differences between fonts.
        EXPECT_GT(zones, 30);
        EXPECT_LT(zones, 45);
    }
    // A zone too low for one line still draws one: flowing always ends.
    QImage petite(700, 5, QImage::Format_RGB32);
    QPainter p(&petite);
    // Lines are numbered from 0, so 500 is one past the last: nothing is left to draw and the
    // answer is -1 at once.
    EXPECT_EQ(t.DessinerLignes(p, QPoint(), 100, 500, 96, 96), -1) << "past the end";
    EXPECT_EQ(t.DessinerLignes(p, QPoint(), 2, 10, 96, 96), 11);
    EXPECT_GT(t.NombrePages(), 8);
    // Two resolutions, the low zones and the page count have all been served by the layout made
    // for the first line count.
    EXPECT_EQ(t.NombreMisesEnPage(), 1);
    // A change of the text lays it out again, once.
    QTextCursor(&t.Document()).insertText(QStringLiteral("Début "));
    // The inserted word still fits on the first line, so the count stays at 500 while the layout
    // count goes up by one.
    EXPECT_EQ(t.NombreLignes(), 500);
    EXPECT_EQ(t.NombreMisesEnPage(), 2);
}

// The ten-page text through 700 x 300 zones in veqtool: every line once and
// in order in pdftotext's reading; one PDF page a zone.
TEST(TexteRiche, VeqtoolRtfPages)
{
    QTemporaryDir dossier;
    const QString rtf = dossier.filePath(QStringLiteral("long.rtf"));
    Ecrire(rtf, TexteLong(500));
    const QString pdf = dossier.filePath(QStringLiteral("zones.pdf"));
    const qeltest::Sortie s = qeltest::Lancer(Veqtool(),
                                              {QStringLiteral("rtf-pages"), rtf, QStringLiteral("--zone"),
                                               QStringLiteral("700x300"), QStringLiteral("--out"), pdf});
    ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    // The tool's last line of output is the number of zones; trimmed() removes the final newline,
    // without which section(-1) would give an empty string and 0.
    const int zones = QString::fromUtf8(s.Texte).trimmed().section(u'\n', -1).toInt();
    EXPECT_EQ(qeltest::NbPagesPdfinfo(pdf), zones);
    const QStringList pages = qeltest::PagesTexte(pdf);
    ASSERT_EQ(pages.size(), zones);
    QList<int> vues;
    // The four digits match the padding of TexteLong, and the captured number identifies the line.
    static const QRegularExpression ligne(QStringLiteral("Ligne (\\d{4}) du commentaire"));
    for (const QString& page : pages) {
        for (auto it = ligne.globalMatch(page); it.hasNext();)
            vues.append(it.next().captured(1).toInt());
    }
    QList<int> attendues;
    for (int i = 1; i <= 500; ++i)
        attendues.append(i);
    // Comparing whole lists finds a line that is lost, drawn twice at the joint of two zones, or
    // out of order.
    EXPECT_EQ(vues, attendues);

    // A zone of 7 x 3 is refused with exit code 1 and a message in French.
    const qeltest::Sortie mauvais = qeltest::Lancer(Veqtool(),
                                                    {QStringLiteral("rtf-pages"), rtf, QStringLiteral("--zone"),
                                                     QStringLiteral("7x3"), QStringLiteral("--out"), pdf});
    EXPECT_EQ(mauvais.Code, 1);
    EXPECT_TRUE(mauvais.Texte.contains("Zone invalide")) << mauvais.Texte.toStdString();
}

TEST(TexteRiche, VeqtoolTexteEtAllerRetour)
{
    QTemporaryDir dossier;
    const QString rtf = dossier.filePath(QStringLiteral("a.rtf"));
    // A small text with a bold group, an é written as \'e9 and a table row of one cell; rtf-text
    // must give that cell a line of its own between the paragraphs.
    Ecrire(rtf, R"({\rtf1\ansi {\b Gras} caf\'e9\par\trowd\cellx1000\pard\intbl A\cell\row fin})");
    const qeltest::Sortie texte = qeltest::Lancer(Veqtool(), {QStringLiteral("rtf-text"), rtf});
    ASSERT_EQ(texte.Code, 0);
    EXPECT_TRUE(texte.Texte.contains(QStringLiteral("Gras café\nA\nfin\n").toUtf8())) << texte.Texte.toStdString();
    const QString un = dossier.filePath(QStringLiteral("un.rtf"));
    const QString deux = dossier.filePath(QStringLiteral("deux.rtf"));
    // The first pass rewrites the hand-made file in the writer's own form, the second rewrites
    // that result. The two outputs are compared, not the input, since the same text can be written
    // in RTF in many ways; what counts is that a further pass changes nothing.
    ASSERT_EQ(qeltest::Lancer(Veqtool(), {QStringLiteral("rtf-roundtrip"), rtf, un}).Code, 0);
    ASSERT_EQ(qeltest::Lancer(Veqtool(), {QStringLiteral("rtf-roundtrip"), un, deux}).Code, 0);
    QFile f1(un), f2(deux);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f1.readAll(), f2.readAll());
    // An input file that doesn't exist must end the tool with code 1.
    EXPECT_EQ(qeltest::Lancer(Veqtool(), {QStringLiteral("rtf-text"), dossier.filePath(QStringLiteral("x.rtf"))}).Code,
              1);
}

// Sets the program's printers up before each test and takes them down after it, so settings such
// as the output file don't pass from one test to the next. The folder is a member, destroyed after
// TearDown, so it outlives the printers that write into it.
class TexteRicheImprime : public ::testing::Test
{
protected:
    void SetUp() override { QELImprimantes::Initialiser(); }
    void TearDown() override { QELImprimantes::Finaliser(); }
    QTemporaryDir Dossier;
};

// Printed on the program's printer (a PDF file here): as many pages as the
// text measured; a page break starts a page; every line once.
TEST_F(TexteRicheImprime, PagesImprimeesEtMesurees)
{
    TTexteRiche t;
    QByteArray rtf = TexteLong(130);
    rtf.insert(rtf.indexOf("Ligne 0031"), "\\page ");
    t.ChargerTexte(QString::fromLatin1(rtf));
    FormatRTF::TPageRTF page = TTexteRiche::PageDefaut;
    // The page is set before anything is measured; changing it later could call for a new layout
    // and spoil the count checked at the end.
    t.SetPage(page);
    const int mesurees = t.NombrePages();
    EXPECT_GE(mesurees, 4);

    TImprimante& imprimante = QELImprimantes::Imprimante();
    const QString fichier = Dossier.filePath(QStringLiteral("texte.pdf"));
    // With an output file name QPrinter writes a file, so the test needs no real printer.
    imprimante.Printer().setOutputFileName(fichier);
    imprimante.SetCopies(1);
    t.Imprimer(QELImprimantes::Wrapper());
    // The print job must be closed by the time Imprimer returns, as pdfinfo and pdftotext read the
    // file next.
    EXPECT_FALSE(imprimante.Printing());
    EXPECT_EQ(qeltest::NbPagesPdfinfo(fichier), mesurees);
    const QStringList pages = qeltest::PagesTexte(fichier);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Ligne 0030")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Ligne 0031")));
    EXPECT_TRUE(pages[1].trimmed().startsWith(QStringLiteral("Ligne 0031")));
    QList<int> vues;
    static const QRegularExpression ligne(QStringLiteral("Ligne (\\d{4})"));
    for (const QString& p : pages)
        for (auto it = ligne.globalMatch(p); it.hasNext();)
            vues.append(it.next().captured(1).toInt());
    EXPECT_EQ(vues.size(), 130);
    EXPECT_TRUE(std::is_sorted(vues.begin(), vues.end()));
    // Measuring and printing share one layout, which is why the printed and the measured page
    // counts can't drift apart.
    EXPECT_EQ(t.NombreMisesEnPage(), 1);
}

TEST(TexteRiche, EditionDuKitParLeConvertisseur)
{
    // \cf1 is the red 200,0,0: the colour table opens with an empty entry 0, the default colour,
    // and the next entry is number 1. The word "négatif" is both coloured and bold, so the two
    // properties are checked on the same text.
    const QString fixture =
        QStringLiteral(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red200\green0\blue0;}\f0\fs22 )"
                       R"(Cher {\b client}, le solde est {\cf1\b n\'e9gatif}.\par Cordialement\par})");
    TConvertisseurRTF convertisseur;
    // The kit is given the address of a local object, so it must be unregistered before this
    // function returns. Up to that call the checks are EXPECT, not ASSERT, because an ASSERT would
    // return early and leave the address of a dead object behind.
    QELRichText::EnregistrerConvertisseur(&convertisseur);
    QTextEdit edit;
    QELRichText::ChargerRichEdit(&edit, fixture);
    QTextDocument& d = *edit.document();
    EXPECT_EQ(d.toPlainText(), QStringLiteral("Cher client, le solde est négatif.\nCordialement"));
    EXPECT_FALSE(d.isUndoAvailable()) << "loading is no edit to undo";
    EXPECT_TRUE(d.isUndoRedoEnabled()) << "the user's edits still are";
    // Unloading goes through the converter as well, so it has to come before the converter is
    // unregistered.
    const QString dechargee = QELRichText::DechargerRichEdit(&edit);
    QELRichText::EnregistrerConvertisseur(nullptr);
    ASSERT_TRUE(QELRichText::EstRTF(dechargee));
    // The unloaded RTF is read into a fresh document to see that bold and colour survived, and
    // that "solde", plain in the fixture, didn't become bold.
    QTextDocument relu;
    TLecteurRTF::Lire(relu, dechargee);
    EXPECT_EQ(FormatDe(relu, QStringLiteral("client")).fontWeight(), int(QFont::Bold));
    const QTextCharFormat negatif = FormatDe(relu, QStringLiteral("négatif"));
    EXPECT_EQ(negatif.fontWeight(), int(QFont::Bold));
    EXPECT_EQ(negatif.foreground().color(), QColor(200, 0, 0));
    EXPECT_LT(FormatDe(relu, QStringLiteral("solde")).fontWeight(), int(QFont::DemiBold));

    // unrtf reads the fixture and what the kit gave back as the same text.
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
        GTEST_SKIP() << "unrtf absent (scripts/install-deps)";
    QTemporaryDir dossier;
    // Turns RTF into plain text with unrtf, a reader independent of this program. The lines
    // starting with ### or ----- are unrtf's own header, and simplified() folds line breaks and
    // runs of blanks, so only the words and their order are compared.
    auto unrtf = [&dossier](const QString& Nom, const QString& Rtf) {
        Ecrire(dossier.filePath(Nom), Rtf.toLatin1());
        const qeltest::Sortie s =
            qeltest::Lancer(QStringLiteral("unrtf"), {QStringLiteral("--text"), dossier.filePath(Nom)});
        EXPECT_EQ(s.Code, 0);
        QStringList lignes;
        for (const QByteArray& l : s.Texte.split('\n'))
            if (!l.startsWith("###") && !l.startsWith("-----"))
                lignes << QString::fromLatin1(l);
        return lignes.join(u' ').simplified();
    };
    // The fixture's text is checked first, since two empty results would also be equal.
    const QString attendu = unrtf(QStringLiteral("fixture.rtf"), fixture);
    EXPECT_TRUE(attendu.contains(QStringLiteral("Cher client, le solde est négatif."))) << attendu.toStdString();
    EXPECT_EQ(unrtf(QStringLiteral("kit.rtf"), dechargee), attendu);
}

} // namespace
