// The edition engine over the demo generator registered under two members
// of the catalogue: editions queued in the catalogue's order whatever the
// caller's, the preview titled by the first produced edition's mask, silent
// nothing-to-print while another edition produced, one message when none
// did, CSV runs (one file per edition, one confirmation, a filing object
// with an empty plan code), and an edition without generator.
#include "BasesEditionMariaDb.h"

#include "clientbridge/classement/UtilitaireGed.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/AppelMoteurEdition.h"
#include "reports/editions/GenererEditionDemo.h"
#include "reports/editions/MoteurEditions.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/Previsualisation.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "testsupport/MessagesCaptures.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/OutilsProcessus.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using E = TMoteurEditions::TEdition;

// A filing object that only remembers what it was made with.
class TGedEssai : public TUtilitaireGed
{
public:
    using TUtilitaireGed::TUtilitaireGed;
    // Reads the base's protected field, so the tests see what the constructor stored and not just
    // what the factory was given.
    QString Plan() const { return FPlanClassement; }
    QString Periode() const { return FPeriode; }

protected:
    // Both overrides are empty so that a run can go through its filing object without anything
    // being filed.
    void ClasserManuellement(const QString&, const QString&, QString&, const QString&, const QString&, const QString&,
                             const QString&, const QString&) override
    { }
    void ClasserAutomatiquement(const QString&, const QString&, QString&, const QString&, const QString&,
                                const QString&, const QString&, const QString&) override
    { }
};

// The fixture's fields are filled from two sides: the preview hook writes Noms, Etats, Titre, Zoom
// and Pages, and the filing factory in Generer appends to PlanGed and PeriodeGed. A field left at
// its initial value therefore means that its side never ran, which is how the tests prove that no
// preview opened.
class MariaDbMoteurEditions : public qeltest::BasesEditionMariaDb
{
protected:
    void SetUp() override
    {
        BasesEditionMariaDb::SetUp();
        // A failed ASSERT in the base's SetUp only leaves that function, so without this check the
        // inserts below would run on bases that may not exist.
        if (HasFatalFailure())
            return;
        // TearDown finalises these three in the reverse order, before the base's own TearDown.
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeIntegrationQR::Initialiser();
        ContratsEssai();
        // The two masks differ on purpose: CHARGES takes the edition's name through [TITRE], while
        // JOURNAL has its own fixed word. The expected titles thus tell which plan row was used.
        Sql(NomCPaie,
            QStringLiteral("INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE) VALUES "
                           "('CHARGES', 'Charges', '[TITRE] de [CODE_DOSSIER]'), "
                           "('JOURNAL', 'Journal', 'Journal de [CODE_DOSSIER]')"));
        // The last field is false for an edition that prints its rows. Tests that need an edition
        // with nothing to print register it again with true.
        Enregistrer(E::eJournalSalaire,
                    {QStringLiteral("journal"), QStringLiteral("JOURNAL"), QStringLiteral("TIQRDemoJournal"), false});
        Enregistrer(E::eTabChargesDetaille,
                    {QStringLiteral("Charges détaillées"), QStringLiteral("CHARGES"), QStringLiteral("TIQRDemoCharges"),
                     false});
        // The hook copies what it needs into the fixture while P is alive, since the preview
        // belongs to the run. Pages becomes true only if the states load and pagination then ends
        // in riDocImprimes; a failed load skips the pagination.
        TMoteurEditions::SurPrevisualiser = [this](TPrevisualisationGenerique& P) {
            Noms = P.NomEtats();
            Etats = P.ListeEtats();
            Titre = P.TitreEtat();
            Zoom = P.Zoom();
            Pages = P.ChargerLesEtats() ? P.Paginer(false) == riDocImprimes : false;
        };
    }
    void TearDown() override
    {
        // The hook captured this fixture and is static, so it must be emptied before the fixture
        // is destroyed. The registered generators are static too and would otherwise be found by
        // the next test.
        TMoteurEditions::SurPrevisualiser = {};
        TMoteurEditions::ViderRegistres();
        TListeIntegrationQR::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
        BasesEditionMariaDb::TearDown();
    }

    // Registering an edition a second time replaces its first generator; the tests with nothing to
    // print rely on this to override what SetUp registered.
    static void Enregistrer(E Edition, const TVarianteEditionDemo& Variante)
    {
        // Variante is captured by value because the factory runs later, when the temporary behind
        // the reference is gone. Each call builds a new generator.
        TMoteurEditions::Enregistrer(Edition, [Variante] { return std::make_unique<TGenererEditionDemo>(Variante); });
    }
    // The run, its filing object kept.
    void Generer(const TMoteurEditions::TEditions& Editions, TParamsEdition& P)
    {
        // Runs the engine with a factory that notes the plan code and period of each filing
        // object, one entry per object made. Tests that call TAppelMoteurEdition directly bypass
        // this factory and leave both lists empty.
        TMoteurEditions::GenererEditions(
            Editions, P,
            [this](const INomDocumentEdition* D, const QString& Code, const QString& Plan, const QString& Periode,
                   const QString& Criteres) {
                // The values are read before the return, because ownership of the object leaves
                // the lambda with it.
                auto g = std::make_unique<TGedEssai>(D, Code, Plan, Periode, Criteres);
                PlanGed << g->Plan();
                PeriodeGed << g->Periode();
                return g;
            },
            {}, nullptr);
    }
    // Both bounds are the first of March; the expected period code is the month alone, 202503.
    std::unique_ptr<TParamsEdition> Mars2025()
    {
        return Params(TPeriode{EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 1)});
    }

    // Names and states are parallel lists, one entry per edition queued in the preview, in the
    // order of the queue.
    QStringList Noms;
    QStringList Etats;
    QString Titre;
    int Zoom = 0;
    bool Pages = false;
    QStringList PlanGed;
    QStringList PeriodeGed;
};

TEST_F(MariaDbMoteurEditions, EditionsDansLOrdreDuCatalogueTitreeParLaPremiere)
{
    const auto p = Mars2025();
    // The journal is asked for first, yet the expectations below put the charges first: the
    // catalogue decides the order, not the caller.
    Generer({E::eJournalSalaire, E::eTabChargesDetaille}, *p);
    EXPECT_EQ(Noms, (QStringList{QStringLiteral("Charges détaillées"), QStringLiteral("journal")}));
    EXPECT_EQ(Etats, (QStringList{QStringLiteral("*TIQRDemoCharges"), QStringLiteral("*TIQRDemoJournal")}));
    // The mask "[TITRE] de [CODE_DOSSIER]" with the name "Charges détaillées" and the client code
    // D1 gives this title.
    EXPECT_EQ(Titre, QStringLiteral("Charges détaillées de D1"));
    EXPECT_EQ(Zoom, 120);
    EXPECT_TRUE(Pages) << "les deux états se chargent et se paginent";
    // Two editions but one filing object, made with the plan code of the first edition; JOURNAL
    // does not appear.
    EXPECT_EQ(PlanGed, QStringList{QStringLiteral("CHARGES")});
    EXPECT_EQ(PeriodeGed, QStringList{QStringLiteral("202503")});
    // The run's registrations went with the preview.
    EXPECT_EQ(TListeIntegrationQR::Instance().Count(), 0);
}

TEST_F(MariaDbMoteurEditions, LaPremiereSansRienLaSecondeTitreSansMessage)
{
    // Replaces the generator registered in SetUp by one that finds nothing to print, so the
    // catalogue's first edition drops out of the run.
    Enregistrer(
        E::eTabChargesDetaille,
        {QStringLiteral("Charges détaillées"), QStringLiteral("CHARGES"), QStringLiteral("TIQRDemoCharges"), true});
    // Created before the run so that any message raised during it is collected in the list.
    qeltest::MessagesCaptures messages;
    const auto p = Mars2025();
    TAppelMoteurEdition::AppelerEditions({E::eTabChargesDetaille, E::eJournalSalaire}, *p);
    EXPECT_EQ(Etats, QStringList{QStringLiteral("*TIQRDemoJournal")});
    // The title comes from the JOURNAL mask, "Journal de [CODE_DOSSIER]", and not from the skipped
    // edition's mask, which would have given "Charges détaillées de D1".
    EXPECT_EQ(Titre, QStringLiteral("Journal de D1"));
    EXPECT_TRUE(messages.Messages.isEmpty()) << qPrintable(messages.Messages.join(u'\n'));
}

TEST_F(MariaDbMoteurEditions, AucuneNImprimeUnSeulMessage)
{
    // The two editions are empty for different reasons: this one through its flag, the journal
    // because the period holds no contract. The single message must cover both.
    Enregistrer(E::eTabChargesDetaille,
                {QStringLiteral("Charges"), QStringLiteral("CHARGES"), QStringLiteral("TIQRDemoCharges"), true});
    qeltest::MessagesCaptures messages;
    // December 2018: no contract yet.
    const auto p = Params(TPeriode{EncodeDate(2018, 12, 1), EncodeDate(2018, 12, 1)});
    TAppelMoteurEdition::AppelerEditions({E::eTabChargesDetaille, E::eJournalSalaire}, *p);
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Aucune information à imprimer")});
    EXPECT_TRUE(Etats.isEmpty()) << "pas d'aperçu";
    EXPECT_EQ(TListeIntegrationQR::Instance().Count(), 0);
}

TEST_F(MariaDbMoteurEditions, CSVUnFichierParEditionUneConfirmation)
{
    qeltest::MessagesCaptures messages;
    const auto p = Mars2025();
    // The format and the folder must be set before the call, since the run takes both from the
    // parameters.
    p->SetFormat(TParamsEditionGen::fExportCSV);
    p->SetCheminExport(Rep("export"));
    TAppelMoteurEdition::AppelerEditions({E::eJournalSalaire, E::eTabChargesDetaille}, *p);
    // The listing is sorted by name, so it proves which files exist and not the order in which
    // they were written. The names are built from the edition's name with a capital, the client
    // code and the month; the plan's mask, which would give "Journal de D1", plays no part.
    EXPECT_EQ(QDir(Rep("export")).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Charges détaillées (D1 03.2025).csv"),
                           QStringLiteral("Journal (D1 03.2025).csv")}));
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Export CSV terminé avec succès.")});
    EXPECT_TRUE(Etats.isEmpty()) << "pas d'aperçu en CSV";
    // The filing object is made all the same, without plan code.
    Generer({E::eJournalSalaire}, *p);
    // This is a list holding one empty string, not an empty list: the factory was called once,
    // with an empty plan code.
    EXPECT_EQ(PlanGed, QStringList{QString()});
}

TEST_F(MariaDbMoteurEditions, UneEditionSansGenerateurNommeLaClasseManquante)
{
    const auto p = Mars2025();
    try {
        // eTabChargesDetaille has a generator from SetUp, eFicheIndiv has none. Pairing them
        // checks that a state loaded before the error is also given back.
        Generer({E::eTabChargesDetaille, E::eFicheIndiv}, *p);
        // Unlike FAIL, ADD_FAILURE does not leave the test, so the checks after the catch still
        // run.
        ADD_FAILURE() << "EQELException attendue";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(), QStringLiteral("L'édition eFicheIndiv n'a pas de classe associée !"));
    }
    // Etats is written by the preview hook alone, so an empty list shows that no preview was
    // reached.
    EXPECT_TRUE(Etats.isEmpty()) << "la génération s'arrête";
    EXPECT_EQ(TListeIntegrationQR::Instance().Count(), 0) << "l'état déjà chargé part avec l'aperçu";
}

// veqtool's answer lines (its standard error, merged in, left out).
QStringList LignesVeqtool(const qeltest::Sortie& S)
{
    // The anchored pattern keeps the lines that begin with csv=, titre= or etat= in their printed
    // order. Decoding as UTF-8 matters for the accents in the file names.
    return QString::fromUtf8(S.Texte)
        .split(u'\n', Qt::SkipEmptyParts)
        .filter(QRegularExpression(QStringLiteral("^(csv|titre|etat)=")));
}

// veqtool runs the demo editions through the engine on the three bases:
// CSV files, or the preview's title and states written as one PDF.
TEST_F(MariaDbMoteurEditions, Veqtool)
{
    // Shared by both runs below, so that the CSV files and the PDF are made from the same bases,
    // month and client code.
    const QStringList bases = {QStringLiteral("--dossier"), QStringLiteral("mariadb:") + NomDossier,
                               QStringLiteral("--communs"), QStringLiteral("mariadb:") + NomCPaie,
                               QStringLiteral("--superviseur"), QStringLiteral("mariadb:") + NomSuperviseur,
                               QStringLiteral("--periode"), QStringLiteral("202503-202503"),
                               QStringLiteral("--code"), QStringLiteral("D1")};
    // The tool is a separate process and sees nothing of the fixture's registrations. That is why
    // "demo" answers "Contrats et établissements" here and not "Charges détaillées".
    const qeltest::Sortie csv =
        qeltest::Lancer(qeltest::Veqtool(), QStringList{QStringLiteral("edition")} + bases
                                                + QStringList{QStringLiteral("--csv"), Rep("export"),
                                                              QStringLiteral("demo"), QStringLiteral("demo:journal")});
    // Fatal, with the tool's output as message, because the lines compared next mean nothing after
    // a failed run.
    ASSERT_EQ(csv.Code, 0) << csv.Texte.toStdString();
    EXPECT_EQ(LignesVeqtool(csv),
              (QStringList{QStringLiteral("csv=Contrats et établissements (D1 03.2025).csv"),
                           QStringLiteral("csv=Journal (D1 03.2025).csv")}));

    const QString pdf = Rep("export") + QStringLiteral("/demo.pdf");
    const qeltest::Sortie apercu = qeltest::Lancer(
        qeltest::Veqtool(), QStringList{QStringLiteral("edition")} + bases
                                + QStringList{QStringLiteral("--pdf"), pdf, QStringLiteral("demo:journal")});
    ASSERT_EQ(apercu.Code, 0) << apercu.Texte.toStdString();
    // One edition was asked for, so one title line and one state line are expected. The title is
    // the plain name "journal", without the capital used for CSV file names.
    EXPECT_EQ(LignesVeqtool(apercu),
              (QStringList{QStringLiteral("titre=journal"), QStringLiteral("etat=*TIQREditionDemo1")}));
    const QStringList pages = qeltest::PagesTexte(pdf);
    // Guards the access to pages[0] below.
    ASSERT_FALSE(pages.isEmpty());
    // Reading a name back from the PDF's text shows that data rows reached the page, which the
    // title and state lines alone would not.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Martin"))) << qPrintable(pages[0]);
}

} // namespace
