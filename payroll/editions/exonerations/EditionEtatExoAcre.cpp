/*
 * Describes the ACRE report to the loader shared by the exemption reports: its global columns, its
 * eight lines and the contract condition. Charger picks the global or detailed form from the
 * parent's class name, packs the description into a TFamille and lets ChargementExo fill the
 * parent's table.
 */
#include "payroll/editions/exonerations/EditionEtatExoAcre.h"

#include "foundation/runtime/QELException.h"

using namespace Qt::StringLiterals;
using TDefChamp = TFormQRBaseEdition::TDefChamp;

// The parent is kept as a plain pointer and must outlive this object. Refusing null here lets the
// other methods use it untested.
TEditionEtatExoAcre::TEditionEtatExoAcre(TFormQRBase* Parent) : FParent(Parent)
{
    if (!FParent)
        throw EQELException(ClassName() + u".Create()"_s, u"La classe parente doit être assignée"_s);
}

const std::vector<TDefChamp>& TEditionEtatExoAcre::DefTableGlobale()
{
    // The loader writes by position, so these columns must follow TChampEdGlob: the fifteen
    // identity columns take 0 to 14, and Brut lands on 15, the value of cegBrut.
    static const std::vector<TDefChamp> def = [] {
        std::vector<TDefChamp> d = ChargementExo::DefIdentite();
        for (const auto& [nom, libelle] : {std::pair{"Brut", "Brut"},
                                           {"BrutAbattu", "Brut Abattu"},
                                           {"SalaireVerse", "Salaire versé"},
                                           {"Plafond", "Plafond"},
                                           {"75PPlafond", "75% du Plafond"},
                                           {"ExoPat", "Exo. Patronale"},
                                           {"ExoSal", "Exo. Salariale"},
                                           {"ExoTotale", "Exo. Totale"}})
            d.push_back({QLatin1String(nom), ftFloat, 0, false, QString::fromUtf8(libelle), QString(), false});
        return d;
    }();
    return def;
}

const std::vector<TDefChamp>& TEditionEtatExoAcre::DefTableDetaillee()
{
    return ChargementExo::DefDetaillee();
}

const TEditionEtatExoAcre::TProprietesLignes& TEditionEtatExoAcre::ProprietesLignes()
{
    // The 75% line reads the same amount as the ceiling line and multiplies it: 3000 gives 2250.
    // The total exemption adds amounts 6 and 3 of rubric 2270, which the next two lines show
    // separately, all three with the sign reversed. The employer charges line names cegEtabId only
    // as a filler, since detailed-only lines are not written to the global table.
    static const TProprietesLignes lignes{{
        {u"Brut"_s, cegBrut, u"2000"_s, 3, teIndeterminee},
        {u"Brut abattu"_s, cegBrutAbattu, u"2010"_s, 3, teIndeterminee},
        {u"Total charges patronales"_s, cegEtabId, u"5000"_s, 6, teDetaillee},
        {u"Plafond"_s, cegPlafond, u"2200"_s, 8, teIndeterminee},
        {u"Plafond 75%"_s, ceg75PPlafond, u"2200"_s, 8, teIndeterminee, false, false, false, 0.75},
        {u"Exonération totale"_s, cegExoTotale, u"2270"_s, 6, teIndeterminee, false, true, false, 0, 3},
        {u"Exonération patronale"_s, cegExoPat, u"2270"_s, 6, teIndeterminee, false, true},
        {u"Exonération salariale"_s, cegExoSal, u"2270"_s, 3, teIndeterminee, false, true},
    }};
    return lignes;
}

QString TEditionEtatExoAcre::ObtenirFiltreRubriques(int Ligne)
{
    // Lines are numbered from 1 here and from 0 in the array.
    if (Ligne < 1 || Ligne > 8)
        throw EQELException(u"TEditionEtatExoAcre.ObtenirFiltreRubriques()"_s,
                            u"La ligne %1 n'existe pas"_s.arg(Ligne));
    return ChargementExo::FiltreRubriques(ProprietesLignes()[size_t(Ligne - 1)].PlagesRubs);
}

TTypeEdition TEditionEtatExoAcre::ObtenirTypeEdition() const
{
    const QString classe = FParent->ClassName();
    if (classe == u"TFormEtatExoAcreDetaillee"_s)
        return teDetaillee;
    if (classe == u"TFormEtatExoAcreGlobale"_s)
        return teGlobale;
    return teIndeterminee;
}

void TEditionEtatExoAcre::Charger()
{
    const TTypeEdition type = ObtenirTypeEdition();
    if (type == teIndeterminee)
        throw EQELException(FParent->ClassName() + u".Charger()"_s,
                            u"L'édition demandeuse des données pour la réduction générale est inconnue"_s);
    ChargementExo::TFamille famille;
    famille.DefGlobale = &DefTableGlobale();
    // The trailing "and" is required, because the date test follows directly in the query.
    famille.ConditionContrats = u"CTT_TYPE_EXO = '17' and "_s;
    for (size_t n = 0; n < 8; ++n) {
        const TPropsLigne& l = ProprietesLignes()[n];
        // Values are matched by position, so their order matters.
        famille.Lignes[n] = {l.Libelle,     l.Champ,       l.PlagesRubs,     l.Element,        l.TypeEd,
                             l.ZeroEstNull, l.ValNegative, l.TotalSansObjet, l.Multiplicateur, l.SecondElement};
    }
    ChargementExo::Charger(*FParent, famille, type);
}

QString TEditionEtatExoAcre::ObtenirLibFiltreEtTri() const
{
    return ChargementExo::LibFiltreEtTri(*FParent->Params());
}
