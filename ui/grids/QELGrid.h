#pragma once
// Grid titles with a sort-order icon, and the copy of a data grid's rows to
// the clipboard as tab-separated text.

#include "data/datasets/Field.h"
#include "ui/theme/Couleur.h"

#include <QRect>
#include <QString>

class QPainter;
class TDBGrid;

class QELGrid
{
public:
    QELGrid() = delete;

    // A data-grid title ending with ">" (ascending: image 0) or "<"
    // (descending: image 1): the title without its marker, trimmed. Image
    // is -1 for a title without a marker.
    struct TTitreTri
    {
        QString Titre;
        int Image = -1;
    };
    static TTitreTri AnalyserTitre(const QString& Titre);
    // A string grid's sort direction: ">" ascending (0), anything else 1.
    static int ImageSensTri(const QString& SensTri) { return SensTri == QLatin1String(">") ? 0 : 1; }

    struct TTitreCellule
    {
        QString Titre; // as the grid holds it (with its marker)
        TAlignment Alignement = taLeftJustify;
        TColor CouleurFixe = clBtnFace;
        TColor CouleurPolice = clWindowText;
        bool Gras = false;
    };
    // Draws sort image NumImage (of ImagesTri) in a title cell: nothing when
    // the cell is too narrow for the title and the icon; a title with a
    // marker is repainted without it first.
    static void AjouterImageTitre(QPainter& Canvas, const QRect& Cellule, int NumImage, const TTitreCellule& Titre,
                                  bool ContourOmbre, bool ColTitreEnCours);
    // The sort icon of a data-grid title cell (nothing without a marker).
    static void AfficherIconeColonneTrie(QPainter& Canvas, const QRect& Cellule, const TTitreCellule& Titre,
                                         bool ColonneTitreEnCours);
    // Where the icon goes for a title of that width.
    static int GaucheImage(const QRect& Cellule, int LargeurTitre, int LargeurImage, TAlignment Alignement);

    // The text CopierDBGridDansClipBoard puts on the clipboard.
    static QString TexteDBGrid(TDBGrid* Grille, bool CurseurStatic);
    static void CopierDBGridDansClipBoard(TDBGrid* Grille, bool CurseurStatic);
    // One value as copied: line breaks and tabs become blanks, double
    // quotes go.
    static QString ValeurCopiee(TField* Champ);
};
