#pragma once
// The gallery of the kit's controls: each page is a window built by a
// function; the gallery shows every page in the light and in the dark
// theme and writes one PNG file per page and theme.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class TGalerie
{
public:
    using TFabrique = std::function<QWidget*()>;

    // Adds a page (its name makes the file names).
    static void Ajouter(const QString& Nom, TFabrique Fabrique);
    // Renders every page, light then dark, into Dossier as
    // "<page>-clair.png" and "<page>-sombre.png"; returns the files written.
    static QStringList Rendre(const QString& Dossier);
    // The kit's own pages.
    static void AjouterPagesDuKit();
};

// The text grids' pages (GalerieGrilles.cpp).
void AjouterPagesGrillesTexte();
// The menus' pages (GalerieMenus.cpp).
void AjouterPagesMenus();
// The record forms' and pickers' pages (GalerieFiches.cpp).
void AjouterPagesFiches();
