#pragma once
// The shared image list of the DSN screens: the pictures the declaration
// window's tree, its frames' buttons and its control results draw by index
// (a tree node's kind is its image index). Each index names an icon of the
// program's one icon table, so the pictures come from the Breeze set of the
// theme in use (light or dark) and stay sharp at any scale.
//
// The module is made on first need and freed with the UI kit's other
// process-wide objects; main thread only.

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <vector>

class QPainter;
class QRect;
class QWidget;

class TImageListGlob
{
public:
    // The icon name behind an index; empty when the list has no such index.
    static QString NomIcone(int Index);
    // Every index of the list, ascending.
    static std::vector<int> Index();

    // The picture of an index in the theme's current set; a null icon for an
    // index the list does not have.
    QIcon Icone(int Index) const;
    QPixmap Pixmap(int Index, int Taille, const QWidget* Widget) const;
    // Draws the picture of an index centred in Cible at Taille x Taille;
    // nothing for an unknown index.
    void Dessiner(QPainter& Canvas, const QRect& Cible, int Index, int Taille = 16) const;
};

class TDataModuleImage
{
public:
    // Made on first need.
    static TDataModuleImage* ObtenirInstance();
    static void LibererInstance();
    static bool Existe();

    const TImageListGlob& ImageListGlob() const { return FImageListGlob; }

private:
    TDataModuleImage() = default;
    TImageListGlob FImageListGlob;
};

// The shared list, its module made on first need.
const TImageListGlob& ImageListGlob();
