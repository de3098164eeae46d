// The edition engine as the console reaches it before the report engine
// registers its own: the month's period, the parameters object, a
// parameters dialog that refuses, every edition traced and said in a box;
// and a registered engine taking over.

#include "console/fenetres/MoteurEdition.h"
#include "console/gestion/BasesGestion.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "console/tests/MoteurEditionEssai.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/MessagesCaptures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using E = TMoteurEditions::TEdition;

// Call this just before the action under test: TracesDe drops everything up to the latest mark, so
// lines from earlier actions or tests are not counted.
void MarquerTrace()
{
    QELLog::Ecrire(QStringLiteral("MoteurEditionTest.Marque"));
}

// The trace lines that begin with Prefixe written since the last mark.
QStringList TracesDe(const QString& Prefixe)
{
    // Works on the end of the trace, asking for 1000 lines, so the action between the mark and
    // this call should write fewer than that.
    QStringList lignes;
    QELLog::RetournerFinTracer(lignes, 1000);
    // Goes backwards to stop at the latest mark, as the same text is written many times in a run.
    // The index is signed, so an empty trace starts at -1 and skips the loop.
    for (qsizetype i = lignes.size() - 1; i >= 0; --i)
        if (lignes[i].contains(QStringLiteral("MoteurEditionTest.Marque"))) {
            // Keeps what follows the mark; if the mark is the last line, the result is empty. When
            // no mark is found, all the lines read are kept.
            lignes = lignes.mid(i + 1);
            break;
        }
    // filter keeps a line that contains the text at any position, so whatever the log puts ahead
    // of the message does not matter.
    return lignes.filter(Prefixe);
}

} // namespace

// No engine is registered here, so this exercises the default one. The table covers months of 31
// and 30 days, and February in a leap year (2024, 29 days) and in an ordinary one (2023, 28 days).
TEST(MoteurEdition, ThePeriodRunsFromTheFirstToTheLastDayOfTheMonth)
{
    const struct
    {
        const char* Periode;
        int Annee, Mois, DernierJour;
    } Cas[] = {
        {"202403", 2024, 3, 31},
        {"202402", 2024, 2, 29},
        {"202302", 2023, 2, 28},
        {"202404", 2024, 4, 30},
        {"202312", 2023, 12, 31},
        // Only the first six characters are read.
        {"20240615", 2024, 6, 30},
    };
    for (const auto& c : Cas) {
        // Adds the period to any failure message, since all the cases share the same assertions.
        SCOPED_TRACE(c.Periode);
        const TPeriode p = IMoteurEdition::Moteur().ObtenirPeriode(QLatin1String(c.Periode));
        EXPECT_EQ(p.Deb, EncodeDate(c.Annee, c.Mois, 1));
        // The end is compared with the last day itself, not with the first day of the next month:
        // 202404 must end on 30 April.
        EXPECT_EQ(p.Fin, EncodeDate(c.Annee, c.Mois, c.DernierJour));
    }
    // Too short, month 0, month 13, letters in place of the month, and a text whose first six
    // characters are not a number: each must throw instead of giving a made-up period.
    for (const char* mauvaise : {"", "2024", "202400", "202413", "2024AB", "mars 2024"}) {
        SCOPED_TRACE(mauvaise);
        EXPECT_THROW(IMoteurEdition::Moteur().ObtenirPeriode(QLatin1String(mauvaise)), EQELException);
    }
}

TEST(MoteurEdition, WithoutEngineTheDialogRefusesAndTheDocumentModelsAreOff)
{
    // Has to exist before the calls below, as it takes the boxes they show and answers them
    // without a window.
    qeltest::MessagesCaptures messages;
    IMoteurEdition& m = IMoteurEdition::Moteur();
    EXPECT_FALSE(m.PersonnalisationDocumentsDisponible());
    // Caught by hand rather than with EXPECT_THROW because the text of the exception is checked as
    // well.
    try {
        m.AfficherParamsEdition(nullptr, {E::eTabChargesGlobal}, nullptr);
        // Non-fatal, so the checks on the second dialog call still run.
        ADD_FAILURE() << "no exception";
    } catch (const EQELException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Le paramétrage de l'édition est absent")))
            << e.Message().toStdString();
    }
    TParamsEditionConsole params;
    // With parameters present the default engine does not throw: it shows its box and answers
    // false, as if the user had cancelled.
    EXPECT_FALSE(m.AfficherParamsEdition(&params, {E::eTabChargesGlobal}, nullptr));
    // Exactly one box for the whole test: neither the question about document models nor the call
    // that threw may show one.
    EXPECT_EQ(messages.Messages, QStringList{IMoteurEdition::MessageIndisponible});
}

// The inner block sets the engine's lifetime, so that its destructor runs before the last check.
TEST(MoteurEdition, ARegisteredEngineTakesOverUntilItLeaves)
{
    {
        qeltest::TMoteurEditionEssai moteur;
        EXPECT_EQ(&IMoteurEdition::Moteur(), &moteur);
        TParamsEditionConsole params;
        moteur.ReponseParams = true;
        EXPECT_TRUE(IMoteurEdition::Moteur().AfficherParamsEdition(
            &params, {E::eReducGeneraleGlobale, E::eTabChargesDetaille}, nullptr));
        // A set goes in the enumeration's order, whatever order it was written in.
        EXPECT_EQ(moteur.Appels, QStringList{"AfficherParamsEdition 0,4"});
    }
    // The test engine would have answered true here, so false shows that the default one is back.
    EXPECT_FALSE(IMoteurEdition::Moteur().PersonnalisationDocumentsDisponible());
}

// An empty subclass gives these tests a suite name of their own while reusing the fixture's
// databases.
class MariaDbMoteurEdition : public qeltest::BasesConsoleMariaDb
{ };

// Needs real databases because the editions take open file and common databases by reference.
TEST_F(MariaDbMoteurEdition, WithoutEngineEveryEditionIsTracedAndSaid)
{
    InstallerBases({QStringLiteral("DOS001")});
    // Fatal on failure: the lines below dereference the common database, which depends on this
    // connection.
    ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    TQELPaieDossier& dossier = qelgestion::BaseDossier(QStringLiteral("DOS001"));
    TQELPaieDatabase& commune = *ObtenirServeurQELPaie().BaseCPaieQEL();
    IMoteurEdition& m = IMoteurEdition::Moteur();
    qeltest::MessagesCaptures messages;

    using TAppel = void (IMoteurEdition::*)(TQELPaieDossier&, TQELPaieDatabase&, const QString&, int);
    // Each name is paired with a pointer to its method, so one loop covers all the editions of
    // this signature. The pointers name the interface, but the call is still virtual and reaches
    // the engine behind m.
    const struct
    {
        const char* Nom;
        TAppel Appel;
    } Editions[] = {
        {"AppelEditionTabChargesDetaille", &IMoteurEdition::AppelEditionTabChargesDetaille},
        {"AppelEditionTabChargesGlobal", &IMoteurEdition::AppelEditionTabChargesGlobal},
        {"AppelEditionTabChargesBordereau", &IMoteurEdition::AppelEditionTabChargesBordereau},
        {"AppelEditionReducGeneDetaillee", &IMoteurEdition::AppelEditionReducGeneDetaillee},
        {"AppelEditionReducGeneGlobale", &IMoteurEdition::AppelEditionReducGeneGlobale},
        {"AppelEditionRegistreUniquePer", &IMoteurEdition::AppelEditionRegistreUniquePer},
        {"AppelEditionFicheIndividuelle", &IMoteurEdition::AppelEditionFicheIndividuelle},
        {"AppelEditionEtatPaiements", &IMoteurEdition::AppelEditionEtatPaiements},
        {"AppelEditionCoutMoyenMainOeuvre", &IMoteurEdition::AppelEditionCoutMoyenMainOeuvre},
        {"AppelEditionFicheFiscale", &IMoteurEdition::AppelEditionFicheFiscale},
        {"AppelEditionJournalSalaire", &IMoteurEdition::AppelEditionJournalSalaire},
        {"AppelEditionExoADFDetaillee", &IMoteurEdition::AppelEditionExoADFDetaillee},
        {"AppelEditionExoADFGlobale", &IMoteurEdition::AppelEditionExoADFGlobale},
        {"AppelEditionEtatExoAcreDetaillee", &IMoteurEdition::AppelEditionEtatExoAcreDetaillee},
        {"AppelEditionEtatExoAcreGlobale", &IMoteurEdition::AppelEditionEtatExoAcreGlobale},
        {"AppelEditionExoLODEOMDetaillee", &IMoteurEdition::AppelEditionExoLODEOMDetaillee},
        {"AppelEditionExoLODEOMGlobale", &IMoteurEdition::AppelEditionExoLODEOMGlobale},
        {"AppelEditionExoZrrZrdZfuDetaillee", &IMoteurEdition::AppelEditionExoZrrZrdZfuDetaillee},
        {"AppelEditionExoZrrZrdZfuGlobale", &IMoteurEdition::AppelEditionExoZrrZrdZfuGlobale},
    };
    for (const auto& c : Editions) {
        SCOPED_TRACE(c.Nom);
        // Emptied on every turn so that the comparison below means one box per edition, not a
        // running total.
        messages.Messages.clear();
        MarquerTrace();
        (m.*c.Appel)(dossier, commune, QStringLiteral("20240315"), 7);
        EXPECT_EQ(messages.Messages, QStringList{IMoteurEdition::MessageIndisponible});
        // The call passes 20240315 and the trace must show 202403: the day is dropped. A size of 1
        // rules out both a missing and a doubled line.
        EXPECT_EQ(TracesDe(QStringLiteral("IMoteurEdition.%1 -> DOS001 202403 7").arg(QLatin1String(c.Nom))).size(), 1);
    }

    using TAppelCp = void (IMoteurEdition::*)(TQELPaieDossier&, TQELPaieDatabase&, const QString&, int, int);
    // A separate table, since the extra address argument changes the type of the method pointer.
    const struct
    {
        const char* Nom;
        TAppelCp Appel;
    } Conges[] = {
        {"AppelEditionJoursDeCp", &IMoteurEdition::AppelEditionJoursDeCp},
        {"AppelEditionValorisationCp", &IMoteurEdition::AppelEditionValorisationCp},
        {"AppelEditionProvisionCp", &IMoteurEdition::AppelEditionProvisionCp},
    };
    for (const auto& c : Conges) {
        SCOPED_TRACE(c.Nom);
        messages.Messages.clear();
        MarquerTrace();
        (m.*c.Appel)(dossier, commune, QStringLiteral("202403"), 0, 1001);
        EXPECT_EQ(messages.Messages, QStringList{IMoteurEdition::MessageIndisponible});
        // Establishment 0 and address 1001 must both appear, in that order; a zero is written out,
        // not skipped.
        EXPECT_EQ(
            TracesDe(QStringLiteral("IMoteurEdition.%1 -> DOS001 202403 0 1001").arg(QLatin1String(c.Nom))).size(), 1);
    }

    // The parameters hold what they were made from; a run says so too.
    const TPeriode mars = m.ObtenirPeriode(QStringLiteral("202403"));
    // Establishment 2 is used on purpose in the trace expected further down, where it comes back
    // out of these parameters.
    std::unique_ptr<TParamsEditionConsole> params = m.RecupererParamsPourEtab(dossier, commune, 2, mars);
    // Fatal, because the following lines read through the pointer.
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->Dossier, &dossier);
    EXPECT_EQ(params->BaseCPaie, &commune);
    EXPECT_EQ(params->IdEtab, 2);
    EXPECT_EQ(params->Periode.Deb, mars.Deb);
    EXPECT_EQ(params->Periode.Fin, mars.Fin);
    // The last turn of the loop above left its box in the list; without this the count below would
    // be four instead of three.
    messages.Messages.clear();
    MarquerTrace();
    m.AppelerEditions({E::eTabChargesGlobal, E::eReducGeneraleDetaillee}, *params);
    m.AppelEditionContrat(dossier, {QStringLiteral("11"), QStringLiteral("12")}, commune);
    m.AfficherPersonnalisationDocumentsDossier(QStringLiteral("DOS001"));
    // Parentheses matter: this builds a list of three equal messages, one for each of the three
    // calls above.
    EXPECT_EQ(messages.Messages, QStringList(3, IMoteurEdition::MessageIndisponible));
    // "1,3" is the set as enumeration numbers and the final 2 is the establishment held by params.
    EXPECT_EQ(TracesDe(QStringLiteral("IMoteurEdition.AppelerEditions -> 1,3 2")).size(), 1);
    EXPECT_EQ(TracesDe(QStringLiteral("IMoteurEdition.AppelEditionContrat -> DOS001 11,12")).size(), 1);
}
