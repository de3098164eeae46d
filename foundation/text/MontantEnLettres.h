#pragma once
// French words of numbers and amounts, as payslips, contracts and payment
// documents print them ("SOMME_X_LETTRE"). French spelling: "vingt et un",
// "soixante et onze", "quatre-vingts" and "deux cents" when nothing follows
// but "quatre-vingt-un", "deux cent un" and "deux cent mille" ("mille" never
// takes a plural, "million", "milliard" and "billion" do). Every word
// carries a leading blank.

#include "foundation/runtime/SysUtils.h"

#include <QString>

// 0 to 99; 0 gives an empty text.
QString NombreEnLettres(int Nombre);
// 0 to 999 999 999 999 999; 0 is " zéro". More than 15 digits raises
// EInvalidArgument "Impossible d'exprimer un nombre aussi grand !".
QString EntierEnLettres(qint64 Nombre);
// The amount's words (the amount taken without its sign). With a currency
// name: the leading blank dropped, the first letter upper-cased, the name
// after, and the cents (rounded half up) as ", et 05 Cents" when there are
// any. Without one: the words of the whole part alone, leading blank kept.
QString MontantEnLettres(const QString& Devise, const QString& Centimes, Currency Montant);
