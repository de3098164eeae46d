#pragma once
// The rich-text control of the editor: a QTextEdit whose document is read
// and written by the program's RTF reader and writer, laid out on its page
// (the text as wide as the page less its margins), with bookmarks, a zoom
// and the display of paragraph marks and tabs.
//
// A bookmark is a named anchor (RTF's \bkmkstart ... \bkmkend) enclosing
// the bookmark's own name between two blanks, " NOM ". That text is a
// marker, not content: it is shown only while bookmark display is on, and
// never printed. The display is a layer over the text (a highlighter), so
// that showing or hiding bookmarks never changes the document or its RTF.
// Anchors that enclose other text (a bookmark of another program around a
// paragraph) keep that text visible and printed.

#include "reports/richtext/FormatRTF.h"

#include <QImage>
#include <QStringList>
#include <QTextEdit>

#include <functional>
#include <memory>

class QTextTable;

class TRichTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    // A4 portrait, the four margins 1420 twips.
    static const FormatRTF::TPageRTF PageDefaut;
    // The font of text that names none (RTF's default font), whatever the
    // widget's own: the RTF written never depends on the screen.
    static QFont PoliceDefaut();

    explicit TRichTextEdit(QWidget* Parent = nullptr);
    ~TRichTextEdit() override;

    // ---- Text ----------------------------------------------------------------------
    // An empty document on the default page.
    void Vider();
    // The file read (RTF, else plain text); its page when it gives one.
    // ERichText or ELectureSure when it cannot be read.
    void ChargerFichier(const QString& Chemin);
    // Written to a temporary name, then renamed; ERichText on failure.
    void EnregistrerFichier(const QString& Chemin) const;
    QString RTF() const;
    // The RTF of the text as it prints: bookmark texts left out.
    QString RTFImpression() const;
    FormatRTF::TPageRTF Page() const;
    void SetPage(const FormatRTF::TPageRTF& Page);

    // ---- Bookmarks -----------------------------------------------------------------
    bool SignetsVisibles() const { return FSignetsVisibles; }
    // Reformats and repaints the text.
    void SetSignetsVisibles(bool Visibles);
    // Every bookmark name, in the order of the text.
    QStringList Signets() const;
    // Names compare without regard to case.
    bool SignetExiste(const QString& Nom) const;
    // " NOM " as a bookmark at the caret, the caret after it and typing
    // outside it; false (nothing done) when the name exists or is empty.
    bool CreerSignet(const QString& Nom);
    // The caret at the bookmark's start, shown; false when there is none.
    bool AllerAuSignet(const QString& Nom);
    // The bookmark's markers removed, and its text with them when it is
    // the bookmark's own " NOM "; false when there is none.
    bool SupprimerSignet(const QString& Nom);
    // The selection's text trimmed of blanks and control characters, in
    // upper case (a to z); the selection is collapsed to its start. Empty
    // without a selection.
    QString NomSignetSelection();
    // A selection whose trimmed text is not empty.
    bool SelectionUtilisable() const;

    // ---- Tables ----------------------------------------------------------------------
    // The table holding the caret, or none.
    QTextTable* TableCurseur() const;

    // ---- Display -------------------------------------------------------------------
    // Percent; SurChangementZoom runs after each change.
    int Zoom() const { return FZoom; }
    void SetZoom(int Pourcent);
    std::function<void()> SurChangementZoom;
    void SetAfficherRetours(bool Afficher);
    bool AfficherRetours() const;
    void SetAfficherTabulations(bool Afficher);
    bool AfficherTabulations() const;

    // Trim of Delphi: characters up to U+0020 at both ends, paragraph and
    // line separators of a selection with them.
    static QString Rogner(const QString& Texte);

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    struct TEtendue
    {
        int Debut = -1;
        int Fin = -1;
    };
    TEtendue EtendueSignet(const QString& Nom) const;
    void AppliquerMiseEnPage();
    void PreparerDocument(QTextDocument& Document);
    // The page's text width at the zoom, in the layout's pixels.
    int LargeurLignes() const;
    void OptionAffichage(QTextOption::Flag Option, bool Active);

    class TSurlignage;
    std::unique_ptr<TSurlignage> FSurlignage;
    bool FSignetsVisibles = false;
    int FZoom = 100;
    // The device the text is laid out for: 96 pixels per inch times the
    // zoom, so that the whole page scales with it.
    QImage FPeripherique;
};
