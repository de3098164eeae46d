#pragma once
// Menu, ribbon and side-menu sizes are given at 96 pixels per inch and
// follow the widget's logical resolution, rounded half to even.

#include <QWidget>

#include <cmath>

inline int MettreAEchelle(const QWidget* Composant, int Pixels)
{
    const int ppp = Composant ? Composant->logicalDpiX() : 96;
    return static_cast<int>(std::nearbyint(static_cast<double>(Pixels) * ppp / 96.0));
}
