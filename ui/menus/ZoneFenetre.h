#pragma once
// Where a point of a frameless window lies for moving and resizing it: a
// 6-pixel band along the edges, tested corners first. The bottom edge
// between the corners is left to the window's content (a status bar).

#include <QPoint>
#include <QSize>

enum TZoneFenetre
{
    zfAucune, // the window's own handling
    zfBasDroite,
    zfBasGauche,
    zfHautDroite,
    zfHautGauche,
    zfHaut,
    zfGauche,
    zfDroite
};

inline TZoneFenetre TesterZoneFenetre(const QSize& Taille, const QPoint& Point, int Bande = 6)
{
    const bool gauche = Point.x() < Bande;
    const bool droite = Point.x() >= Taille.width() - Bande;
    const bool haut = Point.y() < Bande;
    const bool bas = Point.y() >= Taille.height() - Bande;
    if (bas && droite)
        return zfBasDroite;
    if (bas && gauche)
        return zfBasGauche;
    if (haut && droite)
        return zfHautDroite;
    if (haut && gauche)
        return zfHautGauche;
    if (haut)
        return zfHaut;
    if (gauche)
        return zfGauche;
    if (droite)
        return zfDroite;
    return zfAucune;
}
