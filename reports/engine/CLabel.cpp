/*
 * Measures, breaks, cuts and draws a label's text, working in design pixels until the painter
 * scales the result. Printing runs from Imprime, which finds the painter and scale, to
 * ImprimerSur, which may refit the font, asks LignesMesurees for the lines and then places each
 * one. Text widths go through a small cache tied to the current font. Screen painting takes a
 * separate path and leaves the layout to QPainter. Copier and Coller carry the same properties to
 * and from a template record.
 */
#include "reports/engine/CLabel.h"

#include "reports/printers/Arrondis.h"
#include "reports/printers/ImprimantesProgramme.h"

#include <QFontMetricsF>
#include <QPainter>

TEnregLabel& EnregLabelDefaut()
{
    // Built on the first call and then shared: a change made through the reference reaches labels
    // constructed later, while existing ones keep what they copied.
    static TEnregLabel enreg = [] {
        TEnregLabel e;
        e.SetCaption(QStringLiteral("#VIDE"));
        e.SetTransparent(true);
        e.SetAutoSize(true);
        e.SetColor(0xFFFFFF);
        e.SetAlignment(taLeftJustify);
        e.SetAncreStyle(esAucun);
        e.SetFonte({0, QStringLiteral("Times New Roman"), 8, 0});
        return e;
    }();
    return enreg;
}

void EchelleDestination(TDestinationImpression D, double& Sx, double& Sy)
{
    Sx = Sy = 1.0;
    if (D != diImprimante)
        return;
    TImprimante& imp = QELImprimantes::Imprimante();
    const bool portrait = imp.Orientation() != QPageLayout::Landscape;
    // A printable width of 4488 printer pixels in portrait gives 4488 / 748 = 6 printer pixels per
    // design pixel. Landscape swaps the two design sizes.
    Sx = static_cast<double>(imp.InfosMargesImp().Largeur) / (portrait ? 748 : 1078);
    Sy = static_cast<double>(imp.InfosMargesImp().Hauteur) / (portrait ? 1078 : 748);
}

TCLabel::TCLabel()
{
    const TEnregLabel& d = EnregLabelDefaut();
    FCaption = d.Caption();
    FAutoSize = d.AutoSize();
    FTransparent = d.Transparent();
    FAlignment = d.Alignment();
    SetAncreStyle(d.AncreStyle());
    SetColor(CouleurVEQ(d.Color()));
    SetEnregFonte(d.Fonte());
}

void TCLabel::SetFont(const QFont& F)
{
    FFont = F;
    // The same glyph advances on every device.
    FFont.setHintingPreference(QFont::PreferNoHinting);
    FFont.setKerning(false);
}

TEnregFonte TCLabel::EnregFonte() const
{
    TEnregFonte f;
    f.Name = FFont.family();
    // The inverse of SetEnregFonte: 16 pixels are stored as 12 points, and 12 points come back as
    // 16 pixels.
    f.Size = MulDiv(FFont.pixelSize(), 72, 96);
    f.Color = CouleurEnVEQ(FFontColor);
    f.Style = static_cast<TFontStyles>((FFont.bold() ? fsBold : 0) | (FFont.italic() ? fsItalic : 0)
                                       | (FFont.underline() ? fsUnderline : 0) | (FFont.strikeOut() ? fsStrikeOut : 0));
    return f;
}

void TCLabel::SetEnregFonte(const TEnregFonte& F)
{
    QFont f(F.Name);
    // Sizes are points at 96 pixels per inch, heights whole pixels.
    f.setPixelSize(std::max(1, MulDiv(F.Size, 96, 72)));
    f.setBold(F.Style & fsBold);
    f.setItalic(F.Style & fsItalic);
    f.setUnderline(F.Style & fsUnderline);
    f.setStrikeOut(F.Style & fsStrikeOut);
    SetFont(f);
    FFontColor = CouleurVEQ(F.Color);
}

TEnregVEQ TCLabel::Copier() const
{
    TEnregLabel e(EnregBase());
    e.SetBoundsRect(RectEnVEQ(BoundsRect()));
    e.SetCaption(FCaption);
    e.SetTransparent(FTransparent);
    e.SetAutoSize(FAutoSize);
    e.SetColor(CouleurEnVEQ(Color(), e.Color()));
    // A teXLabel record keeps the alignment it already had; Coller skips the same property for
    // that type.
    if (TypeEnreg() != teXLabel)
        e.SetAlignment(FAlignment);
    e.SetAncreStyle(AncreStyle());
    e.SetFonte(EnregFonte());
    return e;
}

void TCLabel::Coller(const TEnregVEQ& Enreg)
{
    GarderEnreg(Enreg);
    const TEnregLabel e(Enreg);
    SetCaption(e.Caption());
    FAutoSize = e.AutoSize();
    const QRect r = VEQEnRect(e.BoundsRect());
    SetBounds(r.x(), r.y(), r.width(), r.height());
    FTransparent = e.Transparent();
    SetColor(CouleurVEQ(e.Color()));
    if (Enreg.Type() != teXLabel)
        FAlignment = e.Alignment();
    SetAncreStyle(e.AncreStyle());
    SetEnregFonte(e.Fonte());
}

double TCLabel::LargeurTexte(const QString& T) const
{
    // Comparing the fonts here means that no code changing FFont has to clear the cache, including
    // AjusterPolice, which sets the size directly.
    if (FPoliceLargeurs != FFont) {
        FLargeurs.clear();
        FPoliceLargeurs = FFont;
    }
    if (const auto l = FLargeurs.constFind(T); l != FLargeurs.cend())
        return *l;
    // A field's values may all differ: the memory stays small.
    constexpr qsizetype LargeursGardees = 256;
    if (FLargeurs.size() >= LargeursGardees)
        FLargeurs.clear();
    const double largeur = QFontMetricsF(FFont).horizontalAdvance(T);
    FLargeurs.insert(T, largeur);
    return largeur;
}

QString TCLabel::CouperEnLignes(int W, const QString& T) const
{
    QString texte = T;
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("§"));
    const QStringList paragraphes = texte.split(QChar(u'§'));
    QStringList lignes;
    for (const QString& p : paragraphes) {
        if (p.isEmpty()) {
            lignes << QString();
            continue;
        }
        // Works from the average character width, less one character as a margin: W = 100 with an
        // average of 5 gives 20 - 1 = 19 characters a line. When n is 0 or less the paragraph
        // stays unbroken.
        const double moyenne = LargeurTexte(p) / p.size();
        const int n = moyenne > 0 ? ArrondiPair(W / moyenne) - 1 : 0;
        QString resultat = p;
        if (n > 0) {
            QList<int> coupures;
            int compte = 0, blanc = -1;
            // Breaks after the last blank seen once n characters are counted, then restarts the
            // count with the characters already past that blank. For "aaa bbb ccc" and n = 5, the
            // fifth character is at index 4 and the blank at 3: the break goes to 4 and compte
            // restarts at 1. The next break goes to 8.
            for (int i = 0; i + 1 < p.size(); ++i) {
                ++compte;
                if (p[i] == u' ')
                    blanc = i;
                if (compte == n) {
                    if (blanc < 0)
                        break; // a word longer than a line: no further break
                    coupures << blanc + 1;
                    compte = i - blanc;
                    blanc = -1;
                }
            }
            // Inserted from the last to the first, so that the positions still to be used do not
            // shift.
            for (qsizetype k = coupures.size() - 1; k >= 0; --k)
                resultat.insert(coupures[k], QStringLiteral("\r\n"));
        }
        lignes << resultat;
    }
    return lignes.join(QStringLiteral("\r\n"));
}

std::vector<TCLabel::TLigneImprimee> TCLabel::LignesMesurees(int W) const
{
    QString t = FCaption;
    if (!FAutoSize && FRetourALaLigne && !t.isEmpty())
        t = CouperEnLignes(W, t);
    std::vector<TLigneImprimee> lignes;
    for (QString& ligne : t.split(QStringLiteral("\r\n"))) {
        if (ligne.isEmpty()) {
            // A blank stands in for an empty line, which still takes up one line of height when
            // printed.
            lignes.push_back({QStringLiteral(" "), -1});
            continue;
        }
        // An auto-sized label is never cut: its lines are measured only
        // where the alignment needs it.
        if (FAutoSize) {
            lignes.push_back({std::move(ligne), -1});
            continue;
        }
        const double largeur = LargeurTexte(ligne);
        if (largeur <= W) {
            lignes.push_back({std::move(ligne), largeur});
            continue;
        }
        // Keeps the characters that fit by average width, less one but never none: 20 characters
        // 100 wide in W = 50 give 10 - 1 = 9. A right-aligned text loses its beginning, the others
        // their end.
        const int n = std::max(1, ArrondiPair(W / (largeur / ligne.size())) - 1);
        lignes.push_back({FAlignment == taRightJustify ? ligne.right(n) : ligne.left(n), -1});
    }
    return lignes;
}

QStringList TCLabel::LignesImprimees(int W) const
{
    QStringList lignes;
    for (TLigneImprimee& l : LignesMesurees(W))
        lignes << std::move(l.Texte);
    return lignes;
}

void TCLabel::AjusterPolice(int W)
{
    // A caption under four characters keeps its font as it is.
    if (FCaption.size() < 4)
        return;
    // Longest by number of characters, not by measured width; the first one wins a tie.
    QString plusLongue;
    for (const QString& l : FCaption.split(QStringLiteral("\r\n")))
        if (l.size() > plusLongue.size())
            plusLongue = l;
    int h = FFont.pixelSize();
    auto largeur = [&](int hauteur) {
        QFont f = FFont;
        f.setPixelSize(hauteur);
        return QFontMetricsF(f).horizontalAdvance(plusLongue);
    };
    // Shrinks until the line fits, or grows until it reaches the target and steps back one. For W
    // = 100 the target is 102: if 12 pixels measure 98 and 13 measure 105, h climbs to 13 and
    // returns to 12. The limits 1 and 400 end the loops when the width never gets there.
    if (largeur(h) > W + 2) {
        while (h > 1 && largeur(h) > W + 2)
            --h;
    } else {
        while (h < 400 && largeur(h) < W + 2)
            ++h;
        h = std::max(1, h - 1);
    }
    // The fitted size stays in the label, so the next call starts from it and EnregFonte reports
    // it.
    FFont.setPixelSize(h);
}

void TCLabel::Imprime(TDestinationImpression D, QRect& R)
{
    // Comes before the early returns, so the base class's work on R is done for an invisible label
    // too.
    TCComposant::Imprime(D, R);
    if (Invisible())
        return;
    QPainter* c = CanvasImpression(D);
    if (!c)
        return;
    double sx = 1, sy = 1;
    EchelleDestination(D, sx, sy);
    ImprimerSur(*c, R, D, sx, sy);
}

void TCLabel::ImprimerSur(QPainter& C, const QRect& R, TDestinationImpression D, double Sx, double Sy)
{
    if (Invisible())
        return;
    if (D == diNeant) {
        // Only the place of the text, to count the pages.
        if (FDessinerTexte) {
            // One pixel high, its last point left out.
            const int y = R.top() + (R.bottom() - R.top()) / 2;
            C.fillRect(QRect(R.left() + 16, y, R.right() - 16 - (R.left() + 16), 1), Qt::black);
        }
        return;
    }
    if (!FDessinerTexte)
        return;
    // In design pixels from here on.
    const int W = ArrondiPair((R.right() - R.left()) / Sx);
    const int Hz = ArrondiPair((R.bottom() - R.top()) / Sy);
    if (D == diImprimante && FAutoSize)
        AjusterPolice(W);
    const std::vector<TLigneImprimee> lignes = LignesMesurees(W);
    const QFontMetricsF m(FFont);
    // The height of "Tj": the font's whole cell.
    const double h = m.height();
    // Scaled (the printer), the label draws in design pixels under a
    // transform of its own. Unscaled, it draws at its place and puts the
    // painter's font, pen and hint back by hand: no transform and no
    // restored state reach the engine, so the recorded pages and the PDF's
    // pages hold only what the label draws.
    const bool echelle = Sx != 1.0 || Sy != 1.0;
    // Under the transform the translation has already placed the label, so drawing starts from
    // zero.
    const QPointF origine = echelle ? QPointF() : QPointF(R.topLeft());
    const QFont police = C.font();
    const QPen crayon = C.pen();
    const bool lisse = C.testRenderHint(QPainter::TextAntialiasing);
    if (echelle) {
        C.save();
        C.translate(R.left(), R.top());
        C.scale(Sx, Sy);
    }
    if (!lisse)
        C.setRenderHint(QPainter::TextAntialiasing, true);
    C.setFont(FFont);
    C.setPen(FFontColor);
    if (!FTransparent)
        C.fillRect(QRectF(origine, QSizeF(W, Hz)), Color());
    double y = -h;
    for (const TLigneImprimee& ligne : lignes) {
        y += h;
        double x = 0;
        if (FAlignment == taRightJustify || FAlignment == taCenter) {
            // A negative width means not measured yet, as for auto-sized or cut lines; it is
            // measured only now, and only when the alignment needs it.
            const double largeur = ligne.Largeur >= 0 ? ligne.Largeur : LargeurTexte(ligne.Texte);
            x = FAlignment == taRightJustify ? W - largeur : W / 2 - largeur / 2;
        }
        // drawText takes the baseline, while y is the top of the line, hence the ascent.
        C.drawText(origine + QPointF(x, y + m.ascent()), ligne.Texte);
    }
    if (echelle) {
        // Also brings back the font, pen and hint, so the manual reset below is for the unscaled
        // case alone.
        C.restore();
        return;
    }
    C.setFont(police);
    C.setPen(crayon);
    if (!lisse)
        C.setRenderHint(QPainter::TextAntialiasing, false);
}

void TCLabel::Paint(QPainter& P) const
{
    // Text in its background's colour is shown in red while designing, so that it can be found,
    // and is left out otherwise.
    if (Invisible()) {
        if (ModeConception()) {
            P.save();
            P.setFont(FFont);
            P.setPen(Qt::red);
            P.drawText(QPointF(0, QFontMetricsF(FFont).ascent()), FCaption);
            P.restore();
        }
    } else {
        P.save();
        if (!FTransparent)
            P.fillRect(QRect(0, 0, Width(), Height()), Color());
        P.setFont(FFont);
        P.setPen(FFontColor);
        const int flags = (FAlignment == taRightJustify ? Qt::AlignRight
                               : FAlignment == taCenter ? Qt::AlignHCenter
                                                        : Qt::AlignLeft)
            | Qt::AlignTop | (FRetourALaLigne ? Qt::TextWordWrap : 0);
        // Wrapping is QPainter's own here, without CouperEnLignes. The replacement works on a
        // copy, leaving the caption's line breaks as stored.
        P.drawText(QRect(0, 0, Width(), Height()), flags, QString(FCaption).replace(QStringLiteral("\r\n"), "\n"));
        P.restore();
    }
    DessinerAncre(P);
}

TCLabelReverse::TCLabelReverse()
{
    // Opaque explicitly: a transparent label never fills its background, and white text would then
    // show without its black.
    SetTransparent(false);
    SetFontColor(Qt::white);
    SetColor(Qt::black);
}
