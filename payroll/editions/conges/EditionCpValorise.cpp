/*
 * Values paid leave: the days acquired, taken and left in three leave years are multiplied by each
 * year's daily cost, then printed year by year or as one total per contract. FusionnerLigne works
 * out days and amounts while payslip lines are loaded, and stores them in the table. At print time
 * the bands' BeforePrint handlers copy the current row into FAnnees and sum it into FGlobal, which
 * the text controls read through pointers taken when the bands were built. The bands must
 * therefore be built before QuickRepBeforePrint runs, since it uses controls kept as members.
 */
#include "payroll/editions/conges/EditionCpValorise.h"

#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "reports/quickrep/QuickRep.h"

using namespace Qt::StringLiterals;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

// The column prefix of each year and its tag.
const char* const Prefixes[3] = {"CpEnCours", "CpN", "CpNM1"};
const char* const Etiquettes[3] = {"En cours ", "N ", "N-1 "};
// Index 0 is the year being acquired, 1 is N and 2 is N-1. FCouts and FAnnees follow the same
// order, so these arrays can only be reordered together.
const char* const Periodes[3] = {"PeriodeEnCours", "PeriodeN", "PeriodeNM1"};

// Joins year prefix and suffix: Colonne(1, "ProvPris") gives "CpNProvPris". The result has to
// match a name declared in Colonnes(), and Annee has to be 0 to 2, as the index is not checked.
QString Colonne(int Annee, const char* Suffixe)
{
    return QLatin1String(Prefixes[Annee]) + QLatin1String(Suffixe);
}

// Seven figure columns of 89 starting at 420 end at 1043; widening one of the text columns means
// moving the X of those after it.
constexpr qreal XCode = 0, LCode = 50, XNom = 52, LNom = 110, XPrenom = 164, LPrenom = 90, XPeriode = 256,
                LPeriode = 118, XEtiquette = 376, LEtiquette = 42, XChiffres = 420, LChiffre = 89;

// Index 2 starts at 420 + 2 × 89 = 598 and is 86 wide; the 3 units held back keep a right-aligned
// figure off the next column.
QRectF ZoneChiffre(int Index, qreal Y = 0, qreal H = TFormRapportCP::HauteurLigne)
{
    return QRectF(XChiffres + Index * LChiffre, Y, LChiffre - 3, H);
}

} // namespace

// The list is built on the first call and shared by reference afterwards. A column written by
// FusionnerLigne or read by LireContrat has to be declared here under exactly the same name.
const std::vector<TFormQRBaseEdition::TDefChamp>& TEditionCpValorise::Colonnes()
{
    static const std::vector<TDefChamp> colonnes = [] {
        std::vector<TDefChamp> c = ColonnesIdentite();
        for (const auto& d : {
                 ColonneMontant("CpEnCoursAcquis", "Cp acquis en cours"),
                 ColonneMontant("CpEnCoursPris", "Cp pris en cours"),
                 ColonneMontant("CpEnCoursSolde", "Solde cp en cours"),
                 ColonneMontant("CpEnCoursProvAcquis", "Provision acquis cp en cours"),
                 ColonneMontant("CpEnCoursProvPris", "Provision pris cp en cours"),
                 ColonneMontant("CpEnCoursProvSolde", "Provision solde cp en cours"),
                 ColonneMontant("CpNAcquis", "Cp acquis N"),
                 ColonneMontant("CpNPris", "Cp pris N"),
                 ColonneMontant("CpNSolde", "Solde cp N"),
                 ColonneMontant("CpNProvAcquis", "Provision acquis cp N"),
                 ColonneMontant("CpNProvPris", "Provision pris cp N"),
                 ColonneMontant("CpNProvSolde", "Provision solde cp N"),
                 ColonneMontant("CpNM1Acquis", "Cp acquis N-1"),
                 ColonneMontant("CpNM1Pris", "Cp pris N-1"),
                 ColonneMontant("CpNM1Solde", "Solde cp N-1"),
                 ColonneMontant("CpNM1ProvAcquis", "Provision acquis cp NM1"),
                 ColonneMontant("CpNM1ProvPris", "Provision pris cp NM1"),
                 ColonneMontant("CpNM1ProvSolde", "Provision solde cp NM1"),
                 ColonneMontant("CpEnCoursProrataAcquis", "Prorata acquis cp en cours"),
                 ColonneMontant("CpNProrataAcquis", "Prorata acquis cp N"),
                 ColonneMontant("CpNM1ProrataAcquis", "Prorata acquis cp NM1"),
             })
            c.push_back(d);
        for (const TDefChamp& d : ColonnesPeriodes())
            c.push_back(d);
        return c;
    }();
    return colonnes;
}

// A cost line only fills FCouts; a day line multiplies at once by whatever FCouts holds. The cost
// lines of a contract must therefore arrive before its day lines, as a later cost does not revalue
// amounts already written. A second line of the same rubric overwrites the first instead of adding
// to it. Edit and Post are left to the caller.
void TEditionCpValorise::FusionnerLigne(int Rubrique, TQELMemTable& Ligne, TQELMemTable& Table)
{
    const auto mt = [&Ligne](int Colonne) { return Ligne.FieldByName(u"LB_R_MT_%1"_s.arg(Colonne))->AsCurrency(); };
    const auto ecrire = [&Table](const QString& Champ, Currency Valeur) {
        Table.FieldByName(Champ)->SetAsCurrency(Valeur);
    };
    switch (Rubrique) {
    case RubCoutEnCours: FCouts[0] = mt(10); return;
    case RubCoutN: FCouts[1] = mt(10); return;
    case RubCoutNM1: FCouts[2] = mt(10); return;
    // One line carries the three years side by side in columns 1 to 3, so no year index is needed.
    // These days enter no product.
    case RubArticle37:
        ecrire(u"CpEnCoursProrataAcquis"_s, mt(1));
        ecrire(u"CpNProrataAcquis"_s, mt(2));
        ecrire(u"CpNM1ProrataAcquis"_s, mt(3));
        return;
    default: break;
    }
    // A rubric that is none of the three day rubrics gives -1 and leaves the row untouched.
    const int annee = Rubrique == RubJoursEnCours ? 0 : Rubrique == RubJoursN ? 1 : Rubrique == RubJoursNM1 ? 2 : -1;
    if (annee < 0)
        return;
    // With 25 days acquired, 10 taken and a cost of 80.50, the row gets a balance of 15, and
    // amounts of 2012.50 acquired, 805.00 taken and 1207.50 left.
    const Currency acquis = mt(1);
    const Currency pris = mt(2);
    const Currency cout = FCouts[size_t(annee)];
    ecrire(Colonne(annee, "Acquis"), acquis);
    ecrire(Colonne(annee, "Pris"), pris);
    ecrire(Colonne(annee, "Solde"), acquis - pris);
    ecrire(Colonne(annee, "ProvAcquis"), acquis * cout);
    ecrire(Colonne(annee, "ProvPris"), pris * cout);
    // Subtracts the two amounts already stored instead of multiplying the balance by the cost.
    // Both products may have been rounded, and this way the printed acquired amount less the taken
    // amount equals the balance amount exactly.
    ecrire(Colonne(annee, "ProvSolde"),
           Table.FieldByName(Colonne(annee, "ProvAcquis"))->AsCurrency()
               - Table.FieldByName(Colonne(annee, "ProvPris"))->AsCurrency());
}

// The loader is a temporary that ends with its statement, and its daily costs go with it; the
// report needs only the amounts already stored in the table.
void TFormEditionCPValorises::Charger()
{
    TEditionCpValorise(this).Charger();
    ConstruireRapport(QPageLayout::Landscape);
}

// Sets what depends on the mode, on controls that ConstruireEntete and ConstruireContrat created;
// those pointers are null until the report has been built.
void TFormEditionCPValorises::QuickRepBeforePrint(TQuickRep& Rapport, bool& /*Imprimer*/)
{
    CommencerImpression(u"Valorisation du solde des jours de congés payés"_s,
                        u"Valorisation détaillée des jours de congés payés"_s,
                        u"Valorisation des jours de congés payés sur N-1"_s);
    Rapport.SetTitre(Titre());
    const bool detail = EnDetail();
    FPeriodeTitre->SetVisible(detail);
    // The closing line comes from one place only: under each contract's total in the detailed and
    // N-1 modes, or from the establishment footer in the balances mode, where contracts follow one
    // another without rules.
    FRegleTotal->SetVisible(detail || EnNM1());
    FPiedEtab->SetActive(!detail && !EnNM1());
    MarquerTotaux(FTextesTotal);
}

void TFormEditionCPValorises::ConstruireEntete(qreal Largeur)
{
    TQRBande& entete = Rapport().AjouterBande(rbEntetePage, 110);
    entete.BeforePrint = [this](TQRBande&, bool&) { MarquerEntetePage(); };
    AjouterHautEntete(entete, Largeur);
    // Titles take 62 to 86, the rule 88 to 90 and the establishment 93 to 107, inside the band's
    // 110; a taller title row would have to push the rest down.
    const qreal y = 62;
    AjouterLibelle(entete, QRectF(XCode, y, LCode, 24), u"Code"_s, 8, true);
    AjouterLibelle(entete, QRectF(XNom, y, LNom, 24), u"Nom"_s, 8, true);
    AjouterLibelle(entete, QRectF(XPrenom, y, LPrenom, 24), u"Prénom"_s, 8, true);
    FPeriodeTitre = &AjouterLibelle(entete, QRectF(XPeriode, y, LPeriode, 24), u"Période"_s, 8, true);
    // Same order as the member pointers in AjouterLigne: both are placed by index through
    // ZoneChiffre, so changing one list alone would put figures under the wrong title.
    const char* const titres[7] = {
        "Acquis",       "Dont CP Acquis Article 37 DDADUE", "Montant acquis", "Pris", "Montant pris", "Solde",
        "Montant solde"};
    for (int i = 0; i < 7; ++i)
        AjouterLibelle(entete, ZoneChiffre(i, y, 24), QString::fromUtf8(titres[i]), 7, true, Qt::AlignRight)
            .RetourLigne = true;
    entete.Ajouter<TQRForme>(QRectF(0, 88, Largeur, 2), fqLigneHorizontale);
    AjouterLibelle(entete, QRectF(0, 93, 100, 14), u"Etablissement :"_s, 9, true);
    AjouterTexte(
        entete, QRectF(104, 93, Largeur - 200, 14),
        [this](TQuickRep&) -> QString { return Texte(u"EtabMatricule"_s) + u' ' + Texte(u"EtabLibelle"_s); }, 9, true);
    AjouterTexte(
        entete, QRectF(Largeur - 90, 93, 90, 14),
        [this](TQuickRep&) -> QString { return Suite() ? u"(Suite)"_s : QString(); }, 8, false, Qt::AlignRight);
}

// Returns the controls in a fixed order: the period if there is one, the tag, then the seven
// figures; ConstruireContrat relies on these positions. Valeurs is kept as a pointer and read at
// each print, so it must point to something that lives as long as the report, such as FAnnees or
// FGlobal, not to a local.
std::vector<TQRTexteControle*> TFormEditionCPValorises::AjouterLigne(TQRBande& Bande, std::function<QString()> Periode,
                                                                     const QString& Etiquette, const TValeurs* Valeurs)
{
    std::vector<TQRTexteControle*> c;
    // An empty function means a line without a period, as for the total; the tag then comes first
    // in the result.
    if (Periode)
        c.push_back(&AjouterTexte(
            Bande, QRectF(XPeriode, 0, LPeriode, HauteurLigne), [Periode](TQuickRep&) -> QString { return Periode(); },
            8));
    c.push_back(&AjouterLibelle(Bande, QRectF(XEtiquette, 0, LEtiquette, HauteurLigne), Etiquette, 8));
    Currency TValeurs::*const champs[7] = {&TValeurs::Acquis, &TValeurs::Article37, &TValeurs::MtAcquis,
                                           &TValeurs::Pris,   &TValeurs::MtPris,    &TValeurs::Solde,
                                           &TValeurs::MtSolde};
    for (int i = 0; i < 7; ++i) {
        // Copied per turn, so that each control's lambda keeps its own column.
        Currency TValeurs::*champ = champs[i];
        c.push_back(&AjouterTexte(
            Bande, ZoneChiffre(i),
            [Valeurs, champ](TQuickRep&) -> QString { return Nombre(Valeurs->*champ, atcMonnetaire); }, 8, false,
            Qt::AlignRight));
    }
    return c;
}

// Fills the years from the table's current row. The braces assign by position, so their order has
// to follow the declaration of TValeurs; swapping two fields there would compile and print wrong
// figures.
void TFormEditionCPValorises::LireContrat()
{
    for (int a = 0; a < 3; ++a)
        FAnnees[size_t(a)] = {Montant(Colonne(a, "Acquis")),     Montant(Colonne(a, "ProrataAcquis")),
                              Montant(Colonne(a, "ProvAcquis")), Montant(Colonne(a, "Pris")),
                              Montant(Colonne(a, "ProvPris")),   Montant(Colonne(a, "Solde")),
                              Montant(Colonne(a, "ProvSolde"))};
}

// Reads the row again, so the footer does not depend on the copy made by the contract header. In
// the N-1 mode the total is simply year N-1; otherwise balances of 5, 15 and -2 give 18.
void TFormEditionCPValorises::CalculerTotal()
{
    LireContrat();
    if (EnNM1()) {
        FAnnees[0].Solde = {};
        FGlobal = FAnnees[2];
        return;
    }
    // Cleared for each contract, otherwise the previous contract's figures would be added in.
    FGlobal = {};
    for (const TValeurs& v : FAnnees) {
        FGlobal.Acquis = FGlobal.Acquis + v.Acquis;
        FGlobal.Article37 = FGlobal.Article37 + v.Article37;
        FGlobal.MtAcquis = FGlobal.MtAcquis + v.MtAcquis;
        FGlobal.Pris = FGlobal.Pris + v.Pris;
        FGlobal.MtPris = FGlobal.MtPris + v.MtPris;
        FGlobal.Solde = FGlobal.Solde + v.Solde;
        FGlobal.MtSolde = FGlobal.MtSolde + v.MtSolde;
    }
}

void TFormEditionCPValorises::ConstruireContrat(qreal Largeur)
{
    TQuickRep& r = Rapport();
    // Breaks on the establishment and starts a new page for each. Its own band has no height,
    // because the page header already prints the establishment's name.
    TQRGroupe& etab = r.AjouterGroupe(0, [this](TQuickRep&) { return QVariant(Entier(u"EtabId"_s)); });
    etab.NouvellePage = true;
    etab.Reimprimer = true;
    FPiedEtab = &etab.Pied(1);
    FPiedEtab->Ajouter<TQRForme>(QRectF(0, 0, Largeur, 1), fqLigneHorizontale);

    // The contract with its line of the year being acquired.
    TQRGroupe& contrat = r.AjouterGroupe(
        HauteurLigne, [this](TQuickRep&) { return QVariant(QString(Texte(u"SalId"_s) + u'|' + Texte(u"CttId"_s))); });
    // The handler below may run again for a contract reprinted on a new page. That does no harm,
    // since LireContrat overwrites and nothing is accumulated.
    contrat.Reimprimer = true;
    contrat.BeforePrint = [this](TQRBande&, bool& Imprimer) {
        LireContrat();
        const TValeurs& n = FAnnees[1];
        const TValeurs& nm1 = FAnnees[2];
        // Also whenever its total line prints (days of the current year
        // all taken, say): a total never stands without its employee.
        Currency global;
        // With 5 days acquired and 5 taken in the current year and nothing else, the first test
        // below sees only a balance of 0, but this sum gives 5 + 5 + 0 = 10 and the header prints.
        // Article 37 days and amounts are not part of Somme.
        for (const TValeurs& v : FAnnees)
            global = global + v.Somme();
        Imprimer = EnDetail()
            && (n.Pris + n.Acquis + n.Solde + FAnnees[0].Solde + nm1.Pris + nm1.Acquis + nm1.Solde != Currency{}
                || global != Currency{});
    };
    AjouterTexte(
        contrat, QRectF(XCode, 0, LCode, HauteurLigne),
        [this](TQuickRep&) -> QString { return Texte(u"SalMatricule"_s); }, 8, true);
    AjouterTexte(
        contrat, QRectF(XNom, 0, LNom, HauteurLigne), [this](TQuickRep&) -> QString { return Texte(u"SalNom"_s); }, 8,
        true);
    AjouterTexte(
        contrat, QRectF(XPrenom, 0, LPrenom, HauteurLigne),
        [this](TQuickRep&) -> QString { return Texte(u"SalPrenom"_s); }, 8, true);
    AjouterLigne(
        contrat, [this] { return Texte(u"PeriodeEnCours"_s); }, QString::fromUtf8(Etiquettes[0]), &FAnnees[0]);

    // Years N and N-1, each when it has figures.
    TQRBande& detail = r.AjouterBande(rbDetail, 2 * HauteurLigne);
    // Both lines are built at y 0 and handed over with their test and their controls. The tests
    // run at print time, on the FAnnees that the contract header has just filled.
    std::vector<TLigneAnnee> lignes;
    for (int a = 1; a < 3; ++a) {
        TLigneAnnee l;
        l.Visible = [this, a] { return EnDetail() && FAnnees[size_t(a)].Somme() != Currency{}; };
        l.Controles = AjouterLigne(
            detail, [this, a] { return Texte(QLatin1String(Periodes[a])); }, QString::fromUtf8(Etiquettes[a]),
            &FAnnees[size_t(a)]);
        lignes.push_back(std::move(l));
    }
    RendreLignesVariables(detail, std::move(lignes));

    TQRBande& total = contrat.Pied(HauteurLigne + 4);
    // In detail the contract header has already named the employee, so the total carries the word
    // "Total"; in the other modes there is no header and the total line has to carry code and
    // names itself.
    total.BeforePrint = [this](TQRBande&, bool& Imprimer) {
        CalculerTotal();
        for (TQRTexteControle* t : FIdentiteTotal)
            t->SetVisible(!EnDetail());
        FTotal->SetVisible(EnDetail());
        // In the N-1 mode a zero balance still prints: 25 acquired and 25 taken gives 0 and a
        // line, 25 and 27 gives -2 and none.
        Imprimer = EnNM1() ? FGlobal.Solde >= Currency{} : FGlobal.Somme() != Currency{};
    };
    FIdentiteTotal = {
        &AjouterTexte(
            total, QRectF(XCode, 1, LCode, HauteurLigne),
            [this](TQuickRep&) -> QString { return Texte(u"SalMatricule"_s); }, 8),
        &AjouterTexte(
            total, QRectF(XNom, 1, LNom, HauteurLigne), [this](TQuickRep&) -> QString { return Texte(u"SalNom"_s); },
            8),
        &AjouterTexte(
            total, QRectF(XPrenom, 1, LPrenom, HauteurLigne),
            [this](TQuickRep&) -> QString { return Texte(u"SalPrenom"_s); }, 8),
    };
    FTextesTotal = FIdentiteTotal;
    // AjouterLigne places its controls at y 0, while the identity texts sit at 1; moving the zones
    // puts the whole line on one level.
    for (TQRTexteControle* t : AjouterLigne(total, {}, u"Total "_s, &FGlobal)) {
        QRectF z = t->Zone();
        z.moveTop(1);
        t->SetZone(z);
        FTextesTotal.push_back(t);
    }
    // Entries 0 to 2 are the identity texts, so 3 is the tag, the first control of a line without
    // a period. Adding an identity text or a period shifts this index.
    FTotal = FTextesTotal[3];
    FRegleTotal = &total.Ajouter<TQRForme>(QRectF(0, HauteurLigne + 3, Largeur, 1), fqLigneHorizontale);
    total.Enfant(0);
}
