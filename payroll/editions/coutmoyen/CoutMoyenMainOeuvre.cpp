/*
 * Loads one row per establishment and employee, then computes the labour cost figures while the
 * report prints. Charger runs the query, opens the payslip reader and builds the bands. Each
 * employee header reads that employee's lines for the year and adds the six summable figures to
 * the establishment total; the establishment footer passes them on to the company total. The two
 * ratios are worked out again from the sums at each level. The printed texts hold pointers to
 * these members, so the figures must be set before a band prints.
 */
#include "payroll/editions/coutmoyen/CoutMoyenMainOeuvre.h"

#include "console/paie/bulletins/FichierBulletin.h"
#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "payroll/editions/communs/SommesRubriques.h"
#include "reports/quickrep/QRControles.h"

using namespace Qt::StringLiterals;
using namespace SommesRubriques;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

constexpr qreal HauteurLigne = 16;
const Currency Cent = Currency::FromInt(100);

} // namespace

TFormCoutMoyenMainOeuvre::TFormCoutMoyenMainOeuvre() = default;
TFormCoutMoyenMainOeuvre::~TFormCoutMoyenMainOeuvre() = default;

QString TFormCoutMoyenMainOeuvre::Requete(const QString& IdsEtabs)
{
    // The joins keep only contracts having a payslip with at least one line in the year, and the
    // grouping folds several contracts of an employee in one establishment into a single row. The
    // final order matches the report's groups, which break when ETAB_ID or SAL_ID changes; another
    // order would split an establishment and its totals.
    QString requete =
        u"SELECT ETABLISSEMENT.ETAB_ID,ETABLISSEMENT.ETAB_LIBELLE, ETABLISSEMENT.ETAB_MATRICULE, CONTRAT.CTT_ID, "
        "SALARIE.SAL_ID,SALARIE.SAL_NOM_USAGE, SALARIE.SAL_NOM_NAISSANCE, SALARIE.SAL_PRENOM, "
        "SALARIE.SAL_MATRICULE,CONTRAT.CTT_LIBELLE_EMPLOI FROM ((((CONTRAT INNER JOIN ETABLISSEMENT ON "
        "CONTRAT.ETAB_ID = ETABLISSEMENT.ETAB_ID) INNER JOIN SALARIE ON SALARIE.SAL_ID =  CONTRAT.SAL_ID) INNER JOIN "
        "BULLETIN ON BULLETIN.CTT_ID = CONTRAT.CTT_ID) INNER JOIN LIGNE_BULLETIN ON BULLETIN.BUL_ID = "
        "LIGNE_BULLETIN.BUL_ID) WHERE BULLETIN.BUL_DATE_DEB LIKE :ANNEE"_s;
    if (!IdsEtabs.isEmpty())
        requete += u" AND (ETABLISSEMENT.ETAB_ID in ("_s + IdsEtabs + u"))"_s;
    return requete
        + u" GROUP BY ETABLISSEMENT.ETAB_ID, SALARIE.SAL_ID ORDER BY ETABLISSEMENT.ETAB_ID, SALARIE.SAL_ID"_s;
}

bool TFormCoutMoyenMainOeuvre::CalculerSalarie(const TLignesRubriques& Lignes, TChiffres& Chiffres)
{
    // Cleared first, so an employee without hours does not keep the figures of the one before.
    Chiffres = {};
    const Currency heures = SommeFourchette(Lignes, clBase, 2000, 2009);
    // This return also protects the hourly cost below, which divides by the hours without a test
    // of its own.
    if (heures == Currency{})
        return false;
    const Currency brut = SommeFourchette(Lignes, clSalarial, 2000, 2009).Arrondi(2);
    const Currency net =
        (SommeFourchette(Lignes, clNet, 9950, 9950) - SommeFourchette(Lignes, clSalarial, 6800, 6800)
         - SommeFourchette(Lignes, clSalarial, 6900, 6909) - SommeFourchette(Lignes, clSalarial, 9010, 9011))
            .Arrondi(2);
    const Currency salariale =
        (SommeFourchette(Lignes, clSalarial, 5000, 5000) - SommeFourchette(Lignes, clSalarial, 5080, 5089)
         - SommeFourchette(Lignes, clSalarial, 5200, 5299))
            .Arrondi(2);
    const Currency patronale = SommeFourchette(Lignes, clPatronal, 5000, 5000).Arrondi(2);
    // The total adds the two rounded amounts, so the printed gross and employer share add up to
    // the printed total.
    const Currency total = (brut + patronale).Arrondi(2);
    // With 150 hours, a gross of 2000 and an employer share of 840, the total is 2840, the
    // percentage 840 × 100 ÷ 2000 = 42.00 and the hourly cost 2840 ÷ 150 = 18.93. The order must
    // follow the column indexes, as the totals address figures by position.
    Chiffres = {heures,
                brut,
                net,
                salariale,
                patronale,
                total,
                brut == Currency{} ? Currency{} : (patronale * Cent / brut).Arrondi(2),
                (total / heures).Arrondi(2)};
    return true;
}

void TFormCoutMoyenMainOeuvre::CalculerTotaux(TChiffres& Totaux)
{
    // Ratios come from the sums, not from the employees' own ratios: shares of 420 on 1000 and 100
    // on 500 give 520 × 100 ÷ 1500 = 34.6667, where an average would give 31. Texte then shows two
    // decimals. A zero gross or zero hours gives zero.
    Totaux[6] = Totaux[1] == Currency{} ? Currency{} : (Totaux[4] * Cent / Totaux[1]).Arrondi(4);
    Totaux[7] = Totaux[0] == Currency{} ? Currency{} : (Totaux[5] / Totaux[0]).Arrondi(2);
}

QString TFormCoutMoyenMainOeuvre::Texte(Currency Valeur)
{
    return Format(u"%.2n"_s, {Valeur.ToDouble()});
}

void TFormCoutMoyenMainOeuvre::Charger()
{
    const TParamsEdition& p = *Params();
    int mois = 0, jour = 0;
    DecodeDate(p.PeriodeDeb(), FAnnee, mois, jour);
    QStringList ids;
    // The list becomes part of the statement's text, so each id passes through an integer; ids 1
    // and 3 give "1,3", and no selection leaves the filter out.
    for (const QString& id : p.Etabs().IdsSel)
        ids << QString::number(StrToInt(id));
    {
        const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(p.BaseDossier(), Requete(ids.join(u',')), false);
        // For 2024 the pattern is "2024%", matching the payslips whose start date begins with that
        // year.
        q->ParamByName(u"ANNEE"_s).SetAsString(QString::number(FAnnee) + u'%');
        q->Open();
        KbmMemTable().Close();
        KbmMemTable().LoadFromDataSet(q.get(), mtcpoStructure);
    }
    if (KbmMemTable().IsEmpty())
        throw ERienAImprimerException();
    // Kept as a member because the employee headers read payslips through it during printing,
    // after Charger has returned.
    FFichierBulletin = std::make_unique<TFichierBulletin>(p.BaseDossier(), p.BaseCPaie());
    FLibelleDossier = p.Infos().Dossier.RaisonSociale + u" - "_s + p.Infos().Dossier.Code;
    ConstruireRapport();
}

void TFormCoutMoyenMainOeuvre::QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer)
{
    // Each preparation starts afresh: a preview prepares again to print.
    TFormQRBase::QuickRepBeforePrint(Rapport, Imprimer);
    TabTotal = {};
    TabTotalEntreprise = {};
}

void TFormCoutMoyenMainOeuvre::AjouterChiffres(TQRBande& Bande, const TChiffres* Valeurs, const bool* Visibles,
                                               bool Gras)
{
    for (size_t i = 0; i < 8; ++i) {
        // The text keeps the two pointers and reads them at print time, so they must point to
        // storage that outlives this call. When the flag is false the figure is blank, not zero.
        auto& t = AjouterTexte(
            Bande, QRectF(FX[i], 2, FLargeurChiffre - 6, HauteurLigne - 2),
            [Valeurs, Visibles, i](TQuickRep&) -> QString { return *Visibles ? Texte((*Valeurs)[i]) : QString(); }, 8,
            Gras, Qt::AlignRight);
        t.SetNom(u"QRLabelChiffre%1"_s.arg(i + 1));
    }
}

void TFormCoutMoyenMainOeuvre::ConstruireRapport()
{
    const qreal largeur = PreparerPaysage();
    if (largeur == 0)
        return;
    TQuickRep& r = Rapport();
    // The right-hand 60% is shared between the eight figures: a width of 1000 puts the first
    // column at 400 and the last at 925, each 75 wide. This comes before the header and the figure
    // bands, which read FX and FLargeurChiffre.
    const qreal debutChiffres = largeur * 0.40;
    FLargeurChiffre = (largeur - debutChiffres) / 8;
    for (size_t i = 0; i < 8; ++i)
        FX[i] = debutChiffres + qreal(i) * FLargeurChiffre;
    ConstruireEntetePage(largeur);

    // Static because the footers' texts keep its address after this method has returned.
    static const bool Toujours = true;
    // The whole company: its footer prints its totals once, at the end.
    TQRGroupe& entreprise = r.AjouterGroupe(0, [](TQuickRep&) -> QVariant { return 0; });
    entreprise.NouvellePage = true;
    TQRGroupe& etab = r.AjouterGroupe(HauteurLigne + 4, [this](TQuickRep&) -> QVariant { return Champ("ETAB_ID"); });
    // The sums restart with each establishment, its employees being added after this header.
    etab.BeforePrint = [this](TQRBande&, bool&) { TabTotal = {}; };
    AjouterTexte(
        etab, QRectF(0, 4, largeur, 14),
        [this](TQuickRep&) -> QString {
            return u"Etablissement "_s + Champ("ETAB_MATRICULE") + u' ' + Champ("ETAB_LIBELLE");
        },
        10, true);

    // The employee's line, its figures computed as it prints.
    TQRGroupe& salarie = r.AjouterGroupe(HauteurLigne, [this](TQuickRep&) -> QVariant { return Champ("SAL_ID"); });
    salarie.BeforePrint = [this](TQRBande&, bool&) {
        // Reads months 1 to 12 of the year for this employee in this establishment, so the line
        // covers more than the single contract of the table's row.
        std::unique_ptr<TQELMemTable> lignes = FFichierBulletin->CreerKbmSalarie(
            StrToInt(Champ("SAL_ID")), StrToInt(Champ("ETAB_ID")), FAnnee, 1, FAnnee, 12, false, rlContrat);
        FAvecHeures = CalculerSalarie(TLignesRubriques::DepuisTable(*lignes), FChiffres);
        // Only the first six figures are added; the percentage and hourly cost cannot be summed.
        // An employee without hours adds nothing, though the name and job still print.
        if (FAvecHeures)
            for (size_t i = 0; i < 6; ++i)
                TabTotal[i] = TabTotal[i] + FChiffres[i];
    };
    AjouterTexte(
        salarie, QRectF(0, 2, largeur * 0.07, 14), [this](TQuickRep&) -> QString { return Champ("SAL_MATRICULE"); }, 8);
    AjouterTexte(
        salarie, QRectF(largeur * 0.07, 2, largeur * 0.18, 14),
        [this](TQuickRep&) -> QString {
            const QString usage = Champ("SAL_NOM_USAGE");
            return (usage.isEmpty() ? Champ("SAL_NOM_NAISSANCE") : usage) + u' ' + Champ("SAL_PRENOM");
        },
        8);
    AjouterTexte(
        salarie, QRectF(largeur * 0.25, 2, largeur * 0.15 - 4, 14),
        [this](TQuickRep&) -> QString { return Champ("CTT_LIBELLE_EMPLOI"); }, 8);
    AjouterChiffres(salarie, &FChiffres, &FAvecHeures, false);

    TQRBande& piedEtab = etab.Pied(HauteurLigne + 6);
    piedEtab.BeforePrint = [this](TQRBande&, bool&) {
        // CalculerTotaux writes only the two ratios, leaving intact the six sums handed to the
        // company total.
        CalculerTotaux(TabTotal);
        for (size_t i = 0; i < 6; ++i)
            TabTotalEntreprise[i] = TabTotalEntreprise[i] + TabTotal[i];
    };
    piedEtab.Ajouter<TQRForme>(QRectF(0, 0, largeur, 1), fqLigneHorizontale);
    AjouterLibelle(piedEtab, QRectF(0, 2, debutChiffres, 14), u"Total établissement "_s, 9, true);
    AjouterChiffres(piedEtab, &TabTotal, &Toujours, true);

    TQRBande& piedEntreprise = entreprise.Pied(HauteurLigne + 8);
    piedEntreprise.BeforePrint = [this](TQRBande&, bool&) { CalculerTotaux(TabTotalEntreprise); };
    // Cleared after printing, since the footer's texts read these totals while the band prints;
    // clearing earlier would print zeros.
    piedEntreprise.AfterPrint = [this](TQRBande&, bool) { TabTotalEntreprise = {}; };
    piedEntreprise.Ajouter<TQRForme>(QRectF(0, 0, largeur, 1), fqLigneHorizontale);
    AjouterLibelle(piedEntreprise, QRectF(0, 2, debutChiffres, 14), u"TOTAL ENTREPRISE "_s, 10, true);
    AjouterChiffres(piedEntreprise, &TabTotalEntreprise, &Toujours, true);

    // The rows print nothing: the employee's header is their line.
    r.AjouterBande(rbDetail, 0);
    TQRBande& pied = AjouterPiedPage(largeur);
    // The band grows first, and the note is placed from the new height: a footer of 20 becomes 34
    // with the note at 20.
    pied.SetHauteur(pied.Hauteur() + 14);
    AjouterLibelle(pied, QRectF(0, pied.Hauteur() - 14, largeur, 14),
                   u"* le Net à payer avant acompte, saisie et trop perçu."_s, 7);
}

void TFormCoutMoyenMainOeuvre::ConstruireEntetePage(qreal Largeur)
{
    TQRBande& entete = AjouterEntetePage(
        Largeur, 96, [] { return GetNom(); }, [this] { return u"Année %1"_s.arg(FAnnee); },
        [this] { return FLibelleDossier; });
    AjouterLibelle(entete, QRectF(0, 62, Largeur * 0.07, 14), u"Code"_s, 8, true);
    AjouterLibelle(entete, QRectF(Largeur * 0.07, 62, Largeur * 0.18, 14), u"Nom"_s, 8, true);
    AjouterLibelle(entete, QRectF(Largeur * 0.25, 62, Largeur * 0.15, 14), u"Emploi"_s, 8, true);
    const QStringList entetes[8] = {
        {u"Heures /"_s, u"Jours"_s}, {u"Salaire brut"_s},
        {u"  Net à payer *"_s},      {u"Part"_s, u"salariale"_s},
        {u"Part"_s, u"patronale"_s}, {u"Total"_s, u"(Brut + "_s, u"part pat.)"_s},
        {u"%"_s, u"Charges"_s},      {u"Coût"_s, u"horaire /"_s, u"Journalier"_s},
    };
    // Headings are aligned at the bottom: one line sits at 74, two at 61 and 74, three at 48, 61
    // and 74, all ending at 87, above the rule at 92. A fourth line would start at 35.
    for (size_t i = 0; i < 8; ++i)
        for (qsizetype l = 0; l < entetes[i].size(); ++l)
            AjouterLibelle(entete,
                           QRectF(FX[i], 48 + qreal(l) * 13 + (3 - entetes[i].size()) * 13, FLargeurChiffre - 6, 13),
                           entetes[i][l], 8, true, Qt::AlignRight);
    entete.Ajouter<TQRForme>(QRectF(0, 92, Largeur, 2), fqLigneHorizontale);
}
