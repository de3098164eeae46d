/*
 * Edits an RTF document laid out for its page instead of the widget's width. Loading, clearing, a
 * new page and a new zoom all pass through PreparerDocument, which sets the font and the
 * resolution of a tiny image used as layout device, and LargeurLignes, which turns the page into a
 * wrap width at the same zoom. Bookmarks have no list of their own: each query walks the text
 * fragments and reads their anchor names. A highlighter restyles the marker texts in the layout
 * only, so it has to follow the control whenever the document is replaced.
 */
#include "reports/richtext/RichTextEdit.h"

#include "foundation/runtime/SysUtils.h"
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/TexteRiche.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 96 pixels per inch in dots per metre.
constexpr double PointsParMetre96 = 3780.0;

// Creation, recognition and removal all build the marker here, so the three agree. "DATE" gives "
// DATE ", two characters longer than the name.
QString TexteSignet(const QString& Nom)
{
    return u' ' + Nom + u' ';
}

// The fragment is a bookmark's own text: " NOM " inside the anchor NOM.
bool EstTexteSignet(const QTextFragment& F)
{
    const QTextCharFormat format = F.charFormat();
    if (!format.isAnchor())
        return false;
    // The whole fragment has to equal the marker: an anchor around other text fails the comparison
    // and stays visible and printed. One matching name is enough when the anchor carries several.
    const QString texte = F.text();
    for (const QString& nom : format.anchorNames())
        if (!nom.isEmpty() && texte.compare(TexteSignet(nom), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

const FormatRTF::TPageRTF TRichTextEdit::PageDefaut = TTexteRiche::PageDefaut;

// Bookmark texts as the display asks: marked, or drawn out of sight (a
// size too small to read, no ink). Formats of the layout only: the
// document's own stay as they are.
class TRichTextEdit::TSurlignage : public QSyntaxHighlighter
{
public:
    // Not a child of the document: the control replaces its document when
    // it loads a file, and owns the highlighter itself.
    TSurlignage(TRichTextEdit& Editeur) : QSyntaxHighlighter(static_cast<QObject*>(nullptr)), FEditeur(Editeur)
    {
        // The base class received a null parent, cast to QObject* to choose between its two
        // pointer constructors, so the document is attached here.
        setDocument(Editeur.document());
    }

protected:
    // The text passed in is ignored, because a marker is known by its anchor format and not by its
    // characters alone.
    void highlightBlock(const QString&) override
    {
        QTextCharFormat format;
        if (FEditeur.SignetsVisibles()) {
            QColor fond = FEditeur.palette().color(QPalette::Highlight);
            fond.setAlpha(60);
            format.setBackground(fond);
        } else {
            format.setFontPointSize(0.5);
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(0);
            format.setForeground(Qt::transparent);
        }
        // Fragment positions count from the start of the document, while setFormat wants offsets
        // within the block: a fragment at 125 in a block at 120 starts at 5.
        const int debutBloc = currentBlock().position();
        for (auto it = currentBlock().begin(); !it.atEnd(); ++it)
            if (EstTexteSignet(it.fragment()))
                setFormat(it.fragment().position() - debutBloc, it.fragment().length(), format);
    }

private:
    TRichTextEdit& FEditeur;
};

// The device image is one pixel because only its resolution matters to the layout.
TRichTextEdit::TRichTextEdit(QWidget* Parent) : QTextEdit(Parent), FPeripherique(1, 1, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("WPRichText"));
    // Pasted or dropped text comes in plain, without outside formatting.
    setAcceptRichText(false);
    // A fixed width makes lines break where the page breaks them, whatever the size of the window.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    FSurlignage = std::make_unique<TSurlignage>(*this);
    AppliquerMiseEnPage();
}

TRichTextEdit::~TRichTextEdit()
{
    // The layout forgets the device before the device goes (members go
    // before the QTextEdit that still holds the document).
    FSurlignage.reset();
    document()->documentLayout()->setPaintDevice(nullptr);
}

// ---- Text --------------------------------------------------------------------------------------

void TRichTextEdit::Vider()
{
    document()->clear();
    // The page is set before the layout is applied, since LargeurLignes reads it back from the
    // document.
    FormatRTF::SetPage(*document(), PageDefaut);
    AppliquerMiseEnPage();
}

void TRichTextEdit::ChargerFichier(const QString& Chemin)
{
    // Read into a document of its own, then taken whole: a file that fails
    // leaves the text as it was, and the text is laid out once, not at each
    // paragraph the reader adds.
    auto* lu = new QTextDocument(this);
    try {
        TTexteRiche::LireFichier(*lu, Chemin);
    } catch (...) {
        // Nothing in the control has changed yet, so dropping the new document is the whole of the
        // rollback.
        delete lu;
        throw;
    }
    // setDocument may itself delete the old document when the editor's internals own it. The
    // guarded pointer then turns null and prevents a second delete; a document with another parent
    // is left to its owner.
    const QPointer<QTextDocument> ancien = document();
    // Editing starts with undo enabled and an empty history, so the user cannot undo the loading
    // itself.
    lu->setUndoRedoEnabled(true);
    lu->clearUndoRedoStacks();
    // Laid out by the control once, on its page and at its zoom.
    PreparerDocument(*lu);
    // The highlighter lets go of the old document before that one can be destroyed, and takes the
    // new one once it is in place.
    FSurlignage->setDocument(nullptr);
    setDocument(lu);
    if (ancien && ancien != lu && ancien->parent() == this)
        delete ancien.data();
    // This has to follow setDocument: the width comes from the page of the current document.
    setLineWrapColumnOrWidth(LargeurLignes());
    FSurlignage->setDocument(lu);
}

void TRichTextEdit::EnregistrerFichier(const QString& Chemin) const
{
    TTexteRiche::EcrireFichier(*document(), Chemin);
}

QString TRichTextEdit::RTF() const
{
    return TEcrivainRTF::Ecrire(*document());
}

QString TRichTextEdit::RTFImpression() const
{
    // Markers are cut from a clone, which leaves the edited text, its caret and its undo history
    // untouched.
    std::unique_ptr<QTextDocument> copie(document()->clone());
    FormatRTF::SetPage(*copie, Page());
    // From the end, so that the positions still to come stay valid.
    std::vector<std::pair<int, int>> textes;
    for (QTextBlock b = copie->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (EstTexteSignet(it.fragment()))
                textes.emplace_back(it.fragment().position(), it.fragment().length());
    // With markers of 5 characters at 3 and 20, removing the one at 20 first leaves 3 valid; the
    // other order would move 20 to 15.
    for (auto it = textes.rbegin(); it != textes.rend(); ++it) {
        QTextCursor c(copie.get());
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    return TEcrivainRTF::Ecrire(*copie);
}

FormatRTF::TPageRTF TRichTextEdit::Page() const
{
    FormatRTF::TPageRTF page = FormatRTF::Page(*document());
    // One unusable dimension discards the whole page, margins included, so callers get a
    // consistent set.
    if (page.Largeur <= 0 || page.Hauteur <= 0)
        return PageDefaut;
    return page;
}

void TRichTextEdit::SetPage(const FormatRTF::TPageRTF& Page)
{
    FormatRTF::SetPage(*document(), Page);
    AppliquerMiseEnPage();
}

// ---- Bookmarks ---------------------------------------------------------------------------------

void TRichTextEdit::SetSignetsVisibles(bool Visibles)
{
    // The flag changes first because highlightBlock reads it during the rehighlight.
    FSignetsVisibles = Visibles;
    FSurlignage->rehighlight();
    viewport()->update();
}

QStringList TRichTextEdit::Signets() const
{
    QStringList noms;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isAnchor())
                continue;
            // A bookmark split over several fragments is listed once, in the spelling met first.
            for (const QString& nom : format.anchorNames())
                if (!nom.isEmpty() && !noms.contains(nom, Qt::CaseInsensitive))
                    noms << nom;
        }
    return noms;
}

bool TRichTextEdit::SignetExiste(const QString& Nom) const
{
    return EtendueSignet(Nom).Debut >= 0;
}

// Runs from the start of the first fragment carrying the name to the end of the last, Fin
// excluded: pieces at 10 (length 4) and 14 (length 6) give 10 to 20. A Debut of -1 means not
// found.
TRichTextEdit::TEtendue TRichTextEdit::EtendueSignet(const QString& Nom) const
{
    TEtendue e;
    if (Nom.isEmpty())
        return e;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (!format.isAnchor() || !format.anchorNames().contains(Nom, Qt::CaseInsensitive))
                continue;
            if (e.Debut < 0)
                e.Debut = f.position();
            e.Fin = f.position() + f.length();
        }
    return e;
}

bool TRichTextEdit::CreerSignet(const QString& Nom)
{
    if (Nom.isEmpty() || SignetExiste(Nom))
        return false;
    QTextCursor c = textCursor();
    // insertText would replace a selection; without one the marker goes in at the caret and the
    // selected text survives.
    c.clearSelection();
    // Taken before the insertion, after which the cursor would report the marker's own format.
    const QTextCharFormat avant = c.charFormat();
    QTextCharFormat format = avant;
    format.setAnchor(true);
    // Replaces the names inherited from the surrounding text, so a marker placed inside another
    // bookmark carries its own name only.
    format.setAnchorNames({Nom});
    format.clearProperty(QTextFormat::AnchorHref);
    c.insertText(TexteSignet(Nom), format);
    // What is typed next is outside the bookmark.
    QTextCharFormat apres = avant;
    apres.clearProperty(QTextFormat::IsAnchor);
    apres.clearProperty(QTextFormat::AnchorName);
    c.setCharFormat(apres);
    setTextCursor(c);
    // The typing format belongs to the caret, so it is set once the cursor is in place.
    setCurrentCharFormat(apres);
    return true;
}

bool TRichTextEdit::AllerAuSignet(const QString& Nom)
{
    const TEtendue e = EtendueSignet(Nom);
    if (e.Debut < 0)
        return false;
    QTextCursor c = textCursor();
    // Moves the cursor's anchor too, which drops any selection.
    c.setPosition(e.Debut);
    setTextCursor(c);
    ensureCursorVisible();
    viewport()->update();
    return true;
}

bool TRichTextEdit::SupprimerSignet(const QString& Nom)
{
    const TEtendue e = EtendueSignet(Nom);
    if (e.Debut < 0)
        return false;
    QTextCursor c(document());
    // Groups the changes made through all the cursors below into one undo step.
    c.beginEditBlock();
    c.setPosition(e.Debut);
    c.setPosition(e.Fin, QTextCursor::KeepAnchor);
    // For "DATE", a range reading " DATE " is deleted whole; a range holding a sentence only loses
    // its anchor.
    if (c.selectedText().compare(TexteSignet(Nom), Qt::CaseInsensitive) == 0) {
        c.removeSelectedText();
    } else {
        // The anchor leaves the text it enclosed, which stays as it is.
        struct TMorceau
        {
            int Position;
            int Longueur;
            QTextCharFormat Format;
        };
        // Collected before any change, because a new format can split or merge the fragments being
        // iterated.
        std::vector<TMorceau> morceaux;
        for (QTextBlock b = document()->findBlock(e.Debut); b.isValid() && b.position() < e.Fin; b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.position() >= e.Debut && f.position() < e.Fin)
                    morceaux.push_back({f.position(), f.length(), f.charFormat()});
            }
        for (TMorceau& m : morceaux) {
            QStringList noms = m.Format.anchorNames();
            // Other bookmarks covering the same piece keep their names.
            noms.removeIf([&Nom](const QString& n) { return n.compare(Nom, Qt::CaseInsensitive) == 0; });
            if (noms.isEmpty()) {
                m.Format.clearProperty(QTextFormat::AnchorName);
                // Links use the same anchor flag, so it stays while the piece has a target
                // address.
                if (!m.Format.hasProperty(QTextFormat::AnchorHref))
                    m.Format.clearProperty(QTextFormat::IsAnchor);
            } else {
                m.Format.setAnchorNames(noms);
            }
            QTextCursor morceau(document());
            morceau.setPosition(m.Position);
            morceau.setPosition(m.Position + m.Longueur, QTextCursor::KeepAnchor);
            // The format is set, not merged: merging could not take a property away.
            morceau.setCharFormat(m.Format);
        }
    }
    c.endEditBlock();
    viewport()->update();
    return true;
}

QString TRichTextEdit::Rogner(const QString& Texte)
{
    // selectedText marks paragraph breaks with U+2029, beyond the control characters, hence the
    // separate tests. A no-break space is not trimmed.
    const auto blanc = [](QChar c) {
        return c.unicode() <= 0x20 || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    };
    qsizetype debut = 0;
    qsizetype fin = Texte.size();
    while (debut < fin && blanc(Texte.at(debut)))
        ++debut;
    // Stopping at debut makes a text of blanks give an empty result. In " \tNOM " debut ends at 2
    // and fin at 5, leaving "NOM".
    while (fin > debut && blanc(Texte.at(fin - 1)))
        --fin;
    return Texte.mid(debut, fin - debut);
}

QString TRichTextEdit::NomSignetSelection()
{
    QTextCursor c = textCursor();
    if (!c.hasSelection())
        return QString();
    // Read before the selection collapses. A selection of blanks alone also collapses, and gives
    // an empty name.
    const QString nom = UpperCase(Rogner(c.selectedText()));
    c.setPosition(c.selectionStart());
    setTextCursor(c);
    return nom;
}

bool TRichTextEdit::SelectionUtilisable() const
{
    // Same trimming as NomSignetSelection, but the selection stays, so it can be asked at any
    // moment.
    return !Rogner(textCursor().selectedText()).isEmpty();
}

// ---- Tables ------------------------------------------------------------------------------------

QTextTable* TRichTextEdit::TableCurseur() const
{
    return textCursor().currentTable();
}

// ---- Display -----------------------------------------------------------------------------------

void TRichTextEdit::SetZoom(int Pourcent)
{
    // Below 10 percent the zoom is raised to 10; there is no upper bound.
    const int zoom = std::max(10, Pourcent);
    if (zoom != FZoom) {
        FZoom = zoom;
        AppliquerMiseEnPage();
    }
    // Runs on each call, even when the zoom stayed the same, so a callback that calls SetZoom
    // re-enters itself.
    if (SurChangementZoom)
        SurChangementZoom();
}

void TRichTextEdit::AppliquerMiseEnPage()
{
    PreparerDocument(*document());
    setLineWrapColumnOrWidth(LargeurLignes());
    // The layout keeps the same device and only its resolution differs, so the whole text is
    // marked for measuring again.
    document()->markContentsDirty(0, document()->characterCount());
}

QFont TRichTextEdit::PoliceDefaut()
{
    QFont police(QStringLiteral("Times New Roman"));
    police.setPointSizeF(12);
    return police;
}

void TRichTextEdit::PreparerDocument(QTextDocument& Document)
{
    Document.setDefaultFont(PoliceDefaut());
    // At 150 percent, 3780 becomes 5670 dots per metre, about 144 per inch: a 12-point font goes
    // from 16 to 24 pixels while the document still says 12.
    const int points = int(std::lround(PointsParMetre96 * FZoom / 100.0));
    FPeripherique.setDotsPerMeterX(points);
    FPeripherique.setDotsPerMeterY(points);
    Document.documentLayout()->setPaintDevice(&FPeripherique);
}

int TRichTextEdit::LargeurLignes() const
{
    const FormatRTF::TPageRTF page = Page();
    // The floor keeps the width positive when the margins exceed the page: 2000 twips less twice
    // 1420 is -840, taken as 15.
    const double largeur = std::max(15, page.Largeur - page.MargeGauche - page.MargeDroite) / FormatRTF::TwipsParPixel;
    return int(std::lround(largeur * FZoom / 100.0));
}

void TRichTextEdit::resizeEvent(QResizeEvent* Event)
{
    QTextEdit::resizeEvent(Event);
    // The callback also runs after a resize, with the zoom unchanged.
    if (SurChangementZoom)
        SurChangementZoom();
}

void TRichTextEdit::changeEvent(QEvent* Event)
{
    QTextEdit::changeEvent(Event);
    // QTextEdit gives the document the widget's font: ours stays.
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::ApplicationFontChange)
        document()->setDefaultFont(PoliceDefaut());
}

void TRichTextEdit::OptionAffichage(QTextOption::Flag Option, bool Active)
{
    // Starts from the current options so that the other flags, including the other display switch,
    // are kept.
    QTextOption o = document()->defaultTextOption();
    QTextOption::Flags f = o.flags();
    f.setFlag(Option, Active);
    o.setFlags(f);
    document()->setDefaultTextOption(o);
}

void TRichTextEdit::SetAfficherRetours(bool Afficher)
{
    OptionAffichage(QTextOption::ShowLineAndParagraphSeparators, Afficher);
}

bool TRichTextEdit::AfficherRetours() const
{
    // Read back from the document, which alone holds this state; the control has no copy to keep
    // in step.
    return document()->defaultTextOption().flags().testFlag(QTextOption::ShowLineAndParagraphSeparators);
}

void TRichTextEdit::SetAfficherTabulations(bool Afficher)
{
    OptionAffichage(QTextOption::ShowTabsAndSpaces, Afficher);
}

bool TRichTextEdit::AfficherTabulations() const
{
    return document()->defaultTextOption().flags().testFlag(QTextOption::ShowTabsAndSpaces);
}
