/*
 * Fills a report's memory table with blocks of 36 rows, each row holding twelve monthly amounts
 * and their total. A public entry point chooses the contracts or establishments, and ChargerBloc
 * then reads the year's payslip lines for each, files them by month and by contract, counts the
 * payslips and builds the indexes. ProduireLignes walks the constant table of line definitions and
 * asks MontantMois for each month's amount. The grouping and the year are fields that the loading
 * reads, so they must be set before it. A contract or establishment without payslip lines in the
 * year gets no rows at all, rather than rows of zeros.
 */
#include "payroll/editions/fiches/CalculFiscIndiv.h"

#include "console/paie/bulletins/FichierBulletin.h"
#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/QELException.h"
#include "reports/editions/ParamsEditionGen.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each rubric is written as a range of its own because a first-value line adds one value per item.
// With first lines of 1000 on 2100 and 500 on 2102, the two items give 1500, while a merged
// "2100-2102" would stop at 1000.
constexpr const char* RubBrutesSS =
    "2100-2100;2102-2102;2104-2104;2106-2106;2107-2107;2108-2108;2109-2109;2179-2179;2180-2180;"
    "2181-2181;2182-2182;2183-2183;2184-2184;2185-2185;2186-2186;2187-2187;2188-2188;2189-2189;"
    "2191-2191;2192-2192;2193-2193;2194-2194;2195-2195;2196-2196;2197-2197;2198-2198;2199-2199;"
    "2176-2176;2177-2177;2243-2243;2331-2331;2333-2333;2335-2335;2337-2337;2340-2340;2342-2342;"
    "2344-2344";
// Kept as one-rubric items for the same reason as the list above: merging neighbours into a wider
// range would lower the base.
constexpr const char* RubPlafondSS =
    "2200-2200;2201-2201;2202-2202;2203-2203;2204-2204;2205-2205;2206-2206;2207-2207;2208-2208;"
    "2209-2209;2213-2213;2244-2244;2279-2279;2280-2280;2281-2281;2282-2282;2283-2283;2284-2284;"
    "2285-2285;2286-2286;2287-2287;2288-2288;2289-2289;2291-2291;2292-2292;2293-2293;2294-2294;"
    "2295-2295;2296-2296;2297-2297;2298-2298;2299-2299;2276-2276;2332-2332;2333-2333;2334-2334;"
    "2336-2336;2338-2338;2341-2341;2343-2343;2345-2345";

// The item of "Divers +" that is taken off instead of added.
constexpr const char* ItemSoustrait = "6551-6555";

// The position in this array is the row's CODE, on which the sorts end, so moving an entry moves
// its row on the sheet. The TOTAL rows read rubrics of their own and are not added up from the
// rows above them. An initializer shorter than NbLignes still compiles: the missing entries become
// tcfSomme lines without a column, on which NumeroColonne throws.
const std::array<TTypeCalcul, TCalculFiscIndiv::NbLignes> Types{{
    {"Nbrs. Bulletins", tcfNombreBulletin, "", "0-0", 0, 0},
    {"BRUT ", tcfLibelle, "", "", 0, 0},
    {"   Heures", tcfSomme, "LB_R_MT_1", "2000-2009", 0, 0},
    {"   Sal. de base", tcfSomme, "LB_R_MT_3", "100-119", 0, 0},
    {"   HR struct.", tcfSomme, "LB_R_MT_3", "550-557;571-574", 0, 0},
    {"   Av. en nature", tcfSomme, "LB_R_MT_3", "500-549", 0, 0},
    {"   Autres", tcfSomme, "LB_R_MT_3", "120-498;600-1999", 0, 0},
    {"   TOTAL", tcfSomme, "LB_R_MT_3", "2000-2009", 0, 0},
    {"BASES ", tcfLibelle, "", "", 0, 0},
    {"   S.S. Brute", tcfPremVal, "LB_R_MT_1", RubBrutesSS, 0, 0},
    {"   S.S. Plafond", tcfPremVal, "LB_R_MT_1", RubPlafondSS, 0, 0},
    {"   Assedic", tcfPremVal, "LB_R_MT_1", "2600-2608;2610-2920", 0, 0},
    {"   Retraites T1", tcfPremVal, "LB_R_MT_1", "3100-3144;3150-3199;3201-3299;4200-4299;4140;4141", 2019, 0},
    {"   Retraites T2", tcfPremVal, "LB_R_MT_1", "3300-3499;4300-4399", 2019, 0},
    {"   CET", tcfPremVal, "LB_R_MT_1", "3145;3146;4100-4108;4124;4130;4145;4146", 0, 0},
    {"   Ret. condition sup.", tcfPremVal, "LB_R_MT_1", "3148", 2019, 0},
    {"   CSG / CRDS", tcfSomme, "LB_R_MT_1", "5080-5080;5082-5082;5203-5203;5231-5233", 0, 0},
    {"RETENUES ", tcfLibelle, "", "", 0, 0},
    {"   S.S. Brute", tcfSomme, "LB_R_MT_3", "2100-2199;2331-2331;2333-2333;2335-2335;2337-2337;2344-2344;2350-2350", 0,
     0},
    {"   S.S. Plafond", tcfSomme, "LB_R_MT_3", "2200-2330;2332-2332;2333-2333;2334-2334;2336-2336;2337-2349;2351-2599",
     0, 0},
    {"   Pôle Emploi", tcfSomme, "LB_R_MT_3", "2600-2608;2610-2920", 0, 0},
    {"   Retraites T1", tcfSomme, "LB_R_MT_3", "3100-3144;3150-3299;4200-4299;4140;4141", 2019, 0},
    {"   Retraites T2", tcfSomme, "LB_R_MT_3", "3300-3499;4300-4399", 2019, 0},
    {"   CET", tcfSomme, "LB_R_MT_3", "3145;3146;4100-4108;4124;4130;4145;4146", 0, 0},
    {"   Ret. condition sup.", tcfSomme, "LB_R_MT_3", "3148", 2019, 0},
    {"   Déduc. Forfait", tcfSomme, "LB_R_MT_3", "2210-2210", 0, 0},
    {"   Autres", tcfSomme, "LB_R_MT_3", "3145;3500-3899;4500-4999", 0, 0},
    {"   TOTAL", tcfSomme, "LB_R_MT_3", "5000-5000", 0, 0},
    {"Prim. slt Fiscale", tcfSomme, "LB_R_MT_3", "5010-5079;5090-5099", 0, 0},
    {"NET IMP.", tcfSomme, "LB_R_MT_3", "5100-5100", 0, 0},
    {"CSG / CRDS", tcfSomme, "LB_R_MT_3", "5200-5203;5080-5089;5220-5225;5095-5095;5231-5233", 0, 0},
    {"Divers +", tcfSomme, "LB_R_MT_3", "5299-6550;6551-6555;6556-6599", 0, 0},
    {"Divers -", tcfSomme, "LB_R_MT_3", "6800-6800", 0, 0},
    {"Av. en nature", tcfSomme, "LB_R_MT_3", "8500-8599", 0, 0},
    {"Acompte", tcfSomme, "LB_R_MT_3", "6900-6909", 0, 0},
    {"NET A PAYER", tcfSomme, "LB_R_MT_7", "9950-9950", 0, 0},
}};

// One parsed item of a rubric list.
struct TItem
{
    int Bas = 0;
    int Haut = 0;
    // Set for the one item that a sum takes off; the first-value lines do not look at it.
    bool Soustrait = false;
};

// "low-high" or "r" items; an empty low is 0, an empty high is the low.
std::vector<TItem> Items(const char* Rubriques)
{
    std::vector<TItem> items;
    // A doubled or trailing ";" yields no item, so it cannot turn into a stray 0-0 range.
    for (const QString& texte : QString::fromLatin1(Rubriques).split(u';', Qt::SkipEmptyParts)) {
        // "100-119" gives the bounds 100 and 119; "3148" has no dash and gives 3148 for both.
        const qsizetype tiret = texte.indexOf(u'-');
        const QString bas = tiret < 0 ? texte : texte.left(tiret);
        const QString haut = tiret < 0 ? QString() : texte.mid(tiret + 1);
        TItem item;
        item.Bas = bas.trimmed().isEmpty() ? 0 : StrToInt(bas.trimmed());
        item.Haut = haut.trimmed().isEmpty() ? item.Bas : StrToInt(haut.trimmed());
        // The comparison is on the item's raw text, before trimming. Splitting the range or adding
        // a space in the "Divers +" entry would make it count as an addition.
        item.Soustrait = texte == QLatin1String(ItemSoustrait);
        items.push_back(item);
    }
    return items;
}

// The value of the first rubric of the range whose first line is not zero.
Currency PremiereValeurParRubrique(const TLignesRubriques& Lignes, int Colonne, const TItem& Item)
{
    // Plage returns a pair of pointers over positions in Lignes(), not over the lines themselves,
    // hence the double step below. The end is not read.
    const auto [debut, fin] = Lignes.Plage(Item.Bas, Item.Haut);
    int rubrique = -1;
    for (const std::uint32_t* p = debut; p != fin; ++p) {
        const TLigneRubrique& l = Lignes.Lignes()[*p];
        // Only a rubric's first line counts, which relies on lines of one rubric being adjacent.
        // If 2600 has lines of 0 then 50 and 2601 has a line of 80, the 50 is skipped and the
        // result is 80.
        if (l.Rubrique == rubrique)
            continue;
        rubrique = l.Rubrique;
        const Currency valeur = l.Montant(Colonne);
        if (valeur != Currency{})
            return valeur;
    }
    // With no line in the range, or only zero first lines, the item adds nothing to the base.
    return {};
}

// Builds a date in the base's text form, such as "20240101" from 2024 and "0101". The year is
// padded to four digits so that the month stays at the fifth character.
QString Annee8(int Annee, const char* MoisJour)
{
    return QString::asprintf("%04d", Annee) + QLatin1String(MoisJour);
}

QString DateAffichee(const QString& Base)
{
    return QELDateHeure::ConvertirChaineBaseEnChaineDate(Base);
}

// Returned by reference for a month outside 1 to 12; it lives as long as the program, so the
// reference stays valid.
const TLignesRubriques LignesVides;

} // namespace

// ---- Lines of a block ------------------------------------------------------------------

void TLignesBlocFiscal::Ajouter(int CttId, int Mois, const TLigneRubrique& Ligne)
{
    // A line with an impossible month is dropped silently and does not make the block count as
    // filled.
    if (Mois < 1 || Mois > 12)
        return;
    // Each line is stored twice: by month for the sums, and by contract and month for the first
    // values, which must not mix contracts. The contract's entry is created by its first line, so
    // ParContrat lists no contract without lines.
    FBrutMois[size_t(Mois - 1)].push_back(Ligne);
    FBrutContrat[CttId][size_t(Mois - 1)].push_back(Ligne);
    FVide = false;
}

void TLignesBlocFiscal::SetNombreBulletins(int Mois, int Nombre)
{
    if (Mois >= 1 && Mois <= 12)
        FNombres[size_t(Mois - 1)] = Nombre;
}

// Until this runs, DuMois and ParContrat show nothing, even though Vide is already false. The raw
// vectors are moved out, so a second call would rebuild the months from spent vectors.
void TLignesBlocFiscal::Terminer()
{
    for (size_t m = 0; m < 12; ++m)
        FMois[m] = TLignesRubriques(std::move(FBrutMois[m]));
    for (auto& [ctt, mois] : FBrutContrat)
        for (size_t m = 0; m < 12; ++m)
            FParContrat[ctt][m] = TLignesRubriques(std::move(mois[m]));
    FBrutContrat.clear();
}

const TLignesRubriques& TLignesBlocFiscal::DuMois(int Mois) const
{
    return Mois >= 1 && Mois <= 12 ? FMois[size_t(Mois - 1)] : LignesVides;
}

int TLignesBlocFiscal::NombreBulletins(int Mois) const
{
    return Mois >= 1 && Mois <= 12 ? FNombres[size_t(Mois - 1)] : 0;
}

// ---- The calculator ------------------------------------------------------------------------

const std::array<TTypeCalcul, TCalculFiscIndiv::NbLignes>& TCalculFiscIndiv::TypesCalcul()
{
    return Types;
}

// Turns a column name into the number used by the rubric sums. As the numbers start at 13,
// "LB_R_MT_3" gives 15.
int TCalculFiscIndiv::NumeroColonne(const QString& Colonne)
{
    const QString prefixe = QStringLiteral("LB_R_MT_");
    bool ok = false;
    const int n = Colonne.startsWith(prefixe) ? Colonne.mid(prefixe.size()).toInt(&ok) : 0;
    // ok stays false when the prefix is missing, so this single test rejects a wrong prefix, a
    // suffix that is no number and a number out of range.
    if (!ok || n < 1 || n > TLigneRubrique::NbMontants)
        throw EQELException(QStringLiteral("TCalculFiscIndiv.NumeroColonne()"),
                            QStringLiteral("La colonne %1 n'existe pas").arg(Colonne));
    return TLigneRubrique::PremiereColonne + n - 1;
}

// Depends on its arguments alone, so a line can be computed for any finished block without
// touching the sheet table. It expects a month from 1 to 12.
Currency TCalculFiscIndiv::MontantMois(const TTypeCalcul& Ligne, const TLignesBlocFiscal& Bloc, int Mois)
{
    switch (Ligne.TypeCalculFourchette) {
    case tcfLibelle: return {};
    // The count is returned as an amount so that it goes through the same month columns and total
    // as the other lines.
    case tcfNombreBulletin: return Currency::FromInt(Bloc.NombreBulletins(Mois));
    case tcfSomme: {
        const int colonne = NumeroColonne(QLatin1String(Ligne.Colonne));
        const TLignesRubriques& lignes = Bloc.DuMois(Mois);
        Currency montant;
        for (const TItem& item : Items(Ligne.Rubriques)) {
            const Currency somme = SommesRubriques::SommeFourchette(lignes, colonne, item.Bas, item.Haut);
            // For "Divers +", 300 in 5299-6550, 50 in 6551-6555 and 20 in 6556-6599 give 300 - 50
            // + 20 = 270.
            montant = item.Soustrait ? montant - somme : montant + somme;
        }
        return montant;
    }
    case tcfPremVal: {
        const int colonne = NumeroColonne(QLatin1String(Ligne.Colonne));
        // Parsed once here, as the same items are applied to each contract of the block.
        const std::vector<TItem> items = Items(Ligne.Rubriques);
        Currency montant;
        // Going contract by contract keeps each contract's own base: two contracts with 1500 and
        // 2000 on rubric 2600 give 3500, where a search over the whole month would stop at the
        // first value. The month indexes the array directly here, without the range test that
        // DuMois makes.
        for (const auto& [ctt, mois] : Bloc.ParContrat())
            for (const TItem& item : items)
                montant = montant + PremiereValeurParRubrique(mois[size_t(Mois - 1)], colonne, item);
        return montant;
    }
    }
    return {};
}

TCalculFiscIndiv::TCalculFiscIndiv(TQELMemTable& KbmMemTableEdition, int Annee, TQELDataBase* BaseCPaie,
                                   TQELDataBase* BaseDossier)
    : FAnnee(Annee), FBaseDossier(BaseDossier), FBaseCPaie(BaseCPaie), FKbmMemTableEdition(KbmMemTableEdition)
{
    // The index is optional in the table. The fiscal sheets set no sort afterwards and so keep
    // this one, while the individual sheets replace it once their rows are in.
    if (FKbmMemTableEdition.IndexDefs().IndexOf(QStringLiteral("PrimaryKey")) >= 0)
        FKbmMemTableEdition.SetIndexName(QStringLiteral("PrimaryKey"));
}

// Each sort ends with CTT_ID and CODE, which keeps a contract's 36 rows together and in the order
// of the line table. The direction is read for the establishment criterion alone, and ":D"
// reverses only the establishments, not the employees within them.
QString TCalculFiscIndiv::ChampsTri(int CritereTri, int OrdreTri)
{
    switch (CritereTri) {
    case TParamsEditionGen::ctCategorie: return QStringLiteral("CTT_CATEG;ETAB_MATRICULE;SAL_MATRICULE;CTT_ID;CODE");
    case TParamsEditionGen::ctService: return QStringLiteral("CTT_SERVICE;ETAB_MATRICULE;SAL_MATRICULE;CTT_ID;CODE");
    case TParamsEditionGen::ctEtab:
        if (OrdreTri == TParamsEditionGen::otDecroissant)
            return QStringLiteral("ETAB_MATRICULE:D;SAL_MATRICULE;CTT_ID;CODE");
        break;
    default: break;
    }
    return QStringLiteral("ETAB_MATRICULE;SAL_MATRICULE;CTT_ID;CODE");
}

// A CttId of 0 selects the whole establishment. FAnnee and FTypeRegroupement must already be set,
// and the caller must test Vide before using the result.
TLignesBlocFiscal TCalculFiscIndiv::ChargerBloc(int EtabId, int CttId)
{
    // Both bounds apply to the payslip as a whole: one running from 20231215 to 20240114 belongs
    // to neither year.
    const QString deb = Annee8(FAnnee, "0101");
    const QString fin = Annee8(FAnnee, "1231");
    TLignesBlocFiscal bloc;
    {
        const QString condition = CttId != 0
            ? QStringLiteral("(C.CTT_ID = :CTT_ID) AND (BUL_DATE_DEB >= :DEB) AND (BUL_DATE_FIN <= :FIN)")
            : QStringLiteral("(C.ETAB_ID = :ETAB_ID) AND (BUL_DATE_DEB >= :DEB) AND (BUL_DATE_FIN <= :FIN)");
        // Line detail in rubric order: a rubric's first line of a month is
        // the one of its earliest payslip.
        const std::unique_ptr<TQELQuery> q =
            QELBdd::CreerRequete(FBaseDossier,
                                 TFichierBulletin::Requete(rlAucun, condition)
                                     + QStringLiteral(" ORDER BY RUB_ID, BUL_DATE_DEB, B.BUL_ID, C.CTT_ID"),
                                 false);
        // Just the parameter named by the chosen condition is bound, since the other one does not
        // exist in the statement.
        if (CttId != 0)
            q->ParamByName(QStringLiteral("CTT_ID")).SetAsInteger(CttId);
        else
            q->ParamByName(QStringLiteral("ETAB_ID")).SetAsInteger(EtabId);
        q->ParamByName(QStringLiteral("DEB")).SetAsString(deb);
        q->ParamByName(QStringLiteral("FIN")).SetAsString(fin);
        q->Open();
        TField* ctt = q->FieldByName(QStringLiteral("CTT_ID"));
        TField* etab = q->FieldByName(QStringLiteral("ETAB_ID"));
        TField* sal = q->FieldByName(QStringLiteral("SAL_ID"));
        TField* dateDeb = q->FieldByName(QStringLiteral("BUL_DATE_DEB"));
        TField* rub = q->FieldByName(QStringLiteral("RUB_ID"));
        std::array<TField*, TLigneRubrique::NbMontants> montants{};
        for (int i = 0; i < TLigneRubrique::NbMontants; ++i)
            montants[size_t(i)] = q->FieldByName(QStringLiteral("LB_R_MT_%1").arg(i + 1));
        const QString annee = QString::asprintf("%04d", FAnnee);
        for (q->First(); !q->Eof(); q->Next()) {
            // The set absorbs the repeats, as a payslip brings many lines with the same keys. It
            // is not cleared between blocks, so it gathers the keys of each load made by this
            // object.
            FListeAct.insert({etab->AsInteger(), sal->AsInteger(), ctt->AsInteger()});
            const QString date = dateDeb->AsString();
            // Ensures that the month cut from the text below is a month of FAnnee.
            if (!date.startsWith(annee))
                continue;
            TLigneRubrique l;
            l.Rubrique = rub->AsInteger();
            for (size_t i = 0; i < montants.size(); ++i)
                l.Montants[i] = montants[i]->AsCurrency();
            // The start date decides the month: a payslip from 20240320 to 20240410 puts its
            // amounts in March.
            bloc.Ajouter(ctt->AsInteger(), date.mid(4, 2).toInt(), l);
        }
    }
    // Leaves before the count query and before Terminer, so payslips without any line produce no
    // sheet.
    if (bloc.Vide())
        return bloc;

    // The payslips that start and end in each month, read once for the
    // block.
    QString condition;
    // The count follows the grouping, whereas the lines above follow CttId. Under ttSalarie it
    // takes in the employee's other contracts in the same establishment, while the amounts remain
    // those of the one contract.
    switch (FTypeRegroupement) {
    case ttSalarie:
        condition = QStringLiteral("CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB_ID AND SAL_ID = "
                                   "(SELECT SAL_ID FROM CONTRAT WHERE CTT_ID = :CTT_ID))");
        break;
    case ttContrat:
        condition =
            QStringLiteral("CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB_ID) AND CTT_ID = :CTT_ID");
        break;
    case ttEtablissement:
        condition = QStringLiteral("CTT_ID IN (SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = :ETAB_ID)");
        break;
    }
    const std::unique_ptr<TQELQuery> q =
        QELBdd::CreerRequete(FBaseDossier,
                             QStringLiteral("SELECT BUL_DATE_DEB, BUL_DATE_FIN FROM BULLETIN WHERE ") + condition
                                 + QStringLiteral(" AND BUL_DATE_DEB >= :DEB AND BUL_DATE_FIN <= :FIN"),
                             false);
    q->ParamByName(QStringLiteral("ETAB_ID")).SetAsInteger(EtabId);
    // The establishment condition has no :CTT_ID to bind.
    if (FTypeRegroupement != ttEtablissement)
        q->ParamByName(QStringLiteral("CTT_ID")).SetAsInteger(CttId);
    q->ParamByName(QStringLiteral("DEB")).SetAsString(deb);
    q->ParamByName(QStringLiteral("FIN")).SetAsString(fin);
    q->Open();
    std::array<int, 12> nombres{};
    TField* debut = q->FieldByName(QStringLiteral("BUL_DATE_DEB"));
    TField* finBul = q->FieldByName(QStringLiteral("BUL_DATE_FIN"));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString d = debut->AsString();
        const QString f = finBul->AsString();
        // The first six characters are year and month. The payslip from 20240320 to 20240410 is
        // therefore not counted in any month, although its amounts appear in March.
        if (d.size() >= 6 && d.left(6) == f.left(6)) {
            const int mois = d.mid(4, 2).toInt();
            if (mois >= 1 && mois <= 12)
                ++nombres[size_t(mois - 1)];
        }
    }
    for (int m = 1; m <= 12; ++m)
        bloc.SetNombreBulletins(m, nombres[size_t(m - 1)]);
    // Must come after the last Ajouter; without it the amounts would all be zero while the payslip
    // counts would still be right.
    bloc.Terminer();
    return bloc;
}

// Appends the block's rows, leaving the sorting to the caller. Identite may be empty, in which
// case the rows carry only keys, label and amounts.
void TCalculFiscIndiv::ProduireLignes(const TLignesBlocFiscal& Bloc, int EtabId, int SalId, int CttId,
                                      const std::function<void()>& Identite)
{
    TQELMemTable& t = FKbmMemTableEdition;
    TField* code = t.FieldByName(QStringLiteral("CODE"));
    TField* etab = t.FieldByName(QStringLiteral("ETAB_ID"));
    // FindField returns null where FieldByName raises an error, so a table without SAL_ID or
    // CTT_ID is accepted and the two columns are tested before use.
    TField* sal = t.FindField(QStringLiteral("SAL_ID"));
    TField* ctt = t.FindField(QStringLiteral("CTT_ID"));
    TField* libelle = t.FieldByName(QStringLiteral("LIBELLE"));
    TField* total = t.FieldByName(QStringLiteral("TOTAL"));
    std::array<TField*, 12> mois{};
    for (int m = 1; m <= 12; ++m)
        mois[size_t(m - 1)] = t.FieldByName(QStringLiteral("P%1").arg(m));
    for (int i = 0; i < NbLignes; ++i) {
        const TTypeCalcul& type = Types[size_t(i)];
        t.Append();
        code->SetAsInteger(i);
        etab->SetValue(EtabId);
        if (FTypeRegroupement != ttEtablissement) {
            if (sal)
                sal->SetAsInteger(SalId);
            if (ctt)
                ctt->SetAsInteger(CttId);
        }
        // The labels hold accented letters in UTF-8, and their leading spaces are the indentation
        // under the headings.
        libelle->SetAsString(QString::fromUtf8(type.Libelle));
        // A heading leaves its months and total unset, which distinguishes it from a line whose
        // amounts come to zero.
        if (type.TypeCalculFourchette != tcfLibelle) {
            Currency somme;
            for (int m = 1; m <= 12; ++m) {
                const Currency montant = MontantMois(type, Bloc, m);
                mois[size_t(m - 1)]->SetAsCurrency(montant);
                // The total is the sum of the twelve displayed months, never a separate
                // computation over the year, so the row always adds up.
                somme = somme + montant;
            }
            total->SetAsCurrency(somme);
        }
        // Called between Append and Post because it writes into the row being built. Each row
        // needs it, since the sorts use the matricules, category and service it fills in.
        if (Identite)
            Identite();
        t.Post();
    }
}

void TCalculFiscIndiv::RenseignerKbmEditionPourFicheIndividuelle(const TParamsEdition& Params,
                                                                 TTypeRegroupement Regroupement)
{
    FTypeRegroupement = Regroupement;
    // Refused before any reading: the rows built here carry the identity of one contract, which an
    // establishment block does not have.
    if (Regroupement == ttEtablissement)
        throw EQELException(QStringLiteral("TCalculFiscIndiv.RenseignerKbmEditionPourFicheIndividuelle()"),
                            QStringLiteral("Le regroupement par etablissement n'est pas disponible sur la fiche "
                                           "individuelle"));
    int jour = 0, mois = 0;
    // Replaces the year given to the constructor. Month and day are discarded, so a period ending
    // in March 2024 still gives the sheet of the whole of 2024.
    DecodeDate(Params.PeriodeFin(), FAnnee, mois, jour);

    QString requete = QStringLiteral(
        "select ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, SAL_ID, SAL_MATRICULE, IF(SAL_NOM_USAGE <> \"\", "
        "SAL_NOM_USAGE, SAL_NOM_NAISSANCE) AS SAL_NOM, SAL_PRENOM, SAL_DATE_NAISSANCE, SAL_NIR, CTT_ID, "
        "CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_LIBELLE_EMPLOI, CTT_CATEGORIE_QUALIF, SER_ID from contrat natural "
        "join salarie natural join etablissement ");
    // The selection names the contracts' columns: applied to CONTRAT alone.
    const QString filtre = Params.ObtenirClauseWhereFiltre(false).trimmed();
    // Without a filter there is no where clause, and all the contracts of the file are taken.
    if (!filtre.isEmpty())
        requete +=
            QStringLiteral(" where CTT_ID in (select CTT_ID from contrat where ") + filtre + QStringLiteral(") ");
    // This is only the loading order; the order of the sheets comes from the sort set at the end.
    requete += QStringLiteral("order by ETAB_ID, SAL_ID, CTT_ID");
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(FBaseDossier, requete, true);

    TQELMemTable& t = FKbmMemTableEdition;
    const auto champ = [&t](const char* Nom) { return t.FieldByName(QLatin1String(Nom)); };
    const auto source = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom)); };
    for (q->First(); !q->Eof(); q->Next()) {
        const int etab = source("ETAB_ID")->AsInteger();
        const int sal = source("SAL_ID")->AsInteger();
        const int ctt = source("CTT_ID")->AsInteger();
        // The table receives the labels and not the codes, so the sorts by category and by service
        // follow the label text.
        const QString categ = Params.ObtenirLibCategDepuisCode(source("CTT_CATEGORIE_QUALIF")->AsString());
        const QString service = Params.ObtenirLibServiceDepuisCode(source("SER_ID")->AsInteger());
        const TLignesBlocFiscal bloc = ChargerBloc(etab, ctt);
        // A contract without payslip lines in the year is passed over.
        if (bloc.Vide())
            continue;
        const QString naissance = DateAffichee(source("SAL_DATE_NAISSANCE")->AsString());
        const QString entree = DateAffichee(source("CTT_DATE_ENTREE")->AsString());
        const QString sortieBase = source("CTT_DATE_SORTIE")->AsString();
        // A contract still running has no leaving date, and the column stays blank without going
        // through the conversion.
        const QString sortie = sortieBase.isEmpty() ? QString() : DateAffichee(sortieBase);
        // The captures by reference hold because the function is called only inside
        // ProduireLignes, while the query still stands on this contract and the converted texts
        // are alive.
        ProduireLignes(bloc, etab, sal, ctt, [&] {
            champ("ETAB_MATRICULE")->SetAsString(source("ETAB_MATRICULE")->AsString());
            champ("ETAB_LIBELLE")->SetAsString(source("ETAB_LIBELLE")->AsString());
            champ("SAL_MATRICULE")->SetAsString(source("SAL_MATRICULE")->AsString());
            champ("SAL_NOM")->SetAsString(source("SAL_NOM")->AsString());
            champ("SAL_PRENOM")->SetAsString(source("SAL_PRENOM")->AsString());
            champ("SAL_NIR")->SetAsString(source("SAL_NIR")->AsString());
            champ("SAL_DATE_NAISSANCE")->SetAsString(naissance);
            champ("CTT_DATE_ENTREE")->SetAsString(entree);
            champ("CTT_DATE_SORTIE")->SetAsString(sortie);
            champ("CTT_QUALIFICATION")->SetAsString(source("CTT_LIBELLE_EMPLOI")->AsString());
            champ("CTT_CATEG")->SetAsString(categ);
            champ("CTT_SERVICE")->SetAsString(service);
        });
    }
    // Set once the rows are in, then the table goes back to its first row so that reading starts
    // at the top of the sorted order.
    t.SetIndexFieldNames(ChampsTri(Params.CritereTri(), Params.OrdreTri()));
    t.First();
}

// Works on the year given to the constructor, as there is no period to read it from.
void TCalculFiscIndiv::RenseignerKbmEditionPourFicheFiscale(const QStringList& EtabIds)
{
    std::vector<int> etabs;
    if (EtabIds.isEmpty()) {
        const std::unique_ptr<TQELQuery> q =
            QELBdd::CreerRequete(FBaseDossier, QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENT"), true);
        TField* id = q->FieldByName(QStringLiteral("ETAB_ID"));
        for (q->First(); !q->Eof(); q->Next())
            etabs.push_back(id->AsInteger());
    } else {
        for (const QString& id : EtabIds)
            etabs.push_back(StrToInt(id));
    }
    // Must precede ChargerBloc: with any other grouping the count query would look for contract 0
    // and find no payslip.
    FTypeRegroupement = ttEtablissement;
    for (int etab : etabs) {
        // The 0 asks for the lines of the whole establishment, all contracts together.
        const TLignesBlocFiscal bloc = ChargerBloc(etab, 0);
        if (!bloc.Vide())
            ProduireLignes(bloc, etab, 0, 0, {});
    }
    FKbmMemTableEdition.First();
}
