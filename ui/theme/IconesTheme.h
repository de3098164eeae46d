#pragma once
// The theme's icon collection. Every icon name the program looks up
// ("Commun\Imprimer", "Paie\DSN" ...) and every icon number it draws by
// index maps, through one table, to an icon of the Breeze theme installed
// with the system: the light set from "breeze", the dark one from
// "breeze-dark". The application logos ("LogoApp\...") are small drawings of
// our own. Icons are rendered from their SVG files on demand; nothing is
// loaded at start.

#include "ui/theme/Couleur.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;
class QWidget;

class TCollectionIcones
{
public:
    // Sombre: the dark set.
    explicit TCollectionIcones(bool Sombre) : FSombre(Sombre) { }

    bool Sombre() const { return FSombre; }

    // Every icon name of the table, in table order.
    static QStringList Noms();
    // The name behind an icon number, empty when the number is unknown.
    static QString NomIndex(int Index);
    // Whether the name is in the table (without regard to case).
    static bool Contient(const QString& Nom);
    // The Breeze icon that stands for a name, empty for the program's own
    // drawings and unknown names.
    static QString NomBreeze(const QString& Nom);

    // The SVG file of a name in this set at the size nearest above Taille;
    // empty when the name is unknown or the file is missing.
    QString Fichier(const QString& Nom, int Taille) const;
    // The SVG text of a name (file contents or the program's own drawing);
    // empty when none.
    QByteArray Svg(const QString& Nom, int Taille) const;

    // The icon rendered at Largeur x Hauteur on a transparent image, in its
    // own colours (CouleurImage = clDefault) or in that single colour. A
    // name absent from the collection gives a null image, as the icon pack
    // does.
    QImage Image(const QString& Nom, int Largeur, int Hauteur, TColor CouleurImage = clDefault) const;
    QImage Image(int Index, int Largeur, int Hauteur, TColor CouleurImage = clDefault) const;

    // The icon at Largeur x Hauteur logical pixels rendered for a device
    // pixel ratio (Echelle, or the widget's screen): its pixels are the
    // logical size times the ratio, drawn from the SVG, never scaled up.
    QPixmap Pixmap(const QString& Nom, int Largeur, int Hauteur, qreal Echelle, TColor CouleurImage = clDefault) const;
    QPixmap Pixmap(const QString& Nom, int Largeur, int Hauteur, const QWidget* Widget,
                   TColor CouleurImage = clDefault) const;
    // The icon for buttons, actions and menus: rendered from the SVG at
    // whatever size and ratio it is drawn.
    QIcon Icone(const QString& Nom, TColor CouleurImage = clDefault) const;
    // Draws the icon into Cible, rendered for the painter's device pixel
    // ratio.
    void Dessiner(QPainter& Canvas, const QRect& Cible, const QString& Nom, TColor CouleurImage = clDefault) const;

private:
    bool FSombre;
};
