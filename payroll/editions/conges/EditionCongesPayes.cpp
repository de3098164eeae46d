/*
 * Produces the paid-leave balance report, from the merging of day rubrics into table columns to
 * the bands of the printed page. TEditionCongesPayes fills the form's table, then TFormEditionCP
 * builds its bands over it. The bands are built once with callbacks that run during printing: they
 * read the current row into FJours and FGlobal, which the texts then format. The same bands serve
 * the detailed, balance and N-1 modes, with controls shown or hidden according to the mode. The
 * Construire methods must run before QuickRepBeforePrint, which uses the control pointers they
 * store.
 */
#include "payroll/editions/conges/EditionCongesPayes.h"

#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "reports/quickrep/QuickRep.h"

#include <memory>

using namespace Qt::StringLiterals;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

// The day columns of each year, acquired, taken and balance.
const char* const ColonnesJours[3][3] = {{"CpEnCoursAcquis", "CpEnCoursPris", "CpEnCoursSolde"},
                                         {"CpNAcquis", "CpNPris", "CpNSolde"},
                                         {"CpNM1Acquis", "CpNM1Pris", "CpNM1Solde"}};
// Both arrays follow the year order of ColonnesJours, because one index selects the columns, the
// period text and the label of a year.
const char* const ColonnesPeriodes[3] = {"PeriodeEnCours", "PeriodeN", "PeriodeNM1"};
const char* const Etiquettes[3] = {"En cours ", "N ", "N-1 "};

// The columns of the page, left edge and width.
struct TColonne
{
    qreal X;
    qreal L;
};
// Header, contract, year and total bands share these positions, which keeps their columns aligned.
// Gaps of 2 to 4 separate them, and the last one ends at 634 + 84 = 718.
constexpr TColonne Code{0, 55}, Nom{58, 130}, Prenom{190, 100}, Periode{293, 120}, Etiquette{415, 48}, Acquis{466, 80},
    Pris{550, 80}, Solde{634, 84};

QRectF Zone(const TColonne& C, qreal Y = 0, qreal H = TFormRapportCP::HauteurLigne)
{
    return QRectF(C.X, Y, C.L, H);
}

} // namespace

// Built on the first call and kept, as the returned reference requires. The order is ten identity
// columns, nine amounts, then three period texts.
const std::vector<TFormQRBaseEdition::TDefChamp>& TEditionCongesPayes::Colonnes()
{
    static const std::vector<TDefChamp> colonnes = [] {
        std::vector<TDefChamp> c = ColonnesIdentite();
        for (const auto& d : {ColonneMontant("CpEnCoursAcquis", "Cp acquis en cours"),
                              ColonneMontant("CpEnCoursPris", "Cp pris en cours"),
                              ColonneMontant("CpEnCoursSolde", "Solde cp en cours"),
                              ColonneMontant("CpNAcquis", "Cp acquis N"), ColonneMontant("CpNPris", "Cp pris N"),
                              ColonneMontant("CpNSolde", "Solde cp N"), ColonneMontant("CpNM1Acquis", "Cp acquis N-1"),
                              ColonneMontant("CpNM1Pris", "Cp pris N-1"), ColonneMontant("CpNM1Solde", "Solde cp N-1")})
            c.push_back(d);
        // Here the name means the inherited function; in TFormEditionCP it means the array of
        // column names above.
        for (const TDefChamp& d : ColonnesPeriodes())
            c.push_back(d);
        return c;
    }();
    return colonnes;
}

// Rubrics 9973, 9953 and 9963 go to years 0, 1 and 2; others leave the amounts as they are. Values
// are assigned, not added, so a second line of the same rubric replaces the first. With 25
// acquired and 10 taken, the balance written is 15.
void TEditionCongesPayes::FusionnerLigne(int Rubrique, TQELMemTable& Ligne, TQELMemTable& Table)
{
    int annee = -1;
    if (Rubrique == RubJoursEnCours)
        annee = 0;
    else if (Rubrique == RubJoursN)
        annee = 1;
    else if (Rubrique == RubJoursNM1)
        annee = 2;
    if (annee < 0)
        return;
    const Currency acquis = Ligne.FieldByName(u"LB_R_MT_1"_s)->AsCurrency();
    const Currency pris = Ligne.FieldByName(u"LB_R_MT_2"_s)->AsCurrency();
    Table.FieldByName(QLatin1String(ColonnesJours[annee][0]))->SetAsCurrency(acquis);
    Table.FieldByName(QLatin1String(ColonnesJours[annee][1]))->SetAsCurrency(pris);
    Table.FieldByName(QLatin1String(ColonnesJours[annee][2]))->SetAsCurrency(acquis - pris);
}

// The loader is a temporary that is gone before the report is built; the rows remain because they
// are in the form's own table. If loading raises because nothing is to be printed, no report is
// built.
void TFormEditionCP::Charger()
{
    TEditionCongesPayes(this).Charger();
    ConstruireRapport(QPageLayout::Portrait);
}

// Adapts the bands to the mode before each print. The group colour, the total's lines and the
// period title belong to the detailed mode, while the header and establishment lines belong to the
// other modes. Both states are set explicitly, so a change of mode between two prints leaves
// nothing behind.
void TFormEditionCP::QuickRepBeforePrint(TQuickRep& Rapport, bool& /*Imprimer*/)
{
    CommencerImpression(u"Edition du solde de jours de congés payés"_s,
                        u"Edition détaillée des jours de congés payés"_s,
                        u"Edition des jours de congés payés sur N-1"_s);
    Rapport.SetTitre(Titre());
    const bool detail = EnDetail();
    FBandeTotal->Couleur = detail ? CouleurGroupe() : QColor();
    for (TQRForme* l : FLignesTotal)
        l->SetVisible(detail);
    FLigneEntete->SetVisible(!detail);
    FLignePiedEtab->SetVisible(!detail);
    FEspace->SetHauteur(detail ? 2 : 0);
    FPeriodeTitre->SetVisible(detail);
    // The look of the employee code, copied to the other total labels.
    MarquerTotaux(FTextesTotal);
}

void TFormEditionCP::ConstruireEntete(qreal Largeur)
{
    TQRBande& entete = Rapport().AjouterBande(rbEntetePage, 100);
    entete.BeforePrint = [this](TQRBande&, bool&) { MarquerEntetePage(); };
    AjouterHautEntete(entete, Largeur);
    const qreal y = 62;
    AjouterLibelle(entete, Zone(Code, y), u"Code"_s, 8, true);
    AjouterLibelle(entete, Zone(Nom, y), u"Nom"_s, 8, true);
    AjouterLibelle(entete, Zone(Prenom, y), u"Prénom"_s, 8, true);
    FPeriodeTitre = &AjouterLibelle(entete, Zone(Periode, y), u"Période"_s, 8, true);
    AjouterLibelle(entete, Zone(Acquis, y), u"Acquis"_s, 8, true, Qt::AlignRight);
    AjouterLibelle(entete, Zone(Pris, y), u"Pris"_s, 8, true, Qt::AlignRight);
    AjouterLibelle(entete, Zone(Solde, y), u"Solde"_s, 8, true, Qt::AlignRight);
    FLigneEntete = &entete.Ajouter<TQRForme>(QRectF(0, 78, Largeur, 2), fqLigneHorizontale);
    AjouterLibelle(entete, QRectF(0, 84, 100, 14), u"Etablissement :"_s, 9, true);
    // Read from the current row as the page prints. The establishment group starts a new page at
    // each change, so one page header names one establishment.
    AjouterTexte(
        entete, QRectF(104, 84, Largeur - 200, 14),
        [this](TQuickRep&) -> QString { return Texte(u"EtabMatricule"_s) + u' ' + Texte(u"EtabLibelle"_s); }, 9, true);
    AjouterTexte(
        entete, QRectF(Largeur - 90, 84, 90, 14),
        [this](TQuickRep&) -> QString { return Suite() ? u"(Suite)"_s : QString(); }, 8, false, Qt::AlignRight);
}

// Clears FGlobal as well, so that the sums in CalculerTotal start from zero for each contract.
void TFormEditionCP::LireContrat()
{
    for (size_t a = 0; a < 3; ++a)
        FJours[a] = {Montant(QLatin1String(ColonnesJours[a][0])), Montant(QLatin1String(ColonnesJours[a][1])),
                     Montant(QLatin1String(ColonnesJours[a][2]))};
    FGlobal = {};
}

// Reads the row again before adding, because the N-1 branch changes FJours. Balances of 5, 10 and
// 2 for the current year, N and N-1 give a total of 17, but 2 in the N-1 mode, where the N-1
// figures replace the sums.
void TFormEditionCP::CalculerTotal()
{
    LireContrat();
    for (const TJours& j : FJours) {
        FGlobal.Acquis = FGlobal.Acquis + j.Acquis;
        FGlobal.Pris = FGlobal.Pris + j.Pris;
        FGlobal.Solde = FGlobal.Solde + j.Solde;
    }
    if (EnNM1()) {
        FJours[aEnCours].Acquis = {};
        FGlobal = FJours[aNM1];
    }
}

void TFormEditionCP::ConstruireContrat(qreal Largeur)
{
    TQuickRep& r = Rapport();
    const auto nombre = [](Currency c) { return Nombre(c, atcNumerique); };

    // One page run per establishment, its line on top of the footer.
    TQRGroupe& etab = r.AjouterGroupe(0, [this](TQuickRep&) { return QVariant(Entier(u"EtabId"_s)); });
    // The group header has no height: it serves to break the page, and the page header shows the
    // establishment.
    etab.NouvellePage = true;
    etab.Reimprimer = true;
    TQRBande& piedEtab = etab.Pied(1);
    FLignePiedEtab = &piedEtab.Ajouter<TQRForme>(QRectF(0, 0, Largeur, 1), fqLigneHorizontale);

    // One group per contract: the pair, never a sum of the two identifiers.
    TQRGroupe& contrat = r.AjouterGroupe(
        HauteurLigne, [this](TQuickRep&) { return QVariant(QString(Texte(u"SalId"_s) + u'|' + Texte(u"CttId"_s))); });
    contrat.Reimprimer = true;
    // Fills FJours for the year lines that follow, so the reading must stay even in the modes
    // where this band is not printed. The test looks at acquired and taken days rather than the
    // balance: 5 acquired and 5 taken still print.
    contrat.BeforePrint = [this](TQRBande&, bool& Imprimer) {
        LireContrat();
        bool jours = false;
        for (const TJours& j : FJours)
            jours = jours || j.Acquis != Currency{} || j.Pris != Currency{};
        Imprimer = EnDetail() && jours;
    };
    AjouterTexte(
        contrat, Zone(Code), [this](TQuickRep&) -> QString { return Texte(u"SalMatricule"_s); }, 8, true);
    AjouterTexte(
        contrat, Zone(Nom), [this](TQuickRep&) -> QString { return Texte(u"SalNom"_s); }, 8, true);
    AjouterTexte(
        contrat, Zone(Prenom), [this](TQuickRep&) -> QString { return Texte(u"SalPrenom"_s); }, 8, true);

    // The year lines, in the detailed mode, each when it has days acquired or taken.
    TQRBande& detail = r.AjouterBande(rbDetail, 3 * HauteurLigne);
    std::vector<TLigneAnnee> lignes;
    // The callbacks run long after this loop has ended, so they capture the year index and the
    // formatter by value; a reference to either would dangle.
    for (int a = 0; a < 3; ++a) {
        TLigneAnnee l;
        // The same condition per year as the contract header has for the three together, so a
        // printed header has at least one year line under it.
        l.Visible = [this, a] {
            const TJours& j = FJours[size_t(a)];
            return EnDetail() && (j.Acquis != Currency{} || j.Pris != Currency{});
        };
        l.Controles.push_back(&AjouterTexte(
            detail, Zone(Periode),
            [this, a](TQuickRep&) -> QString { return Texte(QLatin1String(ColonnesPeriodes[a])); }, 8));
        l.Controles.push_back(&AjouterLibelle(detail, Zone(Etiquette), QString::fromUtf8(Etiquettes[a]), 8));
        l.Controles.push_back(&AjouterTexte(
            detail, Zone(Acquis), [this, a, nombre](TQuickRep&) -> QString { return nombre(FJours[size_t(a)].Acquis); },
            8, false, Qt::AlignRight));
        l.Controles.push_back(&AjouterTexte(
            detail, Zone(Pris), [this, a, nombre](TQuickRep&) -> QString { return nombre(FJours[size_t(a)].Pris); }, 8,
            false, Qt::AlignRight));
        l.Controles.push_back(&AjouterTexte(
            detail, Zone(Solde), [this, a, nombre](TQuickRep&) -> QString { return nombre(FJours[size_t(a)].Solde); },
            8, false, Qt::AlignRight));
        lignes.push_back(std::move(l));
    }
    RendreLignesVariables(detail, std::move(lignes));

    // The contract's total: identity (balances and N-1 modes) or "Total ".
    TQRBande& total = contrat.Pied(HauteurLigne + 4);
    FBandeTotal = &total;
    // The totals are computed before the band's texts ask for them. In the detailed mode the
    // contract header has already shown the identity, so "Total " takes its place.
    total.BeforePrint = [this](TQRBande&, bool& Imprimer) {
        CalculerTotal();
        for (TQRTexteControle* t : FIdentiteTotal)
            t->SetVisible(!EnDetail());
        FTotal->SetVisible(EnDetail());
        // In the N-1 mode a zero balance prints and a negative one does not. In the others, the
        // days acquired in the current year are added to the balance, so a contract at 0 with 2.5
        // days acquired still prints.
        Imprimer = EnNM1() ? FGlobal.Solde >= Currency{} : FGlobal.Solde + FJours[aEnCours].Acquis != Currency{};
    };
    FLignesTotal = {&total.Ajouter<TQRForme>(QRectF(0, 0, Largeur, 1), fqLigneHorizontale),
                    &total.Ajouter<TQRForme>(QRectF(0, HauteurLigne + 3, Largeur, 1), fqLigneHorizontale)};
    const qreal y = 2;
    FIdentiteTotal = {
        &AjouterTexte(
            total, Zone(Code, y), [this](TQuickRep&) -> QString { return Texte(u"SalMatricule"_s); }, 8),
        &AjouterTexte(
            total, Zone(Nom, y), [this](TQuickRep&) -> QString { return Texte(u"SalNom"_s); }, 8),
        &AjouterTexte(
            total, Zone(Prenom, y), [this](TQuickRep&) -> QString { return Texte(u"SalPrenom"_s); }, 8),
    };
    FTotal = &AjouterLibelle(total, Zone(Etiquette, y), u"Total "_s, 8);
    // The list begins with the employee code, whose look MarquerTotaux gives to the labels added
    // after it.
    FTextesTotal = FIdentiteTotal;
    FTextesTotal.push_back(FTotal);
    FTextesTotal.push_back(&AjouterTexte(
        total, Zone(Acquis, y), [this, nombre](TQuickRep&) -> QString { return nombre(FGlobal.Acquis); }, 8, false,
        Qt::AlignRight));
    FTextesTotal.push_back(&AjouterTexte(
        total, Zone(Pris, y), [this, nombre](TQuickRep&) -> QString { return nombre(FGlobal.Pris); }, 8, false,
        Qt::AlignRight));
    // Left out of FTextesTotal, so the balance keeps its own bold style.
    AjouterTexte(
        total, Zone(Solde, y), [this, nombre](TQuickRep&) -> QString { return nombre(FGlobal.Solde); }, 8, true,
        Qt::AlignRight);
    // A child band of no height, which QuickRepBeforePrint raises to 2 in the detailed mode to set
    // contracts apart.
    FEspace = &total.Enfant(0);
}
