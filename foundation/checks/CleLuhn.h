#pragma once
// The Luhn key of the French company numbers: a SIREN (nine digits) and a
// SIRET (the SIREN and a five-digit NIC) are right when the Luhn sum of
// their digits is a multiple of 10.

#include <QString>

class TCleLuhn
{
public:
    TCleLuhn() = delete;

    // Every second digit from the right doubled (less 9 above 9), all
    // summed; the text holds digits only.
    static int Somme(const QString& Chiffres);
    // The digits followed by the one digit that makes their Luhn sum a
    // multiple of 10 ("73282932" gives "732829320").
    static QString AvecCle(const QString& Chiffres);
};
