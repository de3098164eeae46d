// Two session caches over one data service, under AddressSanitizer: one is
// destroyed while a combo box and a bindable row filled from the other hold
// reference rows and rows of one DSN, then the survivor drops its levels;
// every row held is read (and written) afterwards. A row freed under its
// holder is a use after free that stops the run.
#include "dsn/model/cache/BindableDeclCtCaisse.h"
#include "dsn/model/tests/ReferencesEssai.h"
#include "dsn/model/widgets/ListeValeurDsn.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

class CachesMemoireTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SemerReferences(Service);
        TDsnDossier dsn;
        Service.AjouterDsnDossier(dsn);
        DsnId = dsn.Id();
        TDeclarationCaisse caisse;
        caisse.SetDsnId(DsnId);
        caisse.SetLibelle(QStringLiteral("Caisse de prévoyance"));
        caisse.SetTypeCaisseStr(QStringLiteral("09"));
        Service.AjouterDeclarationCaisse(caisse);
        TDeclarationContratCaisse adhesion;
        adhesion.SetDeclarationCaisseId(caisse.Id());
        adhesion.SetReference(QStringLiteral("REF1"));
        Service.AjouterDeclarationContratCaisse(adhesion);
    }

    TServiceQelPaieMemoire Service;
    qint64 DsnId = 0;
};

// Which cache fills the controls, which one is destroyed first, and what
// the survivor drops afterwards.
struct TScenario
{
    const char* Nom;
    bool RemplirParLePremier;
    std::vector<TNiveauCache> Niveaux;
    bool InvaliderListesDsn;
};

TEST_F(CachesMemoireTest, ControlesSurviventAuxCachesEtAuxInvalidations)
{
    const std::vector<TScenario> scenarios{
        {"contrôles du survivant, référence abandonnée", false, {TNiveauCache::tncCommunStd}, false},
        {"contrôles du détruit, référence abandonnée", true, {TNiveauCache::tncCommunStd}, false},
        {"contrôles du survivant, tout abandonné",
         false,
         {TNiveauCache::tncCommunStd, TNiveauCache::tncCommunPerso, TNiveauCache::tncDossier},
         true},
        {"contrôles du détruit, dossier abandonné", true, {TNiveauCache::tncDossier}, true},
    };
    for (const TScenario& s : scenarios) {
        SCOPED_TRACE(s.Nom);
        auto premier = std::make_unique<TCacheQelPaie>(&Service, false);
        auto second = std::make_unique<TCacheQelPaie>(&Service, false);
        TCacheQelPaie& source = s.RemplirParLePremier ? *premier : *second;

        QComboBox combo;
        ChargerComboBox(source, NatureContrat, combo, 3, true);
        auto ligne = std::make_unique<TBindableDeclCtCaisse>(
            source, source.GetDeclarationsContratsCaisses(DsnId).Partage(0), DsnId);
        const auto codes = ListeCodeTypePers(source);
        const auto valeurs = ListeValeurDSN(source, NatureContrat, 2);
        ASSERT_TRUE(valeurs);

        premier.reset();
        for (const TNiveauCache niveau : s.Niveaux)
            second->InvaliderCache(niveau);
        if (s.InvaliderListesDsn) {
            second->InvaliderResultatsCtrl(DsnId);
            second->InvaliderVersementsOps(DsnId);
            second->InvaliderListeDeclarationModifContrats(DsnId);
        }

        // Everything held reads as it was.
        combo.setCurrentIndex(IndexValeurComboBox(QStringLiteral("02"), combo));
        EXPECT_EQ(ValeurComboBox(combo), "02");
        EXPECT_EQ(combo.currentText(), "02 - Contrat à durée déterminée de droit privé");
        EXPECT_EQ(ligne->Libelle(), "Caisse de prévoyance");
        EXPECT_EQ(ligne->Reference(), "REF1");
        ASSERT_EQ(codes->Count(), 3);
        EXPECT_EQ(codes->Items(1)->Code(), "027");
        ASSERT_EQ(valeurs->Count(), 2);
        EXPECT_EQ(valeurs->Items(1)->Valeur(), "90");

        // The row's writes go through the cache it was made from: only while
        // that cache lives.
        if (!s.RemplirParLePremier) {
            ligne->SetReference(QStringLiteral("REF2"));
            EXPECT_EQ(Service.RecupDeclarationContratCaissesParDsnId(DsnId)->Items(0)->Reference(), "REF2");
            ligne->SetReference(QStringLiteral("REF1"));
        }

        // The survivor reads the lists afresh and fills the controls again.
        ChargerComboBox(*second, NatureContrat, combo, 2, false);
        EXPECT_EQ(combo.count(), 2);
        EXPECT_EQ(LibelleDsnSegment(*second, CodeCotisation, QStringLiteral("100"), 3), "100 - Cas général");
        TBindableDeclCtCaisse autre(*second, second->GetDeclarationsContratsCaisses(DsnId).Partage(0), DsnId);
        EXPECT_EQ(autre.Reference(), "REF1");

        // The survivor goes before the controls that still hold its rows.
        second.reset();
        EXPECT_EQ(ValeurComboBox(combo), "01");
        EXPECT_EQ(ligne->DeclCtCaisse().Reference(), "REF1");
        EXPECT_EQ(autre.DeclCaisse().Libelle(), "Caisse de prévoyance");
    }
}

} // namespace
