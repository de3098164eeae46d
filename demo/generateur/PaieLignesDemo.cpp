// The demo's payslip lines: a French payslip whose amounts hold together
// (the gross is the sum of its elements, each contribution its base times
// its rate, the net the gross less the deductions and the tax), every amount
// rounded to the cent, halves away from zero, on exact fixed-point values.
#include "demo/generateur/PaieDossierDemo.h"

#include "demo/generateur/AleaDemo.h"
#include "foundation/runtime/SysUtils.h"

#include <algorithm>
#include <map>

namespace {

// Amounts in ten-thousandths, as Currency values.
Currency M(qint64 DixMilliemes)
{
    return Currency::FromRaw(DixMilliemes);
}

Currency Euros(qint64 Centimes)
{
    return Currency::FromRaw(Centimes * 100);
}

// Base x rate in percent, to the cent. Bases carry cents and rates two
// decimals, so base x rate is exact and rounding it to the unit is rounding
// the amount to the cent.
Currency Cotisation(Currency Base, Currency TauxPourcent)
{
    // The product is a hundred times the amount, so rounding it to a whole number and then
    // dividing by 100 rounds to the cent: 1234.56 at 6.90 gives 8518.464, then 8518, then 85.18.
    // Dividing first could lose decimals before the rounding.
    return (Base * TauxPourcent).Arrondi(0) / Currency::FromInt(100);
}

Currency Min(Currency A, Currency B)
{
    return A < B ? A : B;
}

Currency Max(Currency A, Currency B)
{
    return A < B ? B : A;
}

int MoisAbsolu(const QString& AAAAMM)
{
    // Numbers the months continuously so that periods can be subtracted across years: "202401"
    // gives 24288 and "202312" gives 24287.
    return AAAAMM.left(4).toInt() * 12 + AAAAMM.mid(4, 2).toInt() - 1;
}

// Months of presence of a contract that entered in month Entree between
// months Debut and Fin (absolute month numbers, both included).
int MoisPresents(int Entree, int Debut, int Fin)
{
    // An entry before Debut counts from Debut, and an entry after Fin would give a negative count,
    // which becomes 0. With Debut 10, Fin 12 and Entree 11 the result is 2. The contract's end
    // date plays no part.
    return std::max(0, Fin - std::max(Entree, Debut) + 1);
}

// The days of a paid-leave year: acquired, taken.
struct TJoursConges
{
    Currency Acquis, Pris;
};

struct TRubriqueLigne
{
    int Id;
    int Organisme; // 0 none, 1 URSSAF, 2 retirement, 3 tax office, 4 provident
};

// Collects the lines of one payslip in calculation order. Lines added through Cotiser also feed
// the two running totals, while lines added through Ajouter leave them alone, so the choice
// between the two decides what enters the deductions.
class TBulletinCalcule
{
public:
    explicit TBulletinCalcule(const TAffiliationsDemo& Affiliations) : FAff(Affiliations) { }

    // The returned reference points into FLignes, and the next Ajouter or Cotiser may move the
    // vector's contents. A caller must finish filling or reading a line before it adds another.
    TLigneDemo& Ajouter(int Rub)
    {
        TLigneDemo l;
        l.RubId = Rub;
        // The label comes from the catalogue; a rubric that is not listed there keeps an empty
        // label.
        for (const TRubriqueDemo& r : RubriquesDemo())
            if (r.Id == Rub)
                l.Libelle = QString::fromUtf8(r.Libelle);
        FLignes.push_back(l);
        return FLignes.back();
    }

    // A contribution: employee and employer rates in percent on one base.
    TLigneDemo& Cotiser(int Rub, int Organisme, Currency Base, Currency TauxSal, Currency TauxPat)
    {
        TLigneDemo& l = Ajouter(Rub);
        const Currency sal = Cotisation(Base, TauxSal), pat = Cotisation(Base, TauxPat);
        // Slots 0 to 2 hold the employee's base, rate and amount, and slots 3 to 5 hold the
        // employer's.
        l.Mt[0] = Base.Valeur;
        l.Mt[1] = TauxSal.Valeur;
        l.Mt[2] = sal.Valeur;
        // The employer's base only where the employer pays.
        l.Mt[3] = TauxPat == Currency{} ? 0 : Base.Valeur;
        l.Mt[4] = TauxPat.Valeur;
        l.Mt[5] = pat.Valeur;
        // Only the provident body's lines name their membership: URSSAF,
        // supplementary pension and tax lines are found by their rubric (a
        // URSSAF line naming one would be counted again beside the slip,
        // a pension line naming one would be left out).
        l.AffId = Organisme == 4 ? FAff.Prevoyance : 0;
        // The totals add amounts already rounded to the cent, so they equal the sum of the written
        // lines.
        FSal = FSal + sal;
        FPat = FPat + pat;
        return l;
    }

    std::vector<TLigneDemo> FLignes;
    Currency FSal, FPat; // running totals of the contributions
    // A reference, not a copy: the affiliations given to the constructor must outlive this object.
    const TAffiliationsDemo& FAff;
};

} // namespace

// This catalogue supplies the line labels and also the list of rubrics an update deletes. A rubric
// newly written by LignesBulletinDemo must be added here too, or its lines have no label and are
// missing from that list.
const std::vector<TRubriqueDemo>& RubriquesDemo()
{
    static const std::vector<TRubriqueDemo> r = {
        {100, "Salaire de base", true, false, "1", false},
        {300, "Heures supplémentaires 25 %", true, false, "1", true},
        {500, "Avantage en nature repas", true, false, "", false},
        {550, "Heures structurelles majorées", true, false, "1", false},
        {1000, "Prime exceptionnelle", true, false, "", false},
        {2000, "Salaire brut", true, true, "1", false},
        {2010, "Salaire brut abattu", false, false, "2", true},
        {2100, "Sécurité sociale déplafonnée", true, false, "", false},
        {2103, "Sécurité sociale déplafonnée VRP", true, false, "", false},
        {2105, "Sécurité sociale plafonnée VRP", true, false, "", false},
        {2170, "Versement mobilité", true, false, "", false},
        {2171, "Versement mobilité additionnel", true, false, "", false},
        {2172, "Versement mobilité régional", true, false, "", false},
        {2200, "Sécurité sociale plafonnée", true, false, "", false},
        {2561, "Réduction générale des cotisations", true, false, "", false},
        {2571, "Réduction générale imputée sur la retraite complémentaire", true, false, "", false},
        {2584, "Contribution patronale spécifique déplafonnée", true, false, "", false},
        {2585, "Contribution patronale spécifique plafonnée", true, false, "", false},
        {2600, "Assurance chômage", true, false, "", false},
        {3100, "Retraite complémentaire tranche 1", true, false, "", false},
        {3300, "Retraite complémentaire tranche 2", true, false, "", false},
        {3500, "Prévoyance", true, false, "", false},
        {4200, "Contribution d'équilibre général tranche 1", true, false, "", false},
        {4300, "Contribution d'équilibre général tranche 2", true, false, "", false},
        {4800, "Complémentaire santé", true, false, "", false},
        {4910, "Contribution à la formation professionnelle", true, false, "", false},
        {4921, "Taxe d'apprentissage", true, false, "", false},
        {4976, "Contribution supplémentaire à l'apprentissage", true, false, "", false},
        {4995, "Base exonérée de l'apprenti", true, false, "", false},
        {5000, "Total des cotisations et contributions", true, true, "", false},
        {5080, "CSG déductible de l'impôt sur le revenu", true, false, "", false},
        {5100, "Net imposable", true, true, "", false},
        {5105, "Impôt sur le revenu prélevé à la source", true, false, "", false},
        {5200, "CSG non déductible de l'impôt sur le revenu", true, false, "", false},
        {5220, "CRDS non déductible de l'impôt sur le revenu", true, false, "", false},
        {5231, "Assiette CSG/CRDS", false, false, "", false},
        {6000, "Remboursement des titres de transport", true, false, "", false},
        {6552, "Titres-restaurant, part salariale", true, false, "", false},
        {6800, "Retenue avantage en nature", true, false, "", false},
        {6900, "Acompte", true, false, "", false},
        {9006, "Coût journalier des congés N-1", false, false, "", false},
        {9007, "Coût journalier des congés N", false, false, "", false},
        {9008, "Coût journalier des congés en cours d'acquisition", false, false, "", false},
        {9950, "Net à payer", true, true, "", false},
        {9951, "Cumuls de l'année", false, false, "", false},
        {9952, "Montant net social", true, true, "", false},
        {9953, "Congés payés N", false, false, "", false},
        {9963, "Congés payés N-1", false, false, "", false},
        {9973, "Congés payés en cours d'acquisition", false, false, "", false},
        {9979, "Congés payés acquis au titre de l'article 37", false, false, "", false},
    };
    return r;
}

QList<int> RubriquesLignesDemo()
{
    // The earlier demos wrote 1000, 2100 and 4010 to 4030.
    QList<int> r{4010, 4020, 4030};
    // 1000 and 2100 are still in the catalogue, so only the three abandoned rubrics had to be
    // listed by hand.
    for (const TRubriqueDemo& x : RubriquesDemo())
        r << x.Id;
    return r;
}

// A rubric may belong to several families, as 3100 does under TYPCAISSE and COTISATION, but each
// pair of rubric and family appears once.
const std::vector<TFamilleRubriqueDemo>& FamillesRubriquesDemo()
{
    // The families the clarified payslip and the final pay receipt select by.
    static const std::vector<TFamilleRubriqueDemo> f = {
        {2100, "BULLETIN_CLARIFIE", "SS_DEPLAF"},
        {2200, "BULLETIN_CLARIFIE", "SS_PLAF"},
        {2561, "BULLETIN_CLARIFIE", "ALLEG_COT"},
        {2571, "BULLETIN_CLARIFIE", "ALLEG_COT"},
        {2600, "TYPCAISSE", "ASSEDIC"},
        {3100, "TYPCAISSE", "RETRAITE_AGIRC_ARRCO"},
        {3100, "COTISATION", "T1_TA"},
        {3300, "TYPCAISSE", "RETRAITE_AGIRC_ARRCO"},
        {3300, "COTISATION", "T2"},
        {3500, "TYPCAISSE", "PREVOYANCE"},
        {4200, "COTISATION_UNIFIEE", "CEG_T1U"},
        {4300, "COTISATION_UNIFIEE", "CEG_T2U"},
        {4800, "TYPCAISSE", "MUTUELLE"},
        {4910, "BULLETIN_CLARIFIE", "AUTRES_CONTRIB"},
        {5080, "CSG", "NON_IMPOSABLE"},
        {5200, "CSG", "IMPOSABLE"},
        {5220, "CSG", "IMPOSABLE"},
        {6552, "FRAIS_PRO", "TICKETS"},
        {100, "SOLDE_DE_TOUT_COMPTE", "SALAIRE"},
        {1000, "SOLDE_DE_TOUT_COMPTE", "PRIME"},
        {9950, "SOLDE_DE_TOUT_COMPTE", "NET"},
    };
    return f;
}

// The monthly minimum wage of a year (151.67 hours).
Currency SmicDemo(int Annee)
{
    // The figures are in cents, and the factor 100 brings them to ten-thousandths: 164558 stands
    // for 1645.58 euros. Years before 2022 take this amount too.
    if (Annee <= 2022)
        return Currency::FromRaw(100 * 164558);
    if (Annee == 2023)
        return Currency::FromRaw(100 * 174720);
    if (Annee == 2024)
        return Currency::FromRaw(100 * 176692);
    // Years after 2024 all take this last amount.
    return Currency::FromRaw(100 * 180180);
}

int PlafondDemo(int Annee)
{
    static const std::map<int, int> plafonds = {{2019, 3377}, {2020, 3428}, {2021, 3428}, {2022, 3428},
                                                {2023, 3666}, {2024, 3864}, {2025, 3925}};
    const auto it = plafonds.find(Annee);
    if (it != plafonds.end())
        return it->second;
    // Years outside the table take the nearest end: 2018 gets 3377 and 2026 gets 3925.
    return Annee < 2019 ? 3377 : 3925;
}

bool SansCoutCongesNDemo(int CttId)
{
    // The three paid-leave cases test different remainders of the same division, so a contract
    // shows at most one of them. Contracts 5, 11 and 17 fall here.
    return CttId % 6 == 5;
}

bool CoutsCongesApresJoursDemo(int CttId)
{
    return CttId % 6 == 4;
}

bool CongesNM1DepassesDemo(int CttId)
{
    return CttId % 6 == 2;
}

// Works from the top of the payslip down, since each stage needs the one before: gross,
// contribution base, contributions, taxable net, tax, net, then paid leave. Cumuls is changed by
// the call and starts afresh when the year differs from its own, so a contract's periods must be
// passed in chronological order, once each, with the same Cumuls. The lines come back sorted but
// without ids.
std::vector<TLigneDemo> LignesBulletinDemo(const TContratDemo& C, const QString& Periode, TCumulsDemo& Cumuls,
                                           const TAffiliationsDemo& Affiliations)
{
    const int annee = Periode.left(4).toInt();
    const int mois = Periode.mid(4, 2).toInt();
    // Chance from the contract and the month alone (see the header).
    const TAleaDemo racine(0x50A1E);
    // Traits drawn from this stream, such as the 39-hour week or the meals, stay the same from
    // month to month because its seed holds no period.
    TAleaDemo ctt = racine.Derive(static_cast<std::uint64_t>(C.Id));
    // Seeded by the employee, so that two contracts of one person share the same tax rate. The
    // offset keeps employee seeds apart from contract seeds as long as contract ids stay below
    // 0x100000.
    TAleaDemo sal = racine.Derive(0x100000 + static_cast<std::uint64_t>(C.SalId));
    // The month's own stream, seeded with a number such as 202406, for what varies between
    // payslips: overtime, numbers of meals and vouchers, advances.
    TAleaDemo per = ctt.Derive(static_cast<std::uint64_t>(annee * 100 + mois));
    const bool horaire39 = ctt.Chance(1, 4);
    const bool repas = ctt.Chance(1, 3);
    const bool abattu = ctt.Chance(1, 3);
    const bool transport = ctt.Chance(1, 2);
    const bool titres = ctt.Chance(1, 2);
    static const qint64 tauxPas[] = {0, 0, 150, 290, 460, 750, 900, 1120}; // hundredths of a percent
    // The bounds 0 and 7 match the eight entries of the table. An entry of 290 becomes 2.90
    // percent; two entries in eight are zero, which gives a tax line with a zero amount.
    const Currency tauxImpot = Currency::FromRaw(tauxPas[sal.Entier(0, 7)] * 100);
    const bool tauxPersonnalise = sal.Chance(1, 3);

    TBulletinCalcule b(Affiliations);
    const Currency cent = Currency::FromInt(100);
    const Currency horaire = Euros(C.TauxHoraire);

    // ---- Pay elements
    const Currency heuresBase = Euros(15167);
    // Hours use the same fixed-point type as money, so Euros(15167) here means 151.67 hours. This
    // total grows with overtime and structural hours, but not with the meals.
    Currency heures = heuresBase;
    Currency brut;
    // Writes a quantity, a rate and their product, and adds the rounded product to the gross, so
    // that the gross matches the printed lines. 151.67 hours at 14.50 make 2199.215, written as
    // 2199.22.
    auto element = [&](int Rub, Currency Base, Currency Taux) {
        TLigneDemo& l = b.Ajouter(Rub);
        const Currency montant = (Base * Taux).Arrondi(2);
        l.Mt[0] = Base.Valeur;
        l.Mt[1] = Taux.Valeur;
        l.Mt[2] = montant.Valeur;
        brut = brut + montant;
        return montant;
    };
    element(100, heuresBase, horaire);
    const Currency majore = horaire * Currency::FromRaw(12500);
    // The draws from this stream follow one another down the function. A new draw placed among
    // them would change the later ones, and an update would no longer write the same payslips; it
    // belongs after the last.
    if (per.Chance(1, 3)) {
        const Currency hs = Currency::FromInt(per.Entier(2, 12));
        element(300, hs, majore);
        heures = heures + hs;
    }
    Currency avantage;
    if (repas)
        avantage = element(500, Currency::FromInt(per.Entier(15, 21)), Euros(535));
    // The weekly hours from 35 to 39 come to 17.33 a month, paid at the same 125 percent as
    // overtime.
    if (horaire39) {
        element(550, Euros(1733), majore);
        heures = heures + Euros(1733);
    }
    if (mois == 6 || mois == 12) {
        TLigneDemo& l = b.Ajouter(1000);
        // Half a month's base pay, taken from the unrounded product: at 14.50 an hour, 2199.215 /
        // 2 = 1099.6075, written as 1099.61. The line has no quantity or rate, so the gross is
        // increased by hand below.
        const Currency prime = (heuresBase * horaire / Currency::FromInt(2)).Arrondi(2);
        l.Mt[2] = prime.Valeur;
        brut = brut + prime;
    }
    {
        TLigneDemo& l = b.Ajouter(2000);
        l.Mt[0] = heures.Valeur;
        l.Mt[2] = brut.Valeur;
    }
    // Some trades deduct 10 % of the gross for professional costs.
    Currency assiette = brut;
    if (abattu) {
        TLigneDemo& l = b.Ajouter(2010);
        // From here on assiette is the base of the contributions, while brut still serves for the
        // net. A gross of 2199.22 loses 219.92 and leaves 1979.30.
        assiette = brut - Cotisation(brut, Currency::FromInt(10));
        l.Mt[0] = brut.Valeur;
        l.Mt[1] = Currency::FromInt(10).Valeur;
        l.Mt[2] = assiette.Valeur;
    }

    // ---- Contributions
    const Currency plafond = Currency::FromInt(PlafondDemo(annee));
    const Currency tranche1 = Min(assiette, plafond);
    // The part of the base between one and eight ceilings, and zero below the first. In 2024, with
    // a ceiling of 3864, a base of 5000 gives 3864 in the first slice and 1136 in the second.
    const Currency tranche2 = Max(Currency{}, Min(assiette, plafond * Currency::FromInt(8)) - plafond);
    // Rates are given in hundredths of a percent: taux(690) is 6.90 percent.
    auto taux = [&](qint64 Centiemes) { return Currency::FromRaw(Centiemes * 100); };
    b.Cotiser(2100, 1, assiette, taux(40), taux(902));
    b.Cotiser(2200, 1, tranche1, taux(690), taux(855));
    // The general reduction, on wages below 1.6 minimum wage: coefficient
    // 0.3194 / 0.6 x (1.6 x minimum wage / gross - 1), a fifth of it set
    // against the complementary pension.
    const Currency seuil = SmicDemo(annee) * Currency::FromRaw(16000);
    // The first test prevents a division by zero below, and the second keeps the coefficient from
    // going negative.
    if (assiette > Currency{} && assiette < seuil) {
        // 0.5323 is 0.3194 / 0.6 to four decimals. In 2024 the threshold is 2827.07, so a base of
        // 2199.22 gives a ratio near 1.285 and a coefficient near 0.152.
        const Currency coef = Currency::FromRaw(5323) * (seuil / assiette - Currency::FromInt(1));
        // The cap matters for bases under the minimum wage, where the formula would exceed 0.3194.
        // The factor 100 turns the coefficient into a percentage, as Cotiser expects.
        const Currency reduction = Min(coef, Currency::FromRaw(3194)) * cent;
        const Currency retraite = (reduction / Currency::FromInt(5)).Arrondi(2);
        // Obtained by subtraction, so that the two shares add up exactly to the rounded reduction.
        const Currency urssaf = reduction.Arrondi(2) - retraite;
        // A negative employer rate gives a negative amount, which lowers the employer's total; the
        // employee's is untouched.
        b.Cotiser(2561, 1, assiette, Currency{}, -urssaf);
        b.Cotiser(2571, 2, assiette, Currency{}, -retraite);
    }
    b.Cotiser(2600, 1, Min(assiette, plafond * Currency::FromInt(4)), Currency{}, taux(405));
    b.Cotiser(3100, 2, tranche1, taux(315), taux(472));
    // A second-slice line is written only when the base exceeds the ceiling, so most small
    // payslips would otherwise carry zero lines.
    if (tranche2 > Currency{})
        b.Cotiser(3300, 2, tranche2, taux(864), taux(1295));
    // The employer's share is copied out at once, before the next line is added, because it enters
    // the CSG base further down.
    const Currency prevoyance = M(b.Cotiser(3500, 4, tranche1, taux(60), taux(90)).Mt[5]);
    b.Cotiser(4200, 2, tranche1, taux(86), taux(129));
    if (tranche2 > Currency{})
        b.Cotiser(4300, 2, tranche2, taux(108), taux(162));
    // Health cover is charged on the ceiling itself, not on the wages, so contracts pay the same
    // in a given year: 25.12 for each side in 2024.
    const Currency sante = M(b.Cotiser(4800, 4, plafond, taux(65), taux(65)).Mt[5]);
    b.Cotiser(4910, 1, assiette, Currency{}, taux(55));
    // Case numbers start at 1, hence the shift on the index; a number must not exceed the table's
    // size. These lines go through Cotiser before the totals are read, so they count in the
    // deductions and the employer's charges.
    if (C.CasCharges > 0) {
        const TCasChargesDemo& x = CasChargesDemo()[static_cast<size_t>(C.CasCharges - 1)];
        // The apprentice's wages are exempted up to 79 % of the minimum wage.
        if (x.BaseExoneree)
            b.Ajouter(4995).Mt[0] = Min(assiette, (SmicDemo(annee) * Currency::FromRaw(7900)).Arrondi(2)).Valeur;
        if (x.Vrp) {
            b.Cotiser(2103, 1, assiette, taux(10), taux(20));
            b.Cotiser(2105, 1, tranche1, taux(15), taux(30));
        }
        if (x.Ligne2584) {
            b.Cotiser(2584, 1, assiette, Currency{}, taux(10));
            b.Cotiser(2585, 1, tranche1, Currency{}, taux(5));
        }
        // The local apprenticeship tax is lower in Moselle; the mobility
        // contributions are the Moselle commune's.
        if (x.TaxesApprentissage || x.Moselle) {
            // The Moselle flag is enough to bring both apprenticeship lines, even when the case
            // does not ask for them: 0.44 percent there, 0.59 elsewhere.
            b.Cotiser(4921, 1, assiette, Currency{}, taux(x.Moselle ? 44 : 59));
            b.Cotiser(4976, 1, assiette, Currency{}, taux(9));
        }
        if (x.Moselle) {
            b.Cotiser(2170, 1, assiette, Currency{}, taux(200));
            b.Cotiser(2171, 1, assiette, Currency{}, taux(25));
            b.Cotiser(2172, 1, assiette, Currency{}, taux(15));
        }
    }
    // CSG and CRDS: 98.25 % of the gross up to four ceilings, the rest whole,
    // plus the employer's provident and health shares.
    const Currency quatre = Min(assiette, plafond * Currency::FromInt(4));
    // For a 2024 base of 2000.00, 98.25 percent gives 1965.00; the employer's provident share adds
    // 18.00 and the health share 25.12, which makes 2008.12. Above four ceilings the excess enters
    // without the abatement.
    const Currency baseCsg = Cotisation(quatre, taux(9825)) + (assiette - quatre) + prevoyance + sante;
    b.Cotiser(5080, 1, baseCsg, taux(680), Currency{});
    // This amount and the CRDS are deducted from pay yet remain taxable, so both are kept to be
    // added back to the taxable net.
    const Currency csgNonDed = M(b.Cotiser(5200, 1, baseCsg, taux(240), Currency{}).Mt[2]);
    const Currency crds = M(b.Cotiser(5220, 1, baseCsg, taux(50), Currency{}).Mt[2]);
    {
        TLigneDemo& l = b.Ajouter(5231);
        l.Mt[0] = baseCsg.Valeur;
    }
    const Currency retenues = b.FSal, patronal = b.FPat;
    {
        TLigneDemo& l = b.Ajouter(5000);
        l.Mt[2] = retenues.Valeur;
        l.Mt[5] = patronal.Valeur;
    }

    // ---- Net taxable and withholding tax
    if (Cumuls.Annee != annee)
        Cumuls = TCumulsDemo{annee};
    // Starts from the gross less all deductions, then adds back what is not deductible from income
    // tax: part of the CSG, the CRDS and the employer's health share.
    const Currency netImposable = brut - retenues + csgNonDed + crds + sante;
    // Kept negative, so that it is added to reach the net: 1700.00 at 2.90 percent gives -49.30.
    const Currency impot = -Cotisation(netImposable, tauxImpot);
    Cumuls.Impot += impot.Valeur;
    {
        TLigneDemo& l = b.Ajouter(5100);
        l.Mt[2] = netImposable.Valeur;
        // The year's withholding tax so far, with the tax line's sign: the
        // payslip prints its opposite.
        l.Mt[9] = Cumuls.Impot;
    }
    {
        TLigneDemo& l = b.Ajouter(5105);
        l.Mt[0] = netImposable.Valeur;
        l.Mt[1] = tauxImpot.Valeur;
        l.Mt[2] = impot.Valeur;
        // Slot 8 is a flag, 1 when the employee has a personalised rate, and not an amount.
        l.Mt[8] = tauxPersonnalise ? Currency::FromInt(1).Valeur : 0;
    }

    // ---- After the net: refunds and deductions
    Currency apresNet;
    // Refunds and deductions gathered from here on change the net to pay but neither the
    // contributions nor the taxable net. Half of the 86.40 pass gives 43.20.
    if (transport) {
        TLigneDemo& l = b.Ajouter(6000);
        const Currency pass = Euros(8640), part = Currency::FromInt(50);
        l.Mt[0] = pass.Valeur;
        l.Mt[1] = part.Valeur;
        l.Mt[2] = Cotisation(pass, part).Valeur;
        apresNet = apresNet + M(l.Mt[2]);
    }
    if (titres) {
        // A deduction written as a positive amount.
        TLigneDemo& l = b.Ajouter(6552);
        const Currency nombre = Currency::FromInt(per.Entier(16, 21)), part = Euros(450);
        l.Mt[0] = nombre.Valeur;
        l.Mt[1] = part.Valeur;
        l.Mt[2] = (nombre * part).Arrondi(2).Valeur;
        // Subtracted here because the line's amount is positive; the meal and advance lines below
        // are already written as negative amounts.
        apresNet = apresNet - M(l.Mt[2]);
    }
    if (repas) {
        TLigneDemo& l = b.Ajouter(6800);
        // The meals were added to the gross to bear contributions and tax. As they are not paid in
        // cash, the same value is taken back here.
        l.Mt[2] = (-avantage).Valeur;
        apresNet = apresNet - avantage;
    }
    if (per.Chance(1, 8)) {
        TLigneDemo& l = b.Ajouter(6900);
        // Advances run from 100 to 300 euros in steps of 50. The line is negative, whereas
        // AcompteDemo gives the advance as a positive amount.
        const Currency acompte = Currency::FromInt(50 * per.Entier(2, 6));
        l.Mt[2] = (-acompte).Valeur;
        apresNet = apresNet - acompte;
    }

    // ---- Net to pay, with the month's footer and the year's
    const Currency netAvantImpot = brut - retenues + apresNet;
    const Currency net = netAvantImpot + impot;
    {
        TLigneDemo& l = b.Ajouter(9950);
        const Currency pied[8] = {heures, plafond, assiette, retenues, netImposable, patronal, net, netAvantImpot};
        for (int i = 0; i < 8; ++i) {
            l.Mt[i] = pied[i].Valeur;
            Cumuls.Pied[i] += pied[i].Valeur;
        }
        TLigneDemo& c = b.Ajouter(9951);
        for (int i = 0; i < 8; ++i)
            c.Mt[i] = Cumuls.Pied[i];
    }
    {
        TLigneDemo& l = b.Ajouter(9952);
        // The net social amount goes in slot 5, not in the slot 2 used by the other totals of pay.
        l.Mt[5] = (brut - retenues + sante).Valeur;
    }

    // ---- Paid leave: the year being acquired runs from June to May; year N
    // is the one before it, taken during this one, year N-1 the one before.
    const int courant = annee * 12 + mois - 1;
    // The June that opens the current leave year: for January to May it is last year's. For 202403
    // it is June 2023.
    const int juin = (mois >= 6 ? annee : annee - 1) * 12 + 5;
    const int entree = MoisAbsolu(C.Entree.left(6));
    // Runs from 1 in June to 12 in May; March gives 10.
    const int k = courant - juin + 1; // months of the year being acquired so far
    const Currency parMois = Euros(250), trente = Currency::FromInt(30);
    // Two and a half days per month of presence, up to 30, which twelve months reach exactly. A
    // contract entered in January 2024 has 7.5 days in March 2024.
    auto acquis = [&](int Debut, int Fin) {
        return Min(trente, parMois * Currency::FromInt(MoisPresents(entree, Debut, Fin)));
    };
    TJoursConges enCours{acquis(juin, courant), {}};
    // Days of the year being acquired are taken early from March on: one in March, two in April,
    // three in May, within what is acquired.
    enCours.Pris = Min(enCours.Acquis, Currency::FromInt(std::max(0, k - 9)));
    TJoursConges n{acquis(juin - 12, juin - 1), {}};
    // Year N is used up at the rate it was earned, so a full 30 days run out in May, and a shorter
    // entitlement sooner.
    n.Pris = Min(n.Acquis, parMois * Currency::FromInt(k));
    TJoursConges n1{acquis(juin - 24, juin - 13), {}};
    // What is left of year N-1 shrinks by a day a month, from four days in June to none in
    // October, and cannot exceed the days acquired.
    n1.Pris = n1.Acquis - Min(n1.Acquis, Currency::FromInt(std::max(0, 5 - k)));
    // From October the balance is zero, so two more days bring it to -2. Contracts that acquired
    // nothing in that year are left out.
    if (CongesNM1DepassesDemo(C.Id) && n1.Acquis > Currency{} && k >= 5)
        n1.Pris = n1.Pris + Currency::FromInt(2);
    // A day costs a twenty-fifth of the month's gross: 2500.00 gives 100.00, then 98.00 for year N
    // and 96.00 for year N-1.
    const Currency cout = (brut / Currency::FromInt(25)).Arrondi(2);
    const struct
    {
        int Rub;
        Currency Cout;
    } couts[] = {{9006, (cout * Currency::FromRaw(9600)).Arrondi(2)},
                 {9007, (cout * Currency::FromRaw(9800)).Arrondi(2)},
                 {9008, cout}};
    for (const auto& x : couts)
        if (x.Rub != 9007 || !SansCoutCongesNDemo(C.Id))
            b.Ajouter(x.Rub).Mt[9] = x.Cout.Valeur;
    const struct
    {
        int Rub;
        // Refers to the day counts above without copying them; they must stay in scope while the
        // loop runs.
        const TJoursConges& Jours;
    } jours[] = {{9953, n}, {9963, n1}, {9973, enCours}};
    for (const auto& x : jours) {
        TLigneDemo& l = b.Ajouter(x.Rub);
        l.Mt[0] = x.Jours.Acquis.Valeur;
        l.Mt[1] = x.Jours.Pris.Valeur;
        if (x.Rub == 9953) // the balance of the year being acquired, as the payslip's grid reads it
            l.Mt[2] = (enCours.Acquis - enCours.Pris).Valeur;
    }
    // Every third contract acquires part of its days under article 37: a
    // fifth of each year's.
    if (C.Id % 3 == 0) {
        TLigneDemo& l = b.Ajouter(9979);
        const Currency cinquieme = Currency::FromRaw(2000);
        // The slots go from the most recent year to the oldest. A full year's 30 days give 6, and
        // 7.5 days give 1.5.
        l.Mt[0] = (enCours.Acquis * cinquieme).Valeur;
        l.Mt[1] = (n.Acquis * cinquieme).Valeur;
        l.Mt[2] = (n1.Acquis * cinquieme).Valeur;
    }
    // Lines were added in calculation order, for instance 2103 after 4910, and must be put back in
    // rubric order. A payslip holds each rubric at most once, so an unstable sort has no ties to
    // disturb.
    std::sort(b.FLignes.begin(), b.FLignes.end(),
              [](const TLigneDemo& a, const TLigneDemo& c) { return a.RubId < c.RubId; });
    // The lines are numbered in this order: the costs after the days.
    if (CoutsCongesApresJoursDemo(C.Id))
        std::stable_partition(b.FLignes.begin(), b.FLignes.end(),
                              [](const TLigneDemo& l) { return l.RubId < 9006 || l.RubId > 9008; });
    // Returning a member would copy the vector; the move hands it over, and b is not used
    // afterwards.
    return std::move(b.FLignes);
}

// An entry's position plus one is the number held in CasCharges. New cases go at the end, since
// inserting or reordering would renumber the others.
const std::vector<TCasChargesDemo>& CasChargesDemo()
{
    static const std::vector<TCasChargesDemo> c = {
        {"TC001", "ARNOULD", "Léa", true, false, "A1", "01", "64", "02", "Apprentie pâtissière", 1050, true, false,
         false, false},
        {"TC002", "BECKER", "Hugo", false, false, "A1", "99", "64", "02", "Apprenti vendeur", 1000, true, false, false,
         false},
        {"TC003", "CLAUDEL", "Inès", true, false, "N1", "01", "", "01", "Vendeuse", 1450, false, false, false, true},
        {"TC004", "DIEBOLD", "Marc", false, true, "V1", "01", "", "01", "Représentant", 2200, false, true, false,
         false},
        {"TC005", "ERHARD", "Julie", true, true, "ZZ99", "01", "", "01", "Boulangère", 1600, false, false, false,
         false},
        {"TC006", "FISCHER", "Paul", false, true, "NG", "01", "", "01", "Pâtissier", 1750, false, false, true, false},
        {"TC007", "GANGLOFF", "Anne", true, true, "N1", "01", "", "80", "Gérante", 3100, false, false, false, false},
    };
    return c;
}

int CasChargesDemoDeMatricule(const QString& Matricule)
{
    const std::vector<TCasChargesDemo>& c = CasChargesDemo();
    // The match is exact: "TC003" gives 3, and a number not in the table gives 0, which adds no
    // special line.
    for (size_t i = 0; i < c.size(); ++i)
        if (Matricule == QLatin1String(c[i].Matricule))
            return static_cast<int>(i) + 1;
    return 0;
}

// Goes from affiliation to membership to body, because only the body carries the type that chooses
// the field.
std::map<int, TAffiliationsDemo> TAdhesionsDemo::ParContrat() const
{
    std::map<int, int> types; // ADH_ID -> type of its body
    for (const TAdhesionDemo& adh : Adhesions)
        for (const TOrganismeDemo& o : Organismes)
            if (o.Id == adh.OrgId)
                types[adh.Id] = o.Type;
    std::map<int, TAffiliationsDemo> r;
    for (const TAffiliationDemo& a : Affiliations) {
        TAffiliationsDemo& c = r[a.CttId];
        const int type = types[a.AdhId];
        // Any type other than 14, 1 and 10 goes to Prevoyance. If a contract had two affiliations
        // of one kind, the later one would replace the earlier.
        int& champ = type == 14 ? c.Urssaf : type == 1 ? c.Retraite : type == 10 ? c.Impots : c.Prevoyance;
        champ = a.Id;
    }
    return r;
}

TAdhesionsDemo AdhesionsDemo(const std::vector<std::pair<int, QString>>& Etablissements,
                             const std::vector<TContratDemo>& Contrats)
{
    TAdhesionsDemo r;
    // Bodies and memberships are created in pairs and numbered from 1 on each call. With two
    // establishments, the URSSAF pairs take 1 and 2 and the shared ones 3 to 5.
    int idOrg = 0, idAdh = 0;
    std::vector<int> tous;
    for (const auto& [Etab, CodePostal] : Etablissements) {
        // These four departments share one regional label, but the body's code still follows the
        // department, such as U92.
        const bool paris = CodePostal.startsWith(u"75") || CodePostal.startsWith(u"92") || CodePostal.startsWith(u"93")
            || CodePostal.startsWith(u"94");
        const QString departement = CodePostal.left(2);
        r.Organismes.push_back({++idOrg, 14, QStringLiteral("U") + departement,
                                paris ? QStringLiteral("URSSAF Île-de-France")
                                      : QStringLiteral("URSSAF du département %1").arg(departement),
                                QStringLiteral("78861779300013"), CodePostal, QString()});
        // Uses the body just created through idOrg, so the two insertions must stay in this order.
        // The reference pads the establishment to three digits: 7 gives URS007.
        r.Adhesions.push_back({++idAdh,
                               idOrg,
                               QStringLiteral("URSSAF établissement %1").arg(Etab),
                               QStringLiteral("URS%1").arg(Etab, 3, 10, QChar(u'0')),
                               {Etab}});
        tous.push_back(Etab);
    }
    const struct
    {
        int Type;
        const char* Code;
        const char* Libelle;
        const char* Siret;
        const char* Reference;
    } communs[] = {
        {1, "G007", "AGIRC-ARRCO Malakoff Humanis", "77567003900034", "ARRCO-2024-001"},
        {10, "DGFIP", "Direction générale des finances publiques", "13000299000011", "PAS"},
        {9, "P0942", "Prévoyance et santé des salariés", "30253940400015", "PREV-SANTE-01"},
    };
    // Runs after the loop on establishments, as these memberships take the complete list in tous.
    for (const auto& c : communs) {
        r.Organismes.push_back({++idOrg, c.Type, QString::fromUtf8(c.Code), QString::fromUtf8(c.Libelle),
                                QString::fromUtf8(c.Siret), QString(), QString()});
        r.Adhesions.push_back({++idAdh, idOrg, QString::fromUtf8(c.Libelle), QString::fromUtf8(c.Reference), tous});
    }
    // One membership line each (the contract's option of the membership).
    for (const TAdhesionDemo& a : r.Adhesions)
        r.LignesAdhesion.emplace_back(a.Id, a.Id);
    int idAff = 0, idCal = 0;
    for (const TContratDemo& c : Contrats)
        for (const TAdhesionDemo& a : r.Adhesions)
            if (std::find(a.Etablissements.begin(), a.Etablissements.end(), c.EtabId) != a.Etablissements.end()) {
                // A contract gets its own establishment's URSSAF membership and the three shared
                // ones, hence four affiliations. One whose establishment is not in the list gets
                // none.
                r.Affiliations.push_back({++idAff, a.Id, c.Id});
                // The membership's id serves as the line's id here because LignesAdhesion gives
                // both the same number. Changing that numbering means changing this line too.
                r.LignesContrat.emplace_back(++idCal, a.Id, c.Id);
            }
    return r;
}
