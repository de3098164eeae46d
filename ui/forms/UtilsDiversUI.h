#pragma once
// The kit's part of the older free routines.

#include "ui/forms/CreerFiches.h"

// The process's form factory.
inline TQELCreerFiches* ObtenirCreateurFichesGlobal()
{
    return ObtenirCreateurFiches();
}
