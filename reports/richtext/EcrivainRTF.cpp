/*
 * Turns a document into RTF in one pass over its frames, tables, paragraphs and text fragments,
 * with the header put together afterwards. Ecrire makes a fresh TEcriture for the call; Executer
 * walks the root frame, and the methods below it append to the shared body FCorps. On the way they
 * ask NumeroFonte and NumeroCouleur for numbers, which fill the two lists the header is then built
 * from. The set of open bookmarks is also carried from fragment to fragment, so the walk has to
 * follow the text order and end with a call that closes what is still open.
 */
#include "reports/richtext/EcrivainRTF.h"

#include "foundation/runtime/SysUtils.h"
#include "reports/richtext/FormatRTF.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace {

// Columns of a table whose widths are not fixed share this width (17 cm).
constexpr int LargeurTableDefaut = 9638;

// Rounds to the nearest whole unit, since RTF measures are integers. The tests against zero
// elsewhere use this rounded value, so a margin too small to reach one twip counts as none.
int Twips(double Pixels)
{
    return int(std::lround(Pixels * FormatRTF::TwipsParPixel));
}

// Holds the state of one writing: body, font and colour lists, open bookmarks. An object serves
// for a single Executer, as nothing is reset between two calls, and it must not outlive the
// document it refers to.
class TEcriture
{
public:
    explicit TEcriture(const QTextDocument& Document) : FDoc(Document)
    {
        const QFont defaut = Document.defaultFont();
        FFonteDefaut = defaut.family();
        // A font sized in pixels reports a point size of -1, hence the fallback to 12.
        FTailleDefaut = defaut.pointSizeF() > 0 ? defaut.pointSizeF() : 12.0;
        // Registering the default font first gives it number 0, which both "\deff0" and the "\f0"
        // of covered table cells count on.
        NumeroFonte(FFonteDefaut);
    }

    QString Executer();

private:
    void Cadre(const QTextFrame* Cadre, bool DansTable);
    void Table(const QTextTable* Table);
    void Paragraphe(const QTextBlock& Bloc, bool DansTable, const QString& Fin);
    void FormatParagraphe(const QTextBlockFormat& F);
    QString FormatCaractere(const QTextCharFormat& F);
    void Fragment(const QTextFragment& F);
    void Image(const QTextImageFormat& F);
    void Texte(const QString& T);
    void Signets(const QStringList& Noms);

    int NumeroFonte(const QString& Nom);
    int NumeroCouleur(const QColor& C);

    const QTextDocument& FDoc;
    QString FCorps;
    QString FFonteDefaut;
    double FTailleDefaut = 12.0;
    // A font's position here is its number in the text, so entries are only ever appended.
    QStringList FFontes;
    // Position plus one is the colour's number in the text; the order must not change once a
    // number has been given out.
    QList<QRgb> FCouleurs;
    // Bookmarks open at this point of the text.
    QStringList FSignetsOuverts;
};

QString TEcriture::Executer()
{
    Cadre(FDoc.rootFrame(), false);
    // No name is wanted after the last fragment, so every bookmark still open gets its end mark.
    // This must come before FCorps is copied into the result.
    Signets({});
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    for (int i = 0; i < FFontes.size(); ++i) {
        rtf += QStringLiteral("{\\f%1\\fnil\\fcharset0 ").arg(i);
        const QString nom = FFontes.at(i);
        // A semicolon ends a font entry, and braces and backslashes are RTF syntax: left in a name
        // they would break the table. A name such as "A;B" is written "A B"; only this header text
        // changes, not the entry in FFontes.
        for (const QChar c : nom)
            rtf += (c == u';' || c == u'{' || c == u'}' || c == u'\\' || c.unicode() < 0x20) ? QChar(u' ') : c;
        rtf += QStringLiteral(";}");
    }
    // The semicolon straight after "\colortbl" is an empty entry 0, the automatic colour. The
    // first colour of FCouleurs is therefore number 1.
    rtf += QStringLiteral("}\n{\\colortbl;");
    for (const QRgb c : FCouleurs)
        rtf += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    rtf += QStringLiteral("}\n");
    const FormatRTF::TPageRTF page = FormatRTF::Page(FDoc);
    const std::pair<const char*, int> champsPage[] = {
        {"paperw", page.Largeur},    {"paperh", page.Hauteur},  {"margl", page.MargeGauche},
        {"margr", page.MargeDroite}, {"margt", page.MargeHaut}, {"margb", page.MargeBas},
    };
    bool pageDonnee = false;
    // A page measure that is zero or negative is left out rather than written.
    for (const auto& [mot, valeur] : champsPage) {
        if (valeur > 0) {
            rtf += QStringLiteral("\\%1%2").arg(QLatin1String(mot)).arg(valeur);
            pageDonnee = true;
        }
    }
    if (pageDonnee)
        rtf += u'\n';
    // The text was written first, so that its fonts and colours are
    // numbered in the header above it.
    rtf += FCorps;
    rtf += QStringLiteral("}\n");
    return rtf;
}

// Walks a frame in text order: at each step the iterator stands either on a child frame or on a
// block. A table goes to Table, while any other child frame is flattened, its paragraphs written
// in place without the frame's own border or position.
void TEcriture::Cadre(const QTextFrame* Cadre, bool DansTable)
{
    for (auto it = Cadre->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* enfant = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(enfant); table != nullptr && !DansTable)
                Table(table);
            else
                this->Cadre(enfant, DansTable);
        } else {
            Paragraphe(it.currentBlock(), DansTable, QStringLiteral("\\par\n"));
        }
    }
}

// Writes the table row by row. A row has two parts that must agree: first the definitions, one
// "\cellx" per grid column, then the contents, one "\cell" per grid column. Merged cells keep
// their place in both, so the counts match in every row.
void TEcriture::Table(const QTextTable* Table)
{
    const QTextTableFormat format = Table->format();
    const int bordure = format.borderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : Twips(format.border());
    const int marge = Twips(format.cellPadding());
    // Right edges of the columns.
    QList<int> bords;
    // The list can be shorter than the number of columns; a column without a constraint gets an
    // equal share of the default width.
    const QList<QTextLength> largeurs = format.columnWidthConstraints();
    int droite = 0;
    // RTF wants the right edge of each cell, not its width, so the widths are added up. Three
    // columns without constraints get 9638 / 3 = 3212 each and edges at 3212, 6424 and 9636; a
    // column at 25 % would be 2410 wide.
    for (int c = 0; c < Table->columns(); ++c) {
        const QTextLength l = c < largeurs.size() ? largeurs.at(c) : QTextLength();
        int largeur = LargeurTableDefaut / Table->columns();
        if (l.type() == QTextLength::FixedLength)
            largeur = Twips(l.rawValue());
        else if (l.type() == QTextLength::PercentageLength)
            largeur = int(std::lround(LargeurTableDefaut * l.rawValue() / 100.0));
        // The minimum of 15 keeps the edges strictly increasing, even for a column of width zero.
        droite += std::max(largeur, 15);
        bords.append(droite);
    }
    for (int r = 0; r < Table->rows(); ++r) {
        FCorps += QStringLiteral("\\trowd\\trgaph%1").arg(marge);
        for (int c = 0; c < Table->columns(); ++c) {
            // For a position inside a merged cell, cellAt gives the merged cell itself, with the
            // row and column of its top left corner. Comparing these with r and c tells the origin
            // from the covered positions: with a cell at (0, 0) spanning two columns, position (0,
            // 1) answers column 0, which is less than 1, and gets "\clmrg".
            const QTextTableCell cellule = Table->cellAt(r, c);
            if (cellule.row() == r && cellule.column() == c) {
                if (cellule.columnSpan() > 1)
                    FCorps += QStringLiteral("\\clmgf");
                // Both marks can apply to one cell, when it spans rows and columns, so this is a
                // second test and not an "else".
                if (cellule.rowSpan() > 1)
                    FCorps += QStringLiteral("\\clvmgf");
            } else {
                // Covered by the merged cell on the left or above.
                if (cellule.column() < c)
                    FCorps += QStringLiteral("\\clmrg");
                if (cellule.row() < r)
                    FCorps += QStringLiteral("\\clvmrg");
            }
            if (bordure > 0) {
                for (const char* cote : {"t", "l", "b", "r"})
                    FCorps += QStringLiteral("\\clbrdr%1\\brdrs\\brdrw%2").arg(QLatin1String(cote)).arg(bordure);
            }
            // "\cellx" closes the definition of a cell: the merge and border words written before
            // it belong to that cell, those after it to the next.
            FCorps += QStringLiteral("\\cellx%1").arg(bords.at(c));
        }
        FCorps += u'\n';
        for (int c = 0; c < Table->columns(); ++c) {
            const QTextTableCell cellule = Table->cellAt(r, c);
            if (cellule.row() != r || cellule.column() != c) {
                // Covered by a merged cell: an empty cell keeps the grid.
                FCorps += QStringLiteral("\\pard\\intbl\\plain\\f0\\fs%1 \\cell\n").arg(std::lround(FTailleDefaut * 2));
                continue;
            }
            // The cell's blocks, the last one ended by the cell's mark.
            QList<QTextBlock> blocs;
            for (auto it = cellule.begin(); !it.atEnd(); ++it) {
                if (it.currentFrame() == nullptr) {
                    blocs.append(it.currentBlock());
                } else {
                    // A table inside a cell is written as its paragraphs.
                    for (QTextBlock b = it.currentFrame()->firstCursorPosition().block();
                         b.isValid() && b.position() < it.currentFrame()->lastPosition(); b = b.next())
                        blocs.append(b);
                }
            }
            for (int i = 0; i < blocs.size(); ++i)
                Paragraphe(blocs.at(i), true,
                           i + 1 < blocs.size() ? QStringLiteral("\\par\n") : QStringLiteral("\\cell\n"));
        }
        FCorps += QStringLiteral("\\row\n");
    }
}

// Writes one paragraph, closed by Fin: "\par" in running text and between the blocks of a cell,
// "\cell" for the last block of a cell. "\pard" and "\plain" first cancel the previous paragraph's
// settings, so the words that follow need only say what differs from RTF's defaults.
void TEcriture::Paragraphe(const QTextBlock& Bloc, bool DansTable, const QString& Fin)
{
    FCorps += QStringLiteral("\\pard");
    if (DansTable)
        FCorps += QStringLiteral("\\intbl");
    FormatParagraphe(Bloc.blockFormat());
    // The block's own character format gives an empty paragraph its font and height, as it has no
    // fragment to carry them. The space ends the last control word and is not part of the text.
    FCorps += QStringLiteral("\\plain") + FormatCaractere(Bloc.charFormat()) + u' ';
    for (auto it = Bloc.begin(); !it.atEnd(); ++it)
        Fragment(it.fragment());
    FCorps += Fin;
}

// Leaves out whatever equals the state after "\pard": left alignment, zero margins, single line
// spacing. It must therefore be called after "\pard", as Paragraphe does.
void TEcriture::FormatParagraphe(const QTextBlockFormat& F)
{
    // The alignment can also hold vertical flags, which are masked off before the tests.
    const Qt::Alignment a = F.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        FCorps += QStringLiteral("\\qc");
    else if (a & Qt::AlignJustify)
        FCorps += QStringLiteral("\\qj");
    else if (a & Qt::AlignRight)
        FCorps += QStringLiteral("\\qr");
    const std::pair<const char*, double> marges[] = {
        {"li", F.leftMargin()}, {"ri", F.rightMargin()},  {"fi", F.textIndent()},
        {"sb", F.topMargin()},  {"sa", F.bottomMargin()},
    };
    for (const auto& [mot, valeur] : marges) {
        if (Twips(valeur) != 0)
            FCorps += QStringLiteral("\\%1%2").arg(QLatin1String(mot)).arg(Twips(valeur));
    }
    switch (F.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // "\sl" counts 240 for a single line when "\slmult1" follows: 150 % gives 150 * 240 / 100
        // = 360. At 100 % nothing is written.
        if (F.lineHeight() > 0 && std::lround(F.lineHeight()) != 100)
            FCorps += QStringLiteral("\\sl%1\\slmult1").arg(std::lround(F.lineHeight() * 240.0 / 100.0));
        break;
    case QTextBlockFormat::FixedHeight:
        // The sign carries the meaning in RTF: a negative "\sl" is an exact height, a positive one
        // a minimum, as in the next case.
        if (Twips(F.lineHeight()) > 0)
            FCorps += QStringLiteral("\\sl-%1\\slmult0").arg(Twips(F.lineHeight()));
        break;
    case QTextBlockFormat::MinimumHeight:
        if (Twips(F.lineHeight()) > 0)
            FCorps += QStringLiteral("\\sl%1\\slmult0").arg(Twips(F.lineHeight()));
        break;
    default: break;
    }
    // The word for the kind of tab has to stand before its "\tx"; a left tab has none, being RTF's
    // default.
    for (const QTextOption::Tab& t : F.tabPositions()) {
        if (t.type == QTextOption::RightTab)
            FCorps += QStringLiteral("\\tqr");
        else if (t.type == QTextOption::CenterTab)
            FCorps += QStringLiteral("\\tqc");
        else if (t.type == QTextOption::DelimiterTab)
            FCorps += QStringLiteral("\\tqdec");
        FCorps += QStringLiteral("\\tx%1").arg(Twips(t.position));
    }
    if (F.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        FCorps += QStringLiteral("\\pagebb");
}

// All of a run's formats, after "\plain".
QString TEcriture::FormatCaractere(const QTextCharFormat& F)
{
    QString s;
    const QStringList familles = F.fontFamilies().toStringList();
    // Only the first family is written; the alternatives after it are dropped.
    const QString famille = !familles.isEmpty() && !familles.first().isEmpty() ? familles.first() : FFonteDefaut;
    s += QStringLiteral("\\f%1").arg(NumeroFonte(famille));
    const double points = F.fontPointSize() > 0 ? F.fontPointSize() : FTailleDefaut;
    // "\fs" counts half points, so 10.5 points become 21. The lower bound of 2 keeps at least one
    // point.
    s += QStringLiteral("\\fs%1").arg(std::max(2L, std::lround(points * 2)));
    // RTF's bold is on or off: every weight from DemiBold up becomes "\b" and lighter ones are
    // written as normal.
    if (F.fontWeight() >= QFont::DemiBold)
        s += QStringLiteral("\\b");
    if (F.fontItalic())
        s += QStringLiteral("\\i");
    if (F.fontUnderline())
        s += QStringLiteral("\\ul");
    if (F.fontStrikeOut())
        s += QStringLiteral("\\strike");
    // An unset colour writes nothing and so stays automatic after "\plain", which is not the same
    // as an explicit black.
    if (F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().style() != Qt::NoBrush)
        s += QStringLiteral("\\cf%1").arg(NumeroCouleur(F.foreground().color()));
    if (F.hasProperty(QTextFormat::BackgroundBrush) && F.background().style() != Qt::NoBrush)
        s += QStringLiteral("\\highlight%1").arg(NumeroCouleur(F.background().color()));
    if (F.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s += QStringLiteral("\\super");
    else if (F.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s += QStringLiteral("\\sub");
    return s;
}

// Brings the open bookmarks in line with Noms, the names that hold for the text about to be
// written: ends those no longer listed, then starts the new ones. A bookmark over several
// fragments thus gets one start and one end. With fragments carrying x, then x and y, then none,
// the marks are: start x before the first, start y before the second, end x and end y before the
// third.
void TEcriture::Signets(const QStringList& Noms)
{
    // The loop runs over a copy, as FSignetsOuverts loses entries inside it.
    for (const QString& ouvert : QStringList(FSignetsOuverts)) {
        if (!Noms.contains(ouvert)) {
            FCorps += QStringLiteral("{\\*\\bkmkend ");
            Texte(ouvert);
            FCorps += u'}';
            FSignetsOuverts.removeAll(ouvert);
        }
    }
    for (const QString& nom : Noms) {
        if (!nom.isEmpty() && !FSignetsOuverts.contains(nom)) {
            FCorps += QStringLiteral("{\\*\\bkmkstart ");
            Texte(nom);
            FCorps += u'}';
            FSignetsOuverts.append(nom);
        }
    }
}

// Bookmarks come first, so that their marks stand outside the run's group and before its text or
// picture. A run then goes into a group of its own, which stops its formats from reaching the next
// one.
void TEcriture::Fragment(const QTextFragment& F)
{
    const QTextCharFormat format = F.charFormat();
    Signets(format.isAnchor() ? format.anchorNames() : QStringList());
    if (format.isImageFormat()) {
        // One object character per picture.
        for (int i = 0; i < F.length(); ++i)
            Image(format.toImageFormat());
        return;
    }
    QString texte = F.text();
    // The object character only stands for an embedded object and has no text to write; a fragment
    // made of nothing else writes nothing.
    texte.remove(QChar::ObjectReplacementCharacter);
    if (texte.isEmpty())
        return;
    const QString instruction = format.property(FormatRTF::ProprieteInstructionChamp).toString();
    // A fragment with a field instruction is wrapped in a field: the instruction in its own group,
    // then the visible text as the field's result. The two braces at the end close the result and
    // the field.
    if (!instruction.isEmpty()) {
        FCorps += QStringLiteral("{\\field{\\*\\fldinst ");
        Texte(instruction);
        FCorps += QStringLiteral("}{\\fldrslt ");
    }
    FCorps += u'{' + FormatCaractere(format) + u' ';
    Texte(texte);
    FCorps += u'}';
    if (!instruction.isEmpty())
        FCorps += QStringLiteral("}}");
}

// Writes a picture as hexadecimal text. The bytes come from the first source that has any: data
// stored with its RTF type, then bytes stored in the format, then the document's resource, and
// last a PNG made from the decoded image. Existing bytes are preferred because encoding again
// could change them.
void TEcriture::Image(const QTextImageFormat& F)
{
    QString type = F.property(FormatRTF::ProprieteTypeImage).toString();
    QByteArray octets;
    QSize taille;
    // With a stored type the data is written as it is, without decoding. The pixel size then stays
    // invalid, so "\picw" and "\pich" are left out.
    if (!type.isEmpty()) {
        octets = F.property(FormatRTF::ProprieteDonneesImage).toByteArray();
    } else {
        octets = F.property(FormatRTF::ProprieteOctetsImage).toByteArray();
        const QVariant ressource = FDoc.resource(QTextDocument::ImageResource, QUrl(F.name()));
        QImage image;
        if (octets.isEmpty() && ressource.typeId() == QMetaType::QByteArray)
            octets = ressource.toByteArray();
        if (ressource.typeId() == QMetaType::QImage)
            image = ressource.value<QImage>();
        else if (ressource.typeId() == QMetaType::QPixmap)
            image = ressource.value<QPixmap>().toImage();
        if (octets.isEmpty() && !image.isNull()) {
            QBuffer tampon(&octets);
            tampon.open(QIODevice::WriteOnly);
            image.save(&tampon, "PNG");
        }
        // The image is needed for its pixel size even when the bytes were already there.
        if (image.isNull())
            image.loadFromData(octets);
        taille = image.size();
        // FF D8 are the opening bytes of a JPEG.
        type = octets.startsWith("\xFF\xD8") ? QStringLiteral("jpegblip") : QStringLiteral("pngblip");
    }
    if (octets.isEmpty())
        return; // nothing to write: a picture whose resource is missing
    // The size asked for in the document wins over the picture's own pixel size; it only sets the
    // displayed size, the data stays whole.
    const double largeur = F.width() > 0 ? F.width() : taille.width();
    const double hauteur = F.height() > 0 ? F.height() : taille.height();
    FCorps += QStringLiteral("{\\pict\\%1").arg(type);
    if (taille.isValid())
        FCorps += QStringLiteral("\\picw%1\\pich%2").arg(taille.width()).arg(taille.height());
    FCorps += QStringLiteral("\\picwgoal%1\\pichgoal%2\n").arg(Twips(largeur)).arg(Twips(hauteur));
    const QByteArray hexa = octets.toHex();
    // Lines of 128 digits hold 64 bytes each: 100 bytes make 200 digits, a line of 128 and one of
    // 72. RTF ignores the line breaks.
    for (qsizetype i = 0; i < hexa.size(); i += 128) {
        FCorps += QLatin1String(hexa.mid(i, 128));
        FCorps += u'\n';
    }
    FCorps += u'}';
}

void TEcriture::Texte(const QString& T)
{
    for (const QChar c : T) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': FCorps += QStringLiteral("\\\\"); continue;
        case u'{': FCorps += QStringLiteral("\\{"); continue;
        case u'}': FCorps += QStringLiteral("\\}"); continue;
        case u'\t': FCorps += QStringLiteral("\\tab "); continue;
        case QChar::LineSeparator:
        // Inside a run both separators become a line break; a new paragraph is made only by
        // Paragraphe.
        case QChar::ParagraphSeparator: FCorps += QStringLiteral("\\line "); continue;
        case 0x00A0: FCorps += QStringLiteral("\\~"); continue;
        case 0x00AD: FCorps += QStringLiteral("\\-"); continue;
        case 0x2011: FCorps += QStringLiteral("\\_"); continue;
        default: break;
        }
        // Other control characters are dropped; the tab was handled above.
        if (u < 0x20)
            continue;
        if (u < 0x80) {
            FCorps += c;
            continue;
        }
        const QByteArray ansi = AnsiEncoder(QString(c));
        if (ansi != "?" && (u < 0x80 || u > 0x9F)) {
            FCorps += QStringLiteral("\\'%1").arg(uchar(ansi.at(0)), 2, 16, QChar(u'0'));
            continue;
        }
        FCorps += QStringLiteral("\\u%1?").arg(qint16(u));
    }
}

// Gives the name's number, adding it at first use. Names are compared exactly, so two spellings in
// different case make two entries.
int TEcriture::NumeroFonte(const QString& Nom)
{
    qsizetype n = FFontes.indexOf(Nom);
    if (n < 0) {
        FFontes.append(Nom);
        n = FFontes.size() - 1;
    }
    return int(n);
}

int TEcriture::NumeroCouleur(const QColor& C)
{
    // Opacity is forced to full, as RTF has none: colours that differ only in transparency share
    // one entry.
    const QRgb rgb = C.rgb() | 0xFF000000u;
    qsizetype n = FCouleurs.indexOf(rgb);
    if (n < 0) {
        FCouleurs.append(rgb);
        n = FCouleurs.size() - 1;
    }
    return int(n) + 1;
}

} // namespace

QString TEcrivainRTF::Ecrire(const QTextDocument& Document)
{
    return TEcriture(Document).Executer();
}
