// The sex of an employee: the social security number's first digit, else
// the civility code, else unknown (counted in neither column).
#include "payroll/editions/communs/GenreSalarie.h"

#include <gtest/gtest.h>

namespace {

// Digits 1 to 8 decide by parity, odd for Homme and even for Femme, and win over a contrary
// civility: "3..." with "02" stays Homme. Leading blanks are skipped. A blank number, or one
// starting with 9, leaves the choice to the civility, where "01" is Homme and "02" Femme; "Mme"
// and "03" match neither.
TEST(GenreSalarie, NumberFirstThenCivility)
{
    using G = TGenreSalarie;
    struct Cas
    {
        const char* Nir;
        const char* Titre;
        G Attendu;
    } cas[] = {
        {"1850578006048", "", G::Homme},
        {"2850578006048", "", G::Femme},
        {"3850578006048", "02", G::Homme},
        {"4850578006048", "01", G::Femme},
        {"5850578006048", "", G::Homme},
        {"6850578006048", "", G::Femme},
        {"7850578006048", "", G::Homme},
        {"8850578006048", "", G::Femme},
        {" 2850578006048", "", G::Femme},
        {"", "02", G::Femme},
        {"", "01", G::Homme},
        {"   ", " 01 ", G::Homme},
        {"9850578006048", "02", G::Femme},
        {"0850578006048", "", G::Inconnu},
        {"A850578006048", "Mme", G::Inconnu},
        {"", "", G::Inconnu},
        {"", "03", G::Inconnu},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.Nir) + " / " + c.Titre);
        EXPECT_EQ(GenreSalarie(QString::fromLatin1(c.Nir), QString::fromLatin1(c.Titre)), c.Attendu);
    }
}

// Four calls give a total of 3: the Inconnu entry must stay out of Total() as well as out of the
// two counters.
TEST(GenreSalarie, UnknownCountsInNeitherColumn)
{
    TComptesGenres comptes;
    for (TGenreSalarie g : {TGenreSalarie::Homme, TGenreSalarie::Inconnu, TGenreSalarie::Femme, TGenreSalarie::Homme})
        comptes.Compter(g);
    EXPECT_EQ(comptes.Hommes, 2);
    EXPECT_EQ(comptes.Femmes, 1);
    EXPECT_EQ(comptes.Total(), 3);
}

} // namespace
