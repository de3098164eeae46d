/*
 * Reads RTF or plain text into a QTextDocument laid out at 96 pixels per inch, flattens that
 * layout into horizontal strips, and draws ranges of them for pages, zones or the printer.
 * Lignes() rebuilds the strips when the text width differs from the one they were made for,
 * Pages() groups them by body height, and Dessiner() paints a range under a scale. Editing the
 * document drops both caches through its contentsChanged signal. Strips hold block numbers and
 * bare frame pointers into the document, so a list obtained before an edit must not be used after
 * it.
 */
#include "reports/richtext/TexteRiche.h"

#include "foundation/files/LectureSure.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/printers/SpecialPrinterWrapper.h"
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/LecteurRTF.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace {

// Divides a painter's resolution to give the drawing scale: at 600 pixels per inch the scale is
// 600 / 96 = 6.25.
constexpr double ResolutionTexte = 96.0;
// Files larger than this are not comment files (the kit keeps rich texts
// to a million characters).
constexpr qint64 TailleFichierMax = 64 * 1024 * 1024;

// The paragraph separator counts as a blank because the document stores one between two
// paragraphs; that is how whole empty paragraphs get trimmed at the end of a text.
bool EstBlanc(QChar C)
{
    return C == u' ' || C == u'\t' || C == QChar::ParagraphSeparator || C == QChar::LineSeparator || C == QChar::Nbsp;
}

} // namespace

// The one-pixel image only carries a resolution: the layout reads its dots per metre to size
// fonts. 3780 dots per metre times 0.0254 is 96.01, which rounds to 96.
TTexteRiche::TTexteRiche() : FPeripherique(1, 1, QImage::Format_RGB32)
{
    // 96 pixels per inch: 3780 dots per metre.
    FPeripherique.setDotsPerMeterX(3780);
    FPeripherique.setDotsPerMeterY(3780);
    FDocument.documentLayout()->setPaintDevice(&FPeripherique);
    FDocument.setDocumentMargin(0);
    // -1 can't equal a real width, which is at least 15 twips, so the next Lignes() lays the text
    // out again.
    QObject::connect(&FDocument, &QTextDocument::contentsChanged, [this] {
        FLargeurLignes = -1;
        FPagesValides = false;
    });
}

void TTexteRiche::Vider()
{
    // Only the text goes; the page and margins in FPage stay for the next one.
    FDocument.clear();
}

void TTexteRiche::LireFichier(QTextDocument& Document, const QString& Chemin)
{
    // The size limit travels with the read options. The bytes are decoded before the RTF test,
    // which works on the text since the "{\rtf" prefix is plain ASCII.
    TOptionsLectureSure options;
    options.TailleMax = TailleFichierMax;
    LireTexte(Document, AnsiDecoder(LectureSure::Lire(Chemin, options)));
}

void TTexteRiche::LireTexte(QTextDocument& Document, const QString& Texte)
{
    // The prefix must be the very first characters: a leading space or blank line makes the whole
    // text plain, and its RTF markup then shows as words.
    if (Texte.startsWith(QStringLiteral("{\\rtf")))
        TLecteurRTF::Lire(Document, Texte);
    else
        Document.setPlainText(Texte);
}

void TTexteRiche::ChargerFichier(const QString& Chemin)
{
    // The text comes first because the page is then read from the document. If reading throws,
    // FPage keeps its former value.
    LireFichier(FDocument, Chemin);
    AppliquerPageDuTexte();
}

void TTexteRiche::ChargerTexte(const QString& Texte)
{
    LireTexte(FDocument, Texte);
    AppliquerPageDuTexte();
}

void TTexteRiche::AppliquerPageDuTexte()
{
    // The page the text asks for, where it gives one.
    FormatRTF::TPageRTF page = FormatRTF::Page(FDocument);
    // Both sizes are needed; a text that gives one or none leaves the current page as it was,
    // including one set by an earlier text.
    if (page.Largeur > 0 && page.Hauteur > 0) {
        // RTF's own margins where the text gives none.
        page.MargeGauche = page.MargeGauche > 0 ? page.MargeGauche : 1800;
        page.MargeDroite = page.MargeDroite > 0 ? page.MargeDroite : 1800;
        page.MargeHaut = page.MargeHaut > 0 ? page.MargeHaut : 1440;
        page.MargeBas = page.MargeBas > 0 ? page.MargeBas : 1440;
        SetPage(page);
    }
}

QString TTexteRiche::RTF() const
{
    return TEcrivainRTF::Ecrire(FDocument);
}

void TTexteRiche::EnregistrerFichier(const QString& Chemin) const
{
    EcrireFichier(FDocument, Chemin);
}

void TTexteRiche::EcrireFichier(const QTextDocument& Document, const QString& Chemin)
{
    // Until commit() succeeds the file at Chemin keeps its old content; on a failed open, write or
    // commit the temporary file is dropped with f. The tests run in that order and stop at the
    // first failure, whose reason errorString() then gives.
    QSaveFile f(Chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(TEcrivainRTF::Ecrire(Document).toLatin1()) < 0 || !f.commit())
        throw ERichText(
            QStringLiteral("Impossible d'enregistrer le texte dans \"%1\" : %2").arg(Chemin, f.errorString()));
}

void TTexteRiche::AppliquerPolice(QTextDocument& Document, const QString& Nom, double Points, const QColor& Couleur)
{
    // Merged rather than set, so bold, italic and other properties absent from f survive. A size
    // of 0 or less leaves each run its own size.
    QTextCharFormat f;
    f.setFontFamilies(QStringList{Nom});
    if (Points > 0)
        f.setFontPointSize(Points);
    f.setForeground(Couleur);
    QTextCursor c(&Document);
    c.select(QTextCursor::Document);
    c.mergeCharFormat(f);
    // Empty paragraphs take it too: their height follows their mark's font.
    for (QTextBlock b = Document.begin(); b.isValid(); b = b.next()) {
        QTextCursor bloc(b);
        bloc.mergeBlockCharFormat(f);
    }
}

int TTexteRiche::RemplacerCodes(const std::function<QString(const QString& Code)>& Valeur)
{
    // A code runs from a "[" to the next "]", so "[A[B]" is one field whose code is "A[B". The
    // search works paragraph by paragraph, and a field split over two paragraphs is not found.
    static const QRegularExpression champ(QStringLiteral("\\[[^\\]]*\\]"));
    int n = 0;
    // One edit for every field: the layout follows once, not after each one.
    QTextCursor edition(&FDocument);
    edition.beginEditBlock();
    QTextCursor c = FDocument.find(champ, 0);
    while (!c.isNull()) {
        const QString trouve = c.selectedText();
        // Strips the two brackets: "[NET]" has 5 characters, and mid(1, 3) gives "NET". "[]"
        // passes an empty code.
        QString valeur = Valeur(trouve.mid(1, trouve.size() - 2));
        // Without brackets the value can't be taken for a field by a later call.
        valeur.remove(u'[');
        valeur.remove(u']');
        QTextCursor premier(&FDocument);
        // A cursor's format is that of the character before it, so one past the start reads the
        // format of the "[" itself. It is read before insertText() removes the field. An empty
        // value just deletes the field, which still counts in n.
        premier.setPosition(c.selectionStart() + 1);
        c.insertText(valeur, premier.charFormat());
        ++n;
        // Resumes after the inserted value, so the loop moves forward even when a value repeats
        // the code.
        c = FDocument.find(champ, c.position());
    }
    edition.endEditBlock();
    return n;
}

void TTexteRiche::RetirerBlancsFinaux()
{
    // Works backwards one character at a time, and deleting a paragraph separator joins the last
    // two paragraphs. "Total", a space and two empty paragraphs take three deletions. A text made
    // of blanks alone stops at position 0 with one empty paragraph.
    QTextCursor c(&FDocument);
    c.movePosition(QTextCursor::End);
    // A table's or a picture's mark is no blank: the removal stops there.
    while (c.position() > 0 && EstBlanc(FDocument.characterAt(c.position() - 1)))
        c.deletePreviousChar();
}

void TTexteRiche::SetPage(const FormatRTF::TPageRTF& Page)
{
    FPage = Page;
    // Only the sizes fall back to the default page; margins are taken as given, 0 included.
    if (FPage.Largeur <= 0)
        FPage.Largeur = PageDefaut.Largeur;
    if (FPage.Hauteur <= 0)
        FPage.Hauteur = PageDefaut.Hauteur;
    // The strips need no reset here since Lignes() compares the width itself, but a change of
    // height alone would leave the page cuts stale.
    FPagesValides = false;
}

double TTexteRiche::LargeurTexte() const
{
    // The default page leaves 11906 - 1420 - 1420 = 9066 twips, about 604 pixels. Margins wider
    // than the page give a negative width, which the floor of 15 twips replaces.
    const int twips = FPage.Largeur - FPage.MargeGauche - FPage.MargeDroite;
    return std::max(15, twips) / FormatRTF::TwipsParPixel;
}

const std::vector<TTexteRiche::TLigne>& TTexteRiche::Lignes()
{
    // Exact comparison of doubles works because the same twips always give the same quotient. The
    // reference returned is valid until the next rebuild.
    const double largeur = LargeurTexte();
    if (largeur == FLargeurLignes)
        return FLignes;
    // Emptying the document gives it back Qt's own margin.
    if (FDocument.documentMargin() != 0)
        FDocument.setDocumentMargin(0);
    FDocument.setTextWidth(largeur);
    // Lays the whole text out now, once.
    FDocument.documentLayout()->documentSize();
    ++FMisesEnPage;
    FLignes.clear();
    AjouterCadre(FDocument.rootFrame());
    // Set last: resetting the document margin above can raise contentsChanged, which puts the
    // width back to -1, and an earlier assignment would be lost.
    FLargeurLignes = largeur;
    FPagesValides = false;
    return FLignes;
}

void TTexteRiche::AjouterCadre(const QTextFrame* Cadre)
{
    QAbstractTextDocumentLayout* mise = FDocument.documentLayout();
    // Visits the frame's direct children in text order, which makes the strips run from top to
    // bottom. Child frames are not entered: a table is cut into rows, any other frame is one strip
    // that can't be split.
    for (auto it = Cadre->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* enfant = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(enfant)) {
                AjouterTable(table);
            } else {
                const QRectF r = mise->frameBoundingRect(const_cast<QTextFrame*>(enfant));
                FLignes.push_back({r.top(), r.bottom(), false, -1, enfant});
            }
            continue;
        }
        const QTextBlock bloc = it.currentBlock();
        const QRectF r = mise->blockBoundingRect(bloc);
        const QTextLayout* texte = bloc.layout();
        const int n = texte != nullptr ? texte->lineCount() : 0;
        const bool saut = bloc.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        // A paragraph without laid-out lines still gets a strip, so its height and its page break
        // are not lost.
        if (n == 0) {
            FLignes.push_back({r.top(), r.bottom(), saut, bloc.blockNumber(), nullptr});
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const QTextLine ligne = texte->lineAt(i);
            // The paragraph's spacing goes with its first and last lines.
            const double haut = i == 0 ? r.top() : r.top() + ligne.y();
            // For a paragraph from 100 to 170 with lines at y 0, 20 and 40, each 18 high, the
            // strips are 100-118, 120-138 and 140-170: the last one takes the space below.
            const double bas = i + 1 == n ? r.bottom() : r.top() + ligne.y() + ligne.height();
            // Only the first line carries the break; on the others it would start a page at each
            // line.
            FLignes.push_back({haut, bas, saut && i == 0, bloc.blockNumber(), nullptr});
        }
    }
}

// A row is one line: the limit between two rows lies halfway between the
// lowest content of the first and the highest of the second.
void TTexteRiche::AjouterTable(const QTextTable* Table)
{
    QAbstractTextDocumentLayout* mise = FDocument.documentLayout();
    const QRectF cadre = mise->frameBoundingRect(const_cast<QTextTable*>(Table));
    const int lignes = Table->rows();
    // Starting tops at the frame's bottom and bottoms at its top makes any real cell win in the
    // min and max below.
    std::vector<double> hauts(lignes, cadre.bottom());
    std::vector<double> bas(lignes, cadre.top());
    for (int r = 0; r < lignes; ++r) {
        for (int c = 0; c < Table->columns(); ++c) {
            const QTextTableCell cellule = Table->cellAt(r, c);
            // A cell spanning several rows is returned for each of them; it is measured once, in
            // its first row.
            if (cellule.row() != r)
                continue;
            const QTextBlock premier = cellule.firstCursorPosition().block();
            const QTextBlock dernier = cellule.lastCursorPosition().block();
            hauts[r] = std::min(hauts[r], mise->blockBoundingRect(premier).top());
            bas[r] = std::max(bas[r], mise->blockBoundingRect(dernier).bottom());
        }
    }
    double haut = cadre.top();
    for (int r = 0; r < lignes; ++r) {
        double limite = cadre.bottom();
        // With the first row's content ending at 18 and the next one's starting at 26, the limit
        // is 22. The max with haut keeps a row without content from pulling the limit upwards, and
        // the clamp keeps limits in order and inside the frame. The last row ends at the frame's
        // bottom, so the strips cover the table without gaps.
        if (r + 1 < lignes)
            limite = std::clamp((std::max(bas[r], haut) + std::max(hauts[r + 1], haut)) / 2, haut, cadre.bottom());
        FLignes.push_back({haut, limite, false, -1, Table});
        haut = limite;
    }
}

int TTexteRiche::NombreLignes()
{
    return int(Lignes().size());
}

const std::vector<int>& TTexteRiche::Pages()
{
    // Must come before the flag is tested, since a new layout clears FPagesValides.
    const std::vector<TLigne>& lignes = Lignes();
    if (FPagesValides)
        return FPages;
    FPages.clear();
    const double corps = std::max(15, FPage.Hauteur - FPage.MargeHaut - FPage.MargeBas) / FormatRTF::TwipsParPixel;
    double haut = 0;
    for (int i = 0; i < int(lignes.size()); ++i) {
        // A line begins a page when it starts one of its own or does not fit
        // below the page's first; a page holds one line at least.
        const bool debut =
            FPages.empty() || (FPages.back() != i && (lignes[i].SautAvant || lignes[i].Bas - haut > corps));
        // For strips 30 high and a body of 100, the fourth ends at 120 and opens page two, with
        // haut moved to 90. The first strip opens page one whether or not it asks for a break, so
        // no blank page precedes it.
        if (debut) {
            FPages.push_back(i);
            haut = lignes[i].Haut;
        }
    }
    // With no strips the list becomes {0, 0}: one page holding nothing, which ImprimerPage()
    // skips.
    if (FPages.empty())
        FPages.push_back(0);
    // The closing entry lets page k be read as the strips from FPages[k] to FPages[k + 1] - 1,
    // without a special case for the last page.
    FPages.push_back(int(lignes.size()));
    FPagesValides = true;
    return FPages;
}

int TTexteRiche::NombrePages()
{
    return int(Pages().size()) - 1;
}

// Draws the lines from Premiere to Derniere (included) with the top of
// the first at (X, Y). Each paragraph draws only its own lines that fall
// there; a table or another frame is drawn by the document's layout within
// the same limits.
void TTexteRiche::Dessiner(QPainter& P, double X, double Y, double EchelleX, double EchelleY, int Premiere,
                           int Derniere)
{
    const std::vector<TLigne>& lignes = Lignes();
    if (Premiere < 0 || Derniere < Premiere || Derniere >= int(lignes.size()))
        return;
    const double haut = lignes[Premiere].Haut;
    const double bas = lignes[Derniere].Bas;
    const double largeur = LargeurTexte();
    P.save();
    P.translate(X, Y);
    P.scale(EchelleX, EchelleY);
    // Painter transforms apply last one first: a point is moved up by haut, scaled, then shifted
    // to (X, Y). With haut 500, a vertical scale of 6.25 and Y 300, height 520 lands at 20 * 6.25
    // + 300 = 425.
    P.translate(0, -haut);
    // Intersects with the caller's clip instead of replacing it, and leaves one layout pixel of
    // room on each side.
    P.setClipRect(QRectF(-1, haut, largeur + 2, bas - haut), Qt::IntersectClip);
    P.setPen(Qt::black);
    // Only the lines inside: one that merely touches a limit is left out (a
    // clipped line would still be in a PDF's text).
    const QRectF limites(-1, haut + 0.5, largeur + 2, std::max(0.0, bas - haut - 1.0));
    QAbstractTextDocumentLayout* mise = FDocument.documentLayout();
    int blocDessine = -1;
    const QTextFrame* cadreDessine = nullptr;
    for (int i = Premiere; i <= Derniere; ++i) {
        const TLigne& l = lignes[i];
        if (l.Cadre != nullptr) {
            if (l.Cadre == cadreDessine)
                continue;
            cadreDessine = l.Cadre;
            // Consecutive rows of one table are gathered and drawn in a single call, down to the
            // last one in the range.
            int j = i;
            while (j + 1 <= Derniere && lignes[j + 1].Cadre == l.Cadre)
                ++j;
            DessinerCadre(P, l.Cadre, l.Haut, lignes[j].Bas);
            continue;
        }
        // A paragraph has one strip per line, but one draw call covers them all, with limites
        // choosing the lines.
        if (l.Bloc == blocDessine)
            continue;
        blocDessine = l.Bloc;
        const QTextBlock bloc = FDocument.findBlockByNumber(l.Bloc);
        if (bloc.isValid() && bloc.layout() != nullptr) {
            // The layout adds its own position to the one given.
            const QPointF position = mise->blockBoundingRect(bloc).topLeft() - bloc.layout()->position();
            bloc.layout()->draw(&P, position, {}, limites);
        }
    }
    P.restore();
}

// The part of a frame between two heights: the paragraphs of its cells,
// each drawing only its lines inside, and a table's grid.
void TTexteRiche::DessinerCadre(QPainter& P, const QTextFrame* Cadre, double Haut, double Bas)
{
    QAbstractTextDocumentLayout* mise = FDocument.documentLayout();
    const QRectF limites(-1, Haut + 0.5, LargeurTexte() + 2, std::max(0.0, Bas - Haut - 1.0));
    const QRectF cadre = mise->frameBoundingRect(const_cast<QTextFrame*>(Cadre));
    // Goes through the paragraphs by position, so those of frames nested in this one are drawn
    // too.
    for (QTextBlock b = FDocument.findBlock(Cadre->firstPosition());
         b.isValid() && b.position() < Cadre->lastPosition(); b = b.next()) {
        const QRectF r = mise->blockBoundingRect(b);
        if (b.layout() == nullptr || r.bottom() <= Haut || r.top() >= Bas)
            continue;
        b.layout()->draw(&P, r.topLeft() - b.layout()->position(), {}, limites);
    }
    const auto* table = qobject_cast<const QTextTable*>(Cadre);
    if (table == nullptr)
        return;
    const QTextTableFormat format = table->format();
    if (format.borderStyle() == QTextFrameFormat::BorderStyle_None || format.border() <= 0)
        return;
    // Column limits from the cells' paragraphs; row limits from the kept
    // lines of this table.
    const double marge = format.cellPadding() + format.border() / 2;
    QList<double> colonnes{cadre.left()};
    for (int c = 1; c < table->columns(); ++c) {
        // A column's left edge is the leftmost content starting there, less padding and half the
        // border: content at 120 with padding 4 and border 1 gives 115.5. Cells that began in an
        // earlier column are passed over, as their left side belongs to that column.
        double x = cadre.right();
        for (int r = 0; r < table->rows(); ++r) {
            const QTextTableCell cellule = table->cellAt(r, c);
            if (cellule.column() == c)
                x = std::min(x, mise->blockBoundingRect(cellule.firstCursorPosition().block()).left() - marge);
        }
        colonnes.append(x);
    }
    colonnes.append(cadre.right());
    P.save();
    P.setPen(
        QPen(format.borderBrush().style() == Qt::NoBrush ? QBrush(Qt::black) : format.borderBrush(), format.border()));
    P.setBrush(Qt::NoBrush);
    // Reads FLignes directly, which is current because Dessiner() has called Lignes() just before.
    for (const TLigne& l : FLignes) {
        if (l.Cadre != Cadre || l.Bas <= Haut || l.Haut >= Bas)
            continue;
        for (int c = 0; c + 1 < colonnes.size(); ++c)
            P.drawRect(QRectF(colonnes[c], l.Haut, colonnes[c + 1] - colonnes[c], l.Bas - l.Haut));
    }
    P.restore();
}

void TTexteRiche::ImprimerPage(int Page, QPainter& P, const QRect& R)
{
    const std::vector<int>& pages = Pages();
    if (Page < 0 || Page + 1 >= int(pages.size()) || pages[Page] >= pages[Page + 1])
        return;
    // The two axes scale apart, so R may have other proportions than the page. With R 4960 pixels
    // wide, the default page of about 794 layout pixels gives a scale near 6.25 and a left margin
    // near 592.
    const double ex = R.width() / (FPage.Largeur / FormatRTF::TwipsParPixel);
    const double ey = R.height() / (FPage.Hauteur / FormatRTF::TwipsParPixel);
    Dessiner(P, R.left() + FPage.MargeGauche / FormatRTF::TwipsParPixel * ex,
             R.top() + FPage.MargeHaut / FormatRTF::TwipsParPixel * ey, ex, ey, pages[Page], pages[Page + 1] - 1);
}

int TTexteRiche::DessinerLignes(QPainter& P, const QPoint& Origine, int Hauteur, int Ligne, int ResolutionX,
                                int ResolutionY)
{
    const std::vector<TLigne>& lignes = Lignes();
    const int n = int(lignes.size());
    if (Ligne < 0 || Ligne >= n)
        return -1;
    const double ex = std::max(1, ResolutionX) / ResolutionTexte;
    const double ey = std::max(1, ResolutionY) / ResolutionTexte;
    // The zone's height in layout pixels: 600 painter pixels at 600 per inch hold 96.
    const double disponible = Hauteur / ey;
    const double haut = lignes[Ligne].Haut;
    // Starts past Ligne, so that strip is drawn even when taller than the zone. The loop then adds
    // strips while they fit and don't ask for a new page.
    int fin = Ligne + 1;
    while (fin < n && !lignes[fin].SautAvant && lignes[fin].Bas - haut <= disponible)
        ++fin;
    Dessiner(P, Origine.x(), Origine.y(), ex, ey, Ligne, fin - 1);
    return fin < n ? fin : -1;
}

void TTexteRiche::Imprimer(TSpecialPrinterWrapper& Imprimante)
{
    // Counting the pages lays the text out before the print job opens. The count is at least 1,
    // even for an empty text.
    const int pages = NombrePages();
    Imprimante.BeginDoc();
    // Joining a report's document: after its page, never over it.
    const bool jointe = !Imprimante.ImpressionSeparee();
    for (int k = 0; k < pages; ++k) {
        if (k > 0 || jointe)
            Imprimante.NewPage();
        ImprimerPage(k, *Imprimante.Canvas(), QRect(0, 0, Imprimante.PageWidth(), Imprimante.PageHeight()));
    }
    Imprimante.EndDoc();
}
