// The edition engine's catalogue: captions of a set, member names, and the
// registry message of an edition without generator.
#include "reports/editions/MoteurEditions.h"

#include "reports/editions/GenererEditionGen.h"

#include "foundation/runtime/QELException.h"

#include <gtest/gtest.h>

namespace {

using E = TMoteurEditions::TEdition;
using ECp = TMoteurEditions::TEditionCp;

// A set is captioned by its size: a single member gives its own caption, several give one shared
// caption, and none gives a text of its own. The member made from NbEditions lies past the
// catalogue and is answered with a text, not an exception.
TEST(MoteurEditionsCatalogue, EditionToStringSelonLeNombreDeMembres)
{
    const struct
    {
        const char* Nom;
        TMoteurEditions::TEditions Editions;
        const char* Attendu;
    } cas[] = {
        {"une", {E::eFicheIndiv}, "Fiche Individuelle"},
        {"deux", {E::eFicheIndiv, E::eVirements}, "Editions Groupées"},
        {"aucune", {}, "Aucune édition sélectionnée"},
        {"première", {E::eTabChargesDetaille}, "Tableau des Charges Détaillé"},
        {"ZRR", {E::eExoZrrZrdZfuGlobale}, "Exonération ZRR/ZRD/ZFU Globale"},
        {"dernière", {E::eJournalSalaire}, "Journal Salaire"},
        {"hors catalogue", {E(TMoteurEditions::NbEditions)}, "Edition inconnue"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(TMoteurEditions::EditionToString(c.Editions), QString::fromUtf8(c.Attendu));
    }
}

// Unlike EditionToString, two or three members here give the same text as an empty set; there is
// no grouped caption.
TEST(MoteurEditionsCatalogue, EditionToStringCpSeulementPourUnMembre)
{
    const struct
    {
        const char* Nom;
        TMoteurEditions::TEditionsCp Editions;
        const char* Attendu;
    } cas[] = {
        {"une", {ECp::eCpValorises}, "Valorisation des jours de congés payés"},
        {"deux", {ECp::eCongesPayes, ECp::eProvisionCp}, "Aucune édition sélectionnée"},
        {"trois", {ECp::eCongesPayes, ECp::eCpValorises, ECp::eProvisionCp}, "Aucune édition sélectionnée"},
        {"aucune", {}, "Aucune édition sélectionnée"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(TMoteurEditions::EditionToStringCp(c.Editions), QString::fromUtf8(c.Attendu));
    }
}

TEST(MoteurEditionsCatalogue, UneEditionSansGenerateurNomméeCommeLEnumeration)
{
    // Emptying the registries first makes the lookup fail whatever was registered earlier in the
    // process. Otherwise a generator could be found and nothing thrown.
    TMoteurEditions::ViderRegistres();
    try {
        TMoteurEditions::GetClassEdition(E::eTabchargesBordereau);
        ADD_FAILURE() << "EQELException attendue";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Fonction(), QStringLiteral("TMoteurEditions.GetClassEdition()"));
        // The message carries the enumerator's exact spelling, so renaming the enumerator or
        // changing its case must be matched here.
        EXPECT_EQ(e.Details(), QStringLiteral("L'édition eTabchargesBordereau n'a pas de classe associée !"));
    }
    // The overload for TEditionCp fails in the same way; only the exception's type is checked.
    EXPECT_THROW(TMoteurEditions::GetClassEdition(ECp::eProvisionCp), EQELException);
}

} // namespace
