// The edition parameters on a client file's bases: the filter lists, the SQL
// filter of a selection, the labels, the paid-leave closing month (also
// under ONLY_FULL_GROUP_BY) and the previous year's production.
#include "reports/tests/BasesEditionMariaDb.h"

#include "data/bdd/QELBdd.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/ParamsEditionCp.h"

#include <gtest/gtest.h>

namespace {

using qeltest::BasesEditionMariaDb;

// The bounds are already those of a whole month, so the parameters leave them as they are.
TPeriode Mars2025()
{
    return TPeriode{EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)};
}

// Adds to the base fixture the smallest data that makes the filter lists interesting: three
// establishments, services with and without teams, and a category code holding a quote. The
// expected ids in the tests below are those of these rows.
class MariaDbParamsEdition : public BasesEditionMariaDb
{
protected:
    void SetUp() override
    {
        BasesEditionMariaDb::SetUp();
        // Stops here if the base's SetUp failed, since returning from it does not stop this one.
        if (HasFatalFailure())
            return;
        TroisEtablissements();
        // S1 has the whole service (no team) and two teams; S2 a team listed
        // before its whole service.
        Sql(NomDossier,
            QStringLiteral("INSERT INTO SERVICE (SER_ID, SER_CODE_SERV, SER_CODE_EQUIPE) VALUES "
                           "(1, 'S1', ''), (2, 'S1', 'EQ1'), (3, 'S1', 'EQ2'), (4, 'S2', 'EQ1'), "
                           "(5, 'S2', NULL)"));
        // The doubled quotes store the code A'B. It has to come back unescaped in the lists and be
        // escaped again in the SQL filter.
        Sql(NomCPaie,
            QStringLiteral("INSERT INTO CATEG_EMPLOI (CE_CODE, CE_LIBELLE) VALUES ('A''B', 'Cadre A''B'), "
                           "('NC', 'Non cadre')"));
    }
};

TEST_F(MariaDbParamsEdition, AClientFileWithoutEstablishmentGetsNoParameters)
{
    // SetUp has just inserted the establishments, so they are removed before the parameters are
    // built; the list is loaded during construction and the exception comes from there.
    Sql(NomDossier, QStringLiteral("DELETE FROM ETABLISSEMENT"));
    try {
        Params(Mars2025(), 1);
        // Reached only if no exception was thrown.
        FAIL() << "aucune exception";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Fonction(), QStringLiteral("TParamsEditionChargerListeEtabs()"));
        EXPECT_EQ(e.Details(), QStringLiteral("Aucun établissement n'est présent dans le dossier"));
    }
}

TEST_F(MariaDbParamsEdition, ListsComeInTheirOrderWithTheCurrentEstablishmentSelected)
{
    // The second argument is the current establishment's id; it becomes the initial selection,
    // here "2".
    const auto p = Params(Mars2025(), 2);
    // An element is written "id=label", while the selection holds the id alone.
    EXPECT_EQ(p->Etabs().Elems, QStringList({"1=E01", "2=E02", "3=E03"}));
    EXPECT_EQ(p->Etabs().IdsSel, QStringList({"2"}));
    // For categories the part before the equals sign is the code, not a number.
    EXPECT_EQ(p->Categories().Elems, QStringList({"A'B=Cadre A'B", "NC=Non cadre"}));
    EXPECT_FALSE(p->Categories().PossedeFiltre());
    // Whole services first (empty or null team), then by service and team.
    EXPECT_EQ(p->ServicesEquipes().Elems, QStringList({"1=S1", "5=S2", "2=S1 - EQ1", "3=S1 - EQ2", "4=S2 - EQ1"}));
    // A label lookup returns the part after the equals sign. An unknown code or id gives an empty
    // string and no exception, as ZZ and 9 show.
    EXPECT_EQ(p->ObtenirLibCategDepuisCode(QStringLiteral("A'B")), QStringLiteral("Cadre A'B"));
    EXPECT_EQ(p->ObtenirLibCategDepuisCode(QStringLiteral("ZZ")), QString());
    EXPECT_EQ(p->ObtenirLibServiceDepuisCode(3), QStringLiteral("S1 - EQ2"));
    EXPECT_EQ(p->ObtenirLibServiceDepuisCode(9), QString());
    // The defaults of a new object.
    EXPECT_EQ(p->Format(), TParamsEditionGen::fApercuPourImpression);
    EXPECT_EQ(p->CritereTri(), TParamsEditionGen::ctAucun);
    EXPECT_EQ(p->OrdreTri(), TParamsEditionGen::otCroissant);
    EXPECT_TRUE(p->CheminExport().isEmpty());
    EXPECT_EQ(p->Infos().Dossier.Code, QStringLiteral("D1"));
    EXPECT_EQ(p->Infos().Reps.Temp, Rep("temp"));
}

TEST_F(MariaDbParamsEdition, ThePeriodCoversWholeMonths)
{
    // Both bounds move outwards: 15 March goes back to 1 March and 10 May forward to 31 May.
    const auto p = Params(TPeriode{EncodeDate(2025, 3, 15), EncodeDate(2025, 5, 10)});
    EXPECT_EQ(p->PeriodeDeb(), EncodeDate(2025, 3, 1));
    EXPECT_EQ(p->PeriodeFin(), EncodeDate(2025, 5, 31));
}

TEST_F(MariaDbParamsEdition, TheFilterFollowsTheSelection)
{
    struct Cas
    {
        const char* Nom;
        // 0 selects no establishment, so the filter has no ETAB_ID part.
        int IdEtabCourant;
        QStringList Categories;
        QStringList Services;
        // When true, a filter that is not empty is wrapped as " and (...) " so it can follow an
        // existing condition; an empty one stays empty and leaves no dangling "and".
        bool Complement;
        const char* Attendu;
    };
    // The texts are compared to the last space, since callers append them to SQL. The parts come
    // in a fixed order: establishment, category, service. Selecting team 3 (S1, EQ2) widens to 1,
    // 2 and 3, the rows of service S1; selecting 5, whose team is null, widens to 4 and 5, the
    // rows of S2.
    const Cas cas[] = {
        {"no establishment (IdEtabCourant 0)", 0, {}, {}, false, ""},
        {"nothing selected, as a complement", 0, {}, {}, true, ""},
        {"the current establishment", 2, {}, {}, false, "ETAB_ID in (2) "},
        {"as a complement", 2, {}, {}, true, " and (ETAB_ID in (2)) "},
        {"a category code holding a quote", 0, {"A'B", "NC"}, {}, false, "CTT_CATEGORIE_QUALIF in ('A''B','NC') "},
        {"one team selects its whole service", 0, {}, {"3"}, false, "SER_ID in (1,2,3) "},
        {"a service without team code (null)", 0, {}, {"5"}, false, "SER_ID in (4,5) "},
        {"everything",
         1,
         {"NC"},
         {"4"},
         true,
         " and (ETAB_ID in (1) and CTT_CATEGORIE_QUALIF in ('NC') and SER_ID in (4,5)) "},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // New parameters for each case, so no selection carries over. The establishment is
        // selected by the constructor, the categories and services by the two assignments below.
        const auto p = Params(Mars2025(), c.IdEtabCourant);
        p->Categories().IdsSel = c.Categories;
        p->ServicesEquipes().IdsSel = c.Services;
        EXPECT_EQ(p->ObtenirClauseWhereFiltre(c.Complement), QString::fromUtf8(c.Attendu));
    }
}

TEST_F(MariaDbParamsEdition, ASelectionThatIsNoNumberNeverReachesTheStatement)
{
    const auto p = Params(Mars2025());
    // Ids go into the IN list without quotes, so they must be numbers. The conversion raises
    // EConvertError before any SQL text is returned.
    p->Etabs().IdsSel = QStringList{QStringLiteral("1) or (1=1")};
    EXPECT_THROW(p->ObtenirClauseWhereFiltre(false), EConvertError);
    // Emptied so that the second exception can only come from the service selection.
    p->Etabs().IdsSel.clear();
    p->ServicesEquipes().IdsSel = QStringList{QStringLiteral("1 or 1=1")};
    EXPECT_THROW(p->IdsSelServicesEquipesComplet(), EConvertError);
}

TEST_F(MariaDbParamsEdition, DsnCodeLabelsTakeTheHighestPhase)
{
    // Code 01 exists in phases 2 and 3 with different labels; "CDI", the label of phase 3, is the
    // one expected.
    Sql(NomCPaie,
        QStringLiteral("INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) VALUES "
                       "('T_NATURE', 2, '01', 'Ancien libellé'), ('T_NATURE', 3, '01', 'CDI'), "
                       "('T_NATURE', 3, '02', 'CDD')"));
    // This table links a segment to its data type, and LISTE_DSN then gives the label for that
    // type and code. Both need rows for a lookup to succeed.
    Sql(NomCPaie,
        QStringLiteral("INSERT INTO DSN_CONTROLE (DC_DATATYPE, DC_I_PHASE, DC_SEGMENT) VALUES "
                       "('T_NATURE', 2, 'S21.G00.40.007'), ('T_NATURE', 3, 'S21.G00.40.007')"));
    const auto p = Params(Mars2025());
    EXPECT_EQ(p->ObtenirLibCodeSegDsn(QStringLiteral("S21.G00.40.007"), QStringLiteral("01")), QStringLiteral("CDI"));
    // The segment is given in lower case here and must still be found.
    EXPECT_EQ(p->ObtenirLibCodeSegDsn(QStringLiteral("s21.g00.40.007"), QStringLiteral("02")), QStringLiteral("CDD"));
    try {
        p->ObtenirLibCodeSegDsn(QStringLiteral("S21.G00.40.007"), QStringLiteral("99"));
        FAIL() << "aucune exception";
    } catch (const EQELException& e) {
        // Unlike the category and service labels, an unknown code raises an exception naming both
        // the code and the segment.
        EXPECT_EQ(e.Details(), QStringLiteral("Le code 99 du segment S21.G00.40.007 est introuvable"));
    }
}

TEST_F(MariaDbParamsEdition, ClosingMonthOfTheSelectedEstablishmentsUnderOnlyFullGroupBy)
{
    // The file's own month 4; establishment 1 closes in May, 2 in August, 3
    // has no row of its own (its ET_CODE 2 row is another event).
    Sql(NomDossier,
        QStringLiteral("INSERT INTO PARAM_EVENEMENT (ETAB_ID, ET_CODE, PE_I_MOIS_CLOTURE) VALUES "
                       "(0, '1', 4), (2, '1', 8), (1, '1', 5), (3, '2', 11)"));
    const auto p = Params<TParamsEditionCp>(Mars2025());
    // The base's session refuses a grouping that leaves a selected or
    // ordered column out, as a server configured so would.
    auto* moteur = dynamic_cast<TQELMoteurMySQL*>(BaseDossier->Moteur());
    // The cast gives null for another engine; stopping here avoids using a null pointer on the
    // next line.
    ASSERT_NE(moteur, nullptr);
    TQELConnexionMySQL& session = *moteur->MySQLDataBase();
    // The mode is appended to those already set and holds for this session alone, so the checks
    // must use the same connection.
    session.Executer(QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',ONLY_FULL_GROUP_BY')"));
    ASSERT_TRUE(session.ModeSQL().contains(QStringLiteral("ONLY_FULL_GROUP_BY")));
    // The mode holds on the base's session: a month grouped away from its
    // establishment is refused.
    EXPECT_ANY_THROW(QELBdd::CreerRequete(
        BaseDossier.get(),
        QStringLiteral("SELECT ETAB_ID, PE_I_MOIS_CLOTURE FROM param_evenement GROUP BY PE_I_MOIS_CLOTURE"), true));
    struct Cas
    {
        const char* Nom;
        QStringList Selection;
        // The flag is passed by reference: its value before the call matters as much as the one
        // after.
        bool DrapeauAvant;
        int Attendu;
        bool DrapeauApres;
    };
    // The rule shown is "lowest establishment id wins": for {"2", "1"} the months are 8 and 5, and
    // 5 is returned because it belongs to establishment 1, although 2 was selected first.
    // Differing months raise the flag; equal months leave it alone, and no call lowers it.
    // Establishment 3 has month 11 on an ET_CODE 2 row, which is ignored, so the file's month 4 is
    // used.
    const Cas cas[] = {
        {"nothing selected", {}, false, 0, false},
        {"nothing selected keeps the flag", {}, true, 0, true},
        {"one establishment", {"2"}, false, 8, false},
        {"differing months: the first establishment's and the flag", {"2", "1"}, false, 5, true},
        {"the same month twice", {"1", "1"}, false, 5, false},
        {"none of its own: the file's month", {"3"}, false, 4, false},
        {"the flag is never reset", {"1"}, true, 5, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        p->Etabs().IdsSel = c.Selection;
        bool different = c.DrapeauAvant;
        EXPECT_EQ(p->ObtenirMoisCloture(different), c.Attendu);
        EXPECT_EQ(different, c.DrapeauApres);
    }
    // With the file's own row gone as well, establishment 3 has nothing to fall back on and the
    // month is 0.
    Sql(NomDossier, QStringLiteral("DELETE FROM PARAM_EVENEMENT WHERE ETAB_ID = 0"));
    p->Etabs().IdsSel = QStringList{QStringLiteral("3")};
    bool different = false;
    EXPECT_EQ(p->ObtenirMoisCloture(different), 0);
}

TEST_F(MariaDbParamsEdition, PreviousYearProductionOfTheClientFile)
{
    // Row 7 has a month of 2024 and row 8 a month of 2025, one each, so every answer below depends
    // on a single row.
    Sql(NomSuperviseur,
        QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE) VALUES (7, '202403'), "
                       "(8, '202501')"));
    const auto p = Params<TParamsEditionCp>(Mars2025());
    EXPECT_EQ(p->PeriodeCp(), 0);
    // The year given is the current one and the search is made in the year before. 2025 finds
    // 202403 for id 7, and 2024 finds nothing in 2023. Id 8 has nothing in 2024, but 2026 finds
    // its 202501.
    EXPECT_TRUE(p->VerifierSiAnneeMoins1Existe(2025, 7));
    EXPECT_FALSE(p->VerifierSiAnneeMoins1Existe(2024, 7));
    EXPECT_FALSE(p->VerifierSiAnneeMoins1Existe(2025, 8));
    EXPECT_TRUE(p->VerifierSiAnneeMoins1Existe(2026, 8));
}

} // namespace
