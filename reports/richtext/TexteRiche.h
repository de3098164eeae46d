#pragma once
// The text of a comment zone or a document model, as the report engine
// prints it: loaded from a file, its font set over the whole text, its
// "[CODE]" fields replaced, its trailing blanks removed, then either cut
// into pages (a page size and four margins in twips) or flowed line by
// line into zones of any height.
//
// The text is laid out once per width at 96 pixels per inch, and its
// "lines" kept: each line of a paragraph, each row of a table, each other
// frame whole. Drawing a page or a zone only draws the kept lines that fall
// in it, scaled to the painter's resolution, so that flowing a long text
// over many zones or pages never lays it out again (until the text or the
// width changes).

#include "reports/richtext/FormatRTF.h"

#include <QImage>
#include <QString>
#include <QTextDocument>

#include <functional>
#include <vector>

class QPainter;
class QRect;
class QPoint;
class TSpecialPrinterWrapper;

class TTexteRiche
{
public:
    // A4 portrait, the four margins 1420 twips: a new editor's page.
    static constexpr FormatRTF::TPageRTF PageDefaut{11906, 16838, 1420, 1420, 1420, 1420};

    TTexteRiche();
    TTexteRiche(const TTexteRiche&) = delete;
    TTexteRiche& operator=(const TTexteRiche&) = delete;

    QTextDocument& Document() { return FDocument; }
    const QTextDocument& Document() const { return FDocument; }

    void Vider();
    // RTF when it begins "{\rtf", else plain text of code page 1252;
    // ERichText or ELectureSure (a French message) when it cannot be read.
    void ChargerFichier(const QString& Chemin);
    // RTF when it begins "{\rtf", else plain text.
    void ChargerTexte(const QString& Texte);
    // The same reading and writing for a document of someone else's (the
    // rich-text editor's): a file read into Document (emptied first), and
    // Document written to a temporary name, then renamed.
    static void LireFichier(QTextDocument& Document, const QString& Chemin);
    static void LireTexte(QTextDocument& Document, const QString& Texte);
    static void EcrireFichier(const QTextDocument& Document, const QString& Chemin);
    QString RTF() const;
    // Written to a temporary name, then renamed; ERichText on failure.
    void EnregistrerFichier(const QString& Chemin) const;

    // Font name, size (points) and colour over the whole text.
    void AppliquerPolice(const QString& Nom, double Points, const QColor& Couleur)
    {
        AppliquerPolice(FDocument, Nom, Points, Couleur);
    }
    static void AppliquerPolice(QTextDocument& Document, const QString& Nom, double Points, const QColor& Couleur);
    // Each "[...]" in order, from the start: Valeur gets the code between
    // the brackets; its answer, without any "[" or "]", replaces the field
    // in the field's format, and the search goes on after it. Answers the
    // number of fields replaced.
    int RemplacerCodes(const std::function<QString(const QString& Code)>& Valeur);
    // Blanks, tabs and empty paragraphs at the end of the text.
    void RetirerBlancsFinaux();

    // The page the text is measured on (twips; a size of 0 takes the
    // default page's).
    void SetPage(const FormatRTF::TPageRTF& Page);
    FormatRTF::TPageRTF Page() const { return FPage; }
    int NombrePages();
    // Page k (from 0) onto the painter, the whole page (paper and margins)
    // stretched into R, at the painter's resolution.
    void ImprimerPage(int Page, QPainter& P, const QRect& R);
    // Draws from line Ligne (from 0) with the text's top-left corner at
    // Origine, within Hauteur painter pixels; the painter's resolution is
    // ResolutionX × ResolutionY pixels per inch. Answers the first line not
    // drawn, or -1 when the text is done. At least one line is drawn a
    // call, so flowing always ends; a line that starts a new page ends the
    // zone before it.
    int DessinerLignes(QPainter& P, const QPoint& Origine, int Hauteur, int Ligne, int ResolutionX, int ResolutionY);
    int NombreLignes();
    // Every page on the program's printer: into the document it is printing
    // (from a new page), else in a document of its own.
    void Imprimer(TSpecialPrinterWrapper& Imprimante);

    // Number of times the text was laid out (tests, benchmarks).
    int NombreMisesEnPage() const { return FMisesEnPage; }

private:
    struct TLigne
    {
        double Haut = 0;
        double Bas = 0;
        bool SautAvant = false;
        // The paragraph (its number) or the frame the line belongs to.
        int Bloc = -1;
        const class QTextFrame* Cadre = nullptr;
    };

    void AppliquerPageDuTexte();
    double LargeurTexte() const;
    const std::vector<TLigne>& Lignes();
    void AjouterCadre(const class QTextFrame* Cadre);
    void AjouterTable(const class QTextTable* Table);
    const std::vector<int>& Pages();
    void DessinerCadre(QPainter& P, const class QTextFrame* Cadre, double Haut, double Bas);
    void Dessiner(QPainter& P, double X, double Y, double EchelleX, double EchelleY, int Premiere, int Derniere);

    QTextDocument FDocument;
    // The 96-dpi device the text is laid out for.
    QImage FPeripherique;
    FormatRTF::TPageRTF FPage = PageDefaut;
    double FLargeurLignes = -1;
    std::vector<TLigne> FLignes;
    // First line of each page, then the line count.
    std::vector<int> FPages;
    bool FPagesValides = false;
    int FMisesEnPage = 0;
};
