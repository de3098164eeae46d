/*
 * Works out what paid leave still due will cost: balance of days by daily cost, plus social and
 * fiscal charges at the contract's own percentages. While loading, FusionnerLigne stores days,
 * costs and amounts, and FinContrat adds the two percentages. While printing, the contract
 * header's BeforePrint calls CalculerContrat, which fills FAnnees and FTotal from the current row,
 * and adds FTotal to FTotalEtab once per contract. The year lines, the contract footer and the
 * establishment footer then only read these members, so the header's handler has to run before
 * them.
 */
#include "payroll/editions/conges/EditionProvisionCp.h"

#include "console/paie/regroupements/QelCalculRegroupementPaie.h"
#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/text/QELFormater.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "reports/quickrep/QuickRep.h"

using namespace Qt::StringLiterals;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

const char* const Etiquettes[3] = {"En cours ", "N ", "N-1 "};
// Indexed like Etiquettes, ColonnesAnnee and FAnnees: 0 is the year being acquired, 1 is N, 2 is
// N-1.
const char* const Periodes[3] = {"PeriodeEnCours", "PeriodeN", "PeriodeNM1"};
// Per year: balance of days, daily cost and amount columns.
const char* const ColonnesAnnee[3][3] = {{"CpEnCoursSolde", "CoutJoursEncours", "MontantJoursEnCours"},
                                         {"CpNSolde", "CoutJoursN", "MontantJoursN"},
                                         {"CpNM1Solde", "CoutJoursNM1", "MontantJoursNM1"}};

// Seven figure columns of 92 starting at 400 end at 1044.
constexpr qreal XCode = 0, LCode = 50, XNom = 52, LNom = 180, XPeriode = 234, LPeriode = 118, XEtiquette = 354,
                LEtiquette = 44, XChiffres = 400, LChiffre = 92;
// Column numbers of the figures, in the order of the titles and of the member pointers in
// AjouterChiffres. cCout also serves as an index into FTextesTotal.
enum
{
    cJours,
    cCout,
    cMontant,
    cSociales,
    cFiscales,
    cProvCharge,
    cTotProv
};

QRectF ZoneChiffre(int Index, qreal Y = 0, qreal H = TFormRapportCP::HauteurLigne)
{
    return QRectF(XChiffres + Index * LChiffre, Y, LChiffre - 3, H);
}

// Percentages are held as 42, not 0.42, hence the factor in Taux and the division in Charges.
const Currency Cent = Currency::FromInt(100);

QString Pourcent(Currency Taux)
{
    return TFormRapportCP::Nombre(Taux, atcMonnetaire) + u" %"_s;
}

} // namespace

TEditionProvisionCp::TEditionProvisionCp(TFormQRBaseCP* Parent) : TEditionCPBase(Parent)
{ }

// Defined here, where TQelModuleInfosVariables is a complete type, which the unique_ptr member
// needs in order to delete it.
TEditionProvisionCp::~TEditionProvisionCp() = default;

// Built once and shared. Acquired and taken days are kept for N-1 only; the other two years have
// just their balance. Names used in ColonnesAnnee have to appear here.
const std::vector<TFormQRBaseEdition::TDefChamp>& TEditionProvisionCp::Colonnes()
{
    static const std::vector<TDefChamp> colonnes = [] {
        std::vector<TDefChamp> c = ColonnesIdentite();
        for (const auto& d : {
                 ColonneMontant("CpEnCoursSolde", "Solde cp en cours"),
                 ColonneMontant("CpNSolde", "Solde cp N"),
                 ColonneMontant("CpNM1Acquis", "Cp acquis N-1"),
                 ColonneMontant("CpNM1Pris", "Cp pris N-1"),
                 ColonneMontant("CpNM1Solde", "Solde cp N-1"),
                 ColonneMontant("CoutJoursEncours", "Coût aux jours en cours"),
                 ColonneMontant("CoutJoursN", "Coût aux jours N"),
                 ColonneMontant("CoutJoursNM1", "Coût aux jours NM1"),
                 ColonneMontant("MontantJoursEnCours", "Montant des jours en cours"),
                 ColonneMontant("MontantJoursN", "Montant des jours N"),
                 ColonneMontant("MontantJoursNM1", "Montant des jours NM1"),
                 ColonneMontant("PourcentCotisSoc", "Pourcentage des cotisations sociales"),
                 ColonneMontant("PourcentCotisFisc", "Porcentage des cotisations fiscales"),
             })
            c.push_back(d);
        for (const TDefChamp& d : ColonnesPeriodes())
            c.push_back(d);
        return c;
    }();
    return colonnes;
}

// A zero base gives a rate of zero instead of a division by zero, so such a contract shows no
// charges. Charges of 420 on a base of 1000 give 42000 / 1000 = 42.
Currency TEditionProvisionCp::Taux(Currency Charges, Currency Base)
{
    if (Base == Currency{})
        return {};
    // Charges × 100 is exact: one rounding, on the quotient.
    return (Charges * Cent) / Base;
}

// FusionnerLigne needs only columns 1, 2 and 10, but the same payslip lines are also handed to the
// evaluator in FinContrat, so the list should not be cut down to those three.
QString TEditionProvisionCp::ColonnesLignes() const
{
    QStringList c;
    for (int i = 1; i <= 10; ++i)
        c << u"LB_R_MT_%1"_s.arg(i);
    return c.join(u", "_s);
}

// One module serves the whole load, instead of one per contract. FinContrat passes it on as a raw
// pointer, so it has to exist from here until FinChargement.
void TEditionProvisionCp::DebutChargement()
{
    FModuleInfosVariables = std::make_unique<TQelModuleInfosVariables>(Params().BaseCPaie());
}

// Each evaluator is local to FinContrat, so none still holds the pointer when the module is
// released.
void TEditionProvisionCp::FinChargement()
{
    FModuleInfosVariables.reset();
}

// Cost lines are written straight to the row, and the day line of the same year reads its cost
// back from there. The costs must therefore come first: one that arrives after the days leaves the
// amount as already computed.
void TEditionProvisionCp::FusionnerLigne(int Rubrique, TQELMemTable& Ligne, TQELMemTable& Table)
{
    const auto mt = [&Ligne](int Colonne) { return Ligne.FieldByName(u"LB_R_MT_%1"_s.arg(Colonne))->AsCurrency(); };
    const auto ecrire = [&Table](const char* Champ, Currency Valeur) {
        Table.FieldByName(QLatin1String(Champ))->SetAsCurrency(Valeur);
    };
    int annee = -1;
    switch (Rubrique) {
    case RubCoutEnCours: ecrire("CoutJoursEncours", mt(10)); return;
    case RubCoutN: ecrire("CoutJoursN", mt(10)); return;
    case RubCoutNM1: ecrire("CoutJoursNM1", mt(10)); return;
    case RubJoursEnCours: annee = 0; break;
    case RubJoursN: annee = 1; break;
    case RubJoursNM1:
        annee = 2;
        ecrire("CpNM1Acquis", mt(1));
        ecrire("CpNM1Pris", mt(2));
        break;
    default: return;
    }
    // The year's three column names: c[0] the balance, c[1] the daily cost, c[2] the amount.
    const char* const* c = ColonnesAnnee[annee];
    // With 25 days acquired, 10.5 taken and a cost of 83.3333, the balance is 14.5 and the amount
    // 1208.33 once rounded to the cent. Taking more than was acquired gives a negative balance and
    // a negative amount.
    const Currency solde = mt(1) - mt(2);
    const Currency cout = Table.FieldByName(QLatin1String(c[1]))->AsCurrency();
    ecrire(c[0], solde);
    // The product of the two four-decimal values, then rounded to the cent.
    ecrire(c[2], QELFormater::ArrondiMonnetaire((solde * cout).ToDouble()));
}

// Runs once the contract's lines have been merged, and turns its charges into percentages of its
// gross base. The charges come from the evaluator, not from the leave rubrics.
void TEditionProvisionCp::FinContrat(int CttId)
{
    TQELMemTable& table = Table();
    // Also makes the contract's row the current one, which Edit below relies on; a contract
    // without a row is skipped before an evaluator is built.
    if (!table.Locate(u"CttId"_s, CttId))
        return;
    // The contract's lines are still the only ones the filter shows.
    const auto evaluateur = std::make_unique<TQelCalculRegroupementPaie>(
        KbmLigneBulletin(), KbmCtt(), KbmEtab(), nullptr, nullptr, FModuleInfosVariables.get(), Params().BaseCPaie());
    const TPeriode& periode = Params().Periode();
    // Evaluates one named total over the report's period, for example the two-line formula
    // "@PERIODE" then "R[CHARGES_SOCIALES]".
    const auto calculer = [&](const QString& Code) {
        return evaluateur->Calculer(u"@PERIODE\r\nR["_s + Code + u']', periode, CttId);
    };
    // All three figures are obtained before Edit, so an exception during evaluation does not leave
    // the row open for writing.
    const Currency base = calculer(u"BASE_BRUTE_SS_PERIODE"_s);
    const Currency sociales = calculer(u"CHARGES_SOCIALES"_s);
    const Currency fiscales = calculer(u"CHARGES_FISCALES"_s);
    table.Edit();
    table.FieldByName(u"PourcentCotisSoc"_s)->SetAsCurrency(Taux(sociales, base));
    table.FieldByName(u"PourcentCotisFisc"_s)->SetAsCurrency(Taux(fiscales, base));
    table.Post();
}

// Montant is taken as given and not recomputed from Jours and Cout, which lets a total be passed
// without a cost. For 1000 at 42 and 10 percent: 420 social, 100 fiscal, 520 of charges and 1520
// in all. The braces assign by position, in the order of TProvision's fields.
TFormEditionProvisionCP::TProvision TFormEditionProvisionCP::Charges(Currency Jours, Currency Cout, Currency Montant,
                                                                     Currency PctSociale, Currency PctFiscale)
{
    TProvision p{Jours, Cout, Montant, (Montant * PctSociale) / Cent, (Montant * PctFiscale) / Cent, {}, {}};
    p.ProvCharge = p.Sociales + p.Fiscales;
    p.TotProv = p.Montant + p.ProvCharge;
    return p;
}

// The table is filled first; the temporary loader is gone by the time the bands are built, so
// printing draws on the table alone.
void TFormEditionProvisionCP::Charger()
{
    TEditionProvisionCp(this).Charger();
    ConstruireRapport(QPageLayout::Landscape);
}

void TFormEditionProvisionCP::QuickRepBeforePrint(TQuickRep& Rapport, bool& /*Imprimer*/)
{
    CommencerImpression(u"Edition du solde des provisions de congés payés"_s,
                        u"Edition détaillée des provisions de congés payés"_s,
                        u"Edition des provisions de congés payés sur N-1"_s);
    Rapport.SetTitre(Titre());
    // The counting state is cleared for each run. When the same report is printed twice, a key
    // left over from the first run could keep a contract out of the establishment's total, or old
    // totals could be carried over.
    FContratCompte.clear();
    FEtabCompte = -1;
    FTotalEtab = {};
    const bool detail = EnDetail();
    FPeriodeTitre->SetVisible(detail);
    MarquerTotaux(FTextesTotal);
}

void TFormEditionProvisionCP::ConstruireEntete(qreal Largeur)
{
    TQRBande& entete = Rapport().AjouterBande(rbEntetePage, 94);
    entete.BeforePrint = [this](TQRBande&, bool&) { MarquerEntetePage(); };
    AjouterHautEntete(entete, Largeur);
    const qreal y = 62;
    AjouterLibelle(entete, QRectF(XCode, y, LCode, 24), u"Code"_s, 8, true);
    AjouterLibelle(entete, QRectF(XNom, y, LNom, 24), u"Nom - Prénom"_s, 8, true);
    FPeriodeTitre = &AjouterLibelle(entete, QRectF(XPeriode, y, LPeriode, 24), u"Période"_s, 8, true);
    // In the order of the column enum; each title is placed by its index, as the figures are.
    const char* const titres[7] = {"Jours",
                                   "Coût  journalier",
                                   "Montant",
                                   "Charges sociales",
                                   "Charges fiscales",
                                   "Montant prov./charges",
                                   "Total provisions"};
    for (int i = 0; i < 7; ++i)
        AjouterLibelle(entete, ZoneChiffre(i, y, 24), QString::fromUtf8(titres[i]), 7, true, Qt::AlignRight)
            .RetourLigne = true;
    entete.Ajouter<TQRForme>(QRectF(0, 88, Largeur, 2), fqLigneHorizontale);
}

// Valeurs is read at each print, so it has to point to a member such as FTotal. With AvecCout
// false the result has six entries instead of seven, and positions after cJours no longer match
// the column enum.
std::vector<TQRTexteControle*> TFormEditionProvisionCP::AjouterChiffres(TQRBande& Bande, qreal Y,
                                                                        const TProvision* Valeurs, bool AvecCout)
{
    Currency TProvision::*const champs[7] = {&TProvision::Jours,    &TProvision::Cout,     &TProvision::Montant,
                                             &TProvision::Sociales, &TProvision::Fiscales, &TProvision::ProvCharge,
                                             &TProvision::TotProv};
    std::vector<TQRTexteControle*> c;
    for (int i = 0; i < 7; ++i) {
        // The column stays blank and the others keep their place, since the zone depends on i. An
        // establishment's total mixes contracts, so it has no daily cost to show.
        if (i == cCout && !AvecCout)
            continue;
        Currency TProvision::*champ = champs[i];
        c.push_back(&AjouterTexte(
            Bande, ZoneChiffre(i, Y),
            [Valeurs, champ](TQuickRep&) -> QString { return Nombre(Valeurs->*champ, atcMonnetaire); }, 8, false,
            Qt::AlignRight));
    }
    return c;
}

// Rebuilds FAnnees and FTotal from the current row. In the N-1 mode the loop starts at 2, so the
// two other years stay at the zero set on entry and the total is that of N-1 alone.
void TFormEditionProvisionCP::CalculerContrat()
{
    FAnnees = {};
    FPctSociale = Montant(u"PourcentCotisSoc"_s);
    FPctFiscale = Montant(u"PourcentCotisFisc"_s);
    for (int a = EnNM1() ? 2 : 0; a < 3; ++a) {
        const char* const* c = ColonnesAnnee[a];
        FAnnees[size_t(a)] = Charges(Montant(QLatin1String(c[0])), Montant(QLatin1String(c[1])),
                                     Montant(QLatin1String(c[2])), FPctSociale, FPctFiscale);
    }
    FTotal = {};
    // Only days and amounts are added: 5 days at 100 and 10 at 90 give 15 days and 1400. The
    // charges follow from that sum below, and the cost is left at zero outside the N-1 mode
    // because the years have different ones.
    for (const TProvision& p : FAnnees) {
        FTotal.Jours = FTotal.Jours + p.Jours;
        FTotal.Montant = FTotal.Montant + p.Montant;
    }
    // On the total amount, not summed from the years.
    FTotal = Charges(FTotal.Jours, EnNM1() ? FAnnees[2].Cout : Currency{}, FTotal.Montant, FPctSociale, FPctFiscale);
}

void TFormEditionProvisionCP::ConstruireContrat(qreal Largeur)
{
    TQuickRep& r = Rapport();
    TQRGroupe& etab = r.AjouterGroupe(20, [this](TQuickRep&) { return QVariant(Entier(u"EtabId"_s)); });
    etab.NouvellePage = true;
    etab.Reimprimer = true;
    etab.Couleur = CouleurGroupe();
    // This header is reprinted on the following pages of the same establishment. Clearing the
    // total only when the identifier changes keeps the contracts already counted on earlier pages.
    etab.BeforePrint = [this](TQRBande&, bool&) {
        const int id = Entier(u"EtabId"_s);
        if (id != FEtabCompte) {
            FEtabCompte = id;
            FTotalEtab = {};
        }
    };
    AjouterLibelle(etab, QRectF(0, 3, 100, 14), u"Etablissement :"_s, 9, true);
    AjouterTexte(
        etab, QRectF(104, 3, Largeur - 200, 14),
        [this](TQuickRep&) -> QString { return Texte(u"EtabMatricule"_s) + u' ' + Texte(u"EtabLibelle"_s); }, 9, true);
    AjouterTexte(
        etab, QRectF(Largeur - 90, 3, 88, 14),
        [this](TQuickRep&) -> QString { return Suite() ? u"(Suite)"_s : QString(); }, 8, false, Qt::AlignRight);

    TQRGroupe& contrat = r.AjouterGroupe(HauteurLigne + 2, [this](TQuickRep&) {
        return QVariant(QString(Texte(u"SalId"_s) + u'|' + Texte(u"CttId"_s)));
    });
    contrat.Reimprimer = true;
    // Shared by the contract's header and footer, so that both print or neither does. It reads
    // what CalculerContrat left, which must have run for the current row. Days without a cost
    // still count: 3 days and an amount of 0 give 3, and the contract prints.
    const auto imprime = [this] {
        return EnNM1() ? FAnnees[2].Jours + FAnnees[2].Montant != Currency{}
                       : FTotal.Jours + FTotal.Montant != Currency{};
    };
    contrat.BeforePrint = [this, imprime](TQRBande&, bool& Imprimer) {
        CalculerContrat();
        // The separator keeps pairs apart that would otherwise read alike: 1 and 23 give "1|23",
        // 12 and 3 give "12|3".
        const QString cle = Texte(u"SalId"_s) + u'|' + Texte(u"CttId"_s);
        // The header can come back for the same contract on a new page; comparing the key stops it
        // from being added to the establishment twice.
        if (cle != FContratCompte) {
            FContratCompte = cle;
            FTotalEtab.Jours = FTotalEtab.Jours + FTotal.Jours;
            FTotalEtab.Montant = FTotalEtab.Montant + FTotal.Montant;
            FTotalEtab.Sociales = FTotalEtab.Sociales + FTotal.Sociales;
            FTotalEtab.Fiscales = FTotalEtab.Fiscales + FTotal.Fiscales;
            FTotalEtab.ProvCharge = FTotalEtab.ProvCharge + FTotal.ProvCharge;
            FTotalEtab.TotProv = FTotalEtab.TotProv + FTotal.TotProv;
        }
        Imprimer = imprime();
    };
    AjouterTexte(
        contrat, QRectF(XCode, 1, LCode, HauteurLigne),
        [this](TQuickRep&) -> QString { return Texte(u"SalMatricule"_s); }, 8, true);
    AjouterTexte(
        contrat, QRectF(XNom, 1, LNom, HauteurLigne),
        [this](TQuickRep&) -> QString { return Texte(u"SalNom"_s) + u' ' + Texte(u"SalPrenom"_s); }, 8, true);
    // The label shares the column with its rate: it starts 8 units in, while the rate is aligned
    // on the right edge.
    AjouterLibelle(contrat, ZoneChiffre(cSociales, 1).translated(8, 0), u"% CS"_s, 7);
    AjouterTexte(
        contrat, ZoneChiffre(cSociales, 1), [this](TQuickRep&) -> QString { return Pourcent(FPctSociale); }, 8, false,
        Qt::AlignRight)
        .SetNom(u"QRLabelPctS"_s);
    AjouterLibelle(contrat, ZoneChiffre(cFiscales, 1).translated(8, 0), u"%CF"_s, 7);
    AjouterTexte(
        contrat, ZoneChiffre(cFiscales, 1), [this](TQuickRep&) -> QString { return Pourcent(FPctFiscale); }, 8, false,
        Qt::AlignRight)
        .SetNom(u"QRLabelPctF"_s);

    // The year lines, in the detailed mode, each with days still due.
    TQRBande& detail = r.AjouterBande(rbDetail, 3 * HauteurLigne);
    std::vector<TLigneAnnee> lignes;
    for (int a = 0; a < 3; ++a) {
        TLigneAnnee l;
        // Tests the days alone, at print time, so a year with a negative balance shows and one
        // whose days are all taken does not.
        l.Visible = [this, a] { return EnDetail() && FAnnees[size_t(a)].Jours != Currency{}; };
        l.Controles.push_back(&AjouterTexte(
            detail, QRectF(XPeriode, 0, LPeriode, HauteurLigne),
            [this, a](TQuickRep&) -> QString { return Texte(QLatin1String(Periodes[a])); }, 8));
        l.Controles.push_back(&AjouterLibelle(detail, QRectF(XEtiquette, 0, LEtiquette, HauteurLigne),
                                              QString::fromUtf8(Etiquettes[a]), 8));
        // CalculerContrat overwrites the array in place, so these addresses stay valid from one
        // contract to the next.
        for (TQRTexteControle* t : AjouterChiffres(detail, 0, &FAnnees[size_t(a)], true))
            l.Controles.push_back(t);
        lignes.push_back(std::move(l));
    }
    RendreLignesVariables(detail, std::move(lignes));

    TQRBande& total = contrat.Pied(HauteurLigne + 2);
    // Nothing is computed here: FTotal still holds what the contract header's handler put there.
    total.BeforePrint = [this, imprime](TQRBande&, bool& Imprimer) {
        FTotalEtiquette->SetVisible(EnDetail());
        Imprimer = imprime();
    };
    FTotalEtiquette = &AjouterLibelle(total, QRectF(XEtiquette, 1, LEtiquette, HauteurLigne), u"Total "_s, 8);
    // Built with the cost column, so that positions match the column enum and cCout below finds
    // the cost.
    FTextesTotal = AjouterChiffres(total, 1, &FTotal, true);
    // The daily cost of a total is the N-1 year's, in the N-1 mode only.
    FTextesTotal[cCout]->OnPrint = [this](TQRTexteControle&, QString& Valeur) {
        // Blanks the text, where the zero cost of a several-year total would otherwise print as a
        // figure.
        if (!EnNM1())
            Valeur.clear();
    };
    total.Enfant(4);

    // Prints the sums gathered by the contract headers, so its figures equal the contract totals
    // added up, without a fresh rounding on the establishment's amount.
    TQRBande& totalEtab = etab.Pied(20);
    totalEtab.Couleur = CouleurGroupe();
    AjouterLibelle(totalEtab, QRectF(XNom, 3, LNom + LPeriode, 14), u"Total établissement "_s, 9, true);
    for (TQRTexteControle* t : AjouterChiffres(totalEtab, 3, &FTotalEtab, false))
        t->Police.setBold(true);
}
