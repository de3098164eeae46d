// The rubric dictionary as transcribed: its shape against the counts the
// table was given with, and lookups through the four keys.
#include "payroll/slips/dictionnaire/RubriquesBordereaux.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using TEntree = TRubriquesBordereaux::TEntree;

bool Defaut(const char* Texte)
{
    return std::string(Texte) == "DEFAUT";
}

} // namespace

TEST(RubriquesBordereaux, LaTableALaFormeEtLesComptesAnnonces)
{
    const auto& entrees = TRubriquesBordereaux::Entrees();
    std::set<int> rubriques, codes, rubriquesGenerales;
    std::set<std::string> profils;
    std::set<std::tuple<int, std::string, std::string>> cles;
    std::map<std::tuple<int, std::string>, std::map<std::string, int>> parProfil;
    int q920 = 0, q921 = 0, valeur920 = 0;
    for (const TEntree& e : entrees) {
        rubriques.insert(e.Rubrique);
        codes.insert(e.Code);
        if (!Defaut(e.Profil))
            profils.insert(e.Profil);
        EXPECT_TRUE(cles.emplace(e.Rubrique, e.Profil, e.Regime).second) << e.Rubrique << ' ' << e.Profil;
        (e.Code % 1000 == 920 ? q920 : q921)++;
        EXPECT_TRUE(e.Code % 1000 == 920 || e.Code % 1000 == 921) << e.Code;
        if (e.Code == 920)
            ++valeur920;
        if (Defaut(e.Profil)) {
            // No rubric-wide row for a named scheme.
            EXPECT_TRUE(Defaut(e.Regime)) << e.Rubrique;
            rubriquesGenerales.insert(e.Rubrique);
        }
        parProfil[{e.Rubrique, e.Profil}][e.Regime] = e.Code;
    }
    EXPECT_EQ(entrees.size(), 1943u);
    EXPECT_EQ(rubriques.size(), 251u);
    EXPECT_EQ(profils.size(), 250u);
    EXPECT_EQ(q920, 1494);
    EXPECT_EQ(q921, 449);
    EXPECT_EQ(codes.size(), 245u);
    EXPECT_EQ(rubriquesGenerales.size(), 208u);
    EXPECT_EQ(valeur920, 16);

    // Scheme rows come in pairs "01"/"03" of one value, beside the
    // profile's own row.
    int paires = 0;
    for (const auto& [cle, regimes] : parProfil) {
        if (regimes.size() == 1)
            continue;
        ASSERT_EQ(regimes.size(), 3u) << std::get<0>(cle) << ' ' << std::get<1>(cle);
        EXPECT_TRUE(regimes.count("DEFAUT"));
        EXPECT_EQ(regimes.at("01"), regimes.at("03"));
        ++paires;
    }
    EXPECT_EQ(paires, 212);
}

TEST(RubriquesBordereaux, TrouverCtpRubrique)
{
    struct TCas
    {
        const char* Rubrique;
        const char* Profil;
        const char* Regime;
        int Code;
    };
    const TCas cas[] = {
        {"2100", "A1", "01", 727920},                                   // profile and scheme
        {"2100", "A1", "02", 726920},                                   // profile, any scheme
        {"2100", "A1", "03", 727920},    {"2100", "ZZZ", "01", 100920}, // unknown profile: rubric-wide
        {"2104", "ZZZ", "01", 0},                                       // no rubric-wide row
        {"2104", "AC", "", 100920},      {"2105", "A17", "02", 920},    // shadowing row
        {"2105", "A17", "03", 727920},   {"2105", "V1", "", 300920},    {"2105", "V1", "01", 381920},
        {"2105", "", "01", 381920},    // empty profile falls through
        {"2105", "a17", "02", 381920}, // lower case is another profile
        {"2220", "JOCT", "", 324921},    {"2561", "G1", "", 85921},     {"2584", "A1", "", 451920},
        {"2584", "V1", "", 0},           {"2585", "A13", "01", 452920}, {"4996", "G1", "", 78921},
        {"5231", "C1FD", "", 264920},    {"7621", "", "", 994921},      {"371", "N1", "03", 96921},
        {"9999", "DEFAUT", "DEFAUT", 0}, {"02100", "A1", "01", 0}, // rubrics are written without leading zeros
    };
    for (const TCas& c : cas) {
        const QString rubrique = QString::fromLatin1(c.Rubrique);
        EXPECT_EQ(TRubriquesBordereaux::TrouverCtpRubrique(rubrique, QString::fromLatin1(c.Profil),
                                                           QString::fromLatin1(c.Regime)),
                  c.Code)
            << c.Rubrique << ' ' << c.Profil << ' ' << c.Regime;
        // The rules ask by number: the same code for a rubric written plainly.
        if (QString::number(rubrique.toInt()) == rubrique) {
            EXPECT_EQ(TRubriquesBordereaux::TrouverCtpRubrique(rubrique.toInt(), QString::fromLatin1(c.Profil),
                                                               QString::fromLatin1(c.Regime)),
                      c.Code)
                << c.Rubrique << ' ' << c.Profil << ' ' << c.Regime << " (par numéro)";
        }
    }
}

TEST(RubriquesBordereaux, ParNumeroChaqueLigneDuDictionnaireDonneSonCode)
{
    // Every row's own key, and the fall-backs it takes, by number as by text.
    for (const auto& e : TRubriquesBordereaux::Entrees())
        EXPECT_EQ(
            TRubriquesBordereaux::TrouverCtpRubrique(e.Rubrique, QLatin1String(e.Profil), QLatin1String(e.Regime)),
            TRubriquesBordereaux::TrouverCtpRubrique(QString::number(e.Rubrique), QLatin1String(e.Profil),
                                                     QLatin1String(e.Regime)))
            << e.Rubrique << ' ' << e.Profil << ' ' << e.Regime;
}
