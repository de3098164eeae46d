/*
 * Lists the net pay of the payslips of a period, one line per contract, with totals per
 * establishment and per payment mode. Charger runs one statement, merges the consecutive payslips
 * of a contract into a single row of the form's table and then builds the report over that table.
 * The bands read the current row when they print, and the detail band adds its net to two running
 * totals just before it prints. The group headers set these totals to zero and the group feet
 * print them, so the figures depend on that order: header, details, foot.
 */
#include "payroll/editions/paiements/EtatPaiements.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/text/QELFormater.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "reports/quickrep/QRControles.h"

using namespace Qt::StringLiterals;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

constexpr qreal HauteurLigne = 18;

// Position and width are fractions of the page width, from 0 to 1, so the table follows the paper.
// Code refers to columns by their index here, 3 being the net, so a column inserted before it
// shifts the amounts, totals and alignment.
struct TColonne
{
    const char* Entete;
    qreal X;
    qreal Largeur;
};
// Code, name, first name, net, contract dates, IBAN, BIC: shares of the width.
constexpr TColonne Colonnes[] = {
    {"Code", 0, 0.08},           {"Nom", 0.08, 0.17},           {"Prénom", 0.25, 0.13},
    {"Net à payer", 0.38, 0.10}, {"Dates contrat", 0.49, 0.17}, {"IBAN", 0.66, 0.24},
    {"Swift/Bic", 0.90, 0.10},
};

// Colonne counts from 0 and is not checked. Two units are left free on each side: with a width of
// 1000, column 3 starts at 0.38 * 1000 + 2 = 382 and is 0.10 * 1000 - 4 = 96 wide, which keeps
// neighbouring texts apart.
QRectF Zone(qreal Largeur, int Colonne, qreal Y, qreal Hauteur)
{
    const TColonne& c = Colonnes[Colonne];
    return QRectF(c.X * Largeur + 2, Y, c.Largeur * Largeur - 4, Hauteur);
}

// The double serves for the text alone; the totals are added up in Currency before they come here,
// so the conversion does not affect them.
QString NetTexte(Currency Montant)
{
    return QELFormater::Nombre(Montant.ToDouble(), atcNumerique);
}

} // namespace

TFormEtatPaiements::TFormEtatPaiements() = default;
TFormEtatPaiements::~TFormEtatPaiements() = default;

// Charger and the bands find these columns by name as text, so a name changed here has to change
// there as well. The list is built at the first call and returned by reference.
const std::vector<TFormQRBaseEdition::TDefChamp>& TFormEtatPaiements::DefTable()
{
    static const std::vector<TDefChamp> def{
        {u"EED_ETA_CODE"_s, ftInteger, 0, false, u"Id étab."_s, {}, true},
        {u"EED_ETAB_MATRICULE"_s, ftString, 10, false, u"Matricule étab."_s, {}, false},
        {u"EED_ETA_RS"_s, ftString, 50, false, u"Libellé étab."_s, {}, false},
        {u"EED_SAL_CODE"_s, ftInteger, 0, false, u"Id salarié"_s, {}, true},
        {u"EED_SAL_MATRICULE"_s, ftString, 30, false, u"Matricule salarié"_s, {}, false},
        {u"EED_NOM"_s, ftString, 80, false, u"Nom salarié"_s, {}, false},
        {u"EED_NOM_MAR"_s, ftString, 80, false, u"Nom usage salarié"_s, {}, false},
        {u"EED_PRENOM"_s, ftString, 80, false, u"Prénom salarié"_s, {}, false},
        {u"EED_IBAN"_s, ftString, 34, false, u"IBAN salarié"_s, {}, false},
        {u"EED_SWIFT"_s, ftString, 11, false, u"BIC salarié"_s, {}, false},
        {u"EED_MOD"_s, ftString, 2, false, u"Réglement salarié"_s, {}, false},
        {u"EED_ACT_CODE"_s, ftInteger, 0, false, u"Code activite"_s, {}, true},
        {u"EED_CTT_DATE_ENTREE"_s, ftString, 10, false, u"Date entrée"_s, {}, false},
        {u"EED_ACT_ENT"_s, ftString, 10, false, u"Date entrée"_s, {}, false},
        {u"EED_ACT_SOR"_s, ftString, 10, false, u"Date sortie"_s, {}, false},
        {u"EED_PERIODE"_s, ftString, 8, false, u"Date début bulletin"_s, {}, false},
        {u"BUL_DATE_FIN"_s, ftString, 8, false, u"Date fin bulletin"_s, {}, false},
        {u"EED_NET_A_PAYER"_s, ftFloat, 0, false, u"Net à payer"_s, {}, true},
        {u"EED_ETA_BQE_CODE"_s, ftInteger, 0, false, u"Code banque"_s, {}, true},
    };
    return def;
}

// Sums the lines of RUB_ID 9950 per contract and payslip dates. The inner join leaves out a
// payslip without such a line, and both dates have to fall within :DEB and :FIN. Ordering by
// employee, establishment, contract and start date puts a contract's payslips one after the other,
// as the merge in Charger needs.
QString TFormEtatPaiements::Requete(const QString& IdsEtabs)
{
    QString requete = u"SELECT ETABLISSEMENT.ETAB_ID, ETABLISSEMENT.ETAB_LIBELLE, ETABLISSEMENT.ETAB_MATRICULE, "
                      "CONTRAT.CTT_ID, SALARIE.SAL_REGLEMENT, SALARIE.SAL_MATRICULE, SALARIE.SAL_NOM_NAISSANCE, "
                      "SALARIE.SAL_NOM_USAGE, SALARIE.SAL_PRENOM, SALARIE.SAL_IBAN, SALARIE.SAL_BIC, "
                      "Sum(LIGNE_BULLETIN.LB_R_MT_7) AS NET_A_PAYER, BULLETIN.BUL_DATE_DEB, BULLETIN.BUL_DATE_FIN, "
                      "SALARIE.SAL_ID, CONTRAT.CTT_DATE_ENTREE, CONTRAT.CTT_DATE_SORTIE FROM (((ETABLISSEMENT INNER "
                      "JOIN CONTRAT ON ETABLISSEMENT.ETAB_ID = CONTRAT.ETAB_ID) INNER JOIN SALARIE ON SALARIE.SAL_ID "
                      "= CONTRAT.SAL_ID) INNER JOIN BULLETIN ON CONTRAT.CTT_ID = BULLETIN.CTT_ID) INNER JOIN "
                      "LIGNE_BULLETIN ON BULLETIN.BUL_ID = LIGNE_BULLETIN.BUL_ID WHERE BULLETIN.BUL_DATE_DEB >= :DEB "
                      "AND BULLETIN.BUL_DATE_FIN <= :FIN AND LIGNE_BULLETIN.RUB_ID = 9950"_s;
    // The list goes into the text of the statement instead of a parameter, so the caller must pass
    // integers separated by commas, as in "3,7"; an empty list adds no condition and takes every
    // establishment.
    if (!IdsEtabs.isEmpty())
        requete += u" AND (ETABLISSEMENT.ETAB_ID in ("_s + IdsEtabs + u"))"_s;
    return requete
        + u" GROUP BY ETABLISSEMENT.ETAB_ID, ETABLISSEMENT.ETAB_LIBELLE, CONTRAT.CTT_ID, SALARIE.SAL_REGLEMENT, "
          "SALARIE.SAL_NOM_NAISSANCE, SALARIE.SAL_NOM_USAGE, SALARIE.SAL_PRENOM, BULLETIN.BUL_DATE_DEB, "
          "BULLETIN.BUL_DATE_FIN, SALARIE.SAL_ID, CONTRAT.CTT_DATE_ENTREE, CONTRAT.CTT_DATE_SORTIE ORDER BY "
          "SALARIE.SAL_ID, ETABLISSEMENT.ETAB_ID, CONTRAT.CTT_ID, BULLETIN.BUL_DATE_DEB"_s;
}

QString TFormEtatPaiements::Titre(const QString& Mode)
{
    // The titles of the three known modes end in "et" because the last step adds " par salarié":
    // "02" gives "Etat des paiements par chèques et par salarié", a mode outside the three "Etat
    // des paiements par salarié".
    QString titre = u"Etat des paiements"_s;
    if (Mode == u"01"_s)
        titre = u"Etat des paiements par virements et"_s;
    else if (Mode == u"02"_s)
        titre = u"Etat des paiements par chèques et"_s;
    else if (Mode == u"03"_s)
        titre = u"Etat des paiements en espèces et"_s;
    return titre + u" par salarié"_s;
}

QString TFormEtatPaiements::DatesContrat(const QString& Entree, const QString& Sortie)
{
    const QString entree = QELDateHeure::ConvertirChaineBaseEnChaineDate(Entree);
    // An open contract has an empty exit date: "20240115" alone gives "Depuis le 15/01/2024", and
    // with "20240630" it gives "15/01/2024 - 30/06/2024".
    if (Sortie.isEmpty())
        return u"Depuis le "_s + entree;
    return entree + u" - "_s + QELDateHeure::ConvertirChaineBaseEnChaineDate(Sortie);
}

void TFormEtatPaiements::Charger()
{
    const TParamsEdition& p = *Params();
    ChargerStructure(DefTable());
    // Whole numbers only reach the statement.
    QStringList ids;
    for (const QString& id : p.Etabs().IdsSel)
        ids << QString::number(StrToInt(id));
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(p.BaseDossier(), Requete(ids.join(u',')), false);
    // The bounds are bound as "yyyymmdd" with the days of the parameters kept, so a period ending
    // on the 15th excludes a payslip ending on the 31st.
    q->ParamByName(u"DEB"_s).SetAsString(FormatDateTime(u"yyyymmdd"_s, p.PeriodeDeb()));
    q->ParamByName(u"FIN"_s).SetAsString(FormatDateTime(u"yyyymmdd"_s, p.PeriodeFin()));
    q->Open();

    TQELMemTable& t = KbmMemTable();
    const auto champ = [&t](const char* Nom) { return t.FieldByName(QLatin1String(Nom)); };
    const auto source = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom)); };
    QString etabPrec;
    QString cttPrec;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString etab = source("ETAB_ID")->AsString();
        const QString ctt = source("CTT_ID")->AsString();
        const Currency net = source("NET_A_PAYER")->AsCurrency();
        // Merging compares with the previous row alone, which suffices because the statement keeps
        // a contract's payslips together. Payslips of 1500 and 200 give one row of 1700; the
        // IsEmpty test sends the first payslip to Append, while both previous ids are still blank.
        if (!t.IsEmpty() && etab == etabPrec && ctt == cttPrec) {
            t.Last();
            t.Edit();
            champ("EED_NET_A_PAYER")->SetAsCurrency(champ("EED_NET_A_PAYER")->AsCurrency() + net);
        } else {
            t.Append();
            champ("EED_NET_A_PAYER")->SetAsCurrency(net);
        }
        etabPrec = etab;
        cttPrec = ctt;
        // From here a new row and a merged one are treated alike: the merged row takes its other
        // values from the latest payslip, and just the net adds up.
        const QString usage = source("SAL_NOM_USAGE")->AsString();
        champ("EED_ACT_CODE")->SetAsInteger(source("CTT_ID")->AsInteger());
        champ("EED_CTT_DATE_ENTREE")->SetAsString(source("CTT_DATE_ENTREE")->AsString());
        champ("EED_ACT_ENT")->SetAsString(source("CTT_DATE_ENTREE")->AsString());
        champ("EED_ACT_SOR")->SetAsString(source("CTT_DATE_SORTIE")->AsString());
        champ("EED_SAL_CODE")->SetAsInteger(source("SAL_ID")->AsInteger());
        champ("EED_SAL_MATRICULE")->SetAsString(source("SAL_MATRICULE")->AsString());
        champ("EED_NOM")->SetAsString(usage.isEmpty() ? source("SAL_NOM_NAISSANCE")->AsString() : usage);
        champ("EED_NOM_MAR")->SetAsString(usage);
        champ("EED_PRENOM")->SetAsString(source("SAL_PRENOM")->AsString());
        champ("EED_PERIODE")->SetAsString(source("BUL_DATE_DEB")->AsString());
        champ("EED_ETA_CODE")->SetAsInteger(source("ETAB_ID")->AsInteger());
        champ("EED_ETAB_MATRICULE")->SetAsString(source("ETAB_MATRICULE")->AsString());
        champ("EED_ETA_RS")->SetAsString(source("ETAB_LIBELLE")->AsString());
        champ("EED_IBAN")->SetAsString(source("SAL_IBAN")->AsString());
        champ("EED_SWIFT")->SetAsString(source("SAL_BIC")->AsString());
        champ("EED_ETA_BQE_CODE")->SetAsInteger(0);
        champ("EED_MOD")->SetAsString(source("SAL_REGLEMENT")->AsString());
        t.Post();
    }
    if (t.IsEmpty())
        throw ERienAImprimerException();
    t.First();
    FLibelleDossier = p.Infos().Dossier.RaisonSociale + u" - "_s + p.Infos().Dossier.Code;
    ConstruireRapport();
}

void TFormEtatPaiements::ConstruireRapport()
{
    const qreal largeur = PreparerPaysage();
    if (largeur == 0)
        return;
    TQuickRep& r = Rapport();
    ConstruireEntetePage(largeur);

    // A page run per payment mode: its total starts again.
    TQRGroupe& mode = r.AjouterGroupe(0, [this](TQuickRep&) -> QVariant { return Champ("EED_MOD"); });
    mode.NouvellePage = true;
    mode.BeforePrint = [this](TQRBande&, bool&) { FPageTotal = {}; };
    TQRGroupe& etab = r.AjouterGroupe(HauteurLigne, [this](TQuickRep&) -> QVariant { return Champ("EED_ETA_CODE"); });
    etab.BeforePrint = [this](TQRBande&, bool&) {
        // The code is compared before it is stored, otherwise the header would match itself and
        // print "(Suite)" each time.
        const QString code = Champ("EED_ETA_CODE");
        FSuite = code == FCodeEtablissement;
        FEtabTotal = {};
        FCodeEtablissement = code;
    };
    AjouterLibelle(etab, QRectF(2, 2, 110, 14), u"Etablissement :"_s, 9, true);
    AjouterTexte(
        etab, QRectF(116, 2, largeur / 2, 14), [this](TQuickRep&) -> QString { return Champ("EED_ETA_RS"); }, 9, true);
    AjouterTexte(
        etab, QRectF(largeur - 120, 2, 118, 14),
        [this](TQuickRep&) -> QString { return FSuite ? u"(Suite)"_s : QString(); }, 8, false, Qt::AlignRight);

    ConstruireDetail(largeur);

    // The foot comes after the establishment's details, when FEtabTotal is complete; its text is a
    // closure because the value is not known while the bands are being built.
    TQRBande& piedEtab = etab.Pied(HauteurLigne + 2);
    piedEtab.Ajouter<TQRForme>(QRectF(0, 0, largeur, 1), fqLigneHorizontale);
    AjouterLibelle(piedEtab, Zone(largeur, 1, 2, 14), u"Total établissement"_s, 9, true);
    auto& totalEtab = AjouterTexte(
        piedEtab, Zone(largeur, 3, 2, 14), [this](TQuickRep&) -> QString { return NetTexte(FEtabTotal); }, 9, true,
        Qt::AlignRight);
    totalEtab.SetNom(u"QRLabelTotalEtab"_s);

    TQRBande& piedMode = mode.Pied(HauteurLigne + 4);
    piedMode.Ajouter<TQRForme>(QRectF(0, 0, largeur, 2), fqLigneHorizontale);
    AjouterLibelle(piedMode, Zone(largeur, 1, 3, 14), u"Total Général "_s, 10, true);
    auto& totalGeneral = AjouterTexte(
        piedMode, Zone(largeur, 3, 3, 14), [this](TQuickRep&) -> QString { return NetTexte(FPageTotal); }, 10, true,
        Qt::AlignRight);
    totalGeneral.SetNom(u"QRLabelTotalGeneral"_s);

    AjouterPiedPage(largeur);
}

void TFormEtatPaiements::ConstruireEntetePage(qreal Largeur)
{
    // Read from the row the page starts with: the payment-mode header
    // prints after the page header of its new page.
    TQRBande& entete = AjouterEntetePage(
        Largeur, 74, [this] { return Titre(Champ("EED_MOD")); },
        [this]() -> QString {
            const QString periode = Champ("EED_PERIODE");
            // Six characters are enough for year and month: "20240301" gives 2024 and 3, printed
            // as " Mois de mars 2024". Anything shorter gives an empty text instead of a date
            // built from missing digits.
            if (periode.size() < 6)
                return QString();
            return u" Mois de "_s
                + FormatDateTime(u"mmmm yyyy"_s, EncodeDate(periode.left(4).toInt(), periode.mid(4, 2).toInt(), 1));
        },
        [this] { return FLibelleDossier; });
    for (int c = 0; c < int(std::size(Colonnes)); ++c)
        AjouterLibelle(entete, Zone(Largeur, c, 52, 16), QString::fromUtf8(Colonnes[c].Entete), 9, true,
                       c == 3 ? Qt::AlignRight : Qt::AlignLeft);
    entete.Ajouter<TQRForme>(QRectF(0, 70, Largeur, 2), fqLigneHorizontale);
}

void TFormEtatPaiements::ConstruireDetail(qreal Largeur)
{
    TQRBande& detail = Rapport().AjouterBande(rbDetail, 2 * HauteurLigne);
    AjouterTexte(
        detail, Zone(Largeur, 0, 2, 14), [this](TQuickRep&) -> QString { return Champ("EED_SAL_MATRICULE"); }, 8);
    AjouterTexte(
        detail, Zone(Largeur, 1, 2, 14), [this](TQuickRep&) -> QString { return Champ("EED_NOM"); }, 8);
    AjouterTexte(
        detail, Zone(Largeur, 2, 2, 14), [this](TQuickRep&) -> QString { return Champ("EED_PRENOM"); }, 8);
    auto& net = AjouterTexte(
        detail, Zone(Largeur, 3, 2, 14),
        [this](TQuickRep&) -> QString {
            return NetTexte(KbmMemTable().FieldByName(u"EED_NET_A_PAYER"_s)->AsCurrency());
        },
        8, false, Qt::AlignRight);
    net.SetNom(u"QRDBTextNet"_s);
    AjouterTexte(
        detail, Zone(Largeur, 4, 2, 14),
        [this](TQuickRep&) -> QString { return DatesContrat(Champ("EED_ACT_ENT"), Champ("EED_ACT_SOR")); }, 8);
    // The IBAN in its frame on a second line, when there is one.
    auto& cadre = detail.Ajouter<TQRForme>(Zone(Largeur, 5, HauteurLigne, HauteurLigne - 2), fqCadre);
    auto& iban = AjouterTexte(
        detail, Zone(Largeur, 5, HauteurLigne + 2, 14).adjusted(3, 0, -3, 0),
        [this](TQuickRep&) -> QString { return Champ("EED_IBAN"); }, 8);
    AjouterTexte(
        detail, Zone(Largeur, 6, 2, 14), [this](TQuickRep&) -> QString { return Champ("EED_SWIFT"); }, 8);
    detail.BeforePrint = [this, &cadre, &iban](TQRBande& Bande, bool&) {
        const bool avecIban = !Champ("EED_IBAN").trimmed().isEmpty();
        // 36 high with an IBAN, 18 without. The height is set both ways since the same band serves
        // each row and would otherwise keep the previous row's.
        Bande.SetHauteur(avecIban ? 2 * HauteurLigne : HauteurLigne);
        cadre.SetVisible(avecIban);
        iban.SetVisible(avecIban);
        const Currency net = KbmMemTable().FieldByName(u"EED_NET_A_PAYER"_s)->AsCurrency();
        // Adding here counts a row each time the band is prepared, after the headers have reset
        // the totals and before the feet show them.
        FPageTotal = FPageTotal + net;
        FEtabTotal = FEtabTotal + net;
    };
}
