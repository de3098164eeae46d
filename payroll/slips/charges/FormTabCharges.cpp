/*
 * Builds the charges report once, in the form's constructor, then adapts it to one of three kinds
 * through closures that read FTypeEdition as the bands print. The kind must therefore be set
 * before Charger, which hands it to TEditionTabCharges to compute the rows. Group keys, labels and
 * totals pull their values by field name from the report's data set. Colours are chosen control by
 * control at print time, and two kept pointers tell the subtotal and the establishment total from
 * the other amounts. The last function hands the edition engine one generator factory per kind.
 */
#include "payroll/slips/charges/FormTabCharges.h"

#include "data/datasets/Field.h"
#include "foundation/procedural/UtilsDivers.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/MoteurEditions.h"
#include "reports/quickrep/QRControles.h"

namespace {

using TE = TEditionTabCharges;

// Detail columns, left to right: the field, its left edge and width.
struct TColonne
{
    const char* Champ;
    qreal X;
    qreal Largeur;
    // Picks the print handler: true for figures coloured by sign, false for texts. NbSal is a
    // count, so it is false although it stands among the figures.
    bool Montant;
};
constexpr qreal LargeurChiffre = 88;
// The two text columns end here (230 + 106 = 336). Eight figure columns of 88 follow, so the row
// ends at 336 + 8 * 88 = 1040.
constexpr qreal DebutChiffres = 336;
constexpr TColonne Colonnes[] = {
    {"Libelle", 0, 230, false},
    {"CTPRefCtt", 230, 106, false},
    {"Base", DebutChiffres, LargeurChiffre, true},
    {"TauxGlob", DebutChiffres + 1 * LargeurChiffre, LargeurChiffre, true},
    {"MontantGlob", DebutChiffres + 2 * LargeurChiffre, LargeurChiffre, true},
    {"TauxSal", DebutChiffres + 3 * LargeurChiffre, LargeurChiffre, true},
    {"MontantSal", DebutChiffres + 4 * LargeurChiffre, LargeurChiffre, true},
    {"TauxPat", DebutChiffres + 5 * LargeurChiffre, LargeurChiffre, true},
    {"MontantPat", DebutChiffres + 6 * LargeurChiffre, LargeurChiffre, true},
    {"NbSal", DebutChiffres + 7 * LargeurChiffre, LargeurChiffre, false},
};
// Nine captions for ten columns: caption i stands over Colonnes[i + 1], since the label column has
// none. A column added, removed or moved in one array needs the same change in the other.
const char* const Intitules[] = {"CTP / Référence contrat", "Base", "Taux global", "Montant global", "Taux salarial",
                                 "Montant salarial", "Taux patronal", "Montant patronal", "Salariés"};
// Where the group totals stand: under "Montant global".
constexpr qreal XTotal = DebutChiffres + 2 * LargeurChiffre;

// A missing data set or field gives an empty text instead of an error. Callers that convert the
// result then get 0, which OrgTypeCourant shares with the unknown membership.
QString Valeur(TQuickRep& R, const char* Champ)
{
    TField* f = R.DataSet() ? R.DataSet()->FindField(QLatin1String(Champ)) : nullptr;
    return f ? f->AsString() : QString();
}

// A null amount counts as 0, so it leaves a sum unchanged, as does a missing field.
double Nombre(TQuickRep& R, const char* Champ)
{
    TField* f = R.DataSet() ? R.DataSet()->FindField(QLatin1String(Champ)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Two decimals are kept even for whole amounts, and at least one digit stands before the decimal
// mark. The totals use this as their Format.
QString Masque(double V)
{
    return FormatFloat(QStringLiteral("#,##0.00"), V);
}

} // namespace

// The class templates declare ClassName and GetPlanClassCode without a general body, so each kind
// needs its own specialisation of both. A new kind instantiated without them would not link.
template <>
QString TIQRTabChargesDetaille::ClassName() const
{
    return QStringLiteral("TIQRTabChargesDetaille");
}
template <>
QString TIQRTabChargesGlobal::ClassName() const
{
    return QStringLiteral("TIQRTabChargesGlobal");
}
template <>
QString TIQRTabChargesBordereau::ClassName() const
{
    return QStringLiteral("TIQRTabChargesBordereau");
}
template <>
QString TGenererEditionTabChargesDetaille::GetPlanClassCode() const
{
    return QStringLiteral("PECD");
}
template <>
QString TGenererEditionTabChargesGlobal::GetPlanClassCode() const
{
    return QStringLiteral("PECG");
}
template <>
QString TGenererEditionTabChargesBordereau::GetPlanClassCode() const
{
    return QStringLiteral("PECB");
}

// The layout is built while FTypeEdition is still teIndeterminee. Whatever depends on the kind has
// to wait for a closure or for QuickRepBeforePrint.
TFormTabCharges::TFormTabCharges()
{
    ConstruireRapport();
}

// The leading space belongs to the suffix, so callers simply append it: "Tableau des charges" + "
// global". An undetermined kind adds nothing and leaves the bare name.
QString TFormTabCharges::SuffixeType(TE::TTypeEdition Type)
{
    switch (Type) {
    case TE::teDetaillee: return QStringLiteral(" détaillé");
    case TE::teGlobale: return QStringLiteral(" global");
    case TE::teBordereau: return QStringLiteral(" bordereau");
    default: return QString();
    }
}

QString TFormTabCharges::GetNomAvecType() const
{
    return GetNom() + SuffixeType(FTypeEdition);
}

void TFormTabCharges::Charger()
{
    TEditionTabCharges edition(this, FTypeEdition);
    edition.Charger();
    // Copied into the form because the edition object ends with this method, while the text is
    // needed later, when QuickRepBeforePrint fills the title band.
    FLibFiltreEtTri = edition.ObtenirLibFiltreEtTri();
}

void TFormTabCharges::QuickRepBeforePrint(TQuickRep& Rapport, bool& /*Imprimer*/)
{
    Rapport.SetTitre(GetNomAvecType());
    // Without parameters the three labels set here keep the text they already have, which at first
    // is the one given at construction.
    if (const TParamsEdition* p = Params()) {
        FQRLabelCodeDossier->Caption = p->Infos().Dossier.Code + QStringLiteral(" - ") + p->Infos().Dossier.RaisonSociale;
        FQRLabelTitrePeriode->Caption = QStringLiteral("Période du ")
            + FormatDateTime(QStringLiteral("dd/mm/yyyy"), p->PeriodeDeb()) + QStringLiteral(" au ")
            + FormatDateTime(QStringLiteral("dd/mm/yyyy"), p->PeriodeFin());
        FQRLabelCabinet->Caption = p->Infos().Cabinet.RaisonSociale;
    }
    FQRLabelTitreFiltreTri->Caption = FLibFiltreEtTri;
    // Set in both directions at each run, so a form that printed the global edition gets its
    // detail lines back when its kind changes.
    if (TQRBande* detail = Rapport.Bande(rbDetail))
        detail->SetActive(FTypeEdition != TE::teGlobale);
}

// An empty or non-numeric OrgType also gives 0 through toInt, so such a row is treated like an
// unknown membership: red texts and no body total.
int TFormTabCharges::OrgTypeCourant()
{
    return Valeur(Rapport(), "OrgType").toInt();
}

void TFormTabCharges::QRDBTextPrint(TQRTexteControle& Controle)
{
    // Both colours are assigned, since one control serves row after row and would otherwise carry
    // the red of an earlier row.
    Controle.Couleur = OrgTypeCourant() == 0 ? QColor(Qt::red) : QColor(Qt::black);
}

// Works from the formatted text, not the field, so detail amounts and totals can share it. It
// parses the text back to a number, then chooses the colour from the sign, the current membership
// and the identity of the control.
void TFormTabCharges::QRDBTextCurrencyPrint(TQRTexteControle& Controle, const QString& Texte)
{
    if (!EstNumerique(Texte, true))
        return;
    QString chiffres;
    // Thousands may be grouped with spaces, non-breaking ones included. They are dropped so that
    // "1 234" reads as 1234.
    for (QChar c : Texte)
        if (!c.isSpace())
            chiffres += c;
    double v = 0;
    if (!TryStrToFloat(chiffres, v))
        return;
    // The order matters: a negative amount is red whatever the control. The subtotal skips the
    // membership test because its group can gather several bodies, while the current row speaks
    // for only one of them.
    if (v < 0)
        Controle.Couleur = Qt::red;
    else if (OrgTypeCourant() == 0 && &Controle != FQRExprSTotal)
        Controle.Couleur = Qt::red;
    else if (&Controle == FQRExprTotalGlobal)
        Controle.Couleur = BleuRapport;
    else
        Controle.Couleur = Qt::black;
}

// Adds the groups from the widest to the narrowest: establishment, subtotal group, body, code. The
// footers follow in the reverse order, the narrowest first.
void TFormTabCharges::ConstruireRapport()
{
    TQuickRep& r = Rapport();
    r.SetPapier(QPageSize::A4, QPageLayout::Landscape);
    r.SetMarges(QMarginsF(10, 10, 10, 10));
    // Read after the paper and margins are set, because the full-width labels and rules below are
    // sized from it.
    const qreal largeur = r.Corps().width();
    const auto couleurMontant = [this](TQRTexteControle& C, QString& V) { QRDBTextCurrencyPrint(C, V); };
    // Makes one total of MontantGlob in a footer, at x = 336 + 2 * 88 = 512, the left edge of that
    // column. Returns the expression so that two callers can keep its address for the colour test.
    const auto somme = [&](TQRBande& Bande, qreal Y, const QString& Nom) -> TQRExpression& {
        auto& e = Bande.Ajouter<TQRExpression>(QRectF(XTotal, Y, LargeurChiffre, 16),
                                               [](TQuickRep& R) { return Nombre(R, "MontantGlob"); }, aqSomme);
        e.SetNom(Nom);
        e.Format = &Masque;
        e.Alignement = Qt::AlignRight;
        e.Police = PoliceArial(8, true);
        e.OnPrint = couleurMontant;
        return e;
    };

    // 1. Page header.
    TQRBande& entete = r.AjouterBande(rbEntetePage, 20);
    // Empty until QuickRepBeforePrint writes the dossier's code and name.
    FQRLabelCodeDossier = &entete.Ajouter<TQRLibelle>(QRectF(0, 0, largeur, 16), QString());
    FQRLabelCodeDossier->Police = PoliceArial(9, true);
    FQRLabelCodeDossier->Couleur = BleuRapport;

    // 2. Title.
    TQRBande& titre = r.AjouterBande(rbTitre, 64);
    // The title comes from SetTitre, called in QuickRepBeforePrint, because the suffix of the kind
    // is not known here.
    auto& nom = titre.Ajouter<TQRDonneeSysteme>(QRectF(0, 0, largeur, 24), dsTitre);
    nom.Police = PoliceArial(14, true);
    nom.Couleur = OrangeTitre;
    nom.Alignement = Qt::AlignHCenter;
    // Unlike the period label, this one is overwritten at each print, parameters or not. The text
    // becomes empty if Charger has not run.
    FQRLabelTitreFiltreTri =
        &titre.Ajouter<TQRLibelle>(QRectF(0, 26, largeur, 16), QStringLiteral("Tous les employés - Aucun tri"));
    FQRLabelTitreFiltreTri->Alignement = Qt::AlignHCenter;
    FQRLabelTitreFiltreTri->Police = PoliceArial(9);
    FQRLabelTitrePeriode =
        &titre.Ajouter<TQRLibelle>(QRectF(0, 44, largeur, 16), QStringLiteral("Période du dd/mm/aaaa au dd/mm/aaaa"));
    FQRLabelTitrePeriode->Alignement = Qt::AlignHCenter;
    FQRLabelTitrePeriode->Police = PoliceArial(9);

    // 3. Establishment, its column captions under it.
    TQRGroupe& etab = r.AjouterGroupe(22, [](TQuickRep& R) { return QVariant(Valeur(R, "EtabMatricule")); });
    etab.Nom = QStringLiteral("QRGroupEtab");
    etab.Reimprimer = true;
    etab.Ajouter<TQRLibelle>(QRectF(0, 3, 90, 16), QStringLiteral("Etablissement :")).Police = PoliceArial(9, true);
    etab.Ajouter<TQRTexteDonnee>(QRectF(92, 3, 500, 16), [](TQuickRep& R) -> QString {
            return Valeur(R, "EtabMatricule") + QStringLiteral(" - ") + Valeur(R, "EtabLibelle");
        }).Police = PoliceArial(9, true);
    etab.Ajouter<TQRLibelle>(QRectF(620, 3, 50, 16), QStringLiteral("SIRET :")).Police = PoliceArial(9, true);
    etab.Ajouter<TQRTexteDonnee>(QRectF(672, 3, 200, 16), QStringLiteral("EtabSIRET")).Police = PoliceArial(9);
    TQRBande& intitules = etab.Enfant(20);
    for (size_t i = 0; i < std::size(Intitules); ++i) {
        // i = 0 takes CTPRefCtt at x 230 and i = 8 takes NbSal at x 336 + 7 * 88 = 952. One more
        // caption without its column would read past the end of Colonnes.
        const TColonne& c = Colonnes[i + 1];
        auto& l = intitules.Ajouter<TQRLibelle>(QRectF(c.X, 2, c.Largeur, 16), QString::fromUtf8(Intitules[i]));
        l.Police = PoliceArial(7, true);
        l.Couleur = BleuRapport;
        l.Alignement = i == 0 ? Qt::AlignLeft : Qt::AlignRight;
    }
    intitules.Ajouter<TQRForme>(QRectF(0, 18, largeur, 2), fqLigneHorizontale, QPen(BleuRapport, 1));

    // 4. Subtotal group, no header.
    TQRGroupe& grp = r.AjouterGroupe(0, [](TQuickRep& R) { return QVariant(Valeur(R, "GrpSTotal")); });
    grp.Nom = QStringLiteral("QRGroupGrpOrgs");

    // 5. Body.
    TQRGroupe& org = r.AjouterGroupe(18, [](TQuickRep& R) { return QVariant(Valeur(R, "OrgCode")); });
    org.Nom = QStringLiteral("QRGroupOrg");
    org.Reimprimer = true;
    org.Ajouter<TQRTexteDonnee>(QRectF(10, 2, 600, 16), [](TQuickRep& R) -> QString {
           return Valeur(R, "OrgCode") + QStringLiteral(" - ") + Valeur(R, "OrgLibelle");
       }).Police = PoliceArial(9, true);

    // 6. Code and qualifier, no header.
    TQRGroupe& ctp = r.AjouterGroupe(0, [](TQuickRep& R) { return QVariant(Valeur(R, "CTP") + Valeur(R, "Qualif")); });
    ctp.Nom = QStringLiteral("QRGroupCTP");

    // 7. Detail.
    TQRBande& detail = r.AjouterBande(rbDetail, 15);
    for (const TColonne& c : Colonnes) {
        // The label stands indented under its body's name.
        const qreal retrait = c.X == 0 ? 20 : 0;
        auto& t = detail.Ajouter<TQRTexteDonnee>(QRectF(c.X + retrait, 0, c.Largeur - retrait, 14),
                                                 QString::fromLatin1(c.Champ));
        t.SetNom(QStringLiteral("QRDBText") + QString::fromLatin1(c.Champ));
        t.Police = PoliceArial(8);
        // Decided by position, not by Montant, so that NbSal lines up on the right like the other
        // figures.
        t.Alignement = c.X >= DebutChiffres ? Qt::AlignRight : Qt::AlignLeft;
        if (c.Montant)
            t.OnPrint = couleurMontant;
        else
            t.OnPrint = [this](TQRTexteControle& C, QString&) { QRDBTextPrint(C); };
    }

    // 8. Code footer: the slip only.
    TQRBande& piedCtp = ctp.Pied(18);
    piedCtp.Nom = QStringLiteral("QRGroupCTPFooter");
    // Tested when the band prints, because the kind is set after this closure is made.
    piedCtp.BeforePrint = [this](TQRBande&, bool& Imprimer) { Imprimer = FTypeEdition == TE::teBordereau; };
    piedCtp.Ajouter<TQRTexteDonnee>(QRectF(20, 1, 316, 16), [](TQuickRep& R) -> QString {
               return QStringLiteral("Total ") + Valeur(R, "CTPRefCtt");
           }).Police = PoliceArial(8, true);
    somme(piedCtp, 1, QStringLiteral("QRExprTotalCTP"));

    // 9. Body footer: not on the slip, not for an unknown membership.
    TQRBande& piedOrg = org.Pied(18);
    piedOrg.Nom = QStringLiteral("QRGroupOrgFooter");
    // The kind test is the opposite of the code footer's, so one edition never prints totals at
    // both levels.
    piedOrg.BeforePrint = [this](TQRBande&, bool& Imprimer) {
        Imprimer = FTypeEdition != TE::teBordereau && OrgTypeCourant() != 0;
    };
    piedOrg.Ajouter<TQRTexteDonnee>(QRectF(10, 1, 500, 16), [](TQuickRep& R) -> QString {
               return QStringLiteral("Total ") + Valeur(R, "OrgCode") + QStringLiteral(" - ") + Valeur(R, "OrgLibelle");
           }).Police = PoliceArial(8, true);
    somme(piedOrg, 1, QStringLiteral("QRExprTotalOrg"));

    // 10. Subtotal footer.
    TQRBande& piedGrp = grp.Pied(20);
    piedGrp.Nom = QStringLiteral("QRGroupGrpOrgsFooter");
    piedGrp.Ajouter<TQRLibelle>(QRectF(10, 2, 200, 16), QStringLiteral("Sous-Total")).Police = PoliceArial(9, true);
    // Kept so that QRDBTextCurrencyPrint can recognise the subtotal by its address. The footer has
    // no BeforePrint, so the kind does not suppress it.
    FQRExprSTotal = &somme(piedGrp, 2, QStringLiteral("QRExprSTotal"));

    // 11. Establishment footer, then a blank.
    TQRBande& piedEtab = etab.Pied(22);
    piedEtab.Nom = QStringLiteral("QRGroupEtabFooter");
    piedEtab.Ajouter<TQRForme>(QRectF(0, 0, largeur, 2), fqLigneHorizontale, QPen(BleuRapport, 1));
    auto& totalEtab = piedEtab.Ajouter<TQRLibelle>(QRectF(10, 4, 250, 16), QStringLiteral("TOTAL ÉTABLISSEMENT"));
    totalEtab.Police = PoliceArial(9, true);
    totalEtab.Couleur = BleuRapport;
    // Kept for the same test by address, which gives this total its blue.
    FQRExprTotalGlobal = &somme(piedEtab, 4, QStringLiteral("QRExprTotalGlobal"));
    piedEtab.Enfant(12);

    // 12. Page footer.
    TQRBande& pied = r.AjouterBande(rbPiedPage, 18);
    FQRLabelCabinet = &pied.Ajouter<TQRLibelle>(QRectF(0, 2, 400, 14), QString());
    FQRLabelCabinet->Police = PoliceArial(8);
    // Placed from the right edge: the date box ends where the time begins (330 - 80 = 250), and
    // the page number's box ends on the edge itself.
    pied.Ajouter<TQRDonneeSysteme>(QRectF(largeur - 330, 2, 80, 14), dsDate).Police = PoliceArial(8);
    pied.Ajouter<TQRDonneeSysteme>(QRectF(largeur - 250, 2, 80, 14), dsHeure, QStringLiteral("- ")).Police =
        PoliceArial(8);
    auto& page = pied.Ajouter<TQRDonneeSysteme>(QRectF(largeur - 120, 2, 120, 14), dsNumeroPage, QStringLiteral("Page - "));
    page.Police = PoliceArial(8);
    page.Alignement = Qt::AlignRight;
}

// Registers factories, not objects: each call of a lambda makes a new generator and passes its
// ownership to the caller.
void EnregistrerEditionsTabCharges()
{
    using E = TMoteurEditions::TEdition;
    TMoteurEditions::Enregistrer(E::eTabChargesDetaille,
                                 [] { return std::make_unique<TGenererEditionTabChargesDetaille>(); });
    TMoteurEditions::Enregistrer(E::eTabChargesGlobal, [] { return std::make_unique<TGenererEditionTabChargesGlobal>(); });
    TMoteurEditions::Enregistrer(E::eTabchargesBordereau,
                                 [] { return std::make_unique<TGenererEditionTabChargesBordereau>(); });
}
