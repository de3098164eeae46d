// Band layout and pagination. The layout is read back from the page files
// (each printed band and component at its printed place, through the file
// format's reader), from the PDF with pdftotext -bbox, and from a page of
// the visible recorder as a picture; totals and page counts are compared
// with sqlite3 (and, in the MariaDb suite, with the same renders on the
// private server through veqtool render).
#include "reports/engine/ImpressionVEQ.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "reports/engine/FichierVEQ.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/GabaritVEQ.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/JournalGeneralMariaDb.h"
#include "testsupport/MariaDbTestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using qeltest::GabaritVEQ;
using qeltest::Lancer;
using qeltest::MotPdf;
using qeltest::ValeursApres;
using qeltest::Veqtool;

// Each page file's printed bands as "NAME@TOP" (the filler as "+HEIGHT@TOP")
// and, when asked, its other records as "CAPTION@TOP".
QList<QStringList> PagesFichiers(const QString& Base, bool Composants = false)
{
    // Files are read from .veq1 up to the first missing number, so a print that wrote nothing
    // gives an empty list, and a file left over from a longer print would be counted as a page of
    // this one.
    QList<QStringList> pages;
    for (int n = 1; QFileInfo::exists(Base + QStringLiteral(".veq") + QString::number(n)); ++n) {
        const TContenuVEQ c = LireFichierVEQ(Base + QStringLiteral(".veq") + QString::number(n));
        QStringList page;
        for (const TEnregVEQ& e : c.Enregs) {
            const TRectVEQ r = e.BoundsRect();
            // Records stay in the order of the file and are not sorted by top. That is why some
            // expected lists below hold a footer before a filler that stands higher on the page.
            if (e.Type() == teBande || e.Type() == teRupture) {
                const TEnregBande b(e);
                // A filler is labelled by its height, since the height is what the tests compute:
                // from 128 down to a footer at 978 it reads "+850@128".
                const QString nom =
                    b.TypeBande() == tbComplementaire ? u'+' + QString::number(r.Bottom - r.Top) : b.Nom();
                page << nom + u'@' + QString::number(r.Top);
            } else if (Composants && e.Type() != teCommentaire) {
                page << TEnregLabel(e).Caption() + u'@' + QString::number(r.Top);
            } else if (Composants) {
                // A comment zone has no caption to show, so a fixed word stands for it.
                page << QStringLiteral("zone@") + QString::number(r.Top);
            }
        }
        pages << page;
    }
    return pages;
}

// Rows of a table as a statement both sqlite3 and mariadb take.
QByteArray Inserer(const QString& Table, const QStringList& Lignes)
{
    QByteArray sql;
    // Each entry of Lignes is a ready list of SQL values, quotes included, pasted as it is between
    // the parentheses. Table and values go into one arg call, so a "%1" inside a value would not
    // be replaced in its turn.
    for (const QString& l : Lignes)
        sql += QStringLiteral("INSERT INTO %1 VALUES (%2);\n").arg(Table, l).toUtf8();
    return sql;
}

// Three establishments of three employees, the last one's employee code
// empty; 4 to 9 lines an employee.
QByteArray SqlJournal()
{
    QByteArray sql = "CREATE TABLE JOURNAL62 (CODE VARCHAR(10) PRIMARY KEY, ETAB VARCHAR(40), SAL VARCHAR(10), "
                     "MONTANT INTEGER);\n";
    QStringList lignes;
    int n = 0;
    // The number of lines comes from 4 + (e * 3 + s) % 6: the first employee has 4 + 4 = 8, the
    // second 9, the third 4. The nine groups make 60 rows in all, enough to run over a page.
    for (int e = 1; e <= 3; ++e)
        for (int s = 1; s <= 3; ++s)
            for (int l = 0; l < 4 + (e * 3 + s) % 6; ++l) {
                // n runs on over all the groups, so the codes C0001 to C0060 are unique, as the
                // primary key needs, and each printed code leads back to one row.
                ++n;
                const QString sal = e == 3 && s == 3 ? QString() : QStringLiteral("S%1%2").arg(e).arg(s);
                // Amounts stay between 10 and 99: row 1 gives 37 + 10 = 47, row 3 gives 111 % 90 +
                // 10 = 31. As 37 and 90 share no factor, the 60 amounts all differ, and an amount
                // printed on the wrong row is noticed.
                lignes << QStringLiteral("'C%1', 'E%2', '%3', %4")
                              .arg(n, 4, 10, QLatin1Char('0'))
                              .arg(e)
                              .arg(sal)
                              .arg((n * 37) % 90 + 10);
            }
    return sql + Inserer(QStringLiteral("JOURNAL62"), lignes);
}

// Establishment and employee breaks with sums in their end bands and in
// the footer, over JOURNAL62 of the base ETATS.
void EcrireJournal(const QString& Fichier, const QStringList& Ruptures = {"ETAB", "SAL"})
{
    GabaritVEQ g;
    g.Header.SetAlias(QStringLiteral("ETATS"));
    g.Header.SetTable(QStringLiteral("JOURNAL62"));
    TCBande& entete = g.Bande(tbHautDePage, 40);
    g.Texte(entete, 10, 10, QStringLiteral("Journal"));
    // Ruptures goes from the outermost level to the innermost, and the start bands are added in
    // that order.
    for (const QString& r : Ruptures) {
        TCRupture& debut = g.Rupture(30, r);
        g.Texte(debut, 10, 5, QStringLiteral("R") + r);
        g.Rubrique(debut, 200, 5, r);
    }
    TCBande& detail = g.Bande(tbDetail, 30);
    g.Rubrique(detail, 10, 5, QStringLiteral("CODE"));
    g.Rubrique(detail, 200, 5, QStringLiteral("MONTANT"));
    // The end bands are added from the innermost level out, so that employee totals come before
    // the establishment total that holds them. The index is signed: it has to reach -1 to end the
    // loop.
    for (qsizetype i = Ruptures.size() - 1; i >= 0; --i) {
        TCRupture& fin = g.FinRupture(30);
        // The marker is "T" and the field name, so "TSAL" and "TETAB" here, with the sum well to
        // its right. LireJournal finds the totals by these exact words; changing them or the
        // columns means changing it too.
        g.Texte(fin, 10, 5, QStringLiteral("T") + Ruptures.at(i));
        g.Calcul(fin, 200, 5, QStringLiteral("TOT") + Ruptures.at(i), QStringLiteral("[MONTANT]"), tcSomme);
    }
    TCBande& pied = g.Bande(tbBasDePage, 40);
    g.Texte(pied, 10, 10, QStringLiteral("TPAGE"));
    // The same sum as in the end bands, but placed in the footer, where the tests expect it to
    // cover the rows of its own page only.
    g.Calcul(pied, 200, 10, QStringLiteral("TOTPAGE"), QStringLiteral("[MONTANT]"), tcSomme);
    g.Ecrire(Fichier);
}

// "pages=N" of veqtool render, or -1 with the output given to the test.
int Rendu(const QStringList& Arguments, QByteArray* Sortie = nullptr)
{
    // The type is qualified because the parameter named Sortie hides it inside this function.
    const qeltest::Sortie s = Lancer(Veqtool(), QStringList{QStringLiteral("render")} + Arguments);
    if (Sortie)
        *Sortie = s.Texte;
    // The last "pages=" is taken, since the tool's messages and its result arrive in one merged
    // text.
    const qsizetype p = s.Texte.lastIndexOf("pages=");
    if (s.Code != 0 || p < 0) {
        ADD_FAILURE() << "veqtool render " << qPrintable(Arguments.join(u' ')) << " : " << s.Texte.constData();
        return -1;
    }
    // Everything after "pages=" must be the number and white space. With other text behind it
    // toInt gives 0, which no caller expects.
    return s.Texte.mid(p + 6).trimmed().toInt();
}

// What the journal's PDF shows, checked against the rows: the group sums
// in order and each footer's sum of its page's amounts.
struct LectureJournal
{
    QStringList TotauxSal;
    QStringList TotauxEtab;
    // Counts mismatches rather than pages: each row with a wrong amount adds one, and so does each
    // wrong footer, so one page can add several. Only 0 means that all agrees.
    int PagesFausses = 0;
    int LignesLues = 0;
};

// Montants maps each code to its amount as the database gives it. The words of the PDF are matched
// against its keys, so the check depends neither on where the pages break nor on the order of the
// rows within a group.
LectureJournal LireJournal(const QString& Pdf, const std::map<QString, int>& Montants)
{
    LectureJournal l;
    for (const QList<MotPdf>& page : qeltest::MotsParPage(Pdf)) {
        // Pages are taken in order and the markers of a page from top to bottom, so the lists
        // follow the printed order and compare directly with a query sorted by the break fields.
        l.TotauxSal += ValeursApres(page, QStringLiteral("TSAL"));
        l.TotauxEtab += ValeursApres(page, QStringLiteral("TETAB"));
        int somme = 0;
        for (const MotPdf& m : page) {
            // Headings, break values and amounts are not keys of the map and are skipped; a word
            // that is a code marks one printed row.
            const auto it = Montants.find(m.Texte);
            if (it == Montants.end())
                continue;
            ++l.LignesLues;
            somme += it->second;
            // The amount printed on the row is the row's.
            if (ValeursApres(page, m.Texte).value(0) != QString::number(it->second))
                ++l.PagesFausses;
        }
        // The whole list is compared, so a page with no TPAGE footer, or with two, counts as wrong
        // just like one with a bad sum.
        if (ValeursApres(page, QStringLiteral("TPAGE")) != QStringList{QString::number(somme)})
            ++l.PagesFausses;
    }
    return l;
}

// The usual path is BaseLignes for the data, EtatSimple for the template, Charger to write it and
// read it back, then ImprimerPages to print and list what was placed. The base has to exist before
// Charger, which opens the data source.
class PaginationVEQTest : public qeltest::EssaiMoteurVEQ
{
protected:
    // Prints the state to the page files "pages.veqN" of the test's folder.
    QList<QStringList> ImprimerPages(TImpressionVEQ& Etat, bool Composants = false)
    {
        // Pages of an earlier print are deleted first, up to the first missing number. Without
        // this the one-page case that follows the three-page case in RupturesEtBandes would read
        // two old pages as its own.
        for (int n = 1; QFile::remove(Chemin(QStringLiteral("pages.veq%1").arg(n))); ++n) { }
        // The destination stays set on the state, so a test that prints elsewhere afterwards has
        // to set its own again.
        Etat.SetDestImp(diFichiers);
        Etat.SetFichierDestination(Chemin(QStringLiteral("pages")));
        Etat.Imprimer();
        return PagesFichiers(Chemin(QStringLiteral("pages")), Composants);
    }

    // A table T of N rows (CODE 'L01'... as key, GRP the group of 3).
    void BaseLignes(int N)
    {
        QStringList lignes;
        // The code has two digits so that text order is row order up to 99 rows. The group is a
        // whole division: rows 1 to 3 give G1, 4 to 6 give G2, row 7 gives G3.
        for (int i = 1; i <= N; ++i)
            lignes << QStringLiteral("'L%1', 'G%2'").arg(i, 2, 10, QLatin1Char('0')).arg((i - 1) / 3 + 1);
        // The second argument is the structure text that goes with the table; its two columns and
        // its key have to agree with the CREATE TABLE above.
        CreerBase("CREATE TABLE T (CODE VARCHAR(10) PRIMARY KEY, GRP VARCHAR(10));\n"
                      + Inserer(QStringLiteral("T"), lignes),
                  "#STRUCTURE - VERSION:1\nT;CODE;VARCHAR;10;N;O;\nT;GRP;VARCHAR;10;O;N;\n#INDEX\n"
                  "T;PrimaryKey;P;CODE;A\n");
    }

    // Header H, detail D and footer F of those heights over T, named.
    GabaritVEQ EtatSimple(int Entete, int Detail, int Pied)
    {
        GabaritVEQ g;
        g.Header.SetAlias(QStringLiteral("ETATS"));
        g.Header.SetTable(QStringLiteral("T"));
        g.Bande(tbHautDePage, Entete).SetNom(QStringLiteral("H"));
        TCBande& d = g.Bande(tbDetail, Detail);
        d.SetNom(QStringLiteral("D"));
        // The only printed text of this template is the row's code, which is how the tests tell in
        // a PDF which row stands on which page.
        g.Rubrique(d, 10, 0, QStringLiteral("CODE"));
        g.Bande(tbBasDePage, Pied).SetNom(QStringLiteral("F"));
        return g;
    }

    std::unique_ptr<TImpressionVEQ> Charger(const GabaritVEQ& G, const QString& Nom)
    {
        // The template goes through a file and back, so each test also depends on the format's
        // writer and reader, not just on the engine.
        G.Ecrire(Chemin(Nom));
        auto etat = std::make_unique<TImpressionVEQ>();
        etat->SetFichierSource(Chemin(Nom));
        etat->Charger();
        // Opened here rather than left to the print, so that a caller can reach the data set
        // through Donnees() before printing.
        etat->InitialiserSourceDeDonnees();
        return etat;
    }
};

// Page body 1078, footer 100, detail 50: a detail placed at 928 ends on
// the footer's top and fits; at 929 the footer prints at 978, the filler
// takes 929 to 978, and the next page begins with the header and the band.
TEST_F(PaginationVEQTest, ExempleDuCorpsDePage)
{
    struct Cas
    {
        const char* Nom;
        int Entete;
        int Lignes;
        QList<QStringList> Attendu;
    };
    // Builds the start of an expected page: the header at 0, then N details 50 apart from the
    // header's bottom. With a header of 78 the 18th detail stands at 78 + 50 * 17 = 928.
    const auto details = [](int Entete, int N) {
        QStringList l{QStringLiteral("H@0")};
        for (int k = 0; k < N; ++k)
            l << QStringLiteral("D@%1").arg(Entete + 50 * k);
        return l;
    };
    // In the first case 18 details end exactly on 978, so page 1 has no filler; on page 2 one
    // detail ends at 128 and the filler is 978 - 128 = 850. In the second, 17 details end at 929
    // and the 18th would reach 979. When a detail overflows, the footer is recorded before the
    // filler; at the end of the data the filler comes first.
    const Cas cas[] = {
        {"928 tient",
         78,
         19,
         {details(78, 18) << QStringLiteral("F@978"),
          details(78, 1) << QStringLiteral("+850@128") << QStringLiteral("F@978")}},
        {"929 passe à la page",
         79,
         18,
         {details(79, 17) << QStringLiteral("F@978") << QStringLiteral("+49@929"),
          details(79, 1) << QStringLiteral("+849@129") << QStringLiteral("F@978")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        BaseLignes(c.Lignes);
        auto etat = Charger(EtatSimple(c.Entete, 50, 100), QStringLiteral("exemple.veq"));
        EXPECT_EQ(ImprimerPages(*etat), c.Attendu);
        EXPECT_EQ(etat->NbPagesReel(), 2);

        // The same on paper: the row that no longer fits heads page 2, just
        // under the header, where the first row of page 1 stands.
        const QString pdf = Chemin(QStringLiteral("exemple.pdf"));
        // The PDF printer is a shared object, so its file name has to be set before each print
        // that goes to it.
        QELImprimantes::PDFPartage().SetFileName(pdf);
        etat->SetDestImp(diPDF);
        // The same loaded state prints a second time, so this also needs a print to start again
        // from the first row.
        etat->Imprimer();
        const QList<QList<MotPdf>> pages = qeltest::MotsParPage(pdf);
        ASSERT_EQ(pages.size(), 2);
        // Gives the word's height on the page, or -1 when it is absent; the checks below use the
        // sign to tell present from absent.
        const auto y = [](const QList<MotPdf>& Page, const QString& Mot) {
            for (const MotPdf& m : Page)
                if (m.Texte == Mot)
                    return m.Y;
            return -1.0;
        };
        // The last row of each case is the one that overflows: L19 in the first, L18 in the
        // second. It has to be missing from page 1 while the row before it is there.
        const QString suivante = QStringLiteral("L%1").arg(c.Lignes, 2, 10, QLatin1Char('0'));
        EXPECT_LT(y(pages.at(0), suivante), 0);
        EXPECT_GT(y(pages.at(0), QStringLiteral("L%1").arg(c.Lignes - 1, 2, 10, QLatin1Char('0'))), 0);
        EXPECT_NEAR(y(pages.at(1), suivante), y(pages.at(0), QStringLiteral("L01")), 0.1);

        // Printing to no destination still has to lay out the pages, and must find as many as the
        // PDF holds.
        etat->SetDestImp(diNeant);
        etat->Imprimer();
        EXPECT_EQ(etat->NbPagesReel(), qeltest::NbPagesPdfinfo(pdf));
        EXPECT_EQ(TPrinterPrevu::Cache().PageCount(), 2);
        // The next case creates table T again, so the base goes away here. The state is released
        // first because its data source is open on that base; the file is removed last, once
        // nothing holds it.
        etat.reset();
        Base.reset();
        QFile::remove(FichierBase());
    }
}

TEST_F(PaginationVEQTest, SansEnregistrement)
{
    // No rows at all, but the table and its structure exist, so the state opens normally and
    // simply finds nothing to print.
    BaseLignes(0);
    // Without breaks: the filler from the top and the footer, no header;
    // the stamp once, at its own place.
    auto etat = Charger(EtatSimple(80, 50, 100), QStringLiteral("vide.veq"));
    auto* tampon = new TCTampon;
    tampon->SetCaption(QStringLiteral("COPIE"));
    tampon->SetBounds(300, 85, 100, 30);
    etat->AffilierComposant(tampon);
    // The footer is 100 high, so its top is 1078 - 100 = 978 and the filler covers all the space
    // above it. The second argument below asks for the components, without which the stamp would
    // not be listed.
    const QList<QStringList> attendu{{QStringLiteral("+978@0"), QStringLiteral("F@978"), QStringLiteral("COPIE@85")}};
    EXPECT_EQ(ImprimerPages(*etat, true), attendu);

    // With a break level: level 1 still prints once.
    GabaritVEQ g = EtatSimple(80, 50, 100);
    // Breaks have to stand around the detail, so the bands are built anew and only the header,
    // with its alias and table, is taken over from the simple template.
    GabaritVEQ r;
    r.Header = g.Header;
    r.Bande(tbHautDePage, 80).SetNom(QStringLiteral("H"));
    r.Rupture(30, QStringLiteral("GRP")).SetNom(QStringLiteral("R"));
    r.Bande(tbDetail, 50).SetNom(QStringLiteral("D"));
    r.FinRupture(20).SetNom(QStringLiteral("FR"));
    r.Bande(tbBasDePage, 100).SetNom(QStringLiteral("F"));
    auto ruptures = Charger(r, QStringLiteral("vide_ruptures.veq"));
    // The start band goes from 80 to 110 and the end band from 110 to 130, with no detail between
    // them; the filler takes the remaining 978 - 130 = 848. Unlike the state without breaks, this
    // one does print its header.
    EXPECT_EQ(ImprimerPages(*ruptures), (QList<QStringList>{{"H@0", "R@80", "FR@110", "+848@130", "F@978"}}));
}

// On a band state a stamp prints once a page at its own place, never with
// the band it lies on.
TEST_F(PaginationVEQTest, TamponUneFoisParPage)
{
    // Between the header's bottom at 80 and the footer at 978 there is room for 17 details of 50,
    // so 45 rows make pages of 17, 17 and 11.
    BaseLignes(45);
    auto etat = Charger(EtatSimple(80, 50, 100), QStringLiteral("tampon.veq"));
    auto* tampon = new TCTampon;
    tampon->SetCaption(QStringLiteral("COPIE"));
    // At 85 the stamp lies over the first detail, which goes from 80 to 130. Were it printed as
    // part of that band, it would come back with each row.
    tampon->SetBounds(300, 85, 100, 30);
    etat->AffilierComposant(tampon);
    const QList<QStringList> pages = ImprimerPages(*etat, true);
    ASSERT_EQ(pages.size(), 3);
    for (const QStringList& p : pages)
        EXPECT_EQ(p.filter(QStringLiteral("COPIE")), QStringList{QStringLiteral("COPIE@85")});
}

TEST_F(PaginationVEQTest, RupturesEtBandes)
{
    BaseLignes(7); // G1: L01-L03, G2: L04-L06, G3: L07
    struct Cas
    {
        const char* Nom;
        bool Lecture;
        bool NouvellePage;
        bool Enfant;
        QString Masque; // the detail of this row is masked
        QList<QStringList> Attendu;
    };
    // The footer of 130 starts at 948. Simple case: the bands end at 270, leaving 678. With
    // Lecture each group shows one detail fewer, so the group of one row shows none. With
    // NouvellePage each group has its page, and the filler is recorded before the footer, unlike
    // on an overflow. In the last case the masked detail takes no height but its child band still
    // prints, hence E@80 then E@85.
    const Cas cas[] = {
        {"simple",
         false,
         false,
         false,
         QString(),
         {{"H@0", "R@40", "D@60", "D@80", "D@100", "FR@120", "R@130", "D@150", "D@170", "D@190", "FR@210", "R@220",
           "D@240", "FR@260", "+678@270", "F@948"}}},
        {"lecture",
         true,
         false,
         false,
         QString(),
         {{"H@0", "R@40", "D@60", "D@80", "FR@100", "R@110", "D@130", "D@150", "FR@170", "R@180", "FR@200", "+738@210",
           "F@948"}}},
        {"nouvelle page",
         false,
         true,
         false,
         QString(),
         {{"H@0", "R@40", "D@60", "D@80", "D@100", "FR@120", "+818@130", "F@948"},
          {"H@0", "R@40", "D@60", "D@80", "D@100", "FR@120", "+818@130", "F@948"},
          {"H@0", "R@40", "D@60", "FR@80", "+858@90", "F@948"}}},
        {"bande enfant, détail masqué",
         false,
         false,
         true,
         QStringLiteral("L02"),
         {{"H@0",   "R@40",  "D@60",  "E@80",  "E@85",   "D@90",  "E@110", "FR@115", "R@125",  "D@145",    "E@165",
           "D@170", "E@190", "D@195", "E@215", "FR@220", "R@230", "D@250", "E@270",  "FR@275", "+663@285", "F@948"}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        GabaritVEQ g;
        g.Header.SetAlias(QStringLiteral("ETATS"));
        g.Header.SetTable(QStringLiteral("T"));
        g.Bande(tbHautDePage, 40).SetNom(QStringLiteral("H"));
        TCRupture& r = g.Rupture(20, QStringLiteral("GRP"), c.Lecture, c.NouvellePage);
        r.SetNom(QStringLiteral("R"));
        g.Bande(tbDetail, 20).SetNom(QStringLiteral("D"));
        if (c.Enfant)
            g.Bande(tbEnfant, 5).SetNom(QStringLiteral("E"));
        g.FinRupture(10).SetNom(QStringLiteral("FR"));
        g.Bande(tbBasDePage, 130).SetNom(QStringLiteral("F"));
        auto etat = Charger(g, QStringLiteral("ruptures.veq"));
        // Available because Charger has already opened the data source; the pointer belongs to the
        // state and is used only while the state lives.
        TDataSet* donnees = etat->Donnees();
        // Called for each band before it prints, with the data set on the current row. It never
        // sets the mask back to false, yet the detail of L03 is expected at 90: masking must last
        // for one printing of the band only.
        if (!c.Masque.isEmpty())
            etat->SurImprimerBande = [&c, donnees](TCBande& B) {
                if (B.Nom() == QStringLiteral("D")
                    && donnees->FieldByName(QStringLiteral("CODE"))->AsString() == c.Masque)
                    B.SetMasquer(true);
            };
        EXPECT_EQ(ImprimerPages(*etat), c.Attendu);
    }
}

TEST_F(PaginationVEQTest, ValeursDeRuptureVides)
{
    // Either field can be empty: rows 1 and 2 have only A, rows 3 and 4 only B, and row 5 has "AB"
    // in A. Sorted by A then B, the rows come as 3, 4, 1, 2, 5.
    CreerBase("CREATE TABLE T (CODE VARCHAR(10) PRIMARY KEY, A VARCHAR(10), B VARCHAR(10));\n"
              "INSERT INTO T VALUES ('1', 'A', ''), ('2', 'A', ''), ('3', '', 'B'), ('4', '', 'B'), ('5', 'AB', '');");
    GabaritVEQ g;
    g.Header.SetAlias(QStringLiteral("ETATS"));
    g.Header.SetTable(QStringLiteral("T"));
    g.Bande(tbHautDePage, 40).SetNom(QStringLiteral("H"));
    g.Rupture(20, QStringLiteral("A")).SetNom(QStringLiteral("RA"));
    g.Rupture(20, QStringLiteral("B")).SetNom(QStringLiteral("RB"));
    g.Bande(tbDetail, 20).SetNom(QStringLiteral("D"));
    // The end bands close in the reverse order of the start bands: B, the inner level, before A.
    g.FinRupture(10).SetNom(QStringLiteral("FB"));
    g.FinRupture(10).SetNom(QStringLiteral("FA"));
    g.Bande(tbBasDePage, 40).SetNom(QStringLiteral("F"));
    auto etat = Charger(g, QStringLiteral("cles.veq"));
    // Empty values make groups of their own: '' then 'A' then 'AB'.
    QStringList groupes;
    // Only the start bands and the details are kept, without their places, because the test is
    // about grouping. Reading the first page is enough: the bands add up to 40 + 3 * 60 + 5 * 20 =
    // 320, far above the footer.
    for (const QString& b : ImprimerPages(*etat).value(0))
        if (b.startsWith(QStringLiteral("RA@")) || b.startsWith(QStringLiteral("RB@"))
            || b.startsWith(QStringLiteral("D@")))
            groupes << b.section(u'@', 0, 0);
    // Three groups of 2, 2 and 1 rows. Both start bands print for each group, since A changes each
    // time and a change of the outer level opens the inner one again.
    EXPECT_EQ(groupes, (QStringList{"RA", "RB", "D", "D", "RA", "RB", "D", "D", "RA", "RB", "D"}));
}

TEST_F(PaginationVEQTest, ZoneCommentaireSurNouvellePage)
{
    BaseLignes(16);
    const QString cmt = Chemin(QStringLiteral("note.cmt"));
    QFile f(cmt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Note de fin\\par}");
    f.close();
    GabaritVEQ g = EtatSimple(80, 50, 100);
    // The folder and the file name of the comment are two separate settings of the header.
    g.Header.SetCheminCom(Dossier.path());
    g.Header.SetFichierCom(QStringLiteral("note.cmt"));
    auto etat = Charger(g, QStringLiteral("note.veq"));
    // 16 rows end at 880: 98 pixels are left, less than an eighth of 1078,
    // so the zone takes the whole body of a new page.
    const QList<QStringList> pages = ImprimerPages(*etat);
    ASSERT_EQ(pages.size(), 2);
    // The page is closed as on an overflow, footer first; the filler then covers the 98 pixels
    // between the last row and the footer.
    EXPECT_EQ(pages.at(0).mid(pages.at(0).size() - 2), (QStringList{"F@978", "+98@880"}));
    // Printed again with the components, since the zone is not a band and is missing from the
    // first list. It starts at 80, under the header, on a filler of 978 - 80 = 898.
    EXPECT_EQ(ImprimerPages(*etat, true).at(1), (QStringList{"H@0", "+898@80", "zone@80", "F@978"}));
}

// A base of the user's whose name ends in ".sqlite" (which the data layer
// would take for an Access base), with no structure file beside it: opened
// with the SQLite engine, its table found from the base itself, and nothing
// written beside it.
TEST_F(PaginationVEQTest, UneBaseSQLiteSansFichierDeStructure)
{
    const QString base = Chemin(QStringLiteral("clients.sqlite"));
    QStringList lignes;
    for (int i = 1; i <= 5; ++i)
        lignes << QStringLiteral("'L%1', 'G', %2").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    // The base is made with the command-line tool rather than with CreerBase, so that the test
    // controls exactly which files stand beside it.
    qeltest::ExecuterCommande(QStringLiteral("sqlite3"), {base},
                              "CREATE TABLE T (CODE VARCHAR(10) PRIMARY KEY, GRP TEXT, N INTEGER NOT NULL);\n"
                                  + Inserer(QStringLiteral("T"), lignes));
    EtatSimple(40, 20, 40).Ecrire(Chemin(QStringLiteral("sansstruct.veq")));
    const QString pdf = Chemin(QStringLiteral("sansstruct.pdf"));
    // One page is enough: a header of 40 and five details of 20 end at 140.
    EXPECT_EQ(
        Rendu({Chemin(QStringLiteral("sansstruct.veq")), QStringLiteral("--alias"), QStringLiteral("ETATS=") + base,
               QStringLiteral("--dest"), QStringLiteral("pdf"), QStringLiteral("--out"), pdf}),
        1);
    // The template prints no text but the codes, so the words starting with L are the rows, in the
    // order of the page.
    QStringList codes;
    for (const QList<MotPdf>& page : qeltest::MotsParPage(pdf))
        for (const MotPdf& m : page)
            if (m.Texte.startsWith(u'L'))
                codes << m.Texte;
    EXPECT_EQ(codes, (QStringList{"L01", "L02", "L03", "L04", "L05"}));
    // Looks at the whole folder after the render, so a structure file written under another base
    // name would be found as well.
    EXPECT_EQ(QDir(Dossier.path()).entryList({QStringLiteral("*.STRUCT")}, QDir::Files), QStringList());
}

TEST_F(PaginationVEQTest, PixelSeparateurSurLEnregistreur)
{
    BaseLignes(5);
    GabaritVEQ g;
    g.Header.SetAlias(QStringLiteral("ETATS"));
    g.Header.SetTable(QStringLiteral("T"));
    g.Texte(g.Bande(tbHautDePage, 40), 10, 10, QStringLiteral("Liste grise"));
    // Only the detail has a colour of its own, which lets its rows be told from the header and the
    // footer by colour alone.
    g.Rubrique(g.Bande(tbDetail, 20, QColor(0xC0, 0xC0, 0xC0)), 10, 2, QStringLiteral("CODE"));
    g.Texte(g.Bande(tbBasDePage, 40), 10, 10, QStringLiteral("Pied"));
    g.Ecrire(Chemin(QStringLiteral("gris.veq")));
    // Given without an extension: the tool adds the page number and the picture's suffix, as the
    // name opened below shows.
    const QString image = Chemin(QStringLiteral("gris"));
    ASSERT_EQ(
        Rendu({Chemin(QStringLiteral("gris.veq")), QStringLiteral("--alias"), QStringLiteral("ETATS=") + FichierBase(),
               QStringLiteral("--dest"), QStringLiteral("prevu"), QStringLiteral("--out"), image}),
        1);
    const QImage page(image + QStringLiteral("_pg1.png"));
    ASSERT_FALSE(page.isNull());
    // The grey bands down the page's right edge: each placed 21 pixels
    // below the previous one (its 20 and the separator pixel), the first
    // one pixel below the white header; then the filler, in the detail's
    // colour, down to the footer. (A band's box leaves out its last row.)
    QList<std::pair<int, int>> bandes;
    bool gris = false;
    // Reads one column of pixels at x = 740, far from the codes printed at 10, so that no letter
    // cuts a band in two. A run starts where grey follows another colour and grows by one for each
    // grey pixel; gris remembers the pixel above.
    for (int y = 0; y < page.height(); ++y) {
        const bool g2 = page.pixelColor(740, y) == QColor(0xC0, 0xC0, 0xC0);
        if (g2 && !gris)
            bandes.append({y, 0});
        if (g2)
            ++bandes.last().second;
        gris = g2;
    }
    // The first band starts at 40 + 1 = 41 and the next ones follow by 21: 62, 83, 104, 125. Each
    // is 20 high and shows 19 grey pixels. The filler starts at 146 and stops before the footer's
    // top, 1078 - 40 = 1038, which leaves 891.
    const QList<std::pair<int, int>> attendu{{41, 19}, {62, 19}, {83, 19}, {104, 19}, {125, 19}, {146, 1038 - 146 - 1}};
    EXPECT_EQ(bandes, attendu);
}

TEST_F(PaginationVEQTest, JournalTotauxEtPages)
{
    CreerBase(SqlJournal());
    EcrireJournal(Chemin(QStringLiteral("journal.veq")));
    const QString pdf = Chemin(QStringLiteral("journal.pdf"));
    const QStringList alias{QStringLiteral("--alias"), QStringLiteral("ETATS=") + FichierBase()};
    const int pages =
        Rendu(QStringList{Chemin(QStringLiteral("journal.veq"))} + alias
              + QStringList{QStringLiteral("--dest"), QStringLiteral("pdf"), QStringLiteral("--out"), pdf});
    // With a single page the footer sums and the group totals that run over a page break would not
    // be put to the test.
    EXPECT_GE(pages, 2);
    EXPECT_EQ(qeltest::NbPagesPdfinfo(pdf), pages);
    // Counting without producing a file has to give the number of pages the PDF really has.
    EXPECT_EQ(Rendu(QStringList{Chemin(QStringLiteral("journal.veq"))} + alias
                    + QStringList{QStringLiteral("--dest"), QStringLiteral("count")}),
              pages);

    std::map<QString, int> montants;
    // Each line of the output is "code|amount". The size of this map is compared with the number
    // of printed rows, so each row has to make one entry of its own.
    for (const QString& l : Sqlite(QStringLiteral("SELECT CODE, MONTANT FROM JOURNAL62")).split(u'\n'))
        montants[l.section(u'|', 0, 0)] = l.section(u'|', 1, 1).toInt();
    const LectureJournal l = LireJournal(pdf, montants);
    EXPECT_EQ(l.LignesLues, static_cast<int>(montants.size()));
    EXPECT_EQ(l.PagesFausses, 0);
    // The query sorts like the breaks, so the sums are compared one by one in printed order. The
    // employee with an empty code sorts first in establishment E3.
    EXPECT_EQ(l.TotauxSal,
              Sqlite(QStringLiteral("SELECT SUM(MONTANT) FROM JOURNAL62 GROUP BY ETAB, SAL ORDER BY ETAB, SAL"))
                  .split(u'\n'));
    EXPECT_EQ(l.TotauxEtab,
              Sqlite(QStringLiteral("SELECT SUM(MONTANT) FROM JOURNAL62 GROUP BY ETAB ORDER BY ETAB")).split(u'\n'));
}

TEST_F(PaginationVEQTest, NumeroDePageGlobal)
{
    // Details of 50 between 40 and 1038 make 19 rows a page, so 30 rows fill one page and start a
    // second.
    BaseLignes(30);
    GabaritVEQ g = EtatSimple(40, 50, 40);
    TCBande& entete = g.BandeN(1);
    // Each number has its own marker on its left. ValeursApres takes the nearest word on the
    // right, so PageG reads the value at 200 and not the one at 600.
    g.Texte(entete, 10, 10, QStringLiteral("PageG"));
    g.Systeme(entete, 200, 10, QStringLiteral("PAGE(G)"));
    g.Texte(entete, 400, 10, QStringLiteral("PageL"));
    g.Systeme(entete, 600, 10, QStringLiteral("PAGE(L)"));
    g.Ecrire(Chemin(QStringLiteral("pageg.veq")));
    const QString pdf = Chemin(QStringLiteral("pageg.pdf"));
    ASSERT_EQ(Rendu({Chemin(QStringLiteral("pageg.veq")), QStringLiteral("--alias"),
                     QStringLiteral("ETATS=") + FichierBase(), QStringLiteral("--nb-pages-avant"), QStringLiteral("3"),
                     QStringLiteral("--dest"), QStringLiteral("pdf"), QStringLiteral("--out"), pdf}),
              2);
    const QList<QList<MotPdf>> pages = qeltest::MotsParPage(pdf);
    ASSERT_EQ(pages.size(), 2);
    // With 3 pages declared before this state, the global number starts at 3 + 1 = 4, while the
    // local one still counts from 1.
    EXPECT_EQ(ValeursApres(pages.at(0), QStringLiteral("PageG")), QStringList{"4"});
    EXPECT_EQ(ValeursApres(pages.at(1), QStringLiteral("PageG")), QStringList{"5"});
    EXPECT_EQ(ValeursApres(pages.at(1), QStringLiteral("PageL")), QStringList{"2"});
}

TEST_F(PaginationVEQTest, EtatsFondDePage)
{
    BaseLignes(4);
    // 120 lines of text: more than one page.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    // The numbers have three digits so that the order of the words as text is the order of the
    // lines, which the sort check below relies on.
    for (int i = 1; i <= 120; ++i)
        rtf += QStringLiteral("Ligne%1\\par ").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    rtf += "}";
    QFile f(Chemin(QStringLiteral("long.cmt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rtf);
    f.close();

    // Writes a state made of a single background band as high as the page, under the given access
    // type, and returns its path. The code stands near the bottom, at 1040, well away from the
    // start of a comment.
    const auto ecrire = [this](TTypeAcces Acces, bool Commentaire, const QString& Nom) {
        GabaritVEQ g;
        g.Header.SetTypeAcces(Acces);
        g.Header.SetAlias(QStringLiteral("ETATS"));
        g.Header.SetTable(QStringLiteral("T"));
        if (Commentaire) {
            g.Header.SetCheminCom(Dossier.path());
            g.Header.SetFichierCom(QStringLiteral("long.cmt"));
        }
        TCBande& fond = g.Bande(tbFDP, 1078);
        g.Rubrique(fond, 600, 1040, QStringLiteral("CODE"));
        g.Ecrire(Chemin(Nom));
        return Chemin(Nom);
    };
    const QStringList alias{QStringLiteral("--alias"), QStringLiteral("ETATS=") + FichierBase()};
    struct Cas
    {
        const char* Nom;
        TTypeAcces Acces;
        bool Commentaire;
    };
    const Cas cas[] = {
        {"taNormal", taNormal, false}, {"taEnreg", taEnreg, false}, {"taCommentaire", taCommentaire, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString etat = ecrire(c.Acces, c.Commentaire, QString::fromLatin1(c.Nom) + QStringLiteral(".veq"));
        const QString pdf = Chemin(QString::fromLatin1(c.Nom) + QStringLiteral(".pdf"));
        const int pages =
            Rendu(QStringList{etat} + alias
                  + QStringList{QStringLiteral("--dest"), QStringLiteral("pdf"), QStringLiteral("--out"), pdf});
        EXPECT_EQ(qeltest::NbPagesPdfinfo(pdf), pages);
        EXPECT_EQ(Rendu(QStringList{etat} + alias + QStringList{QStringLiteral("--dest"), QStringLiteral("count")}),
                  pages);
        const QStringList textes = qeltest::PagesTexte(pdf);
        if (c.Acces == taNormal) {
            // With normal access each row has a page of its own: 4 rows, 4 pages, with L01 on the
            // first and L04 on the last.
            EXPECT_EQ(pages, Sqlite(QStringLiteral("SELECT COUNT(*) FROM T")).toInt());
            for (int i = 0; i < textes.size(); ++i)
                EXPECT_TRUE(textes.at(i).contains(QStringLiteral("L%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
        } else if (c.Acces == taEnreg) {
            // The same table of 4 rows gives a single page here: this access type prints one
            // record and does not go through the table.
            EXPECT_EQ(pages, 1);
        } else {
            // Every line once, in order, over as many pages as it takes.
            EXPECT_GE(pages, 2);
            QStringList lignes;
            static const QRegularExpression mot(QStringLiteral("Ligne\\d{3}"));
            for (const QString& t : textes)
                for (auto it = mot.globalMatch(t); it.hasNext();)
                    lignes << it.next().captured(0);
            // Stops the test when the count is wrong, because first() and last() below need a list
            // that is not empty.
            ASSERT_EQ(lignes.size(), 120);
            EXPECT_EQ(lignes.first(), QStringLiteral("Ligne001"));
            EXPECT_EQ(lignes.last(), QStringLiteral("Ligne120"));
            EXPECT_TRUE(std::is_sorted(lignes.begin(), lignes.end()));
            EXPECT_TRUE(textes.last().contains(QStringLiteral("Ligne120")));
        }
    }
    // taCommentaire without a comment zone.
    QByteArray sortie;
    // Lancer is called directly because the tool is expected to fail here, and Rendu would report
    // any exit code but 0 as a test failure.
    const qeltest::Sortie s =
        Lancer(Veqtool(),
               QStringList{QStringLiteral("render"), ecrire(taCommentaire, false, QStringLiteral("sans.veq"))} + alias
                   + QStringList{QStringLiteral("--dest"), QStringLiteral("count")});
    EXPECT_EQ(s.Code, 1);
    EXPECT_TRUE(s.Texte.contains("Erreur le fichier doit comporter une zone de commentaires !")) << s.Texte.constData();
}

TEST_F(PaginationVEQTest, FichiersDePagesEtImagesVectorielles)
{
    // One amount has decimals and the other has none; the first is the one whose raw and formatted
    // forms differ.
    CreerBase("CREATE TABLE T (CODE VARCHAR(10) PRIMARY KEY, MONTANT REAL);\n"
              "INSERT INTO T VALUES ('L01', 1234.5), ('L02', 7);",
              "#STRUCTURE - VERSION:1\nT;CODE;VARCHAR;10;N;O;\nT;MONTANT;FLOAT;8;O;N;\n#INDEX\n"
              "T;PrimaryKey;P;CODE;A\n");
    GabaritVEQ g;
    g.Header.SetAlias(QStringLiteral("ETATS"));
    g.Header.SetTable(QStringLiteral("T"));
    g.Bande(tbHautDePage, 40);
    TCBande& d = g.Bande(tbDetail, 30);
    g.Rubrique(d, 10, 5, QStringLiteral("CODE"));
    // The monetary type is what makes the printed form differ from the stored one: 1234.5 is shown
    // with two decimals and a space between the thousands.
    g.Rubrique(d, 200, 5, QStringLiteral("MONTANT")).SetTypeChamp(tcMonnetaire);
    g.Bande(tbBasDePage, 40);
    g.Ecrire(Chemin(QStringLiteral("montants.veq")));
    const QStringList base{Chemin(QStringLiteral("montants.veq")), QStringLiteral("--alias"),
                           QStringLiteral("ETATS=") + FichierBase()};

    const QString fichiers = Chemin(QStringLiteral("Etat"));
    ASSERT_EQ(
        Rendu(base + QStringList{QStringLiteral("--dest"), QStringLiteral("pages"), QStringLiteral("--out"), fichiers}),
        1);
    EXPECT_TRUE(QFileInfo::exists(fichiers + QStringLiteral(".veq1")));
    // Two rows fit on one page, so a second file would mean an extra page.
    EXPECT_FALSE(QFileInfo::exists(fichiers + QStringLiteral(".veq2")));
    const qeltest::Sortie dump = Lancer(Veqtool(), {QStringLiteral("dump"), fichiers + QStringLiteral(".veq1")});
    ASSERT_EQ(dump.Code, 0) << dump.Texte.constData();
    // The page file holds the raw value, the PDF the formatted one.
    EXPECT_TRUE(dump.Texte.contains("\"1234,5\"")) << dump.Texte.constData();
    EXPECT_FALSE(dump.Texte.contains("1 234,50"));
    const QString pdf = Chemin(QStringLiteral("montants.pdf"));
    ASSERT_EQ(Rendu(base + QStringList{QStringLiteral("--dest"), QStringLiteral("pdf"), QStringLiteral("--out"), pdf}),
              1);
    // Only the end of the amount is looked for, so the check does not depend on which kind of
    // space separates the thousands.
    EXPECT_TRUE(qeltest::PagesTexte(pdf).value(0).contains(QStringLiteral("234,50")));

    const QString svg = Chemin(QStringLiteral("vect"));
    // The destination is called "emf" but the pages come out as SVG files, one a page.
    ASSERT_EQ(Rendu(base + QStringList{QStringLiteral("--dest"), QStringLiteral("emf"), QStringLiteral("--out"), svg}),
              1);
    QFile page(svg + QStringLiteral("_pg1.svg"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Finding the code in the file's bytes also shows that the text is kept as text and not drawn
    // as outlines.
    EXPECT_TRUE(page.readAll().contains("L02"));
    EXPECT_FALSE(QFileInfo::exists(svg + QStringLiteral("_pg2.svg")));
}

// ---- The same renders on the private MariaDB server -------------------------------------------

class MariaDbPaginationVEQTest : public qeltest::EssaiMoteurVEQ
{
protected:
    void SetUp() override
    {
        EssaiMoteurVEQ::SetUp();
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        // A fatal failure here makes gtest skip the test's body but still run TearDown, which
        // therefore has to cope with a database that was never created.
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        NomBase = Serveur.CreateScratchDatabase(QStringLiteral("qeletat"));
    }
    void TearDown() override
    {
        // The name is empty when SetUp stopped before creating the database; dropping is then
        // skipped. The scratch database goes before the base class cleans up its own part.
        if (!NomBase.isEmpty())
            Serveur.DropDatabase(NomBase);
        EssaiMoteurVEQ::TearDown();
    }
    void Client(const QByteArray& Sql)
    {
        qeltest::SortieClientMariaDb(Serveur, NomBase, {QStringLiteral("-e"), QString::fromUtf8(Sql)});
    }
    // Same alias name as for SQLite, so one template file serves both engines and only the command
    // line tells them apart.
    QStringList Alias() const { return {QStringLiteral("--alias"), QStringLiteral("ETATS=mariadb:") + NomBase}; }

    qeltest::MariaDbServer Serveur;
    QString NomBase;
};

TEST_F(MariaDbPaginationVEQTest, JournalCommeSurSQLite)
{
    // Both engines are filled from the same SQL text, so a difference in the results comes from
    // the engine or its access, not from the data.
    CreerBase(SqlJournal());
    Client(SqlJournal());
    EcrireJournal(Chemin(QStringLiteral("journal.veq")));
    const QString pdfSqlite = Chemin(QStringLiteral("sqlite.pdf")), pdfMaria = Chemin(QStringLiteral("maria.pdf"));
    const QStringList etat{Chemin(QStringLiteral("journal.veq"))};
    const int pages =
        Rendu(etat
              + QStringList{QStringLiteral("--alias"), QStringLiteral("ETATS=") + FichierBase(),
                            QStringLiteral("--dest"), QStringLiteral("pdf"), QStringLiteral("--out"), pdfSqlite});
    EXPECT_EQ(Rendu(etat + Alias()
                    + QStringList{QStringLiteral("--dest"), QStringLiteral("pdf"), QStringLiteral("--out"), pdfMaria}),
              pages);
    EXPECT_EQ(Rendu(etat + Alias() + QStringList{QStringLiteral("--dest"), QStringLiteral("count")}), pages);
    // The expected amounts are read from the server itself, so the PDF is compared with what that
    // server holds.
    std::map<QString, int> montants;
    for (const QString& l :
         qeltest::LignesSqlMariaDb(Serveur, NomBase, QStringLiteral("SELECT CODE, MONTANT FROM JOURNAL62")))
        montants[l.section(u'|', 0, 0)] = l.section(u'|', 1, 1).toInt();
    const LectureJournal l = LireJournal(pdfMaria, montants);
    EXPECT_EQ(l.LignesLues, static_cast<int>(montants.size()));
    EXPECT_EQ(l.PagesFausses, 0);
    EXPECT_EQ(l.TotauxSal,
              qeltest::LignesSqlMariaDb(
                  Serveur, NomBase,
                  QStringLiteral("SELECT SUM(MONTANT) FROM JOURNAL62 GROUP BY ETAB, SAL ORDER BY ETAB, SAL")));
    EXPECT_EQ(l.TotauxEtab,
              qeltest::LignesSqlMariaDb(
                  Serveur, NomBase, QStringLiteral("SELECT SUM(MONTANT) FROM JOURNAL62 GROUP BY ETAB ORDER BY ETAB")));
    // The rows of a group come in the server's order, which the query does
    // not fix: the pages hold the same rows.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(pdfSqlite), qeltest::NbPagesPdfinfo(pdfMaria));
}

TEST_F(MariaDbPaginationVEQTest, PorteeLitteraleEtChampInconnu)
{
    // The establishment of C2 contains quotes and reads like a condition. It is the very text
    // given as the scope below.
    Client(
        "CREATE TABLE JOURNAL62 (CODE VARCHAR(10) PRIMARY KEY, ETAB VARCHAR(40), SAL VARCHAR(10), "
        "MONTANT INTEGER);"
        "INSERT INTO JOURNAL62 VALUES ('C1', 'E1', 'S', 1), ('C2', 'A\" OR \"1\"=\"1', 'S', 2), ('C3', 'A', 'S', 3);");
    // Only the establishment break is kept, the field whose value the scope gives.
    EcrireJournal(Chemin(QStringLiteral("portee.veq")), {QStringLiteral("ETAB")});
    const QString fichiers = Chemin(QStringLiteral("portee"));
    ASSERT_EQ(
        Rendu(QStringList{Chemin(QStringLiteral("portee.veq"))} + Alias()
              + QStringList{QStringLiteral("--portee"), QStringLiteral("A\" OR \"1\"=\"1"), QStringLiteral("--dest"),
                            QStringLiteral("pages"), QStringLiteral("--out"), fichiers}),
        1);
    QStringList codes;
    for (const QString& c : PagesFichiers(fichiers, true).value(0))
        if (c.startsWith(u'C'))
            codes << c.section(u'@', 0, 0);
    // Only C2 has exactly that establishment. If the quotes ended the value inside the statement,
    // the condition "1"="1" would hold for each row, and C1 and C3 would print as well.
    EXPECT_EQ(codes, QStringList{QStringLiteral("C2")});

    // An unknown break field is refused before any statement naming it.
    // The tool's connections are its own: only this run's statements of the
    // log, picked by what they name, count.
    const qeltest::JournalGeneralMariaDb journal(Serveur);
    EcrireJournal(Chemin(QStringLiteral("inconnu.veq")), {QStringLiteral("CHAMP_INCONNU_62")});
    const qeltest::Sortie s = Lancer(Veqtool(),
                                     QStringList{QStringLiteral("render"), Chemin(QStringLiteral("inconnu.veq"))}
                                         + Alias() + QStringList{QStringLiteral("--dest"), QStringLiteral("count")});
    EXPECT_EQ(s.Code, 1);
    EXPECT_TRUE(s.Texte.contains("CHAMP_INCONNU_62")) << s.Texte.constData();
    // Counts the logged queries since the start that contain the pattern. The last condition
    // leaves out the queries that read the log: they hold the searched text themselves and would
    // count as a match.
    const auto compter = [&](const QString& Motif) {
        return qeltest::LignesClientMariaDb(
                   Serveur,
                   QStringLiteral("SELECT COUNT(*) FROM mysql.general_log WHERE command_type = 'Query' AND "
                                  "event_time >= '%1' AND CONVERT(argument USING utf8mb4) LIKE '%%2%' AND "
                                  "CONVERT(argument USING utf8mb4) NOT LIKE '%general_log%'")
                       .arg(journal.Debut(), Motif))
            .value(0);
    };
    // A control for the next line: the run must have left at least one query of this form in the
    // log. With logging off, a count of zero for the unknown field would prove nothing.
    EXPECT_NE(compter(QStringLiteral("WHERE 1 = 0")), QStringLiteral("0")) << "journal général inactif";
    EXPECT_EQ(compter(QStringLiteral("CHAMP_INCONNU_62")), QStringLiteral("0"));
}

} // namespace
