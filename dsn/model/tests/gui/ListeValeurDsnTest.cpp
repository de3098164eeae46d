// The value lists in the screens' controls: the combo box filled and read
// back, the code/label picker chosen from with the keyboard, the typed
// grid's column in the DSN's phase.
#include "dsn/model/tests/ReferencesEssai.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/buttons/XPBitBtn.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

QStringList Textes(const QComboBox& Combo)
{
    QStringList textes;
    for (int i = 0; i < Combo.count(); ++i)
        textes << Combo.itemText(i);
    return textes;
}

class ListeValeurDsnTest : public ::testing::Test
{
protected:
    void SetUp() override { SemerReferences(Service); }

    TServiceQelPaieMemoire Service;
};

TEST_F(ListeValeurDsnTest, ComboBoxRempliEtRelu)
{
    TCacheQelPaie cache(&Service, false);
    QComboBox combo;
    combo.addItem(QStringLiteral("ancienne entrée"));
    ChargerComboBox(cache, NatureContrat, combo, 3, true);
    // Ordered by code, every row of the phase (the second row of 02 too).
    EXPECT_EQ(Textes(combo),
              QStringList({"", "01 - Contrat à durée indéterminée de droit privé",
                           "02 - Contrat à durée déterminée de droit privé", "02 - Second libellé de 02",
                           "03 - " + LibelleLong, "10 - Contrat de mission", "10 - Contrat de mission"}));
    EXPECT_FALSE(combo.itemData(0).isValid());

    struct Cas
    {
        const char* Code;
        int Index;
    };
    for (const Cas& c : std::vector<Cas>{{"", 0}, {"01", 1}, {"02", 2}, {"10", 5}, {"99", -1}, {"1", -1}}) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(IndexValeurComboBox(QString::fromLatin1(c.Code), combo), c.Index);
    }

    combo.show();
    combo.setFocus();
    combo.setCurrentIndex(0);
    EXPECT_EQ(ValeurComboBox(combo), "");
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(ValeurComboBox(combo), "02");
    QTest::keyClick(&combo, Qt::Key_End);
    EXPECT_EQ(ValeurComboBox(combo), "10");
    combo.setCurrentIndex(-1);
    EXPECT_EQ(ValeurComboBox(combo), "");

    // Without the empty entry, no entry answers the empty code; phase 2 has
    // its own codes.
    ChargerComboBox(cache, NatureContrat, combo, 2, false);
    EXPECT_EQ(Textes(combo), QStringList({"01 - CDI (phase 2)", "90 - Autre contrat (phase 2)"}));
    EXPECT_EQ(IndexValeurComboBox(QString(), combo), -1);
    EXPECT_EQ(IndexValeurComboBox(QStringLiteral("90"), combo), 1);
}

TEST_F(ListeValeurDsnTest, ComboBoxSansValeursOuEtranger)
{
    TCacheQelPaie cache(&Service, false);
    QComboBox combo;
    ChargerComboBox(cache, NatureContrat, combo, 3, false);
    try {
        ChargerComboBox(cache, MotifRecours, combo, 2, true);
        ADD_FAILURE() << "aucune erreur";
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), "Les valeurs de la rubrique \"S21.G00.40.021\" sont introuvables");
    }
    EXPECT_EQ(Textes(combo), QStringList{""});

    // Without raising: the same entries, or false and only the empty entry
    // asked for.
    struct Cas
    {
        const char* Nom;
        QString Rubrique;
        qint32 Phase;
        bool AvecVide;
        bool Charge;
        QStringList Textes;
    };
    const std::vector<Cas> cas{
        {"valeurs de la phase",
         NatureContrat,
         2,
         true,
         true,
         {"", "01 - CDI (phase 2)", "90 - Autre contrat (phase 2)"}},
        {"sans valeurs, entrée vide", MotifRecours, 2, true, false, {""}},
        {"sans valeurs ni entrée vide", MotifRecours, 2, false, false, {}},
        {"rubrique inconnue", QStringLiteral("S99.G00.00.001"), 3, true, false, {""}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        ChargerComboBox(cache, NatureContrat, combo, 3, false);
        EXPECT_EQ(EssayerChargerComboBox(cache, c.Rubrique, combo, c.Phase, c.AvecVide), c.Charge);
        EXPECT_EQ(Textes(combo), c.Textes);
    }

    // An entry carrying something else than a value row is a misuse when
    // read as one; the empty code passes over it.
    combo.insertItem(0, QStringLiteral("autre"), QVariant::fromValue(QStringLiteral("01")));
    EXPECT_EQ(IndexValeurComboBox(QString(), combo), 1);
    EXPECT_THROW(IndexValeurComboBox(QStringLiteral("01"), combo), EConvertError);
    combo.setCurrentIndex(0);
    EXPECT_THROW(ValeurComboBox(combo), EConvertError);
}

// The rows a combo box shows stay readable after the reference lists are
// dropped and the cache is gone.
TEST_F(ListeValeurDsnTest, ComboBoxSurvitAuCache)
{
    QComboBox combo;
    {
        TCacheQelPaie cache(&Service, false);
        ChargerComboBox(cache, NatureContrat, combo, 3, false);
        cache.InvaliderCache(TNiveauCache::tncCommunStd);
    }
    combo.setCurrentIndex(IndexValeurComboBox(QStringLiteral("03"), combo));
    EXPECT_EQ(ValeurComboBox(combo), "03");
    EXPECT_EQ(combo.currentText(), "03 - " + LibelleLong);
}

// Runs Action on the picker's window once it is up.
void QuandChoixOuvert(const std::function<void(TFormChoixListe&)>& Action)
{
    auto agir = std::make_shared<std::function<void()>>();
    *agir = [Action, agir] {
        auto* f = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
        if (f == nullptr) {
            QTimer::singleShot(5, *agir);
            return;
        }
        Action(*f);
        if (f->isVisible())
            f->reject();
    };
    QTimer::singleShot(0, *agir);
}

TEST_F(ListeValeurDsnTest, SelecteurRempliEtChoisi)
{
    TCacheQelPaie cache(&Service, false);
    TQELEditChoixListe choix;
    TListeValeurDSN::ChargerListeEditChoixListe(choix, cache, NatureContrat);
    EXPECT_EQ(choix.Liste(), StringListeValeurDSN(cache, NatureContrat, 3));
    choix.SetCode(QStringLiteral("01"));
    EXPECT_EQ(choix.Text(), "01 - Contrat à durée indéterminée de droit privé");

    // Searched with words, chosen with the keyboard.
    choix.show();
    QuandChoixOuvert([](TFormChoixListe& F) {
        QTest::keyClicks(F.EditRecherche(), QStringLiteral("contrat MISSION"));
        ASSERT_EQ(F.Grille()->model()->rowCount(), 1);
        F.Grille()->selectRow(0);
        QTest::mouseClick(F.ButtonOk(), Qt::LeftButton);
    });
    QTest::mouseClick(choix.ButtonRecherche(), Qt::LeftButton);
    EXPECT_EQ(choix.Code(), "10");
    EXPECT_EQ(choix.Libelle(), "Contrat de mission");

    // In phase 2, phase 2's codes; a failing load leaves the list alone.
    TListeValeurDSN::ChargerListeEditChoixListe(choix, cache, NatureContrat, 2);
    EXPECT_EQ(choix.Liste(), QStringList({"01=CDI (phase 2)", "90=Autre contrat (phase 2)"}));
    EXPECT_THROW(TListeValeurDSN::ChargerListeEditChoixListe(choix, cache, MotifRecours, 2), EListError);
    EXPECT_EQ(choix.Liste(), QStringList({"01=CDI (phase 2)", "90=Autre contrat (phase 2)"}));

    // Without raising: false and the picker as it was, list and text; or
    // the list loaded and the code's label shown.
    EXPECT_EQ(choix.Text(), "10 - Valeur absente de la liste");
    for (const QString& rubrique : {MotifRecours, QStringLiteral("S99.G00.00.001")}) {
        SCOPED_TRACE(rubrique.toStdString());
        EXPECT_FALSE(TListeValeurDSN::EssayerChargerListeEditChoixListe(choix, cache, rubrique, 2));
        EXPECT_EQ(choix.Liste(), QStringList({"01=CDI (phase 2)", "90=Autre contrat (phase 2)"}));
        EXPECT_EQ(choix.Text(), "10 - Valeur absente de la liste");
    }
    EXPECT_TRUE(TListeValeurDSN::EssayerChargerListeEditChoixListe(choix, cache, NatureContrat));
    EXPECT_EQ(choix.Liste(), StringListeValeurDSN(cache, NatureContrat, 3));
    EXPECT_EQ(choix.Text(), "10 - Contrat de mission");
}

TEST_F(ListeValeurDsnTest, ColonneDeGrilleDansLaPhaseDeLaDsn)
{
    TCacheQelPaie cache(&Service, false);
    TQELLiveGrid grille;
    grille.AjouterColonne(0, ncChaine);
    grille.AjouterColonne(1, ncChoix);
    TListeValeurDSN::ChargerListeLiveGrid(grille, 1, cache, NatureContrat, 2);
    EXPECT_EQ(grille.Colonnes()[1].ListeValeurs, QStringList({"01=CDI (phase 2)", "90=Autre contrat (phase 2)"}));
    EXPECT_TRUE(grille.Colonnes()[0].ListeValeurs.isEmpty());
    QString libelle;
    ASSERT_TRUE(grille.Colonnes()[1].TrouverLibelle(QStringLiteral("90"), libelle));
    EXPECT_EQ(libelle, "Autre contrat (phase 2)");

    // Phase 3 unless told.
    TListeValeurDSN::ChargerListeLiveGrid(grille, 1, cache, NatureContrat);
    EXPECT_EQ(grille.Colonnes()[1].ListeValeurs, StringListeValeurDSN(cache, NatureContrat, 3));

    // A column outside the grid, or a rubric without values: nothing given.
    const QStringList avant = grille.Colonnes()[1].ListeValeurs;
    for (const int colonne : {-1, 2}) {
        SCOPED_TRACE(colonne);
        try {
            TListeValeurDSN::ChargerListeLiveGrid(grille, colonne, cache, NatureContrat, 2);
            ADD_FAILURE() << "aucune erreur";
        } catch (const EListError& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Index de liste hors limites (%1)").arg(colonne));
        }
    }
    EXPECT_THROW(TListeValeurDSN::ChargerListeLiveGrid(grille, 1, cache, MotifRecours, 2), EListError);
    EXPECT_THROW(TListeValeurDSN::ChargerListeLiveGrid(grille, 1, cache, QStringLiteral("S99"), 3), Exception);
    EXPECT_EQ(grille.Colonnes()[1].ListeValeurs, avant);
    EXPECT_EQ(grille.Colonnes().size(), 2u);

    // Without raising: a rubric without values answers false and gives
    // nothing; a column outside the grid is still a misuse.
    EXPECT_FALSE(TListeValeurDSN::EssayerChargerListeLiveGrid(grille, 1, cache, MotifRecours, 2));
    EXPECT_FALSE(TListeValeurDSN::EssayerChargerListeLiveGrid(grille, 1, cache, QStringLiteral("S99"), 3));
    EXPECT_EQ(grille.Colonnes()[1].ListeValeurs, avant);
    EXPECT_THROW(TListeValeurDSN::EssayerChargerListeLiveGrid(grille, 2, cache, NatureContrat, 2), EListError);
    EXPECT_TRUE(TListeValeurDSN::EssayerChargerListeLiveGrid(grille, 1, cache, NatureContrat, 2));
    EXPECT_EQ(grille.Colonnes()[1].ListeValeurs, QStringList({"01=CDI (phase 2)", "90=Autre contrat (phase 2)"}));
}

} // namespace
