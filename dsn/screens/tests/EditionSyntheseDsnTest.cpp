// The synthesis editions dialog on a declaration held in memory: its month
// lists, the header and report box rules, the checks of the choice, the
// reports the service is asked for (operation, dates, body type, sort) and
// their titles, a service failing on some body types, and the e-mail handed
// to a recording mail client first on the PATH.
#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/service/PrevisualisationDsn.h"
#include "dsn/screens/editions/FormEditionSyntheseDsn.h"
#include "reports/output/QELMail.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/CapturesFenetres.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"
#include "ui/theme/DataModuleTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One report request as the service received it.
struct TAppel
{
    QString Operation;
    QString Debut;
    QString Fin;
    // The body type asked for. It stays at -1 for a request that concerns no body type: the source
    // tax report passes -1 itself, and the monthly requests leave the default.
    int Type = -1;
    bool Tri = false;

    // One line per request, so that a test compares whole lists of strings. A dated request gives
    // for example "Total 20231201-20240101 14 code". A request recorded without dates gives its
    // operation alone, as "OPS".
    QString Texte() const
    {
        // The monthly requests are recorded with empty dates and concern a declaration rather than
        // a period, so the type and sort defaults would only be noise here.
        if (Debut.isEmpty())
            return Operation;
        return QStringLiteral("%1 %2-%3 %4 %5").arg(Operation, Debut, Fin).arg(Type).arg(Tri ? u"nom" : u"code");
    }
};

// The in-memory service that records each report request and fails on the
// body types it is told to.
class TServiceEditionsEnregistreur : public TServiceQelPaieMemoire
{
public:
    // The requests in the order received, those that went on to fail included. It grows until a
    // test clears it.
    QList<TAppel> Appels;
    // Compared with the type of the dated requests only, in Noter. The three monthly requests do
    // not go through it and so cannot be made to fail this way.
    QSet<int> TypesEnEchec;
    bool SectionsRecues[NombreSectionsSynthese] = {};
    // The id given by the latest monthly request, whichever of the three it was; each one
    // overwrites it.
    qint64 DsnRecue = 0;

    QString CreerEditionTotalCotisations(const TEtablissement& E, TDateTime D, TDateTime F, const QString& C,
                                         TTypeCaisse T) override
    {
        // Recorded before the base service is called, so a type set to fail throws here and no
        // report is made. The code C is passed on but not recorded.
        Noter(QStringLiteral("Total"), D, F, T, false);
        return TServiceQelPaieMemoire::CreerEditionTotalCotisations(E, D, F, C, T);
    }
    QString CreerEditionDetailCotisations(const TEtablissement& E, TDateTime D, TDateTime F, const QString& C,
                                          TTypeCaisse T) override
    {
        Noter(QStringLiteral("Detail"), D, F, T, false);
        return TServiceQelPaieMemoire::CreerEditionDetailCotisations(E, D, F, C, T);
    }
    QString CreerEditionCotisationsParSalarie(const TEtablissement& E, TDateTime D, TDateTime F, const QString& C,
                                              TTypeCaisse T, bool Tri) override
    {
        Noter(QStringLiteral("ParSalarie"), D, F, T, Tri);
        return TServiceQelPaieMemoire::CreerEditionCotisationsParSalarie(E, D, F, C, T, Tri);
    }
    QString CreerEditionPrelevementALaSource(const TEtablissement& E, TDateTime D, TDateTime F, const QString& C,
                                             bool Tri) override
    {
        // There is no body type here, hence -1, which Texte shows as "PAS 20231201-20231201 -1
        // nom".
        Noter(QStringLiteral("PAS"), D, F, -1, Tri);
        return TServiceQelPaieMemoire::CreerEditionPrelevementALaSource(E, D, F, C, Tri);
    }
    QString CreerEditionVersementsOPS(qint64 DsnId) override
    {
        DsnRecue = DsnId;
        // Empty dates make Texte return the name alone. The declaration id is checked apart,
        // through DsnRecue.
        Appels.append({QStringLiteral("OPS"), {}, {}});
        return TServiceQelPaieMemoire::CreerEditionVersementsOPS(DsnId);
    }
    QString CreerEditionHonoraires(qint64 DsnId) override
    {
        DsnRecue = DsnId;
        Appels.append({QStringLiteral("Honoraires"), {}, {}});
        return TServiceQelPaieMemoire::CreerEditionHonoraires(DsnId);
    }
    QString CreerEditionSyntheseDsn(qint64 DsnId, bool S1, bool S2, bool S3, bool S4, bool S5, bool S6, bool S7,
                                    bool S8, bool S9, bool S10, bool S11, bool S12, bool S13, bool S14,
                                    bool S15) override
    {
        DsnRecue = DsnId;
        // The fifteen flags are put back into an array in parameter order, so that index 0 is S1
        // and index 14 is S15. SectionsRecues must have room for fifteen values, since the copy
        // does not check its size.
        const bool s[] = {S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, S12, S13, S14, S15};
        std::copy(std::begin(s), std::end(s), SectionsRecues);
        Appels.append({QStringLiteral("Synthese"), {}, {}});
        return TServiceQelPaieMemoire::CreerEditionSyntheseDsn(DsnId, S1, S2, S3, S4, S5, S6, S7, S8, S9, S10, S11, S12,
                                                               S13, S14, S15);
    }

private:
    void Noter(const QString& Operation, TDateTime D, TDateTime F, int Type, bool Tri)
    {
        // Appended before the failure test below, so a failing request still shows in Appels. Both
        // dates are kept as received: for a period ending in January 2024 the end is 20240101, the
        // first day of that month, while the report's title shows the 31st.
        Appels.append({Operation, FormatDateTime(QStringLiteral("yyyymmdd"), D),
                       FormatDateTime(QStringLiteral("yyyymmdd"), F), Type, Tri});
        // The message carries the type number so that a test can find the cause of each failed
        // report in the warning shown to the user.
        if (TypesEnEchec.contains(Type))
            throw Exception(QStringLiteral("Organisme %1 indisponible").arg(Type));
    }
};

// Holds the dialog with everything it works on: an in-memory service, a cache over it, one
// declaration and a recording preview. SetUp builds the surroundings, then each test calls
// Preparer before it clicks anything, as many times as it has cases.
class EditionSyntheseDsn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The windows keep their geometry in a registry of the test's own.
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        // The establishment is seeded before any declaration, because Preparer links the
        // declaration to it by its id.
        Etab.SetCode(QStringLiteral("E01"));
        Service.Semer(Etab);
        Cache = std::make_unique<TCacheQelPaie>(&Service, false);
        // The maker hands the preview over to its caller and keeps only a raw pointer for reading
        // the runs. Those pointers are valid only while the receiver keeps its preview. The lambda
        // captures the fixture, so it must be unregistered before the fixture goes.
        EnregistrerPrevisualisationDsn([this] {
            auto p = std::make_unique<TPrevisualisationDsnEnregistreuse>();
            Previsualisations.push_back(p.get());
            return p;
        });
    }
    void TearDown() override
    {
        // The registration outlives a test, whereas the maker points into this fixture; an empty
        // one replaces it first. The cache then goes while the service it was built on still
        // exists.
        EnregistrerPrevisualisationDsn({});
        Cache.reset();
        QELRegistre::DefinirRepertoire(QString());
    }

    // A declaration of that month, the dialog prepared for it.
    void Preparer(int Annee, int Mois, bool TriParNom = false)
    {
        // Replaces the declaration of the previous call. The dialog receives a plain pointer to
        // it, so the object has to live until the next preparation or the end of the test.
        Dsn = std::make_unique<TDsnDossier>();
        Dsn->SetDateMois(EncodeDate(Annee, Mois, 1));
        Dsn->SetChamp(QStringLiteral("01"));
        Dsn->SetEtablissementId(Etab.Id());
        // Seeded once its month and establishment are set, and before the dialog is prepared on
        // it.
        Service.Semer(*Dsn);
        Fenetre.Preparer(*Cache, Dsn.get(), QString(), TriParNom);
    }
    // Uses click() rather than setting the state, so the dialog reacts as it does to a user. A
    // click toggles: the same name given twice ends where it began.
    void Cliquer(const char* Nom) { Fenetre.Case(QString::fromUtf8(Nom))->click(); }
    bool Coche(const char* Nom) const { return Fenetre.Case(QString::fromUtf8(Nom))->isChecked(); }
    QStringList Appels() const
    {
        QStringList r;
        for (const TAppel& a : Service.Appels)
            r << a.Texte();
        return r;
    }
    // The preview runs so far (the service makes its preview once).
    qsizetype Executions() const
    {
        // Adds up the runs of every preview made since SetUp. The count never goes back within a
        // test, so tests with several cases compare it with a value taken beforehand.
        qsizetype n = 0;
        for (const auto* p : Previsualisations)
            n += p->Executions().size();
        return n;
    }
    static QStringList Titres(const QList<TParamEdition>& Editions)
    {
        QStringList r;
        for (const TParamEdition& e : Editions)
            r << e.Nom;
        return r;
    }

    // Members are destroyed in reverse order, so the service, declared first, outlasts the objects
    // built on it, and the dialog, declared last, goes before the declaration and the message
    // capture.
    TServiceEditionsEnregistreur Service;
    TEtablissement Etab;
    std::unique_ptr<TCacheQelPaie> Cache;
    std::unique_ptr<TDsnDossier> Dsn;
    std::vector<TPrevisualisationDsnEnregistreuse*> Previsualisations;
    QTemporaryDir Registre;
    qeltest::MessagesCaptures Messages{mrOk};
    TFormEditionSyntheseDsn Fenetre;
};

TEST_F(EditionSyntheseDsn, ListesDeMoisDepuisLeDecembrePrecedent)
{
    // The list runs from December of the previous year to the declaration's month, so January
    // gives two entries. Index 0 is that December, and index n is month n of the declaration's
    // year, which the index pairs in the other tests rely on.
    Preparer(2024, 1);
    ASSERT_EQ(Fenetre.ComboBoxDebut()->count(), 2);
    EXPECT_EQ(Fenetre.ComboBoxDebut()->itemText(0), QStringLiteral("décembre 2023"));
    EXPECT_EQ(Fenetre.ComboBoxFin()->itemText(1), QStringLiteral("janvier 2024"));
    EXPECT_EQ(Fenetre.ComboBoxFin()->currentIndex(), 1);

    // The same dialog is prepared a second time: the lists have to be refilled, not extended, to
    // hold exactly four entries.
    Preparer(2024, 3);
    const QStringList attendus{QStringLiteral("décembre 2023"), QStringLiteral("janvier 2024"),
                               QStringLiteral("février 2024"), QStringLiteral("mars 2024")};
    for (QComboBox* c : {Fenetre.ComboBoxDebut(), Fenetre.ComboBoxFin()}) {
        QStringList textes;
        for (int i = 0; i < c->count(); ++i)
            textes << c->itemText(i);
        EXPECT_EQ(textes, attendus);
        // Both lists start on the declaration's own month, the last entry, so a period report
        // covers that single month unless the user changes it.
        EXPECT_EQ(c->currentIndex(), 3);
    }
}

// Each row: boxes clicked in order, then the three headers and the two
// buttons' state.
TEST_F(EditionSyntheseDsn, EntetesEtCasesSeSuivent)
{
    // In the row with three clicks, two synthesis boxes are ticked and one is unticked again, and
    // the header stays ticked for the one left. In the next row the only ticked box is unticked
    // and the header follows.
    const struct
    {
        const char* Nom;
        std::vector<const char*> Clics;
        bool Totalisation, Detail, Synthese, Boutons;
        // Boxes that must be ticked at the end. Others that happen to be ticked are not reported.
        std::vector<const char*> Cochees;
    } cas[] = {
        {"un en-tête coche son groupe",
         {"CheckBoxTotalisation"},
         true,
         false,
         false,
         true,
         {"CheckBoxTotalisationURSSAFCumul", "CheckBoxTotalisationAutre", "CheckBoxTotalisationDGFiP"}},
        {"l'en-tête décoché décoche tout", {"CheckBoxSynthese", "CheckBoxSynthese"}, false, false, false, false, {}},
        {"le prélèvement à la source coche son en-tête",
         {"CheckBoxEditionPas"},
         false,
         true,
         false,
         true,
         {"CheckBoxEditionPas"}},
        {"une case de la synthèse décochée sur deux garde l'en-tête",
         {"CheckBoxVersement", "CheckBoxSortie", "CheckBoxVersement"},
         false,
         false,
         true,
         true,
         {"CheckBoxSortie"}},
        {"la dernière case décochée décoche l'en-tête",
         {"CheckBoxSynthese", "CheckBoxSynthese", "CheckBoxSortie", "CheckBoxSortie"},
         false,
         false,
         false,
         false,
         {}},
        {"les avis de paiement seuls", {"CheckBoxVersementsOPS"}, false, false, false, true, {"CheckBoxVersementsOPS"}},
        {"les honoraires cochés puis décochés",
         {"CheckBoxHonoraires", "CheckBoxHonoraires"},
         false,
         false,
         false,
         false,
         {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Clears what the previous row ticked. Without it the clicks, being toggles, would start
        // from an unknown state.
        Preparer(2024, 3);
        for (const char* n : c.Clics)
            Cliquer(n);
        EXPECT_EQ(Coche("CheckBoxTotalisation"), c.Totalisation);
        EXPECT_EQ(Coche("CheckBoxDetail"), c.Detail);
        EXPECT_EQ(Coche("CheckBoxSynthese"), c.Synthese);
        // Both buttons follow one rule after a click: enabled while something is ticked, be it in
        // a group or one of the two boxes outside the groups, and disabled once the last tick is
        // removed.
        EXPECT_EQ(Fenetre.BoutonImprimer()->isEnabled(), c.Boutons);
        EXPECT_EQ(Fenetre.BoutonEnvoiMail()->isEnabled(), c.Boutons);
        for (const char* n : c.Cochees)
            EXPECT_TRUE(Coche(n)) << n;
    }
    // Ticking the synthesis header ticks its fifteen boxes.
    Preparer(2024, 3);
    Cliquer("CheckBoxSynthese");
    // Reads the choice the dialog hands on, not the boxes, so this also covers the passage from
    // one to the other.
    EXPECT_TRUE(Fenetre.Choix().UneSection());
    for (const bool s : Fenetre.Choix().Sections)
        EXPECT_TRUE(s);
    // Opening again resets the choice.
    Preparer(2024, 3);
    EXPECT_FALSE(Coche("CheckBoxSynthese"));
    EXPECT_FALSE(Coche("CheckBoxVersement"));
    // Just after opening, the button is enabled although nothing is ticked; it is disabled only
    // when a click leaves nothing ticked. The message for an empty choice can therefore still be
    // reached, as the first row of VerificationDuChoix does.
    EXPECT_TRUE(Fenetre.BoutonImprimer()->isEnabled());
}

TEST_F(EditionSyntheseDsn, VerificationDuChoix)
{
    // An empty Message means that the choice is accepted and previewed. Month order counts only
    // when a period report is ticked: indexes 3 and 0, March back to December, are refused for the
    // source tax report but accepted for the fees, which ignore the period.
    const struct
    {
        const char* Nom;
        std::vector<const char*> Clics;
        int Debut, Fin;
        QString Message;
    } cas[] = {
        {"rien de coché", {}, 3, 3, TEditionsSyntheseDsn::MessageAucuneSelection},
        {"mois inversés pour une totalisation",
         {"CheckBoxTotalisationMsa"},
         2,
         1,
         TEditionsSyntheseDsn::MessageOrdreMois},
        {"mois inversés pour le prélèvement à la source",
         {"CheckBoxEditionPas"},
         3,
         0,
         TEditionsSyntheseDsn::MessageOrdreMois},
        {"un seul mois", {"CheckBoxTotalisationMsa"}, 1, 1, QString()},
        {"mois inversés sans édition de période", {"CheckBoxHonoraires"}, 3, 0, QString()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Preparer(2024, 3);
        for (const char* n : c.Clics)
            Cliquer(n);
        // Set after Preparer, which puts both lists back on the last month.
        Fenetre.ComboBoxDebut()->setCurrentIndex(c.Debut);
        Fenetre.ComboBoxFin()->setCurrentIndex(c.Fin);
        Messages.Effacer();
        Service.Appels.clear();
        // Runs add up over the rows, so each row is judged on the difference.
        const qsizetype avant = Executions();
        Fenetre.BoutonImprimer()->click();
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'|').toStdString();
            EXPECT_EQ(Executions(), avant + 1);
        } else {
            EXPECT_EQ(Messages.Messages, QStringList{c.Message});
            // A refused choice stops before any report is requested, not merely before the
            // preview.
            EXPECT_TRUE(Service.Appels.isEmpty());
            EXPECT_EQ(Executions(), avant);
        }
    }
}

// Each row: boxes ticked, months, sort → the requests in order and the
// titles of both lists.
TEST_F(EditionSyntheseDsn, ConstructionDesEditions)
{
    const auto libelle = [](int t) { return TCaisse::TypeCaisseToLibelle(static_cast<TTypeCaisse>(t)); };
    QStringList autresTitres;
    QStringList autresAppels;
    // The expected lists come from the same type table as the dialog's, so this row checks the
    // order, the dates and the titles but not which types the table holds.
    for (const TTypeCaisse t : TEditionsSyntheseDsn::TypesTotalisationAutre()) {
        autresTitres << u"Totalisation de cotisations - " + libelle(t) + u" du 01/12/2023 au 31/01/2024";
        // The request ends on 20240101 while the title above ends on 31/01/2024: the service
        // receives the first day of the last month, and the title shows its last day.
        autresAppels << QStringLiteral("Total 20231201-20240101 %1 code").arg(t);
    }
    // Requests follow a fixed order, not the order of the clicks: the first row ticks the detailed
    // URSSAF report before the cumulative one, yet the cumulative one is requested first. In the
    // last row the monthly reports are requested before the period ones.
    const struct
    {
        const char* Nom;
        std::vector<const char*> Clics;
        // Indexes in the lists of a January 2024 declaration: 0 is December 2023 and 1 is January
        // 2024.
        int Debut, Fin;
        // Reaches only the per-employee and source tax requests. The totals and details take no
        // sort and are recorded with "code" in every case.
        bool TriParNom;
        QStringList Appels;
        QStringList TitresPeriode;
        // These titles carry the declaration's month, whatever period is selected.
        QStringList TitresMensuels;
    } cas[] = {
        {"URSSAF cumulé et détaillé, décembre à janvier",
         {"CheckBoxTotalisationURSSAFDetail", "CheckBoxTotalisationURSSAFCumul"},
         0,
         1,
         false,
         {"Total 20231201-20240101 14 code", "Detail 20231201-20240101 14 code"},
         {"Bordereau URSSAF cumulé du 01/12/2023 au 31/01/2024",
          "Bordereau URSSAF détaillé du 01/12/2023 au 31/01/2024"},
         {}},
        {"les totalisations dans l'ordre du tableau",
         {"CheckBoxTotalisationAA", "CheckBoxTotalisationDGFiP", "CheckBoxTotalisationMsa", "CheckBoxTotalisationOC"},
         1,
         1,
         false,
         {"Total 20240101-20240101 9 code", "Total 20240101-20240101 12 code", "Total 20240101-20240101 1 code",
          "Total 20240101-20240101 10 code"},
         {"Totalisation de cotisations - Organismes complémentaires du 01/01/2024 au 31/01/2024",
          "Totalisation de cotisations - MSA du 01/01/2024 au 31/01/2024",
          "Totalisation de cotisations - AGIRC-ARRCO du 01/01/2024 au 31/01/2024",
          "Totalisation de cotisations - DGFiP du 01/01/2024 au 31/01/2024"},
         {}},
        {"autres organismes : seize types", {"CheckBoxTotalisationAutre"}, 0, 1, false, autresAppels, autresTitres, {}},
        {"par salarié, tri par nom",
         {"CheckBoxDetailMSA", "CheckBoxEditionPas"},
         0,
         0,
         true,
         {"ParSalarie 20231201-20231201 12 nom", "PAS 20231201-20231201 -1 nom"},
         {"Cotisations par salarié - MSA du 01/12/2023 au 31/12/2023",
          "Prélèvement à la source du 01/12/2023 au 31/12/2023"},
         {}},
        {"mensuelles avant la période",
         {"CheckBoxHonoraires", "CheckBoxTotalisationMsa", "CheckBoxVersementsOPS", "CheckBoxChangContrat"},
         1,
         1,
         false,
         {"OPS", "Honoraires", "Synthese", "Total 20240101-20240101 12 code"},
         {"Totalisation de cotisations - MSA du 01/01/2024 au 31/01/2024"},
         {"Avis de paiements - 01/2024", "Honoraires - 01/2024", "Synthèse de la DSN - 01/2024"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Preparer(2024, 1, c.TriParNom);
        for (const char* n : c.Clics)
            Cliquer(n);
        Fenetre.ComboBoxDebut()->setCurrentIndex(c.Debut);
        Fenetre.ComboBoxFin()->setCurrentIndex(c.Fin);
        // Leaves only the requests made by the call below.
        Service.Appels.clear();
        // Called directly, so neither the checks of the choice nor the preview come into play.
        Fenetre.CreerLesEditions();
        EXPECT_EQ(Appels(), c.Appels);
        EXPECT_EQ(Titres(Fenetre.ListeEditionsPeriode()), c.TitresPeriode);
        EXPECT_EQ(Titres(Fenetre.ListeEditionsMensuelles()), c.TitresMensuels);
        // A title alone is not enough: each entry must point to a file really written by the
        // in-memory service.
        for (const TParamEdition& e : Fenetre.ListeEditionsPeriode() + Fenetre.ListeEditionsMensuelles())
            EXPECT_TRUE(QFileInfo::exists(e.Fichier)) << e.Fichier.toStdString();
    }
    // The synthesis gets the declaration's whole id and the box of each
    // section.
    EXPECT_EQ(Service.DsnRecue, Dsn->Id());
    // Gives the comparison above its value: an id that needs more than 32 bits could not come
    // through a narrower integer unchanged.
    EXPECT_GT(Dsn->Id(), qint64(1) << 32);
    // The last row ticks a single section box, so exactly one flag may be true. A row added after
    // it would change what is checked here.
    for (int i = 0; i < NombreSectionsSynthese; ++i)
        EXPECT_EQ(Service.SectionsRecues[i], i == SecChangContrat) << i;
}

// Two body types fail: the others are previewed together, periods first,
// and one warning names both missing reports with their messages.
TEST_F(EditionSyntheseDsn, EditionsEnEchecNommeesDansUnAvertissement)
{
    // Each of the two types is requested once by the groups ticked below, which makes two reports
    // missing from the preview.
    Service.TypesEnEchec = {16, 9};
    Preparer(2024, 3);
    Cliquer("CheckBoxDetailRetraite");
    Cliquer("CheckBoxDetailAutres");
    Cliquer("CheckBoxHonoraires");
    Fenetre.BoutonImprimer()->click();
    ASSERT_EQ(Messages.Details.size(), 1);
    EXPECT_EQ(Messages.Details[0].Type, mtWarning);
    const QString avertissement = Messages.Messages[0];
    for (const int t : {16, 9}) {
        EXPECT_TRUE(avertissement.contains(u"Cotisations par salarié - " + TCaisse::TypeCaisseToLibelle(t)
                                           + u" du 01/03/2024 au 31/03/2024"))
            << avertissement.toStdString();
        EXPECT_TRUE(avertissement.contains(QStringLiteral("Organisme %1 indisponible").arg(t)));
    }
    // The failures do not stop the printing: what could be made still goes out, in a single run.
    ASSERT_EQ(Executions(), 1);
    const auto& run = Previsualisations[0]->Executions().value(0);
    // 7 + 12 per-employee reports less the two failing, then the fees.
    ASSERT_EQ(run.Etats.size(), 7 + 12 - 2 + 1);
    // The preview puts the monthly reports last, although they are requested first from the
    // service.
    EXPECT_EQ(run.Etats.last().Libelle, QStringLiteral("Honoraires - 03/2024"));
    EXPECT_FALSE(run.EclaterDansGed);
    for (const auto& e : run.Etats)
        EXPECT_FALSE(e.Libelle.contains(TCaisse::TypeCaisseToLibelle(16))) << e.Libelle.toStdString();

    // Every report failing: the warning, then nothing to print.
    Service.TypesEnEchec = {12};
    Messages.Effacer();
    Preparer(2024, 3);
    Cliquer("CheckBoxDetailMSA");
    Fenetre.BoutonImprimer()->click();
    EXPECT_EQ(Messages.Messages.size(), 2);
    // value(1) gives an empty string if the second message is missing, so the test fails on the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(Messages.Messages.value(1), TEditionsSyntheseDsn::MessageRienAImprimer);
    // Still the single run of the first part: an empty result opens no preview.
    EXPECT_EQ(Executions(), 1);
}

// ---- The e-mail ----------------------------------------------------------------------

class EditionSyntheseDsnMail : public EditionSyntheseDsn
{
protected:
    void SetUp() override
    {
        EditionSyntheseDsn::SetUp();
        ASSERT_TRUE(Dossier.isValid());
        QDir().mkpath(Dossier.filePath(QStringLiteral("bin")));
        EcrireClient(0);
        // Saved before the change, so that TearDown can put it back. The test's folder goes in
        // front, so its xdg-email is found before an installed one, and the rest of the path stays
        // usable.
        Path = qgetenv("PATH");
        qputenv("PATH", Dossier.filePath(QStringLiteral("bin")).toUtf8() + ':' + Path);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process; left as it is, the later tests would go on
        // looking in a folder that has been removed.
        qputenv("PATH", Path);
        EditionSyntheseDsn::TearDown();
    }
    // A mail client that writes each argument ended by a NUL and exits with
    // Code.
    void EcrireClient(int Code)
    {
        // The script appends to mail.txt, one write per argument, and never empties it, which is
        // why Envoyer removes the file first. It writes before it exits, so the arguments can be
        // read even when Code reports a failure. The ending NUL keeps apart arguments that contain
        // spaces and line breaks, as the message body does.
        const QString script = Dossier.filePath(QStringLiteral("bin/xdg-email"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> \"%1\"; done\nexit %2\n")
                    .arg(Dossier.filePath(QStringLiteral("mail.txt")))
                    .arg(Code)
                    .toUtf8());
        f.close();
        // Without the execute permission the file could not be started as a program. The file is
        // closed first so that its whole content is written.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The arguments of the last message, and whether one was sent.
    QStringList Arguments() const
    {
        QFile f(Dossier.filePath(QStringLiteral("mail.txt")));
        // No file means that the client was not started since the last removal; the empty list
        // stands for that.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList a = QString::fromUtf8(f.readAll()).split(QChar(0));
        // Every argument ends with a NUL, so splitting leaves one empty piece after the last: two
        // arguments give three pieces.
        a.removeLast();
        return a;
    }
    QString Valeur(const QStringList& A, const QString& Option) const
    {
        // An option's value is the argument that follows it. An absent option, or one with nothing
        // after it, gives an empty string.
        const qsizetype i = A.indexOf(Option);
        return i >= 0 && i + 1 < A.size() ? A[i + 1] : QString();
    }
    QStringList Pieces(const QStringList& A) const
    {
        QStringList r;
        // Stops one short of the end so that the value after an option can always be read.
        // Attachments come as repeated option and file pairs, kept in the order given.
        for (qsizetype i = 0; i + 1 < A.size(); ++i)
            if (A[i] == QLatin1String("--attach"))
                r << A[i + 1];
        return r;
    }
    void Envoyer(std::vector<const char*> Clics, int Debut, int Fin)
    {
        // Without this, the arguments of an earlier message would pass for those of this one, or
        // hide that nothing was sent.
        QFile::remove(Dossier.filePath(QStringLiteral("mail.txt")));
        // The declaration is always March 2024, so Debut and Fin run from 0, December 2023, to 3,
        // March 2024.
        Preparer(2024, 3);
        for (const char* n : Clics)
            Cliquer(n);
        Fenetre.ComboBoxDebut()->setCurrentIndex(Debut);
        Fenetre.ComboBoxFin()->setCurrentIndex(Fin);
        Messages.Effacer();
        Fenetre.BoutonEnvoiMail()->click();
    }

    QTemporaryDir Dossier;
    QByteArray Path;
};

TEST_F(EditionSyntheseDsnMail, TexteEtPiecesJointes)
{
    const QString debut =
        QStringLiteral("Madame, Monsieur,\r\n\r\nNous vous prions de bien vouloir trouver ci-joint, ");
    const QString fin = QStringLiteral("\r\nEn vous souhaitant bonne réception,\r\nCordialement.");
    // The first argument is the month of the start date, the second the complete end date. January
    // to February 2024 gives "du 01/01/2024 au 29/02/2024", 2024 being a leap year.
    const QString msa = QStringLiteral("  - Totalisation de cotisations - MSA du 01/%1 au %2\r\n");
    const QString ops = QStringLiteral("  - Avis de paiements - 03/2024\r\n");
    // The wording depends on the period. Two different months read as a period, a single one as a
    // month. When both kinds are chosen and the period is the declaration's own month, they share
    // one list; otherwise the monthly reports get a second paragraph naming their month.
    const struct
    {
        const char* Nom;
        std::vector<const char*> Clics;
        int Debut, Fin;
        QString Texte;
    } cas[] = {
        {"période seule",
         {"CheckBoxTotalisationMsa"},
         1,
         2,
         debut + u"les éditions suivantes relatives à la période de janvier 2024 à février 2024 : \r\n"
             + msa.arg(u"01/2024", u"29/02/2024") + fin},
        {"mensuelles seules",
         {"CheckBoxVersementsOPS"},
         1,
         2,
         debut + u"les éditions suivantes relatives au mois de mars 2024 : \r\n" + ops + fin},
        {"les deux, la période étant le mois de la déclaration",
         {"CheckBoxTotalisationMsa", "CheckBoxVersementsOPS"},
         3,
         3,
         debut + u"les éditions suivantes relatives au mois de mars 2024 : \r\n" + msa.arg(u"03/2024", u"31/03/2024")
             + ops + fin},
        {"les deux, une autre période",
         {"CheckBoxTotalisationMsa", "CheckBoxVersementsOPS"},
         0,
         0,
         debut + u"les éditions suivantes relatives au mois de décembre 2023 : \r\n"
             + msa.arg(u"12/2023", u"31/12/2023")
             + u"\r\nAinsi que les éditions suivantes relatives au mois de mars 2024 : \r\n" + ops + fin},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Envoyer(c.Clics, c.Debut, c.Fin);
        EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'|').toStdString();
        const QStringList a = Arguments();
        EXPECT_EQ(Valeur(a, QStringLiteral("--subject")), TEditionsSyntheseDsn::SujetMail);
        EXPECT_EQ(Valeur(a, QStringLiteral("--body")), c.Texte);
        // The attachments follow the lines: period reports, then monthly.
        QStringList attendues;
        for (const TParamEdition& e : Fenetre.ListeEditionsPeriode() + Fenetre.ListeEditionsMensuelles())
            attendues << QDir::toNativeSeparators(e.Fichier);
        EXPECT_EQ(Pieces(a), attendues);
        // Holds because each box used in these rows yields exactly one report; a group header or a
        // box for several bodies would break the equality.
        EXPECT_EQ(Pieces(a).size(), c.Clics.size());
    }
}

TEST_F(EditionSyntheseDsnMail, ClientEnEchecEtTropDePieces)
{
    EcrireClient(1);
    Envoyer({"CheckBoxHonoraires"}, 3, 3);
    EXPECT_EQ(Messages.Messages, QStringList{TFormEditionSyntheseDsn::MessageEnvoiEchoue});
    // The client did receive the message with its attachment; only its exit code makes the dialog
    // report a failure.
    EXPECT_EQ(Pieces(Arguments()).size(), 1);

    // The totals (22 reports), the retirement bodies (7) and the three
    // monthly reports make the 32 files a message takes; one report more
    // and nothing reaches the client.
    EcrireClient(0);
    // The single synthesis box is enough for the whole synthesis report, which counts as one file.
    // The sum is 22 + 7 + 3 = 32.
    const std::vector<const char*> trenteDeux{"CheckBoxTotalisation", "CheckBoxDetailRetraite", "CheckBoxVersementsOPS",
                                              "CheckBoxHonoraires", "CheckBoxSortie"};
    Envoyer(trenteDeux, 3, 3);
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'|').toStdString();
    EXPECT_EQ(Pieces(Arguments()).size(), TQELMail::MaxPiecesJointesClient);
    auto trenteTrois = trenteDeux;
    // Adds one per-employee report, for 33 files.
    trenteTrois.push_back("CheckBoxDetailMSA");
    Envoyer(trenteTrois, 3, 3);
    EXPECT_EQ(Messages.Messages,
              QStringList{TFormEditionSyntheseDsn::MessageTropDePieces.arg(33).arg(TQELMail::MaxPiecesJointesClient)});
    // The file was removed before the attempt, so an empty list proves that the client was not
    // started at all.
    EXPECT_TRUE(Arguments().isEmpty());
}

// The dialog with every group ticked, light and dark, for whoever looks at
// it (scripts/screenshots sets QEL_CAPTURES to its folder).
TEST_F(EditionSyntheseDsn, Captures)
{
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        // The theme is applied before the dialog is prepared and shown, so that the picture is
        // taken entirely in it.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        Preparer(2024, 3);
        for (const char* n : {"CheckBoxTotalisation", "CheckBoxDetail", "CheckBoxSynthese", "CheckBoxVersementsOPS",
                              "CheckBoxHonoraires"})
            Cliquer(n);
        Fenetre.ComboBoxDebut()->setCurrentIndex(1);
        Fenetre.show();
        // The window has to be on screen before it is captured; show() only asks for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Fenetre));
        qeltest::CapturerFenetre(Fenetre,
                                 sombre ? QStringLiteral("dsn-editions-synthese-sombre")
                                        : QStringLiteral("dsn-editions-synthese-clair"),
                                 images.path());
        Fenetre.hide();
    }
    // The theme object is shared by the whole process, so the light theme is put back for the
    // tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
