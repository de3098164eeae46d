#pragma once
// Moves the selected item of a list one place up or down, going round at
// either end (the first moved up becomes the last). Only when exactly one
// item is selected, or the list selects one item at a time.

class QListWidget;

void DeplacerElementListe(QListWidget& Liste, bool Haut);
