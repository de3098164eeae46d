// The edition parameters without a base: the folders checked at creation,
// the check lists, the paid-leave reference periods and their texts.
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/editions/UtilsEditionsCP.h"

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the edition parameter classes with null pointers where bases would go, so the cases rest on
// values built in memory and one temporary folder. The period built here feeds both constructors
// that are tried. The check list cases share a fixture that loads elements into a list widget,
// changes the widget, then saves it back and looks at the selected ids. The last cases compute
// reference periods from two dates and hand such a result to the text builder.
TPeriode Mars2025()
{
    return TPeriode{EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)};
}

TEST(ParamsEdition, TheFirstMissingFolderIsNamed)
{
    QTemporaryDir dossier;
    const QString present = dossier.path();
    // A path inside the temporary folder that is never created, so it is missing on any machine.
    const QString absent = dossier.filePath(QStringLiteral("absent"));
    struct Cas
    {
        const char* Nom;
        QString Temp, Commun, BaseRef;
        QString Attendu;
    };
    // Each row passes one check more than the row before. The first has three missing folders and
    // expects only the temporary one to be named; the last gives an empty path, which shows as
    // "()" in the message.
    const Cas cas[] = {
        {"temporary", absent, absent, absent,
         QStringLiteral("Le chemin temporaire donné (%1) est inexistant ou introuvable").arg(absent)},
        {"common", present, absent, absent,
         QStringLiteral("Le chemin des communs donné (%1) est inexistant ou introuvable").arg(absent)},
        {"reference bases", present, present, QString(),
         QStringLiteral("Le chemin des bases de références donné () est inexistant ou introuvable")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        try {
            // The folders are checked before any base is read.
            TParamsEditionCp p(nullptr, nullptr, nullptr, c.Temp, c.Commun, c.BaseRef, {}, {}, {}, {}, Mars2025(), 0);
            // A non-fatal failure, so the remaining rows still run.
            ADD_FAILURE() << "aucune exception";
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Fonction(), QStringLiteral("TParamsEditionCp.Create()"));
            EXPECT_EQ(e.Details(), c.Attendu);
        }
    }
}

TEST(ParamsEdition, AnEmptyDsnCodeRunsNoStatement)
{
    // No common base at all: a statement would fail.
    TParamsEdition p(nullptr, nullptr, nullptr, TInfosEdition(), Mars2025());
    EXPECT_EQ(p.ObtenirLibCodeSegDsn(QStringLiteral("S21.G00.40.007"), QString()), QString());
}

TEST(ParamsEdition, EnumerationLabelsFollowTheirOrdinals)
{
    // Enumerators serve as indexes into the label lists, so moving a label without its enumerator
    // breaks the match.
    EXPECT_EQ(TParamsEditionGen::LibellesFormats().at(TParamsEditionGen::fExportCSV),
              QStringLiteral("Export Excel (format CSV)"));
    EXPECT_EQ(TParamsEditionGen::LibellesCriteresTri(),
              QStringList({"(Aucun)", "Établissement", "Catégorie", "Service"}));
    EXPECT_EQ(TParamsEditionGen::LibellesOrdresTri().at(TParamsEditionGen::otDecroissant),
              QStringLiteral("Décroissant"));
    EXPECT_EQ(TParamsEditionCp::LibellesPeriodesCp().at(TParamsEditionCp::teCmNM1), QStringLiteral("N-1 uniquement"));
}

class ParamsEditionListe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each entry is "id=label": the label becomes the row's text, the id is what IdsSel holds.
        Elems.Elems = QStringList{QStringLiteral("1=E01"), QStringLiteral("2=E02"), QStringLiteral("3=E03")};
        Elems.IdsSel = QStringList{QStringLiteral("2")};
        Elems.ChargerCheckListBox(Liste);
    }
    // Index is the row, counted from 0: row 0 carries id 1.
    void Cocher(int Index, bool Coche) { Liste.item(Index)->setCheckState(Coche ? Qt::Checked : Qt::Unchecked); }

    TParamsEditionGen::TElems Elems;
    QListWidget Liste;
};

TEST_F(ParamsEditionListe, TicksGoBackInTheOrderOfTicking)
{
    ASSERT_EQ(Liste.count(), 3);
    EXPECT_EQ(Liste.item(0)->text(), QStringLiteral("E01"));
    EXPECT_EQ(Liste.item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(Liste.item(2)->checkState(), Qt::Unchecked);
    Cocher(0, true);
    Cocher(1, false);
    // Saving drops 2, which was unticked, and adds 1.
    Elems.SauverCheckListBox(Liste);
    EXPECT_EQ(Elems.IdsSel, QStringList({"1"}));
    Elems.IdsSel = QStringList{QStringLiteral("3")};
    Elems.SauverCheckListBox(Liste);
    EXPECT_EQ(Elems.IdsSel, QStringList({"1"})) << "3 n'est plus coché";
    Cocher(2, true);
    Elems.IdsSel = QStringList{QStringLiteral("3")};
    Elems.SauverCheckListBox(Liste);
    // Id 3 was already selected and keeps its place; 1 is ticked but new, so it goes after it
    // although its row comes first.
    EXPECT_EQ(Elems.IdsSel, QStringList({"3", "1"}));
}

TEST_F(ParamsEditionListe, AListOfAnotherShapeIsRefused)
{
    Cocher(0, true);
    // takeItem gives up ownership, hence the delete. Two rows now face three elements.
    delete Liste.takeItem(2);
    try {
        Elems.SauverCheckListBox(Liste);
        FAIL() << "aucune exception";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(),
                  QStringLiteral("La CheckBoxList ne comporte pas le même nombre d'éléments que la liste concernée"));
    }
    // Row 0 was ticked, yet 1 is not added: the count is checked before any row is handled.
    EXPECT_EQ(Elems.IdsSel, QStringList({"2"})) << "rien n'a changé";

    // Reloading restores the three rows, so the next save gets past the count check and reaches
    // the names.
    Elems.ChargerCheckListBox(Liste);
    Cocher(0, true);
    Liste.item(1)->setText(QStringLiteral("autre"));
    try {
        Elems.SauverCheckListBox(Liste);
        FAIL() << "aucune exception";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(),
                  QStringLiteral("La CheckBoxList ne comporte pas le même nom d'élément que la liste concernée"));
    }
    // Row 0 added 1 before row 1 failed on its name, so a caller that catches this exception can
    // be left with a partly updated selection.
    EXPECT_EQ(Elems.IdsSel, QStringList({"2", "1"})) << "les lignes déjà parcourues restent à jour";
}

TEST(UtilsEditionsCP, ReferencePeriods)
{
    struct Cas
    {
        const char* Nom;
        TDateTime Deb, Fin;
        // Start month, end month, start year, end year of the current period, then the same four
        // for the period before. That one covers the twelve months before the current start,
        // whatever the current length: April to September 2025 gives April 2024 to March 2025.
        TPeriodeRefCP Attendu;
    };
    const Cas cas[] = {
        {"across a year end", EncodeDate(2024, 6, 1), EncodeDate(2025, 5, 31), {6, 5, 2024, 2025, 6, 5, 2023, 2024}},
        {"from January", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31), {1, 3, 2025, 2025, 1, 12, 2024, 2024}},
        {"from April", EncodeDate(2025, 4, 1), EncodeDate(2025, 9, 30), {4, 9, 2025, 2025, 4, 3, 2024, 2025}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(TUtilsEditionsCP::RecupererPeriodeRefCP(c.Deb, c.Fin), c.Attendu);
    }
}

TEST(UtilsEditionsCP, PeriodTexts)
{
    QString enCours, n, nm1;
    TUtilsEditionsCP::ConstruireTexteDetailEdition(
        TUtilsEditionsCP::RecupererPeriodeRefCP(EncodeDate(2024, 6, 1), EncodeDate(2025, 5, 31)), enCours, n, nm1);
    EXPECT_EQ(enCours, QStringLiteral("Juin 2024 / Mai 2025"));
    EXPECT_EQ(n, QStringLiteral("Juin 2023 / Mai 2024"));
    // The structure holds two periods only; this third text lies one year before the second.
    EXPECT_EQ(nm1, QStringLiteral("Juin 2022 / Mai 2023"));
    EXPECT_EQ(TUtilsEditionsCP::ConstruireTextePeriode(2, 2025, 8, 2025, false),
              QStringLiteral("Février 2025 / Août 2025"));
    EXPECT_EQ(TUtilsEditionsCP::NomMois(12), QStringLiteral("Décembre"));
    // A month out of range gives an empty name, not an exception.
    EXPECT_EQ(TUtilsEditionsCP::NomMois(13), QString());
}

} // namespace
