#pragma once
// Reading the payroll bases' columns whatever type the engine gave them:
// Booleans stored as small integers or as texts, amounts as decimals or
// floating values. A null reads as absent.

#include "data/datasets/DataSet.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>

namespace ChampsPaie {

// True for a non-zero number, or a text "1", "-1", "O...", "V...", "T...", "Y...".
bool Booleen(const TField* Champ);
// The field's value as an amount (0 when null).
Currency Montant(const TField* Champ);
// The field's text, empty when the field is missing.
QString Texte(const TDataSet& Table, const QString& Champ);
// The field is there and holds a value.
bool Renseigne(const TDataSet& Table, const QString& Champ);

} // namespace ChampsPaie
