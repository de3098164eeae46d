#include "payroll/editions/journal/CellulesJournalSalaire.h"

#include "foundation/runtime/QELException.h"

using namespace SommesRubriques;

namespace {

// The rubric ranges of line 3's and 4's column 2 (the capped bases).
Currency PlafondSS(const TLignesRubriques& L, int Col)
{
    return SommeFourchette(L, Col, 2200, 2232) + SommeFourchette(L, Col, 2234, 2234)
        + SommeFourchette(L, Col, 2238, 2242) + SommeFourchette(L, Col, 2244, 2249)
        + SommeFourchette(L, Col, 2251, 2299) + SommeRubriques(L, Col, {2332, 2334, 2336, 2345});
}

Currency Absolu(Currency C)
{
    return C < Currency{} ? -C : C;
}

const Currency Cent = Currency::FromInt(100);

void Ligne1(const TLignesRubriques& L, TCellulesJournal& C)
{
    C.SetCellule(1, 1, SommeFourchette(L, clBase, 2000, 2009));
    C.SetCellule(1, 2, SommeFourchette(L, clSalarial, 100, 119));
    C.SetCellule(1, 3, SommeFourchette(L, clSalarial, 500, 543));
    C.SetCellule(1, 4,
                 SommeFourchette(L, clSalarial, 0, 1999) - SommeFourchette(L, clSalarial, 100, 119)
                     - SommeFourchette(L, clSalarial, 500, 543));
    C.SetCellule(1, 5, SommeFourchette(L, clSalarial, 2000, 2009));
    C.SetCellule(1, 6, Currency{});
    C.SetCellule(1, 7, SommeFourchette(L, clSalarial, 3145, 3146) + SommeFourchette(L, clSalarial, 4145, 4146));
    C.SetCellule(1, 8, SommeFourchette(L, clPatronal, 3145, 3146) + SommeFourchette(L, clPatronal, 4145, 4146));
    C.SetCellule(1, 9, SommeFourchette(L, clSalarial, 5100, 5100));
    C.SetCellule(1, 10,
                 SommePositifsFourchette(L, clSalarial, 6000, 6550) + SommePositifsFourchette(L, clSalarial, 6556, 8999)
                     - SommePositifsFourchette(L, clSalarial, 6900, 6909));
    C.SetCellule(1, 11,
                 SommeNegatifsFourchette(L, clSalarial, 6000, 8999) - SommeNegatifsFourchette(L, clSalarial, 6900, 6909)
                     - SommePositifsFourchette(L, clSalarial, 6551, 6555));
    C.SetCellule(1, 12, SommeFourchette(L, clSalarial, 6900, 6909));
    C.SetCellule(1, 13, SommeFourchette(L, clNet, 9950, 9950));
}

void Ligne2(const TLignesRubriques& L, TCellulesJournal& C)
{
    C.SetCellule(2, 1, SommeBaseBruteSS(L, clBase));
    C.SetCellule(2, 2, SommeBasePlafondSS(L, clBase));
    Currency chomage = PremiereValeurFourchettes(L, clBase, {Fourchette(2600, 2608), Fourchette(2610, 2999)});
    if (chomage == Currency{})
        chomage = PremiereValeurFourchette(L, clMontant4, 2900, 2999);
    C.SetCellule(2, 3, chomage);
    Currency t1 = PremiereValeurFourchette(L, clBase, 3100, 3299);
    if (t1 == Currency{})
        t1 = PremiereValeurFourchette(L, clBase, 3400, 3499);
    C.SetCellule(2, 4, t1);
    C.SetCellule(2, 5, PremiereValeurFourchette(L, clBase, 3300, 3399));
    C.SetCellule(2, 6, PremiereValeurFourchette(L, clSalarial, 3500, 3899));
    C.SetCellule(2, 7, PremiereValeurFourchettes(L, clBase, {Fourchette(4200, 4299)}));
    C.SetCellule(2, 8, PremiereValeurFourchettes(L, clBase, {Fourchette(4300, 4399)}));
    C.SetCellule(2, 9, PremiereValeurFourchette(L, clSalarial, 4800, 4899));
    C.SetCellule(2, 10, PremiereValeurFourchette(L, clBase, 4910, 4999));
    C.SetCellule(2, 11,
                 SommeRubriques(L, clBase, {5231, 5232, 5233}) + PremiereValeurRubriques(L, clBase, {5080, 5200})
                     + PremiereValeurRubriques(L, clBase, {5081, 5082, 5201, 5202, 5203}));
    C.SetCellule(2, 12,
                 PremiereValeurRubriques(L, clBase, {5220})
                     + PremiereValeurRubriques(L, clBase, {5221, 5222, 5223, 5225})
                     + SommeRubriques(L, clBase, {5231, 5232, 5233}));
    C.SetCellule(2, 13,
                 SommeFourchette(L, clPatronal, 2196, 2197) + SommeFourchette(L, clPatronal, 2480, 2492)
                     + SommeFourchette(L, clPatronal, 2495, 2499) + SommeFourchette(L, clPatronal, 2550, 2552)
                     + SommeFourchette(L, clPatronal, 2560, 2560) + SommeFourchette(L, clPatronal, 2561, 2563)
                     + SommeFourchette(L, clPatronal, 2565, 2566) + SommeFourchette(L, clPatronal, 2571, 2573)
                     + SommeRubrique(L, clPatronal, 2576));
}

// Columns 3 to 10 of lines 3 and 4, on the employee's or the employer's amount.
void Colonnes3A10(const TLignesRubriques& L, int Col, int Ligne, TCellulesJournal& C)
{
    C.SetCellule(Ligne, 3, SommeFourchette(L, Col, 2210, 2210) + SommeFourchette(L, Col, 2600, 2999));
    if (Ligne == 3)
        C.SetCellule(Ligne, 4,
                     SommeFourchette(L, Col, 3100, 3144) + SommeFourchette(L, Col, 3148, 3299)
                         + SommeFourchette(L, Col, 3400, 3499));
    else
        C.SetCellule(Ligne, 4, SommeFourchette(L, Col, 3100, 3299) + SommeFourchette(L, Col, 3400, 3499));
    C.SetCellule(Ligne, 5, SommeFourchette(L, Col, 3300, 3399));
    C.SetCellule(Ligne, 6, SommeFourchette(L, Col, 3500, 3899));
    C.SetCellule(Ligne, 7, SommeFourchette(L, Col, 4110, 4144) + SommeFourchette(L, Col, 4146, 4299));
    C.SetCellule(Ligne, 8, SommeFourchette(L, Col, 4300, 4399));
    C.SetCellule(Ligne, 9, SommeFourchette(L, Col, 4500, 4899));
    C.SetCellule(Ligne, 10, SommeFourchette(L, Col, 4910, 4999));
}

// Line 3's and 4's column 1 share all but their last terms.
Currency BruteSSCommune(const TLignesRubriques& L, int Col)
{
    return SommeFourchette(L, Col, 2100, 2195) + SommeRubrique(L, Col, 2199) + SommeRubrique(L, Col, 2233)
        + SommeFourchette(L, Col, 2235, 2237) + SommeRubrique(L, Col, 2243) + SommeRubrique(L, Col, 2250)
        + SommeRubrique(L, Col, 2331) + SommeRubrique(L, Col, 2333) + SommeRubrique(L, Col, 2335)
        + SommeRubrique(L, Col, 2344);
}

void Ligne3(const TLignesRubriques& L, TCellulesJournal& C)
{
    C.SetCellule(
        3, 1, BruteSSCommune(L, clSalarial) + SommeRubrique(L, clSalarial, 2350) + SommeRubrique(L, clSalarial, 2457));
    C.SetCellule(3, 2, PlafondSS(L, clSalarial));
    Colonnes3A10(L, clSalarial, 3, C);
    const Currency base = SommeRubriques(L, clBase, {5231, 5232, 5233});
    const Currency tauxCsg = PremiereValeurFourchettes(L, clTaux, {Fourchette(5080, 5082)})
        + PremiereValeurFourchettes(L, clTaux, {Fourchette(5200, 5202)});
    C.SetCellule(3, 11,
                 base * tauxCsg / Cent - SommeRubriques(L, clSalarial, {5080, 5081, 5082, 5200, 5201, 5202, 5203}));
    const Currency tauxCrds = PremiereValeurFourchettes(L, clTaux, {Fourchette(5220, 5223)});
    C.SetCellule(3, 12, base * tauxCrds / Cent - SommeRubriques(L, clSalarial, {5095, 5220, 5221, 5222, 5223, 5225}));
    C.SetCellule(3, 13, SommeFourchette(L, clSalarial, 5000, 5000));
}

void Ligne4(const TLignesRubriques& L, TCellulesJournal& C)
{
    C.SetCellule(4, 1,
                 BruteSSCommune(L, clPatronal) + SommeFourchette(L, clPatronal, 2350, 2350)
                     + SommeFourchette(L, clPatronal, 2493, 2494));
    C.SetCellule(4, 2, PlafondSS(L, clPatronal));
    Colonnes3A10(L, clPatronal, 4, C);
    C.SetCellule(4, 11, Absolu(SommeRubriques(L, clPatronal, {5080, 5081, 5082, 5200, 5201, 5202})));
    C.SetCellule(4, 12, Absolu(SommeRubriques(L, clPatronal, {5095, 5220, 5221, 5222, 5223})));
    C.SetCellule(4, 13, SommeFourchette(L, clPatronal, 5000, 5000));
}

} // namespace

void TCellulesJournal::Verifier(int Ligne, int Colonne)
{
    if (Ligne < 1 || Ligne > NbLignes || Colonne < 1 || Colonne > NbColonnes)
        throw EQELException(QStringLiteral("TCellulesJournal.Cellule()"),
                            QStringLiteral("La cellule L%1C%2 n'existe pas").arg(Ligne).arg(Colonne));
}

Currency TCellulesJournal::Cellule(int Ligne, int Colonne) const
{
    Verifier(Ligne, Colonne);
    return FCellules[size_t(Ligne - 1)][size_t(Colonne - 1)];
}

void TCellulesJournal::SetCellule(int Ligne, int Colonne, Currency Montant)
{
    Verifier(Ligne, Colonne);
    FCellules[size_t(Ligne - 1)][size_t(Colonne - 1)] = Montant;
}

void TCellulesJournal::Ajouter(const TCellulesJournal& Autres)
{
    for (size_t l = 0; l < FCellules.size(); ++l)
        for (size_t c = 0; c < FCellules[l].size(); ++c)
            FCellules[l][c] = FCellules[l][c] + Autres.FCellules[l][c];
}

TCellulesJournal TCellulesJournal::Calculer(const TLignesRubriques& Lignes)
{
    TCellulesJournal c;
    Ligne1(Lignes, c);
    Ligne2(Lignes, c);
    Ligne3(Lignes, c);
    Ligne4(Lignes, c);
    return c;
}

QString TCellulesJournal::Texte(Currency Montant, bool ZeroVisible)
{
    if (Montant == Currency{} && !ZeroVisible)
        return QString();
    return Format(QStringLiteral("%.2n"), {Montant.Arrondi(2)});
}
