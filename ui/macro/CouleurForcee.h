#pragma once
// The colour forced by the "/COULEUR" switch: set once at start-up, read by
// the dialogs and wait forms that paint their panels with it.

#include <QColor>
#include <QtGlobal>

// A colour as the program stores it: 0x00BBGGRR.
using TColor = qint32;

// 0 when no colour is forced.
TColor CouleurForcee();
void DefinirCouleurForcee(TColor Couleur);

QColor VersQColor(TColor Couleur);
