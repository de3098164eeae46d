// The entry points' dialogs over the test bases: the preset periods of the
// individual sheet, the staff register (CSV only, five years back) and the
// fiscal sheet, "3 derniers mois" in May and across a year end (recognised
// when the dialog is opened again), the sort of the charges tables, the
// filters, the paid-leave period from the closing month (May, December),
// and an entry point run to its dialog.
#include "BasesEditionMariaDb.h"

#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/AppelMoteurEdition.h"
#include "reports/editions/FormFiltreEdition.h"
#include "reports/editions/FormParamsEdition.h"
#include "reports/editions/FormParamsEditionCP.h"
#include "reports/editions/FormTriEdition.h"
#include "reports/editions/GroupeRadio.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/editions/QELCheckBoxList.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using E = TMoteurEditions::TEdition;
using ECp = TMoteurEditions::TEditionCp;

// The dialog with its folder answered by the test (empty: cancelled).
class TFormParamsEditionEssai : public TFormParamsEdition
{
public:
    QString Dossier;

protected:
    // Stands in for the folder picker, so that Valider() gets an answer at once instead of waiting
    // on a modal window.
    QString ChoisirDossierExport() override { return Dossier; }
};

// Dates are compared as text, so a failure shows a readable day instead of a serial number.
QString Jour(double Date)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date);
}

class MariaDbAppelMoteurEdition : public qeltest::BasesEditionMariaDb
{
protected:
    // A fatal failure in the base SetUp() only returns from that function. Without this check the
    // contracts would be inserted into bases that may not exist.
    void SetUp() override
    {
        BasesEditionMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        ContratsEssai();
    }
    // Builds the parameters of one month from its six-digit form: 2025 and 3 give "202503". The
    // padding to two digits is needed, as ObtenirPeriode takes the year and month run together. An
    // establishment of 0 means that none is chosen.
    std::unique_ptr<TParamsEdition> Mois(int Annee, int Mois, int IdEtab = 0)
    {
        return Params(
            TAppelMoteurEdition::ObtenirPeriode(QStringLiteral("%1%2").arg(Annee).arg(Mois, 2, 10, QLatin1Char('0'))),
            IdEtab);
    }
    // Leaves the day out, because the pickers are checked by month; the exact days are checked on
    // the parameters after Valider().
    static QString MoisAnnee(const QDateEdit* D) { return D->date().toString(QStringLiteral("MM/yyyy")); }
};

// The parameters arrive with March alone and the dialog widens them to the whole year. The edition
// decides the preset, not the period received.
TEST_F(MariaDbAppelMoteurEdition, FicheIndividuelleDeJanvierADecembre)
{
    const auto p = Mois(2025, 3);
    TFormParamsEditionEssai f;
    f.Preparer(p.get(), {E::eFicheIndiv});
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Fiche Individuelle"));
    EXPECT_EQ(MoisAnnee(f.DateTimePickerPerDeb()), QStringLiteral("01/2025"));
    EXPECT_EQ(MoisAnnee(f.DateTimePickerPerFin()), QStringLiteral("12/2025"));
    EXPECT_EQ(f.ChoixPeriode(), TFormParamsEdition::cpManuelle);
    // Validation turns the two months into full bounds, from the first day of January to the last
    // day of December.
    EXPECT_TRUE(f.Valider());
    EXPECT_EQ(Jour(p->PeriodeDeb()), QStringLiteral("01/01/2025"));
    EXPECT_EQ(Jour(p->PeriodeFin()), QStringLiteral("31/12/2025"));
    EXPECT_EQ(p->Format(), TParamsEditionGen::fApercuPourImpression);
    // A preview needs no folder, so the export path stays empty.
    EXPECT_EQ(p->CheminExport(), QString());
}

TEST_F(MariaDbAppelMoteurEdition, RegistreDuPersonnelEnCSVSurCinqAns)
{
    const auto p = Mois(2025, 3);
    TFormParamsEditionEssai f;
    f.Preparer(p.get(), {E::eRegistrePersonnel});
    // The start goes back five years from the year received, 2025 giving January 2020, while the
    // end stays in December 2025.
    EXPECT_EQ(MoisAnnee(f.DateTimePickerPerDeb()), QStringLiteral("01/2020"));
    EXPECT_EQ(MoisAnnee(f.DateTimePickerPerFin()), QStringLiteral("12/2025"));
    // The button index is compared with the enum value itself, so the order of the buttons has to
    // follow the order of the formats.
    EXPECT_EQ(f.RadioGroupFormat()->ItemIndex(), int(TParamsEditionGen::fExportCSV));
    EXPECT_FALSE(f.RadioGroupFormat()->Bouton(0)->isEnabled());
    EXPECT_FALSE(f.ButtonTrisFiltres()->isEnabled());
    // The folder picker cancelled: the dialog stays open, nothing written.
    EXPECT_FALSE(f.Valider());
    EXPECT_EQ(p->Format(), TParamsEditionGen::fApercuPourImpression);
    f.Dossier = Rep("export");
    // The same dialog accepts once a folder is given, so a cancelled picker leaves it usable.
    // Format, folder and period are then written together.
    EXPECT_TRUE(f.Valider());
    EXPECT_EQ(p->Format(), TParamsEditionGen::fExportCSV);
    EXPECT_EQ(p->CheminExport(), Rep("export"));
    EXPECT_EQ(Jour(p->PeriodeDeb()), QStringLiteral("01/01/2020"));
}

// The period is fixed to the calendar year: its group is disabled, but the pickers still show the
// months that will be used.
TEST_F(MariaDbAppelMoteurEdition, FicheFiscaleSansChoixDePeriode)
{
    for (E e : {E::eFicheFiscale, E::eCoutMoyenMainOeuvre}) {
        SCOPED_TRACE(int(e));
        // New parameters and a new dialog for each edition, so that the first round cannot
        // influence the second.
        const auto p = Mois(2025, 3);
        TFormParamsEditionEssai f;
        f.Preparer(p.get(), {e});
        EXPECT_FALSE(f.GroupBoxPeriode()->isEnabled());
        EXPECT_EQ(MoisAnnee(f.DateTimePickerPerDeb()), QStringLiteral("01/2025"));
        EXPECT_EQ(MoisAnnee(f.DateTimePickerPerFin()), QStringLiteral("12/2025"));
    }
}

// The three months include the current one, so the start lies two months back: May 2025 gives
// March, and February 2025 gives December 2024. The end is the last day of the current month.
TEST_F(MariaDbAppelMoteurEdition, TroisDerniersMoisReconnusALaReouverture)
{
    const struct
    {
        const char* Nom;
        int Annee, Mois;
        const char* Deb;
        const char* Fin;
    } cas[] = {
        {"mai", 2025, 5, "01/03/2025", "31/05/2025"},
        {"février, à cheval sur deux années", 2025, 2, "01/12/2024", "28/02/2025"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Shared by both dialogs of a case, since the choice has to travel through it.
        const auto p = Mois(c.Annee, c.Mois);
        {
            // The first dialog is destroyed before the second is made, so the second has only the
            // parameters to recognise the choice from.
            TFormParamsEditionEssai f;
            f.Preparer(p.get(), {E::eJournalSalaire});
            EXPECT_EQ(f.ChoixPeriode(), TFormParamsEdition::cpPeriodeEnCours);
            // A real click, to check that the button is connected; further down the choice is made
            // by a direct call.
            f.RadioPeriode(TFormParamsEdition::cpTroisDerniersMois)->click();
            EXPECT_TRUE(f.Valider());
        }
        EXPECT_EQ(Jour(p->PeriodeDeb()), QString::fromUtf8(c.Deb));
        EXPECT_EQ(Jour(p->PeriodeFin()), QString::fromUtf8(c.Fin));
        TFormParamsEditionEssai f;
        f.Preparer(p.get(), {E::eJournalSalaire});
        EXPECT_EQ(f.ChoixPeriode(), TFormParamsEdition::cpTroisDerniersMois);
        // Chosen again, it keeps the same three months.
        f.ChoisirPeriode(TFormParamsEdition::cpTroisDerniersMois);
        // The count must not start again from the new first month: counting back from March would
        // move the start from 01/03/2025 to 01/01/2025.
        EXPECT_TRUE(f.Valider());
        EXPECT_EQ(Jour(p->PeriodeDeb()), QString::fromUtf8(c.Deb));
    }
}

TEST_F(MariaDbAppelMoteurEdition, DebutDAnneeEtPeriodeInverseeRefusee)
{
    const auto p = Mois(2025, 5);
    TFormParamsEditionEssai f;
    f.Preparer(p.get(), {E::eEtatPaiements});
    // Brings the start back to January while the end stays in May.
    f.ChoisirPeriode(TFormParamsEdition::cpDebutAnnee);
    EXPECT_EQ(MoisAnnee(f.DateTimePickerPerDeb()), QStringLiteral("01/2025"));
    f.ChoisirPeriode(TFormParamsEdition::cpManuelle);
    // The start can be edited once the manual choice is made, and only then is it moved past the
    // end.
    EXPECT_TRUE(f.DateTimePickerPerDeb()->isEnabled());
    f.DateTimePickerPerDeb()->setDate(QDate(2025, 7, 1));
    // In place before Valider(), so that the refusal is captured as text and can be compared.
    qeltest::MessagesCaptures messages;
    EXPECT_FALSE(f.Valider());
    EXPECT_EQ(messages.Messages,
              QStringList{QStringLiteral("La date de début ne peut être supérieure à la date de "
                                         "fin.\nVeuillez corriger la période saisie")});
    // The parameters keep their original May start: neither the January choice nor the July date
    // was written, because the refusal comes before any writing.
    EXPECT_EQ(Jour(p->PeriodeDeb()), QStringLiteral("01/05/2025"));
}

TEST_F(MariaDbAppelMoteurEdition, TriDesTableauxDeChargesEtablissementSeulement)
{
    const auto p = Mois(2025, 3);
    // A criterion that the charges tables do not offer, to see what becomes of a value left by
    // another edition.
    p->SetCritereTri(TParamsEditionGen::ctCategorie);
    TFormTriEdition tri;
    tri.Preparer(p.get(), {E::eTabChargesGlobal});
    EXPECT_EQ(tri.RadioGroupCritere()->Items(),
              (QStringList{QStringLiteral("(Aucun)"), QStringLiteral("Établissement")}));
    // Preparer() already resets the criterion in the parameters, before any validation, so an
    // edition cannot keep a sort it does not support.
    EXPECT_EQ(p->CritereTri(), TParamsEditionGen::ctAucun);
    EXPECT_EQ(tri.RadioGroupCritere()->ItemIndex(), 0);
    // In this shortened list the index is a position, and 1 is "Établissement"; Valider() has to
    // translate it to ctEtab.
    tri.RadioGroupCritere()->SetItemIndex(1);
    tri.RadioGroupOrdre()->SetItemIndex(1);
    tri.Valider();
    EXPECT_EQ(p->CritereTri(), TParamsEditionGen::ctEtab);
    EXPECT_EQ(p->OrdreTri(), TParamsEditionGen::otDecroissant);

    // The same parameters now carry a criterion that the payroll journal does accept, so it is
    // kept and shown as selected.
    p->SetCritereTri(TParamsEditionGen::ctService);
    TFormTriEdition autre;
    autre.Preparer(p.get(), {E::eJournalSalaire});
    EXPECT_EQ(autre.RadioGroupCritere()->Count(), 4);
    EXPECT_EQ(autre.RadioGroupCritere()->ItemIndex(), int(TParamsEditionGen::ctService));
}

TEST_F(MariaDbAppelMoteurEdition, FiltresCochesRendusAuxParametres)
{
    // Establishment 2 is the one chosen at the start, and it is found checked as the second item
    // of the list.
    const auto p = Mois(2025, 3, 2);
    TFormFiltreEdition f;
    f.Preparer(p.get(), {E::eJournalSalaire});
    EXPECT_FALSE(f.CheckListBoxCategories()->isEnabled());
    EXPECT_FALSE(f.CheckListBoxServices()->isEnabled());
    ASSERT_EQ(f.CheckListBoxEtabs()->count(), 3);
    EXPECT_TRUE(f.CheckListBoxEtabs()->Coche(1));
    // Checks the first establishment and unchecks the second, so the selection goes from "2" to
    // "1". This shows that validation replaces the former selection and does not add to it.
    f.CheckListBoxEtabs()->Toggle(0);
    f.CheckListBoxEtabs()->Toggle(1);
    f.Valider();
    EXPECT_EQ(p->Etabs().IdsSel, QStringList{QStringLiteral("1")});

    TFormFiltreEdition g;
    g.Preparer(p.get(), {E::eFicheIndiv});
    // Categories can be filtered for the individual sheet but not for the payroll journal above,
    // so the edition decides which lists are enabled.
    EXPECT_TRUE(g.CheckListBoxCategories()->isEnabled());
    // A click anywhere on an item toggles it.
    g.show();
    // The dialog is shown first because the item's rectangle depends on a list that has been laid
    // out.
    const QRect r = g.CheckListBoxEtabs()->visualItemRect(g.CheckListBoxEtabs()->item(2));
    // The point lies 40 pixels right of the centre, away from the check box, so the click falls on
    // the rest of the row.
    QTest::mouseClick(g.CheckListBoxEtabs()->viewport(), Qt::LeftButton, {}, r.center() + QPoint(40, 0));
    EXPECT_TRUE(g.CheckListBoxEtabs()->Coche(2));
    // The click changes the check mark only and leaves no row highlighted.
    EXPECT_TRUE(g.CheckListBoxEtabs()->selectedItems().isEmpty());
}

TEST_F(MariaDbAppelMoteurEdition, ParametresAbsents)
{
    TFormParamsEdition f;
    // Caught by hand instead of with EXPECT_THROW, because the message and the function name
    // carried by the exception are both compared.
    try {
        f.Preparer(nullptr, {E::eFicheIndiv});
        ADD_FAILURE() << "EQELException attendue";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(), QStringLiteral("Le paramétrage de l'édition est absent"));
        EXPECT_EQ(e.Fonction(), QStringLiteral("TFormParamsEdition.AfficherFeuille()"));
    }
}

// The paid-leave period starts on the first day of the month after the last closing. With a
// closing in May, May 2025 still belongs to the period opened in June 2024, while July 2025 falls
// in the one opened in June 2025. A December closing gives the calendar year.
TEST_F(MariaDbAppelMoteurEdition, CongesPayesDepuisLeMoisDeCloture)
{
    Sql(NomDossier,
        QStringLiteral("INSERT INTO PARAM_EVENEMENT (ET_CODE, ETAB_ID, PE_I_MOIS_CLOTURE) VALUES "
                       "('1', 1, 5), ('1', 2, 12)"));
    // This progress row of file 77 adds 2024 to the year list; without one, the next test finds a
    // single year.
    Sql(NomSuperviseur, QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE) VALUES (77, '202411')"));
    const struct
    {
        const char* Nom;
        int IdEtab;
        int Mois;
        const char* Deb;
        const char* Fin;
        const char* Texte;
    } cas[] = {
        {"clôture en mai, fin mai", 1, 5, "01/06/2024", "01/05/2025", "(Juin 2024 / Mai 2025)"},
        {"clôture en mai, fin juillet", 1, 7, "01/06/2025", "01/07/2025", "(Juin 2025 / Juillet 2025)"},
        {"clôture en décembre", 2, 3, "01/01/2025", "01/03/2025", "(Janvier 2025 / Mars 2025)"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto p =
            Params<TParamsEditionCp>(TAppelMoteurEdition::ObtenirPeriode(QStringLiteral("202503")), c.IdEtab);
        TFormParamsEditionCP f;
        f.Preparer(77, p.get(), {ECp::eCongesPayes});
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Jours de congés payés"));
        ASSERT_EQ(f.ComboBoxAnnee()->count(), 2);
        EXPECT_EQ(f.ComboBoxAnnee()->itemText(1), QStringLiteral("2024"));
        // The list counts from zero, so May is index 4.
        f.ComboBoxMois()->setCurrentIndex(c.Mois - 1);
        // Unlike the other period dialog, this one writes the dates as soon as the month changes,
        // before Valider(). The end is the first day of the chosen month, not its last.
        EXPECT_EQ(Jour(p->PeriodeDeb()), QString::fromUtf8(c.Deb));
        EXPECT_EQ(Jour(p->PeriodeFin()), QString::fromUtf8(c.Fin));
        EXPECT_EQ(f.StaticTextPeriode()->text(), QString::fromUtf8(c.Texte));
        f.RadioGroupDetail()->SetItemIndex(TParamsEditionCp::teCmNM1);
        EXPECT_TRUE(f.Valider());
        // The detail is checked after validation, and its button index is also its enum value.
        EXPECT_EQ(p->PeriodeCp(), int(TParamsEditionCp::teCmNM1));
    }
}

TEST_F(MariaDbAppelMoteurEdition, CongesPayesSansEtablissementRefuse)
{
    // The establishment 0 means that none is chosen, which this dialog refuses because the closing
    // month belongs to an establishment.
    const auto p = Params<TParamsEditionCp>(TAppelMoteurEdition::ObtenirPeriode(QStringLiteral("202503")), 0);
    TFormParamsEditionCP f;
    f.Preparer(77, p.get(), {ECp::eProvisionCp});
    EXPECT_EQ(f.ComboBoxAnnee()->count(), 1);
    qeltest::MessagesCaptures messages;
    EXPECT_FALSE(f.Valider());
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Veuillez selectionner au moins 1 établissement !")});
}

TEST_F(MariaDbAppelMoteurEdition, LePointDEntreeOuvreSonDialogue)
{
    TContexteEdition contexte;
    // The context receives plain pointers, and the fixture remains the owner of both bases during
    // the call.
    contexte.BaseDossier = BaseDossier.get();
    contexte.BaseZovivivazud = BaseSuperviseur.get();
    contexte.Infos.Reps = {Rep("temp"), Rep("commun"), Rep("baseref")};
    contexte.Infos.Cabinet = {QStringLiteral("C1"), QStringLiteral("Cabinet Un")};
    contexte.Infos.Dossier = {QStringLiteral("D1"), QStringLiteral("Dossier Un")};
    QString titre, deb, fin;
    // Queued before the call because the entry point blocks in its modal dialog; the timer fires
    // inside that dialog's event loop. The captured variables outlive it, since the call returns
    // only once the dialog is closed.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFormParamsEdition*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        titre = f->windowTitle();
        deb = MoisAnnee(f->DateTimePickerPerDeb());
        fin = MoisAnnee(f->DateTimePickerPerFin());
        // Cancelling closes the dialog and lets the entry point return.
        f->ButtonAnnuler()->click();
    });
    TAppelMoteurEdition::ParametrerEtAppelerEdition(E::eFicheIndiv, contexte, *BaseCPaie, QStringLiteral("202503"), 1);
    EXPECT_EQ(titre, QStringLiteral("Fiche Individuelle"));
    EXPECT_EQ(deb, QStringLiteral("01/2025"));
    EXPECT_EQ(fin, QStringLiteral("12/2025"));
    // Letters in place of the month and a month of 13 both raise a conversion error, so no period
    // is built from them.
    EXPECT_THROW(TAppelMoteurEdition::ObtenirPeriode(QStringLiteral("2025AB")), EConvertError);
    EXPECT_THROW(TAppelMoteurEdition::ObtenirPeriode(QStringLiteral("202513")), EConvertError);
}

// The four dialogs on a file of three establishments, light and dark.
TEST_F(MariaDbAppelMoteurEdition, Captures)
{
    // The images go to the folder named by QEL_CAPTURES, or to the test's temporary folder when it
    // is not set.
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Rep("temp"));
    const auto capturer = [&](QWidget& W, const QString& Nom, bool Sombre) {
        W.show();
        // The window must be exposed and its pending events handled before it is grabbed, or the
        // image could miss part of the painting.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
        QApplication::processEvents();
        EXPECT_TRUE(W.grab().toImage().save(dossier + u'/' + Nom
                                            + (Sombre ? QStringLiteral("-sombre.png") : QStringLiteral(".png"))));
        W.hide();
    };
    // Gives establishment 1 a closing in May, from which the paid-leave dialog works out its
    // period.
    Sql(NomDossier,
        QStringLiteral("INSERT INTO PARAM_EVENEMENT (ET_CODE, ETAB_ID, PE_I_MOIS_CLOTURE) VALUES "
                       "('1', 1, 5)"));
    for (const bool sombre : {false, true}) {
        // The theme is applied before the dialogs are made, so each one is built under the theme
        // it is captured in.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const auto p = Mois(2025, 5, 1);
        TFormParamsEditionEssai params;
        params.Preparer(p.get(), {E::eJournalSalaire});
        params.ChoisirPeriode(TFormParamsEdition::cpTroisDerniersMois);
        capturer(params, QStringLiteral("editions-parametres"), sombre);
        TFormFiltreEdition filtre;
        filtre.Preparer(p.get(), {E::eFicheIndiv});
        capturer(filtre, QStringLiteral("editions-filtres"), sombre);
        TFormTriEdition tri;
        tri.Preparer(p.get(), {E::eTabChargesDetaille});
        capturer(tri, QStringLiteral("editions-tri"), sombre);
        const auto cp = Params<TParamsEditionCp>(TAppelMoteurEdition::ObtenirPeriode(QStringLiteral("202505")), 1);
        TFormParamsEditionCP conges;
        conges.Preparer(77, cp.get(), {ECp::eCongesPayes});
        conges.ComboBoxMois()->setCurrentIndex(4);
        capturer(conges, QStringLiteral("editions-conges"), sombre);
    }
    // The theme belongs to a shared instance, so the light one is restored for the tests that
    // follow in the same process.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
