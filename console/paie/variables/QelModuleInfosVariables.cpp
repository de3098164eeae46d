// Loading the reference tables, the month modules and the variables at the
// general, agreement, establishment and activity levels.
#include "console/paie/variables/QelModuleInfosVariables.h"

#include "console/paie/variables/ChampsPaie.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/QELType.h"

namespace SuffixesVariable {
// Column-name endings by rank. Ranks run from 1 to 10 and the arrays from 0, so rank r reads
// Valeurs[r - 1]: rank 2 is TX_SAL and rank 8 is ELT_8. The order is part of the contract, since
// Montants and ZeroNull are filled by the same rank.
const std::array<QString, 10> Valeurs = {"BASE_SAL", "TX_SAL", "MT_SAL", "BASE_PAT", "TX_PAT",
                                         "MT_PAT",   "ELT_7",  "ELT_8",  "ELT_9",    "ELT_10"};
// These two stand for ranks 1 and 2 and the six References for ranks 1 to 6, in the same order as
// Valeurs. Moving an entry in one array without the others would attach a source to the wrong
// amount.
const std::array<QString, 2> Selections = {"BASE_SAL_RUB_SELECT", "TX_SAL_RUB_SELECT"};
const std::array<QString, 6> References = {"BASE_SAL_REF", "TX_SAL_REF", "MT_SAL_REF",
                                           "BASE_PAT_REF", "TX_PAT_REF", "MT_PAT_REF"};
} // namespace SuffixesVariable

namespace {

using namespace SuffixesVariable;

// A new memory table holding the rows of a statement on the base.
std::unique_ptr<TQELMemTable> Charger(TQELDataBase* Base, const QString& Requete)
{
    // The query lives only until the return. The caller gets a table holding its own copy of the
    // structure and rows, which it can index and search without going back to the base.
    std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(Base, Requete, true);
    auto table = std::make_unique<TQELMemTable>();
    table->LoadFromDataSet(q.get(), mtcpoStructure);
    return table;
}

// Adds the index unless the table has one of that name; the first named
// one of a table becomes its active index.
void AssurerIndex(TQELMemTable& Table, const QString& Nom, const QString& Champs, TIndexOptions Options)
{
    // The test is on the name alone: an index already there under this name is kept with the
    // fields and options it has.
    if (Table.IndexDefs().IndexOf(Nom) < 0)
        Table.AddIndex(Nom, Champs, Options);
}

// Opens the table if needed, then makes the index the current one. FindKey compares its values
// with the fields of the current index, in order, so each search in this module depends on the
// index chosen here.
void Activer(TQELMemTable& Table, const QString& Nom)
{
    if (!Table.Active())
        Table.Open();
    Table.SetIndexName(Nom);
}

QString CleMois(int Annee, int Mois)
{
    // The month comes first, padded to two places, then the year: March 2024 gives " 32024" and
    // December 2024 gives "122024". The fixed width keeps two different months from sharing a key.
    return Format(QStringLiteral("%2d%4d"), {Mois, Annee});
}

// Both arguments are changed in place, and the year follows the month: 1/2024 becomes 12/2023.
// MoisSuivant is the mirror, with 12/2024 becoming 1/2025.
void MoisPrecedent(int& Annee, int& Mois)
{
    if (--Mois < 1) {
        Mois = 12;
        --Annee;
    }
}

void MoisSuivant(int& Annee, int& Mois)
{
    if (++Mois > 12) {
        Mois = 1;
        ++Annee;
    }
}

} // namespace

// ---- Month module ---------------------------------------------------------------------

TQelDataModuleInfosVariables::TQelDataModuleInfosVariables(TQelModuleInfosVariables* Parent, int An, int Mo)
    : FAnnee(An), FMois(Mo), FParent(Parent)
{
    // The latest version of each variable dated at or before the month.
    FVariableGen = Charger(
        FParent->DataBase(),
        Format(QStringLiteral("SELECT * FROM VARIABLE VARGEN WHERE (DATESERIAL(VARGEN.VAR_I_ANNEE, VARGEN.VAR_I_MOIS, "
                              "1) IN (SELECT MAX(DATESERIAL(VAR_I_ANNEE, VAR_I_MOIS, 1)) FROM VARIABLE WHERE "
                              "(VAR_I_CODE = VARGEN.VAR_I_CODE) AND (DATESERIAL(VAR_I_ANNEE, VAR_I_MOIS, 1) <= "
                              "DATESERIAL(%d, %d, 1))))"),
               {An, Mo}));
    // The statement keeps one date per code, which is what lets the code alone be a unique key.
    // For March 2024, with versions dated 1/2023, 2/2024 and 5/2024, the row of 2/2024 is loaded.
    // A code whose versions are all later has no row, and the search for it then fails.
    AssurerIndex(*FVariableGen, QStringLiteral("PRIMARY"), QStringLiteral("VAR_I_CODE"), ixPrimary | ixUnique);
    Activer(*FVariableGen, QStringLiteral("PRIMARY"));

    // Same selection as above, but the latest date is sought for each agreement, scale and
    // variable code together. Two scales of one agreement can therefore supply rows from different
    // months, and the unique index needs all three columns.
    FVarConvCommun = Charger(
        FParent->DataBase(),
        Format(QStringLiteral("SELECT * FROM VARIABLE_CONVENTIONNELLE VCONV WHERE (DATESERIAL(VCONV.VC_I_ANNEE, "
                              "VCONV.VC_I_MOIS, 1) IN (SELECT MAX(DATESERIAL(VC_I_ANNEE, VC_I_MOIS, 1)) FROM "
                              "VARIABLE_CONVENTIONNELLE WHERE (VC_I_CODE = VCONV.VC_I_CODE) AND (PC_CODE = "
                              "VCONV.PC_CODE) AND (TB_CODE = VCONV.TB_CODE) AND (DATESERIAL(VC_I_ANNEE, VC_I_MOIS, 1) "
                              "<= DATESERIAL(%d, %d, 1))))"),
               {An, Mo}));
    AssurerIndex(*FVarConvCommun, QStringLiteral("PRIMARY"), QStringLiteral("PC_CODE;TB_CODE;VC_I_CODE"),
                 ixPrimary | ixUnique);
    Activer(*FVarConvCommun, QStringLiteral("PRIMARY"));

    CreerTableVariablesDossier();
}

TQelDataModuleInfosVariables::~TQelDataModuleInfosVariables() = default;

// Builds the month's client-file table, empty, with the columns that RemplirDepuisVariableDossier
// reads by name. A column renamed here without its reader would be taken as missing there, giving
// 0, false or an empty text rather than an error.
void TQelDataModuleInfosVariables::CreerTableVariablesDossier()
{
    FVariableDossier = std::make_unique<TQELMemTable>();
    TFieldDefs& d = FVariableDossier->FieldDefs();
    d.Add(QStringLiteral("VAR_I_CODE"), ftInteger);
    d.Add(QStringLiteral("CTT_ID"), ftInteger);
    d.Add(QStringLiteral("ETAB_ID"), ftInteger);
    d.Add(QStringLiteral("VAR_NAT"), ftString, 10);
    d.Add(QStringLiteral("VAR_LIB"), ftString, 255);
    d.Add(QStringLiteral("VAR_B_CRDS"), ftBoolean);
    d.Add(QStringLiteral("VAR_TCPP"), ftBoolean);
    // Only the first six ranks have a grid column and a reference, so the amounts are declared in
    // two runs: ranks 1 to 6 here, then ranks 7 to 10 after the GRI_ columns.
    for (int i = 0; i < 6; ++i)
        d.Add(u"VAR_R_" + Valeurs[static_cast<size_t>(i)], ftFloat);
    d.Add(QStringLiteral("VAR_I_EXCEDENT_RET_PREV"), ftInteger);
    d.Add(QStringLiteral("VAR_B_FORF_SOC"), ftBoolean);
    for (int i = 0; i < 6; ++i)
        d.Add(u"GRI_" + Valeurs[static_cast<size_t>(i)], ftString, 20);
    for (int i = 6; i < 10; ++i)
        d.Add(u"VAR_R_" + Valeurs[static_cast<size_t>(i)], ftFloat);
    d.Add(QStringLiteral("VAR_LIB_MEMO"), ftMemo);
    d.Add(QStringLiteral("VAR_B_REGLE_DIXIEME"), ftBoolean);
    d.Add(QStringLiteral("VAR_B_REGLE_MAINTIEN"), ftBoolean);
    for (const QString& s : Selections)
        d.Add(u"VAR_" + s, ftString, 255);
    d.Add(QStringLiteral("VAR_DATE_RAT_DEB"), ftString, 8);
    d.Add(QStringLiteral("VAR_DATE_RAT_FIN"), ftString, 8);
    d.Add(QStringLiteral("VAR_DATE_VERS_ORIGINE"), ftString, 8);
    d.Add(QStringLiteral("VAR_CODE_POPULATION"), ftString, 50);
    d.Add(QStringLiteral("VAR_CODE_OPTION"), ftString, 50);
    d.Add(QStringLiteral("VAR_TYPE_BASE"), ftString, 50);
    d.Add(QStringLiteral("VAR_I_BASE_COTIS"), ftInteger);
    // These names are declared in lower case while the reader asks for them in upper case, as in
    // VAR_BASE_SAL_REF, so the field lookup has to ignore case. The coefficient columns below keep
    // the whole suffix too: var_r_coef_base_sal_ref.
    for (const QString& s : References)
        d.Add(u"var_" + s.toLower(), ftString, 50);
    for (const QString& s : References)
        d.Add(u"var_r_coef_" + s.toLower(), ftCurrency);
    d.Add(QStringLiteral("AFF_ID"), ftInteger);
    d.Add(QStringLiteral("VAR_B_DANS_CALCUL_HS"), ftBoolean);
    d.Add(QStringLiteral("VAR_B_IGNORER_MIN_SMIC"), ftBoolean);
    d.Add(QStringLiteral("VAR_B_IGNORER_MIN_CONV"), ftBoolean);
    d.Add(QStringLiteral("var_id_pas"), ftString, 50);
    d.Add(QStringLiteral("VAR_I_TYPE_RGCP"), ftInteger);
    d.Add(QStringLiteral("VAR_PERIODE_REGUL"), ftString, 6);
    d.Add(QStringLiteral("VAR_I_NBR_JOURS_PSS"), ftInteger);
    d.Add(QStringLiteral("VAR_I_TABLE_LIEE"), ftInteger);
    d.Add(QStringLiteral("VAR_I_ID_TABLE_LIEE"), ftInteger);
    d.Add(QStringLiteral("VAR_I_RUB_CUMUL"), ftInteger);
    d.Add(QStringLiteral("VAR_B_CALCUL_PERIODE_PREC"), ftBoolean);
    // One table holds two levels. Establishment rows are searched with their ETAB_ID and a CTT_ID
    // of 0, activity rows with an ETAB_ID of 0 and their CTT_ID. The regularisation period closes
    // the key, so a variable can have a row for the month and others for the periods it corrects.
    AssurerIndex(*FVariableDossier, QStringLiteral("PRIMARY"),
                 QStringLiteral("ETAB_ID;CTT_ID;VAR_I_CODE;VAR_PERIODE_REGUL"), ixPrimary | ixUnique);
    FVariableDossier->CreateTable();
    Activer(*FVariableDossier, QStringLiteral("PRIMARY"));
}

// Removes the rows but keeps the table object, so a reference obtained from
// kbmMemTableVARIABLE_DOSSIER stays valid. The index is selected again at the end because the
// searches by key count on PRIMARY being current.
void TQelDataModuleInfosVariables::ViderVariablesDossier()
{
    // The index definitions stay with the table across the reopening.
    FVariableDossier->Close();
    FVariableDossier->Open();
    FVariableDossier->EmptyTable();
    FVariableDossier->SetIndexName(QStringLiteral("PRIMARY"));
}

// Starts from what the rubric gives and lays the month's general row over it. Without such a row,
// the rubric's values are returned as they are.
TInfosVariable TQelDataModuleInfosVariables::InfosVariableGenerale(int CodeVar, int Millesime, int Periode)
{
    TInfosVariable info = FParent->InfosRubrique(CodeVar);
    TQELMemTable& t = *FVariableGen;
    if (t.FindKey({CodeVar})) {
        info.VarExcedentRetPrev = t.FieldByName(QStringLiteral("VAR_I_EXCEDENT_RET_PREV"))->AsInteger();
        // A blank label or nature in the general row leaves the rubric's own. The flags below are
        // different: they are taken from the row even when null, which reads as false.
        const QString lib = Trim(t.FieldByName(QStringLiteral("VAR_LIB"))->AsString());
        if (!lib.isEmpty())
            info.VarLib = lib;
        const QString nat = Trim(t.FieldByName(QStringLiteral("VAR_NAT"))->AsString());
        if (!nat.isEmpty())
            info.VarNat = nat.at(0);
        info.CRDS = ChampsPaie::Booleen(t.FindField(QStringLiteral("VAR_B_CRDS")));
        info.TCPP = false;
        info.ForfaitSocial = ChampsPaie::Booleen(t.FindField(QStringLiteral("VAR_B_FORF_SOC")));
        for (int rang = 1; rang <= 6; ++rang) {
            const TField* f = t.FindField(u"VAR_R_" + Valeurs[static_cast<size_t>(rang - 1)]);
            // A null amount leaves the rank untouched, while a stored 0 counts as a value: the
            // amount becomes 0 and ZeroNull turns false. That flag is what tells an entered zero
            // from no amount.
            if (f && !f->IsNull()) {
                info.Montants[rang] = ChampsPaie::Montant(f);
                info.ZeroNull[rang] = false;
            }
        }
    }
    // Set last and in all cases, because InfosRubrique returns an empty record, without the code,
    // when the rubric is unknown.
    info.VarCode = CodeVar;
    return info;
}

// ---- The module ------------------------------------------------------------------------

TQelModuleInfosVariables::TQelModuleInfosVariables(TQELDataBase* Db)
    : TQelModuleInfosVariables(Db, nullptr, nullptr, nullptr, nullptr, nullptr)
{ }

// Takes ownership of the reference tables it is given and loads from the base those passed as
// null. The short constructor passes five nulls and so loads them all. Db is kept in either case,
// since each month module runs its own statements on it.
TQelModuleInfosVariables::TQelModuleInfosVariables(TQELDataBase* Db, std::unique_ptr<TQELMemTable> Rubrique,
                                                   std::unique_ptr<TQELMemTable> Famille,
                                                   std::unique_ptr<TQELMemTable> FamilleRubrique,
                                                   std::unique_ptr<TQELMemTable> LignePlanPaie,
                                                   std::unique_ptr<TQELMemTable> PlanPaie)
    : FDataBase(Db)
{
    if (!Rubrique) {
        // The rubrics read whole from their table, the others by statement.
        std::unique_ptr<TQELTable> t =
            QELBdd::CreerTable(Db, QStringLiteral("RUBRIQUE"), QStringLiteral("PRIMARY"), true, mcComplet);
        Rubrique = std::make_unique<TQELMemTable>();
        Rubrique->LoadFromDataSet(t.get(), mtcpoStructure);
    }
    if (!FamilleRubrique)
        FamilleRubrique = Charger(Db, QStringLiteral("SELECT RUB_ID, FAM_CODE, FR_VALEUR FROM FAMILLE_RUBRIQUE"));
    if (!Famille)
        Famille = Charger(Db, QStringLiteral("SELECT FAM_CODE, FAM_MEMO_VALEUR FROM FAMILLE"));
    if (!LignePlanPaie)
        LignePlanPaie = Charger(Db, QStringLiteral("SELECT * FROM LIGNE_PLAN_PAIE"));
    if (!PlanPaie)
        PlanPaie = Charger(Db, QStringLiteral("SELECT * FROM PLAN_PAIE"));
    FkbmMemTableRUBRIQUE = std::move(Rubrique);
    FKbmMemTableFAMILLE = std::move(Famille);
    FkbmMemTableFamilleRUBRIQUE = std::move(FamilleRubrique);
    FKbmMemTableLignePlanPaie = std::move(LignePlanPaie);
    FKbmMemTablePlanPaie = std::move(PlanPaie);
    // Must come after the five moves, as it uses the member tables and expects none of them to be
    // null.
    AjouterIndexManquants();
}

TQelModuleInfosVariables::~TQelModuleInfosVariables() = default;

// Tables handed in by the caller may lack the indexes or have another one current, so both points
// are settled here for loaded and supplied tables alike.
void TQelModuleInfosVariables::AjouterIndexManquants()
{
    AssurerIndex(*FkbmMemTableRUBRIQUE, QStringLiteral("PRIMARY"), QStringLiteral("RUB_ID"), ixPrimary);
    Activer(*FkbmMemTableRUBRIQUE, QStringLiteral("PRIMARY"));
    AssurerIndex(*FkbmMemTableFamilleRUBRIQUE, QStringLiteral("CLEUNIQUE"), QStringLiteral("RUB_ID;FAM_CODE"),
                 ixUnique);
    Activer(*FkbmMemTableFamilleRUBRIQUE, QStringLiteral("CLEUNIQUE"));
    AssurerIndex(*FKbmMemTableFAMILLE, QStringLiteral("PRIMARY"), QStringLiteral("FAM_CODE"), ixPrimary | ixUnique);
    Activer(*FKbmMemTableFAMILLE, QStringLiteral("PRIMARY"));
    AssurerIndex(*FKbmMemTableLignePlanPaie, QStringLiteral("PRIMARY"), QStringLiteral("LPP_ID"), ixPrimary);
    // Not unique, so several lines may share a pay plan and a rubric. It is the index left
    // current, so a search by key on this table gives PP_CODE then RUB_ID, not LPP_ID.
    AssurerIndex(*FKbmMemTableLignePlanPaie, QStringLiteral("PP_RUB"), QStringLiteral("PP_CODE;RUB_ID"), 0);
    Activer(*FKbmMemTableLignePlanPaie, QStringLiteral("PP_RUB"));
    AssurerIndex(*FKbmMemTablePlanPaie, QStringLiteral("PRIMARY"), QStringLiteral("PP_CODE"), ixPrimary);
    Activer(*FKbmMemTablePlanPaie, QStringLiteral("PRIMARY"));
}

void TQelModuleInfosVariables::Init()
{
    // DataModuleEC points into the list without owning anything, so it is reset along with it.
    // References to month modules or their tables taken earlier are dead after this call, and the
    // next request for a month reads the base again.
    DataModuleEC = nullptr;
    ListeDataModules.clear();
}

// Gives the module of a month, building it on first request and keeping it in the list. The
// current module is checked first, so repeated calls for one month skip the key. Each module is
// held by its own pointer, so asking for another month does not move it and references already
// taken stay good until Init.
TQelDataModuleInfosVariables& TQelModuleInfosVariables::RendreCourant(int Annee, int Mois)
{
    if (DataModuleEC && DataModuleEC->Annee() == Annee && DataModuleEC->Mois() == Mois)
        return *DataModuleEC;
    const QString cle = CleMois(Annee, Mois);
    auto it = ListeDataModules.find(cle);
    // The module is built only when the key is absent, as its constructor runs two statements on
    // the base. What it read is then reused: later changes in the base are not seen until the list
    // is cleared.
    if (it == ListeDataModules.end())
        it = ListeDataModules.emplace(cle, std::make_unique<TQelDataModuleInfosVariables>(this, Annee, Mois)).first;
    DataModuleEC = it->second.get();
    return *DataModuleEC;
}

TQelDataModuleInfosVariables& TQelModuleInfosVariables::ModuleMois(int Annee, int Mois)
{
    return RendreCourant(Annee, Mois);
}

TInfosVariable TQelModuleInfosVariables::InitialiserInfosVariableVide()
{
    return TInfosVariable{};
}

TInfosVariable TQelModuleInfosVariables::InfosRubrique(int CodeVar)
{
    TInfosVariable info = InitialiserInfosVariableVide();
    // An unknown rubric gives the empty record, with no code set. When it is found, the fields
    // below are read from the row on which the search left the rubric table.
    if (!TrouverRubrique(CodeVar))
        return info;
    const TQELMemTable& r = *FkbmMemTableRUBRIQUE;
    info.VarCode = CodeVar;
    const QString typeCharge = Trim(ChampsPaie::Texte(r, QStringLiteral("RUB_TYPE_CHARGE")));
    // The charge type combines two rules: "1" turns on the tenth rule, "2" the maintenance rule
    // and "3" both. Any other text, blank included, turns on neither.
    info.RegleDixieme = typeCharge == u"3" || typeCharge == u"1";
    info.RegleMaintien = typeCharge == u"3" || typeCharge == u"2";
    if (info.RegleDixieme || info.RegleMaintien) {
        // Rank 8 (ELT_8) starts at 100 as soon as one of the rules applies. It can be replaced
        // later by a client-file row whose VAR_R_ELT_8 is not null.
        info.Montants[8] = Currency::FromInt(100);
        info.ZeroNull[8] = false;
    }
    const QString sai = Trim(ChampsPaie::Texte(r, QStringLiteral("RUB_SAI_TYPE")));
    if (!sai.isEmpty())
        info.VarNat = sai.at(0);
    info.VarLib = Trim(ChampsPaie::Texte(r, QStringLiteral("RUB_LIB")));
    return info;
}

TInfosVariable TQelModuleInfosVariables::InfosVariableGenerale(int CodeVar, int Millesime, int Periode,
                                                               bool PeriodePrec)
{
    // The parameters are copies, so the caller's month does not change. With PeriodePrec, January
    // 2024 is read as December 2023, and that earlier month becomes the current module.
    if (PeriodePrec)
        MoisPrecedent(Millesime, Periode);
    return RendreCourant(Millesime, Periode).InfosVariableGenerale(CodeVar, Millesime, Periode);
}

// Lays one agreement row over Info, or leaves it unchanged when there is none. The key follows the
// index order: agreement, scale, variable. CRDS is replaced even by a null, which reads as false,
// but an amount only by a value that is present.
void TQelModuleInfosVariables::AppliquerConventionnelle(TQelDataModuleInfosVariables& Module, TInfosVariable& Info,
                                                        const QString& ParamConv, const QString& CodeBareme,
                                                        int CodeVar)
{
    TQELMemTable& t = Module.kbmMemTableVAR_CONV_COMMUN();
    if (!t.FindKey({ParamConv, CodeBareme, CodeVar}))
        return;
    Info.CRDS = ChampsPaie::Booleen(t.FindField(QStringLiteral("VC_B_CRDS")));
    for (int rang = 1; rang <= 6; ++rang) {
        const TField* f = t.FindField(u"VC_R_" + Valeurs[static_cast<size_t>(rang - 1)]);
        if (f && !f->IsNull()) {
            Info.Montants[rang] = ChampsPaie::Montant(f);
            Info.ZeroNull[rang] = false;
        }
    }
}

TInfosVariable TQelModuleInfosVariables::InfosVariableConventionnelle(int CodeVar, int Millesime, int Periode,
                                                                      const QString& ParamConv,
                                                                      const QString& CodeBareme)
{
    TInfosVariable info = InfosVariableGenerale(CodeVar, Millesime, Periode, false);
    TQelDataModuleInfosVariables& module = RendreCourant(Millesime, Periode);
    // Two passes, from the broad to the specific: first without a scale code, then with the one
    // requested. If the general rate is 2, the first row has a null rate and the scale's row has
    // 3, the result is 3; without the scale's row it stays 2.
    AppliquerConventionnelle(module, info, ParamConv, QString(), CodeVar);
    if (!CodeBareme.isEmpty())
        AppliquerConventionnelle(module, info, ParamConv, CodeBareme, CodeVar);
    return info;
}

TInfosVariable TQelModuleInfosVariables::InfosVariableActiviteHorsRegul(int CodeVar, int Millesime, int Periode,
                                                                        int Activite, bool NiveauSuperieur,
                                                                        int EtabCode, const QString& ParamConv)
{
    // The month is passed again as its own regularisation month, which ActiviteHorsRegul takes as
    // no regularisation. The null list means that no variable is held back from the activity
    // level.
    return ActiviteHorsRegul(CodeVar, Millesime, Periode, Activite, NiveauSuperieur, EtabCode, ParamConv, nullptr,
                             false, Millesime, Periode);
}

TInfosVariable TQelModuleInfosVariables::InfosVariableActiviteHorsRegul(
    int CodeVar, int Millesime, int Periode, int Activite, bool NiveauSuperieur, int EtabCode, const QString& ParamConv,
    const QStringList* /*VariablesNivEtab*/, const QStringList* VariablesNivAct, bool VariablesPeriodePrece)
{
    return ActiviteHorsRegul(CodeVar, Millesime, Periode, Activite, NiveauSuperieur, EtabCode, ParamConv,
                             VariablesNivAct, VariablesPeriodePrece, Millesime, Periode);
}

TInfosVariable TQelModuleInfosVariables::InfosVariableActiviteRegul(int CodeVar, int Millesime, int Periode,
                                                                    int Activite, bool NiveauSuperieur, int EtabCode,
                                                                    const QString& ParamConv, int MillesimeRegul,
                                                                    int PeriodeRegul)
{
    return ActiviteHorsRegul(CodeVar, Millesime, Periode, Activite, NiveauSuperieur, EtabCode, ParamConv, nullptr,
                             false, MillesimeRegul, PeriodeRegul);
}

TInfosVariable TQelModuleInfosVariables::InfosVariableActiviteRegul(
    int CodeVar, int Millesime, int Periode, int Activite, bool NiveauSuperieur, int EtabCode, const QString& ParamConv,
    const QStringList* /*VariablesNivEtab*/, const QStringList* VariablesNivAct, bool VariablesPeriodePrece,
    int MillesimeRegul, int PeriodeRegul)
{
    return ActiviteHorsRegul(CodeVar, Millesime, Periode, Activite, NiveauSuperieur, EtabCode, ParamConv,
                             VariablesNivAct, VariablesPeriodePrece, MillesimeRegul, PeriodeRegul);
}

// On success the table is left on the row found, and the caller reads it from there. On failure
// the position means nothing and must not be read.
bool TQelModuleInfosVariables::ChercherActivite(TQELMemTable& Table, int Activite, int CodeVar, const QString& CleRegul,
                                                bool SeulementPeriodePrec)
{
    // Tests the row the table is on at the moment of the call, so it has to come after the search
    // or the move that selects the row.
    const auto retenue = [&] {
        return !SeulementPeriodePrec
            || ChampsPaie::Booleen(Table.FindField(QStringLiteral("VAR_B_CALCUL_PERIODE_PREC")));
    };
    // The exact contract comes first. A row found but refused by retenue does not end the search:
    // the loop may still accept another contract's row.
    if (Table.FindKey({0, Activite, CodeVar, CleRegul}) && retenue())
        return true;
    // Else the first activity row of the code, whatever its contract.
    for (Table.First(); !Table.Eof(); Table.Next()) {
        if (Table.FieldByName(QStringLiteral("ETAB_ID"))->AsInteger() == 0
            && Table.FieldByName(QStringLiteral("VAR_I_CODE"))->AsInteger() == CodeVar
            && Table.FieldByName(QStringLiteral("VAR_PERIODE_REGUL"))->AsString() == CleRegul && retenue())
            return true;
    }
    return false;
}

// Builds a variable by layers, each written over the one before: general or agreement values, the
// establishment's row, then the activity's row. The first two are read in the regularisation
// month, the last in the month being calculated or the one after it.
TInfosVariable TQelModuleInfosVariables::ActiviteHorsRegul(int CodeVar, int Millesime, int Periode, int Activite,
                                                           bool NiveauSuperieur, int EtabCode, const QString& ParamConv,
                                                           const QStringList* VariablesNivAct,
                                                           bool VariablesPeriodePrece, int MillesimeRegul,
                                                           int PeriodeRegul)
{
    // A regularisation month of 0/0 stands for the month itself.
    const bool memeMois =
        (MillesimeRegul == Millesime && PeriodeRegul == Periode) || (MillesimeRegul == 0 && PeriodeRegul == 0);
    const int anRegul = memeMois ? Millesime : MillesimeRegul;
    const int moisRegul = memeMois ? Periode : PeriodeRegul;
    // Year on four digits and month on two, the six characters that VAR_PERIODE_REGUL holds: March
    // 2024 gives "202403". The key is left empty for the month itself, so its ordinary rows are
    // matched and not its corrections.
    const QString cleRegul = memeMois ? QString() : Format(QStringLiteral("%4.4d%2.2d"), {anRegul, moisRegul});

    TInfosVariable info = ParamConv.isEmpty() ? InfosVariableGenerale(CodeVar, anRegul, moisRegul, false)
                                              : InfosVariableConventionnelle(CodeVar, anRegul, moisRegul, ParamConv);

    TQELMemTable& etab = RendreCourant(anRegul, moisRegul).kbmMemTableVARIABLE_DOSSIER();
    // Contract 0 selects the row of the establishment as a whole. The period is left empty even
    // during a regularisation, because the module is already that of the corrected month.
    if (etab.FindKey({EtabCode, 0, CodeVar, QString()}))
        RemplirDepuisVariableDossier(etab, info);

    // The caller wants what the activity would inherit, so the work stops before its own rows are
    // laid over.
    if (NiveauSuperieur)
        return info;
    // A list, when given, names the codes that may have a value at activity level, written as
    // decimal text such as "120". A code not in it keeps the establishment's result; a null list
    // lets them all through.
    if (VariablesNivAct && !VariablesNivAct->contains(IntToStr(CodeVar)))
        return info;

    if (VariablesPeriodePrece) {
        // The month after the one being calculated, not after the regularised one: for 12/2024 the
        // rows of 1/2025 are searched. Only those marked VAR_B_CALCUL_PERIODE_PREC are accepted,
        // and one found ends the search, so it takes precedence over the month's own row.
        int an = Millesime, mois = Periode;
        MoisSuivant(an, mois);
        TQELMemTable& suivant = RendreCourant(an, mois).kbmMemTableVARIABLE_DOSSIER();
        if (ChercherActivite(suivant, Activite, CodeVar, cleRegul, true)) {
            RemplirDepuisVariableDossier(suivant, info);
            return info;
        }
    }
    TQELMemTable& act = RendreCourant(Millesime, Periode).kbmMemTableVARIABLE_DOSSIER();
    act.Refresh();
    // The activity's corrections are kept in the month being calculated and told apart by
    // cleRegul, which is why the table is not that of the regularised month. With no row, the
    // upper levels' result is returned.
    if (ChercherActivite(act, Activite, CodeVar, cleRegul, false))
        RemplirDepuisVariableDossier(act, info);
    return info;
}

// ---- Filling from a client-file row -------------------------------------------------------

namespace {

QString TexteDe(const TDataSet& T, const QString& Champ)
{
    return ChampsPaie::Texte(T, Champ);
}

// A missing column and a null both give 0, so the reader cannot tell them from a stored 0.
int EntierDe(const TDataSet& T, const QString& Champ)
{
    const TField* f = T.FindField(Champ);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool BooleenDe(const TDataSet& T, const QString& Champ)
{
    return ChampsPaie::Booleen(T.FindField(Champ));
}

TDateTime DateDe(const TDataSet& T, const QString& Champ)
{
    return QELDateHeure::ConvertirChaineDateBaseEnDateTime(Trim(TexteDe(T, Champ)));
}

} // namespace

// Lays the current row of T over Info; the caller must have placed T on the right row beforehand.
// Called once for the establishment and once for the activity, it lets the second row win while
// keeping what that row leaves open.
void RemplirDepuisVariableDossier(TDataSet& T, TInfosVariable& Info)
{
    const QString nat = TexteDe(T, QStringLiteral("VAR_NAT"));
    if (!nat.isEmpty() && nat.at(0) != u' ')
        Info.VarNat = nat.at(0);
    const QString lib = TexteDe(T, QStringLiteral("VAR_LIB"));
    // An empty label keeps the one from above, but exactly one space is accepted and blanks it.
    // Two spaces count as empty. The text is stored untrimmed, unlike the label of the general
    // level.
    if (!Trim(lib).isEmpty() || lib == u" ")
        Info.VarLib = lib;
    const QString memo = Trim(QELMemo::Formater(TexteDe(T, QStringLiteral("VAR_LIB_MEMO"))));
    if (!memo.isEmpty())
        Info.VarLibMemo = memo;
    // From here to the TCPP line the row replaces the earlier values without condition: a null
    // gives false, 0 or an empty text and erases what an upper level had set. A new field that
    // must be inherited when blank needs a test like the ones above.
    Info.VarPeriodeRegul = TexteDe(T, QStringLiteral("VAR_PERIODE_REGUL"));
    Info.CRDS = BooleenDe(T, QStringLiteral("VAR_B_CRDS"));
    Info.ForfaitSocial = BooleenDe(T, QStringLiteral("VAR_B_FORF_SOC"));
    Info.VarExcedentRetPrev = EntierDe(T, QStringLiteral("VAR_I_EXCEDENT_RET_PREV"));
    Info.RegleDixieme = BooleenDe(T, QStringLiteral("VAR_B_REGLE_DIXIEME"));
    Info.RegleMaintien = BooleenDe(T, QStringLiteral("VAR_B_REGLE_MAINTIEN"));
    Info.DansCalculTxHS = BooleenDe(T, QStringLiteral("VAR_B_DANS_CALCUL_HS"));
    Info.VarDateRatDeb = DateDe(T, QStringLiteral("VAR_DATE_RAT_DEB"));
    Info.VarDateRatFin = DateDe(T, QStringLiteral("VAR_DATE_RAT_FIN"));
    Info.VarDateVersOrigine = DateDe(T, QStringLiteral("VAR_DATE_VERS_ORIGINE"));
    Info.VarCodePopulation = TexteDe(T, QStringLiteral("VAR_CODE_POPULATION"));
    Info.VarRubCumul = EntierDe(T, QStringLiteral("VAR_I_RUB_CUMUL"));
    Info.VarCodeOption = TexteDe(T, QStringLiteral("VAR_CODE_OPTION"));
    Info.VarTypeBase = TexteDe(T, QStringLiteral("VAR_TYPE_BASE"));
    Info.BaseCotis = EntierDe(T, QStringLiteral("VAR_I_BASE_COTIS"));
    Info.AffiliationOcId = EntierDe(T, QStringLiteral("AFF_ID"));
    Info.VarIdPas = TexteDe(T, QStringLiteral("VAR_ID_PAS"));
    Info.VarNbrJoursPss = EntierDe(T, QStringLiteral("VAR_I_NBR_JOURS_PSS"));
    Info.IgnorerMinSMIC = BooleenDe(T, QStringLiteral("VAR_B_IGNORER_MIN_SMIC"));
    Info.IgnorerMinConv = BooleenDe(T, QStringLiteral("VAR_B_IGNORER_MIN_CONV"));
    Info.TypeRGCP = EntierDe(T, QStringLiteral("VAR_I_TYPE_RGCP"));
    Info.TableLiee = EntierDe(T, QStringLiteral("VAR_I_TABLE_LIEE"));
    Info.IdTableLiee = EntierDe(T, QStringLiteral("VAR_I_ID_TABLE_LIEE"));
    Info.CalculSurPeriodePrec = BooleenDe(T, QStringLiteral("VAR_B_CALCUL_PERIODE_PREC"));
    Info.TCPP = false;

    // Each source found clears the others of its rank, in this order.
    for (int rang = 1; rang <= 2; ++rang) {
        const QString sel = Trim(TexteDe(T, u"VAR_" + Selections[static_cast<size_t>(rang - 1)]));
        if (sel.isEmpty())
            continue;
        Info.RubsTot[rang] = sel;
        // The amount inherited from above must go, or it would stand beside the new source: a rate
        // of 6.5 from the general level becomes 0 with ZeroNull true. The next two loops do the
        // same.
        Info.Montants[rang] = Currency{};
        Info.ZeroNull[rang] = true;
        Info.GriCode[rang].clear();
        Info.Reference[rang].clear();
        Info.RefCoeff[rang] = Currency{};
    }
    for (int rang = 1; rang <= 6; ++rang) {
        const QString suffixe = References[static_cast<size_t>(rang - 1)];
        const QString ref = Trim(TexteDe(T, u"VAR_" + suffixe));
        if (ref.isEmpty())
            continue;
        Info.Reference[rang] = ref;
        Info.Montants[rang] = Currency{};
        Info.ZeroNull[rang] = true;
        Info.GriCode[rang].clear();
        Info.RefCoeff[rang] = ChampsPaie::Montant(T.FindField(u"VAR_R_COEF_" + suffixe));
        // RubsTot is used for ranks 1 and 2 only, the two that have a selection column, hence the
        // test before each clearing.
        if (rang <= 2)
            Info.RubsTot[rang].clear();
    }
    for (int rang = 1; rang <= 6; ++rang) {
        const QString grille = Trim(TexteDe(T, u"GRI_" + Valeurs[static_cast<size_t>(rang - 1)]));
        if (grille.isEmpty())
            continue;
        Info.GriCode[rang] = grille;
        Info.Montants[rang] = Currency{};
        Info.ZeroNull[rang] = true;
        // A grid keeps a coefficient, read from the same column as the reference of that rank. The
        // reference itself is cleared below, so the coefficient then goes with the grid.
        Info.RefCoeff[rang] =
            ChampsPaie::Montant(T.FindField(u"VAR_R_COEF_" + References[static_cast<size_t>(rang - 1)]));
        if (rang <= 2)
            Info.RubsTot[rang].clear();
        Info.Reference[rang].clear();
    }
    // Amounts cover all ten ranks, the last four having no other source. A stored 0 is a value: it
    // clears the reference and its coefficient and sets ZeroNull to false, whereas a null leaves
    // the rank as the earlier loops made it. GriCode is not touched here, so a rank can carry a
    // grid code and an amount together.
    for (int rang = 1; rang <= 10; ++rang) {
        const TField* f = T.FindField(u"VAR_R_" + Valeurs[static_cast<size_t>(rang - 1)]);
        if (!f || f->IsNull())
            continue;
        Info.Montants[rang] = ChampsPaie::Montant(f);
        Info.ZeroNull[rang] = false;
        if (rang <= 2)
            Info.RubsTot[rang].clear();
        if (rang <= 6) {
            Info.Reference[rang].clear();
            Info.RefCoeff[rang] = Currency{};
        }
    }
}
