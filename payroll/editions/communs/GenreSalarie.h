#pragma once
// The sex of an employee as the payroll reports count it: from the first
// digit of the social security number (1, 3, 5, 7 a man; 2, 4, 6, 8 a
// woman: definitive, pending and temporary numbers alike), else from the
// civility code ("01" Monsieur, "02" Madame), else unknown. An unknown
// employee counts neither as a man nor as a woman.

#include <QString>

enum class TGenreSalarie
{
    Inconnu,
    Homme,
    Femme,
};

TGenreSalarie GenreSalarie(const QString& Nir, const QString& Titre);

// Men and women counted over employees.
struct TComptesGenres
{
    int Hommes = 0;
    int Femmes = 0;

    void Compter(TGenreSalarie Genre)
    {
        if (Genre == TGenreSalarie::Homme)
            ++Hommes;
        else if (Genre == TGenreSalarie::Femme)
            ++Femmes;
    }
    int Total() const { return Hommes + Femmes; }
};
