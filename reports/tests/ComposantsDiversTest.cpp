// The remaining page components: shapes that preset their figure, the
// derived line under the last detail of a page, the short label with its
// smaller record, the button, and the font records.
#include "reports/engine/CBande.h"
#include "reports/engine/CBouton.h"
#include "reports/engine/CFormesDerivees.h"
#include "reports/engine/CLabelCourt.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each shape class is built by its own factory, so the preset of its constructor is what gets
// checked. The shape then goes out through Ecrire and back through Lire on a base TCShape, which
// shows that the figure travels in the record and that reading one back needs no knowledge of the
// derived class.
TEST(ComposantsDivers, FormesDeriveesRelues)
{
    struct TCas
    {
        const char* Nom;
        std::function<std::unique_ptr<TCShape>()> Creer;
        TCShapeType Figure;
    };
    const TCas cas[] = {
        {"cercle", [] { return std::make_unique<TCCercle>(); }, cstEllipse},
        {"rectangle arrondi", [] { return std::make_unique<TCRRect>(); }, cstRoundRect},
        {"ligne verticale gauche", [] { return std::make_unique<TCVGLigne>(); }, cstVGLigne},
        {"ligne verticale droite", [] { return std::make_unique<TCVDLigne>(); }, cstVDLigne},
        {"ligne haute", [] { return std::make_unique<TCHHLigne>(); }, cstHHLigne},
        {"ligne basse", [] { return std::make_unique<TCHBLigne>(); }, cstHBLigne},
        {"diagonale descendante", [] { return std::make_unique<TCGDLigne>(); }, cstGDLigne},
        {"diagonale montante", [] { return std::make_unique<TCDGLigne>(); }, cstDGLigne},
        {"arc haut gauche", [] { return std::make_unique<TCHGArc>(); }, cstHGArc},
        {"arc haut droit", [] { return std::make_unique<TCHDArc>(); }, cstHDArc},
        {"arc bas droit", [] { return std::make_unique<TCBDArc>(); }, cstBDArc},
        {"arc bas gauche", [] { return std::make_unique<TCBGArc>(); }, cstBGArc},
        {"pointillés", [] { return std::make_unique<TCPoints>(); }, cstPoints},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        auto forme = c.Creer();
        forme->SetBounds(10, 10, 40, 40);
        forme->SetShape(forme->Shape()); // lines keep 5 across
        EXPECT_EQ(forme->Shape(), c.Figure);
        QByteArray octets;
        {
            QBuffer b(&octets);
            b.open(QIODevice::WriteOnly);
            forme->Ecrire(b);
        }
        // Written as a plain shape record, read back as a plain shape.
        ASSERT_EQ(static_cast<quint8>(octets[0]), teShape);
        // The leading type byte is not part of what Lire reads, so the buffer is moved to offset 1
        // first. Left at 0, every field would be read one byte early.
        QBuffer b(&octets);
        b.open(QIODevice::ReadOnly);
        b.seek(1);
        TCShape relue;
        relue.Lire(13, b);
        EXPECT_EQ(relue.Shape(), c.Figure);
        EXPECT_EQ(relue.BoundsRect(), forme->BoundsRect());
    }
}

// In a detail band the line prints only when no further detail would fit above the page footer.
// With its top at 881 its bottom is 886, and 886 + 64 + 128 = 1078 does not exceed the page, so it
// stays out. At 882 the sum is 1079 and it prints.
TEST(ComposantsDivers, LigneDeriveeSousLeDernierDetail)
{
    TCBande detail;
    detail.SetTypeBande(tbDetail); // 64 high
    TCLigneDer ligne;
    EXPECT_EQ(ligne.TypeEnreg(), teLigneDer);
    EXPECT_EQ(ligne.TailleEnreg(), 31);
    EXPECT_EQ(ligne.Shape(), cstHBLigne);
    EXPECT_EQ(ligne.HauteurBDP(), 0);
    ligne.SetBandeMere(&detail);
    ligne.SetHauteurBDP(128);
    struct TCas
    {
        const char* Nom;
        int Haut; // the line's top; 5 high
        bool Imprime;
    };
    // 1078 high pages: bottom + 64 + 128 must exceed 1078, i.e. bottom > 886.
    const TCas cas[] = {
        {"un autre détail tient encore", 881, false},
        {"dernier détail qui tient", 882, true},
        {"bien plus bas", 1000, true},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        ligne.SetTop(c.Haut);
        EXPECT_EQ(ligne.DoitImprimer(1078), c.Imprime);
    }
    // Not printed: nothing drawn and an empty rectangle.
    ligne.SetTop(100);
    // The rectangle starts with four non-zero values so that the reset by Imprime can be seen.
    QRect r(1, 2, 3, 4);
    // No ImpressionVEQ has been assigned to the line, so the return for a line that is not due has
    // to come before anything that needs one.
    ligne.Imprime(diPrevu, r);
    // Two equal corners give a QRect whose four edges are all 0. A default QRect() has right and
    // bottom at -1 and would not compare equal.
    EXPECT_EQ(r, QRect(QPoint(0, 0), QPoint(0, 0)));
    // Outside the detail band, never; in the designer, always.
    TCBande pied;
    pied.SetTypeBande(tbBasDePage);
    ligne.SetBandeMere(&pied);
    // Top 1000 was enough to print in the detail band, so the refusal that follows can only come
    // from the type of the band.
    ligne.SetTop(1000);
    EXPECT_FALSE(ligne.DoitImprimer(1078));
    ligne.SetModeConception(true);
    EXPECT_TRUE(ligne.DoitImprimer(1078));

    // Painted in the designer only.
    ligne.SetBounds(0, 0, 40, 5);
    // The line still belongs to the footer band here, so only the design mode differs between the
    // two passes.
    for (bool conception : {false, true}) {
        SCOPED_TRACE(conception);
        ligne.SetModeConception(conception);
        QImage image(40, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            ligne.Paint(p);
        }
        int encre = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x)
                encre += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_EQ(encre > 0, conception);
    }
}

// Copies a short label into its record and back. What goes beyond a field is cut on the way out:
// 70 characters of caption become 64, and the record keeps its 131 bytes.
TEST(ComposantsDivers, LabelCourtEtPolices)
{
    TCLabelCourt l;
    l.SetBounds(5, 6, 70, 18);
    l.SetCaption(QString(70, u'x'));
    l.SetTransparent(false);
    l.SetAutoSize(false);
    l.SetColor(QColor(255, 255, 0));
    l.SetAlignment(taRightJustify);
    l.SetAncreStyle(esTexte3);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(16); // 12 points
    f.setBold(true);
    f.setItalic(true);
    l.SetFont(f);
    l.SetFontColor(QColor(0, 0, 255));
    const TEnregLabelCourt e(l.Copier());
    EXPECT_EQ(e.Octets().size(), 131);
    EXPECT_EQ(e.Caption(), QString(64, u'x'));
    // Records hold colours with red in the lowest byte, the reverse of Qt's order. Yellow (255,
    // 255, 0) becomes 0x00FFFF and blue (0, 0, 255) becomes 0xFF0000.
    EXPECT_EQ(e.Color(), 0x00FFFF);
    EXPECT_EQ(e.Fonte().Size, 12);
    EXPECT_EQ(e.Fonte().Color, 0xFF0000);
    EXPECT_EQ(e.Fonte().Style, fsBold | fsItalic);
    TCLabelCourt copie;
    copie.Coller(e);
    EXPECT_EQ(copie.Caption(), QString(64, u'x'));
    EXPECT_FALSE(copie.Transparent());
    EXPECT_FALSE(copie.AutoSize());
    EXPECT_EQ(copie.Color(), QColor(255, 255, 0));
    EXPECT_EQ(copie.Alignment(), taRightJustify);
    EXPECT_EQ(copie.AncreStyle(), esTexte3);
    EXPECT_EQ(copie.Font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(copie.Font().pixelSize(), 16);
    EXPECT_TRUE(copie.Font().bold());
    EXPECT_EQ(copie.FontColor(), QColor(0, 0, 255));
    EXPECT_EQ(copie.BoundsRect(), QRect(5, 6, 70, 18));
    // Copying the copy must give the same bytes again, which also covers the parts of the record
    // that no accessor above looks at.
    EXPECT_EQ(copie.Copier().Octets(), e.Octets());

    // Font records: the name cut to 32, 10 points = 13 pixels.
    QFont longue(QString(40, u'F'));
    // 13 pixels are 13 × 72 / 96 = 9.75 points, stored as 10. On the way back 10 × 96 / 72 = 13.33
    // gives 13 pixels, so the size survives the round trip only because both directions round.
    longue.setPixelSize(13);
    longue.setUnderline(true);
    longue.setStrikeOut(true);
    const TEnregFonte r = FonteVersEnreg(longue, Qt::red);
    EXPECT_EQ(r.Name, QString(32, u'F'));
    EXPECT_EQ(r.Size, 10);
    EXPECT_EQ(r.Color, 0x0000FF);
    EXPECT_EQ(r.Style, fsUnderline | fsStrikeOut);
    QFont lue;
    QColor couleur;
    EnregVersFonte(r, lue, couleur);
    EXPECT_EQ(lue.pixelSize(), 13);
    EXPECT_TRUE(lue.underline());
    EXPECT_FALSE(lue.bold());
    EXPECT_EQ(couleur, QColor(Qt::red));
}

TEST(ComposantsDivers, Bouton)
{
    TCBouton b;
    EXPECT_EQ(b.Libelle(), QStringLiteral("..."));
    EXPECT_EQ(b.BoundsRect().size(), QSize(75, 25));
    EXPECT_EQ(b.TailleEnreg(), 338);
    int clics = 0;
    // A call with the right button adds 1 and a call with another adds 100, so a total of 1 proves
    // exactly one call that passed this button.
    b.SurClick = [&](TCBouton& B) { clics += B.Instructions() == QStringLiteral("OUVRIR") ? 1 : 100; };
    b.SetInstructions(QStringLiteral("OUVRIR"));
    b.Click();
    EXPECT_EQ(clics, 1);

    // Nothing printed: the page stays white.
    b.SetBounds(10, 10, 75, 25);
    QImage page(120, 60, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        // Paint works in the button's own coordinates: the bounds start at (10, 10), yet the
        // pixels checked run from (0, 0) to (74, 24).
        b.Paint(p); // not in the designer
    }
    EXPECT_EQ(page.pixelColor(20, 5), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(74, 24), QColor(Qt::white));
    b.SetModeConception(true);
    {
        QPainter p(&page);
        b.Paint(p);
    }
    EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::white));       // top-left edge
    EXPECT_EQ(page.pixelColor(74, 10), QColor(128, 128, 128)); // right edge
    EXPECT_EQ(page.pixelColor(10, 24), QColor(128, 128, 128)); // bottom edge
    EXPECT_EQ(page.pixelColor(73, 10), QColor(192, 192, 192));
    EXPECT_EQ(page.pixelColor(5, 5), QColor(240, 240, 240));
    // The window spans x 30 to 44 and y 3 to 21, around the middle (37, 12) of the 75 × 25 face.
    // The threshold of 100 leaves out the greys of the edges, the darkest of which is 128.
    int encre = 0; // "..." centred
    for (int y = 3; y < 22; ++y)
        for (int x = 30; x < 45; ++x)
            encre += qGray(page.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(encre, 2);

    // Both texts are longer than their fields: 70 characters are cut to 64 and 300 to 255, while
    // the record stays at 338 bytes.
    b.SetLibelle(QString(70, u'L'));
    b.SetInstructions(QString(300, u'I'));
    b.SetAncreStyle(esForme1);
    // The short label's record class also carries a button. Type tells the two apart, and the 338
    // bytes must survive instead of being cut to the label's 131.
    const TEnregLabelCourt e(b.Copier());
    EXPECT_EQ(e.Type(), teBouton);
    EXPECT_EQ(e.Octets().size(), 338);
    TCBouton copie;
    copie.Coller(e);
    EXPECT_EQ(copie.Libelle(), QString(64, u'L'));
    EXPECT_EQ(copie.Instructions(), QString(255, u'I'));
    EXPECT_EQ(copie.AncreStyle(), esForme1);
    EXPECT_EQ(copie.BoundsRect(), QRect(10, 10, 75, 25));
}

} // namespace
