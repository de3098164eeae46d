/*
 * Keeps one process-wide colour in an atomic, so threads can read it without a lock, and unpacks
 * stored colours for Qt.
 */
#include "ui/macro/CouleurForcee.h"

#include <atomic>

namespace {
std::atomic<TColor> Forcee{0};
}

TColor CouleurForcee()
{
    return Forcee.load();
}

void DefinirCouleurForcee(TColor Couleur)
{
    Forcee.store(Couleur);
}

QColor VersQColor(TColor Couleur)
{
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(Couleur & 0xFF, (Couleur >> 8) & 0xFF, (Couleur >> 16) & 0xFF);
}
