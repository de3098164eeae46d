// The fixed-layout layer: how bands fall on pages (groups on new pages and
// reprinted, totals reset per group and per page, stretching text across
// pages, cancelled and child bands), the pages it signals, and printing a
// range in copies.
#include "reports/quickrep/PeintreQR.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/tests/OutilsPDF.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The texts of one page in reading order (top to bottom, left to right).
QStringList Textes(const TPageQR& Page)
{
    QList<TTexteQR> t = Page.Textes;
    // Sorted on a copy, so the page keeps its drawing order. Heights are compared exactly: two
    // texts form one line only when their Y is the same, and texts at the same point stay in the
    // order they were drawn.
    std::stable_sort(t.begin(), t.end(),
                     [](const TTexteQR& a, const TTexteQR& b) { return a.Y < b.Y || (a.Y == b.Y && a.X < b.X); });
    QStringList l;
    for (const TTexteQR& x : t)
        l << x.Texte;
    return l;
}

// Rows of (group, amount) read by row number.
struct TLignes
{
    QStringList Groupes;
    // Same length and same index as Groupes.
    QList<double> Montants;
};

// Groups A with 3 rows and B with 2 give A A A B B and the amounts 1.25, 2.5, 3.75, 1.25, 2.5. The
// amounts start again in each group, so a total carried over from the group before would show.
TLignes Lignes(const QList<QPair<QString, int>>& Groupes)
{
    TLignes l;
    for (const auto& [g, n] : Groupes)
        for (int i = 0; i < n; ++i) {
            l.Groupes << g;
            l.Montants << (i + 1) * 1.25;
        }
    return l;
}

// A report over the rows: a group per value with its footer (sum and count),
// a detail per row, the page's own count in the page footer.
void Construire(TQuickRep& R, const TLignes& L, bool NouvellePage, qreal HauteurDetail = 20)
{
    R.SetNombreLignes(int(L.Groupes.size()));
    R.AjouterBande(rbEntetePage, 20).Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("ENTETE"));
    R.AjouterBande(rbTitre, 20).Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("TITRE"));
    R.AjouterBande(rbEnteteColonnes, 20).Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("COLONNES"));
    // The rows are copied into each function because the report calls them in Preparer, after
    // Construire has returned. The value read at the current row is the group key, and a new value
    // closes the group and opens the next.
    TQRGroupe& g = R.AjouterGroupe(20, [L](TQuickRep& Q) { return QVariant(L.Groupes.value(Q.Ligne())); });
    g.NouvellePage = NouvellePage;
    // A group that runs onto another page prints its header again there.
    g.Reimprimer = true;
    g.Ajouter<TQRTexteDonnee>(QRectF(0, 0, 300, 16), [L](TQuickRep& Q) -> QString {
        return QStringLiteral("GROUPE ") + L.Groupes.value(Q.Ligne());
    });
    TQRBande& d = R.AjouterBande(rbDetail, HauteurDetail);
    d.Ajouter<TQRTexteDonnee>(QRectF(0, 0, 300, 16),
                              [L](TQuickRep& Q) -> QString { return QStringLiteral("D%1").arg(Q.Ligne()); });
    auto montant = [L](TQuickRep& Q) { return L.Montants.value(Q.Ligne()); };
    TQRBande& pied = g.Pied(20);
    // OnPrint receives the total already formatted, such as "7,50", and puts the group name before
    // it. The name is read at the current row, which must therefore still belong to the closing
    // group when its footer prints: "SOMME A", not "SOMME B". The report is held by reference, so
    // it must outlive its bands' functions.
    pied.Ajouter<TQRExpression>(QRectF(0, 0, 200, 16), montant, aqSomme).OnPrint = [L, &R](TQRTexteControle&,
                                                                                           QString& T) {
        T = QStringLiteral("SOMME ") + L.Groupes.value(R.Ligne()) + u' ' + T;
    };
    pied.Ajouter<TQRExpression>(QRectF(300, 0, 200, 16), montant, aqCompte).OnPrint =
        [](TQRTexteControle&, QString& T) { T = QStringLiteral("NB ") + T; };
    TQRBande& piedPage = R.AjouterBande(rbPiedPage, 20);
    // The same count as in the group footer, but reset by page: it gives the details of this page
    // whatever the groups do.
    piedPage.Ajouter<TQRExpression>(QRectF(0, 0, 200, 16), montant, aqCompte, rqPage).OnPrint =
        [](TQRTexteControle&, QString& T) { T = QStringLiteral("PAGE_NB ") + T; };
    // The number of pages is known only once they have all been laid out, yet the first page must
    // already carry it, as in "Page 1/3".
    piedPage.Ajouter<TQRDonneeSysteme>(QRectF(400, 0, 200, 16), dsPageSurNombre, QStringLiteral("Page "));
}

TEST(QuickRep, ChaqueGroupeSurSaPageAvecSesTotaux)
{
    TQuickRep r;
    const TLignes l = Lignes({{QStringLiteral("A"), 3}, {QStringLiteral("B"), 2}, {QStringLiteral("C"), 1}});
    Construire(r, l, true);
    // Connected before Preparer, since the pages are signalled while they are being made.
    QSignalSpy pages(&r, &TQuickRep::PageCreee);
    r.Preparer();
    ASSERT_EQ(r.NbPages(), 3);
    EXPECT_EQ(pages.count(), 3);
    // The signal carries the page number counted from 1, while Page() counts from 0.
    EXPECT_EQ(pages.at(2).at(0).toInt(), 3);
    // The title stands on the first page only, the page header and the column titles on each. The
    // sums start again per group: 1.25 + 2.5 + 3.75 = 7.50 for A, then 1.25 + 2.5 = 3.75 for B.
    const QStringList attendu[] = {
        {"ENTETE", "TITRE", "COLONNES", "GROUPE A", "D0", "D1", "D2", "SOMME A 7,50", "NB 3", "PAGE_NB 3", "Page 1/3"},
        {"ENTETE", "COLONNES", "GROUPE B", "D3", "D4", "SOMME B 3,75", "NB 2", "PAGE_NB 2", "Page 2/3"},
        {"ENTETE", "COLONNES", "GROUPE C", "D5", "SOMME C 1,25", "NB 1", "PAGE_NB 1", "Page 3/3"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(Textes(r.Page(i)), attendu[i]);
    }
    // Prepared again, the same pages: totals start from zero.
    r.Preparer();
    EXPECT_EQ(Textes(r.Page(0)), attendu[0]);
}

TEST(QuickRep, UnGroupeQuiDebordeReimprimeSonEnteteEtLePiedCompteSaPage)
{
    TQuickRep r;
    // A4 body 1047 high: 20 header + 20 title + 20 columns + 20 group, 20 footer.
    const TLignes l = Lignes({{QStringLiteral("A"), 60}});
    Construire(r, l, false);
    r.Preparer();
    ASSERT_EQ(r.NbPages(), 2);
    const QStringList p1 = Textes(r.Page(0));
    const QStringList p2 = Textes(r.Page(1));
    EXPECT_EQ(p1.mid(0, 4), (QStringList{"ENTETE", "TITRE", "COLONNES", "GROUPE A"}));
    EXPECT_EQ(p2.mid(0, 3), (QStringList{"ENTETE", "COLONNES", "GROUPE A"}));
    // The pattern keeps the detail lines alone. The split is counted rather than fixed, so the
    // checks below hold wherever the page breaks.
    const int surP1 = int(p1.filter(QRegularExpression(QStringLiteral("^D\\d+$"))).size());
    const int surP2 = int(p2.filter(QRegularExpression(QStringLiteral("^D\\d+$"))).size());
    EXPECT_EQ(surP1 + surP2, 60);
    EXPECT_TRUE(p1.contains(QStringLiteral("PAGE_NB %1").arg(surP1)));
    EXPECT_TRUE(p2.contains(QStringLiteral("PAGE_NB %1").arg(surP2)));
    // The group count runs across the page break while the page counts split it. The list compares
    // whole texts, so a "PAGE_NB" line cannot pass for this one.
    EXPECT_TRUE(p2.contains(QStringLiteral("NB 60")));
    // The last detail of page 1 and the first of page 2 follow each other.
    EXPECT_EQ(p1.filter(QRegularExpression(QStringLiteral("^D\\d+$"))).last(), QStringLiteral("D%1").arg(surP1 - 1));
    EXPECT_EQ(p2.filter(QRegularExpression(QStringLiteral("^D\\d+$"))).first(), QStringLiteral("D%1").arg(surP1));
}

TEST(QuickRep, UnTexteEtireSurPlusieursPagesNePerdAucuneLigne)
{
    TQuickRep r;
    QStringList memo;
    // Numbers padded to three digits, "Ligne 001" to "Ligne 200", each line being unique so that a
    // lost or doubled one shows.
    for (int i = 1; i <= 200; ++i)
        memo << QStringLiteral("Ligne %1").arg(i, 3, 10, QChar(u'0'));
    // A single row: the page breaks can come only from the stretched text, not from a next detail.
    r.SetNombreLignes(1);
    r.AjouterBande(rbEntetePage, 20).Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("ENTETE"));
    TQRBande& d = r.AjouterBande(rbDetail, 20);
    d.Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("AVANT"));
    // The memo is declared 14 high, right under AVANT, in a band of 20. The band has to grow for
    // the 200 lines to fit.
    d.Ajouter<TQRMemo>(QRectF(0, 20, 400, 14), memo);
    r.AjouterBande(rbResume, 20).Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("FIN"));
    r.AjouterBande(rbPiedPage, 20).Ajouter<TQRDonneeSysteme>(QRectF(0, 0, 300, 16), dsPageSurNombre);
    r.Preparer();
    ASSERT_GE(r.NbPages(), 3);
    QStringList lues;
    for (int i = 0; i < r.NbPages(); ++i) {
        const QStringList t = Textes(r.Page(i));
        EXPECT_EQ(t.first(), QStringLiteral("ENTETE"));
        // The footer is the lowest text of its page, hence the last in reading order, even on a
        // page the memo fills.
        EXPECT_EQ(t.last(), QStringLiteral("%1/%2").arg(i + 1).arg(r.NbPages()));
        lues << t.filter(QRegularExpression(QStringLiteral("^Ligne ")));
        // Every text stands inside the body, above the page footer.
        for (const TTexteQR& x : r.Page(i).Textes)
            EXPECT_LT(x.Y, r.Corps().bottom()) << x.Texte.toStdString();
    }
    // One comparison over all pages catches a line lost at a break, printed twice or out of order.
    EXPECT_EQ(lues, memo);
    EXPECT_EQ(Textes(r.Page(0)).at(1), QStringLiteral("AVANT"));
    EXPECT_TRUE(Textes(r.Page(r.NbPages() - 1)).contains(QStringLiteral("FIN")));
}

TEST(QuickRep, BandesAnnuleesEnfantsEtNouvellePageDemandee)
{
    TQuickRep r;
    const QStringList lignes{"un", "masquee", "deux", "#saut", "trois"};
    r.SetNombreLignes(int(lignes.size()));
    TQRBande& d = r.AjouterBande(rbDetail, 20);
    d.Ajouter<TQRTexteDonnee>(QRectF(0, 0, 300, 16), [lignes](TQuickRep& Q) { return lignes.value(Q.Ligne()); });
    // The child band follows its parent and shares its fate: the two rows cancelled below must
    // leave no "sous" line either.
    TQRBande& enfant = d.Enfant(20);
    enfant.Ajouter<TQRTexteDonnee>(QRectF(0, 0, 300, 16), [lignes](TQuickRep& Q) -> QString {
        return QStringLiteral("sous ") + lignes.value(Q.Ligne());
    });
    QStringList imprimees;
    // Runs before the band is placed. The "#saut" row cancels itself and asks for a new page, so
    // the break shows only with the next band printed: "trois" opens page 2.
    d.BeforePrint = [&](TQRBande& B, bool& Imprimer) {
        const QString l = lignes.value(B.Rapport().Ligne());
        Imprimer = l != QStringLiteral("masquee") && l != QStringLiteral("#saut");
        if (l == QStringLiteral("#saut"))
            B.Rapport().DemanderNouvellePage();
    };
    // Called for cancelled bands too, with Imprimee false, which the dash marks.
    d.AfterPrint = [&](TQRBande& B, bool Imprimee) {
        imprimees << lignes.value(B.Rapport().Ligne()) + (Imprimee ? QString() : QStringLiteral("-"));
    };
    r.Preparer();
    ASSERT_EQ(r.NbPages(), 2);
    EXPECT_EQ(Textes(r.Page(0)), (QStringList{"un", "sous un", "deux", "sous deux"}));
    EXPECT_EQ(Textes(r.Page(1)), (QStringList{"trois", "sous trois"}));
    EXPECT_EQ(imprimees, (QStringList{"un", "masquee-", "deux", "#saut-", "trois"}));
}

TEST(QuickRep, SansLigneEtAnnulationDuRapport)
{
    struct TCas
    {
        const char* Nom;
        bool ImprimerSiVide;
        bool Annuler;
        int Pages;
    };
    // No row count is set, so every report here is empty. Its title alone makes the one page when
    // empty reports are printed, and cancelling wins over that setting.
    const TCas cas[] = {
        {"vide imprimé", true, false, 1}, {"vide non imprimé", false, false, 0}, {"annulé", true, true, 0}};
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TQuickRep r;
        r.ImprimerSiVide = c.ImprimerSiVide;
        r.AjouterBande(rbTitre, 20).Ajouter<TQRLibelle>(QRectF(0, 0, 300, 16), QStringLiteral("TITRE"));
        r.AjouterBande(rbDetail, 20);
        r.BeforePrint = [&c](TQuickRep&, bool& Imprimer) { Imprimer = !c.Annuler; };
        r.Preparer();
        // The report counts as prepared even when it ends with no page at all.
        EXPECT_TRUE(r.Prepare());
        EXPECT_EQ(r.NbPages(), c.Pages);
    }
}

TEST(QuickRep, ImprimeUnePlageEnPlusieursCopies)
{
    QTemporaryDir dossier;
    TQuickRep r;
    const TLignes l = Lignes({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 1}});
    Construire(r, l, true);
    r.Preparer();
    ASSERT_EQ(r.NbPages(), 3);
    QPrinter& imprimante = r.PreparerImprimante();
    // Printing to PDF gives a file whose pages can be counted and read back.
    imprimante.setOutputFormat(QPrinter::PdfFormat);
    struct TCas
    {
        int De, A, Copies, Pages;
        const char* Premiere;
    };
    // 0 to 0 prints the whole report. Pages 2 to 3 in 2 copies give 4 pages. 3 to 9 goes past the
    // end and is cut to page 3, printed 3 times.
    const TCas cas[] = {{0, 0, 1, 3, "GROUPE A"}, {2, 3, 2, 4, "GROUPE B"}, {3, 9, 3, 3, "GROUPE C"}};
    int n = 0;
    for (const TCas& c : cas) {
        SCOPED_TRACE(n);
        const QString f = dossier.filePath(QStringLiteral("impression%1.pdf").arg(n++));
        // A file per case, so no result is read from the run before.
        imprimante.setOutputFileName(f);
        r.ReglagesImprimante().Copies = c.Copies;
        r.Imprimer(c.De, c.A);
        EXPECT_EQ(qeltest::NbPagesPdfinfo(f), c.Pages);
        const QStringList pages = qeltest::PagesTexte(f);
        // Checked first because the next line takes the first page, which an empty list does not
        // have.
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(pages.first().contains(QLatin1String(c.Premiere))) << pages.first().toStdString();
    }
}

// The dark pixels of the image within that rectangle.
int PixelsSombres(const QImage& Image, const QRect& Zone)
{
    int n = 0;
    // Both bounds are included, since the bottom and right of a QRect are its last pixels. The
    // limit of 96 counts dark ink only: the band's fill has a grey of about 226. The zone must lie
    // inside the image.
    for (int y = Zone.top(); y <= Zone.bottom(); ++y)
        for (int x = Zone.left(); x <= Zone.right(); ++x)
            if (qGray(Image.pixel(x, y)) < 96)
                ++n;
    return n;
}

TEST(QuickRep, LaPageSeRedessineDansLOrdreDuDessin)
{
    // A coloured band: its fill, a text, a white frame drawn over a second
    // text, a third text over the frame, and "Page 1/1" drawn at the end.
    TQuickRep r;
    TQRBande& b = r.AjouterBande(rbTitre, 60);
    b.Couleur = QColor(255, 230, 150);
    b.Ajouter<TQRLibelle>(QRectF(0, 0, 200, 16), QStringLiteral("DESSOUS"));
    b.Ajouter<TQRLibelle>(QRectF(300, 0, 200, 16), QStringLiteral("CACHE"));
    // White pen and white fill over x 290 to 510 and y 0 to 50: it covers CACHE whole and leaves
    // no dark outline that would be counted as ink.
    b.Ajouter<TQRForme>(QRectF(290, 0, 220, 50), fqCadre, QPen(Qt::white)).Fond = Qt::white;
    // Inside the frame as well, but added after it, so it has to stay visible.
    b.Ajouter<TQRLibelle>(QRectF(300, 30, 200, 16), QStringLiteral("DESSUS"));
    b.Ajouter<TQRDonneeSysteme>(QRectF(0, 30, 200, 16), dsPageSurNombre, QStringLiteral("Page "));
    r.Preparer();
    ASSERT_EQ(r.NbPages(), 1);
    // A covered text remains in the list of the page. "Page 1/1" comes before DESSUS as both stand
    // at 30 and it is further left, although it is drawn last.
    EXPECT_EQ(Textes(r.Page(0)),
              (QStringList{QStringLiteral("DESSOUS"), QStringLiteral("CACHE"), QStringLiteral("Page 1/1"),
                           QStringLiteral("DESSUS")}));

    QImage image(r.Feuille().size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    r.Page(0).Dessiner(p);
    p.end();
    // Positions in the band start at the corner of the body, the title being the first band on the
    // page, while the image covers the whole sheet with its margins.
    const QPoint o = r.Corps().topLeft().toPoint();
    const auto zone = [&](int X, int Y) { return QRect(o + QPoint(X, Y), QSize(150, 16)); };
    EXPECT_GT(PixelsSombres(image, zone(0, 0)), 20) << "the text over the band's fill";
    // A point within the label's rectangle but past its letters: the fill must show there
    // unchanged, the label having no background of its own.
    EXPECT_EQ(image.pixelColor(o + QPoint(180, 10)), QColor(255, 230, 150));
    EXPECT_EQ(PixelsSombres(image, zone(300, 0)), 0) << "the frame covers the text before it";
    EXPECT_GT(PixelsSombres(image, zone(300, 30)), 20) << "and not the one after it";
    EXPECT_GT(PixelsSombres(image, zone(0, 30)), 20) << "the page count drawn last";
}

TEST(QuickRep, PolicesEnPixelsEntiersA96Points)
{
    QFont police;
    police.setPointSize(8);
    // At 96 dots per inch a point is 96/72 of a pixel: 8 points make 10.67, rounded to 11, and 14
    // points make 18.67, rounded to 19.
    EXPECT_EQ(TPeintreQR::PoliceDessin(police).pixelSize(), 11);
    police.setPointSize(14);
    EXPECT_EQ(TPeintreQR::PoliceDessin(police).pixelSize(), 19);
    // A4 with 10 mm margins: 794 × 1123 and a body of 718 wide.
    TQuickRep r;
    // 210 mm at 96 dots per inch is 793.7. Taking off two margins of 10 mm leaves 190 mm, or
    // 718.1, and one margin is 37.8.
    EXPECT_NEAR(r.Feuille().width(), 793.7, 0.1);
    EXPECT_NEAR(r.Corps().width(), 718.1, 0.1);
    EXPECT_NEAR(r.Corps().top(), 37.8, 0.1);
}

} // namespace
