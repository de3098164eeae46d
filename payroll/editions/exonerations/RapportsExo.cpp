/*
 * Lays out and prints the exemption reports on a landscape page, in a global form with one row per
 * contract or a detailed form with the twelve months of a contract. Charger first has the table
 * filled, then fixes the title, filter and period texts, and last builds the bands. The bands hold
 * closures rather than values: each is run while printing and reads the table's current row or the
 * form's fields. The row count and totals are shared state, reset when a preparation starts, fed
 * by each global detail row and read by the summary band.
 */
#include "payroll/editions/exonerations/RapportsExo.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "reports/quickrep/QRBande.h"
#include "reports/quickrep/QuickRep.h"

using namespace Qt::StringLiterals;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

constexpr qreal HauteurLigne = 14;
const QString FormatMontant = TFormQRBaseEdition::FormatNumParDefaut;

int AnneeFin(const TParamsEdition& Params)
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(Params.PeriodeFin(), annee, mois, jour);
    return annee;
}

} // namespace

// Gives the zone name for the title, or an empty string when no contract matches or its code is
// not listed. A contract matches when it was present at some time in the year of the period's end:
// entered by 31 December and not gone before 1 January, an empty or null exit date meaning still
// present. ConditionZones has to end with its own " and ", and the filter clause has to bring its
// own leading one, since the pieces are joined as they stand.
QString TFormRapportExo::TypeExo(const TParamsEdition& Params)
{
    // Padded to four digits so that the bounds below are eight characters long and compare as text
    // in date order: a period ending in June 2023 gives 20230101 and 20231231.
    const QString an = u"%1"_s.arg(AnneeFin(Params), 4, 10, QChar(u'0'));
    // The first contract by id, so that a file mixing zone types always
    // gets the same title.
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
        Params.BaseDossier(),
        u"select CTT_TYPE_EXO from contrat natural join etablissement where "_s + ChargementExo::ConditionZones()
            + u"CTT_DATE_ENTREE <= :FIN and (CTT_DATE_SORTIE = '' or CTT_DATE_SORTIE is null or "
              "CTT_DATE_SORTIE >= :DEB)"_s
            + Params.ObtenirClauseWhereFiltre(true) + u" order by CTT_ID"_s,
        false);
    q->ParamByName(u"DEB"_s).SetAsString(an + u"0101"_s);
    q->ParamByName(u"FIN"_s).SetAsString(an + u"1231"_s);
    q->Open();
    if (q->IsEmpty())
        return QString();
    // Text that is not a number converts to 0 and so falls to the default, an empty name.
    switch (q->Fields(0)->AsString().trimmed().toInt()) {
    case 19:
    case 52: return u"ZRR"_s;
    case 27: return u"ZFU"_s;
    case 54: return u"ZRD"_s;
    default: return QString();
    }
}

void TFormRapportExo::Charger()
{
    ChargerDonnees();
    const TParamsEdition& p = *Params();
    FTitre = TitreImprime();
    FLibFiltreEtTri = ObtenirLibFiltreEtTri();
    // The detailed form names only the year because its columns cover the whole calendar year: a
    // period from 01/03/2023 to 30/06/2023 prints as 2023.
    FLibPeriode = Globale() ? u"Pour la période du "_s + FormatDateTime(u"dd/mm/yyyy"_s, p.PeriodeDeb()) + u" au "_s
            + FormatDateTime(u"dd/mm/yyyy"_s, p.PeriodeFin())
                            : u"Pour l'année %1"_s.arg(AnneeFin(p));
    // One total per field of ChampsTotaux, at the same index; the detail and summary bands rely on
    // that match.
    FTotaux.assign(size_t(ChampsTotaux().size()), Currency{});
    ConstruireRapport();
}

void TFormRapportExo::QuickRepBeforePrint(TQuickRep& Rapport, bool& /*Imprimer*/)
{
    // Each preparation starts afresh: a preview prepares again to print.
    Rapport.SetTitre(FTitre);
    FNumLigne = 0;
    // Without this reset, a second pass would add its rows to the totals of the first.
    FTotaux.assign(size_t(ChampsTotaux().size()), Currency{});
}

// The text of a field in the current row, as the field formats it for display. The result depends
// on where the table stands, so call it from the closures at print time.
QString TFormRapportExo::Affiche(const QString& Nom)
{
    return KbmMemTable().FieldByName(Nom)->DisplayText();
}

void TFormRapportExo::ConstruireRapport()
{
    const qreal largeur = PreparerPaysage();
    // No width means no page to lay out, and the report is left without bands.
    if (largeur == 0)
        return;
    Rapport().SetMarges(QMarginsF(10, 10, 10, 10));
    // Read after the margins are set, as every column width is a share of this body width.
    const qreal l = Rapport().Corps().width();
    ConstruireEntetes(l);
    if (Globale())
        ConstruireGlobal(l);
    else
        ConstruireDetaille(l);
    AjouterPied(l);
}

void TFormRapportExo::ConstruireEntetes(qreal Largeur)
{
    TQRBande& titre = Rapport().AjouterBande(rbTitre, 64);
    AjouterTexte(
        titre, QRectF(0, 0, Largeur, 24), [this](TQuickRep&) { return FTitre; }, 14, true, Qt::AlignHCenter)
        .SetNom(u"QRLabelTitre"_s);
    AjouterTexte(
        titre, QRectF(0, 28, Largeur, 14), [this](TQuickRep&) { return FLibFiltreEtTri; }, 9, false, Qt::AlignHCenter)
        .SetNom(u"QRLabelFiltreTri"_s);
    AjouterTexte(
        titre, QRectF(0, 44, Largeur, 14), [this](TQuickRep&) { return FLibPeriode; }, 9, true, Qt::AlignHCenter)
        .SetNom(u"QRLabelPeriode"_s);

    // The client file at the left, the establishment of the current row at
    // the right.
    TQRBande& entete = Rapport().AjouterBande(rbEntetePage, 5 * 12 + 8);
    AjouterTexte(
        entete, QRectF(0, 0, Largeur / 2, 14), [this](TQuickRep&) { return Params()->Infos().Dossier.Code; }, 10, true)
        .SetNom(u"QRLabelCodeDossier"_s);
    const std::function<QString()> lignes[] = {
        [this] { return Affiche(u"EtabLibelle"_s); },
        [this] { return Affiche(u"EtabAdresse"_s); },
        [this] { return Affiche(u"EtabCpltAdresse"_s); },
        [this]() -> QString { return Affiche(u"EtabCodePostal"_s) + u' ' + Affiche(u"EtabVille"_s); },
        [this]() -> QString { return u"SIRET : "_s + Affiche(u"EtabSIRET"_s); },
    };
    // Each closure takes its own copy of the function, because the array is gone by the time the
    // report prints. The empty check keeps the fields from being read when there is no current
    // row.
    for (int i = 0; i < 5; ++i)
        AjouterTexte(
            entete, QRectF(Largeur / 2, i * 12, Largeur / 2, 12),
            [this, f = lignes[i]](TQuickRep&) -> QString { return KbmMemTable().IsEmpty() ? QString() : f(); }, 8,
            i == 0, Qt::AlignRight);
}

void TFormRapportExo::ConstruireGlobal(qreal Largeur)
{
    TQuickRep& r = Rapport();
    const std::vector<TColonne> chiffres = ColonnesChiffres();
    const QStringList totaux = ChampsTotaux();
    // Matricule, name, first name, then the figures share what is left.
    const qreal xChiffres = Largeur * 0.34;
    // The three identity columns take 8, 14 and 12 percent, which makes the 34 percent set aside.
    // Seven figures then get 66 / 7, about 9.4 percent each.
    const qreal lChiffre = (Largeur - xChiffres) / qreal(chiffres.size());
    struct TCase
    {
        QString Entete;
        QString Champ;
        qreal X, L;
        Qt::Alignment Alignement;
    };
    std::vector<TCase> cases{{u"Matricule"_s, u"SalMatricule"_s, 0, Largeur * 0.08, Qt::AlignRight},
                             {u"Nom"_s, u"SalNom"_s, Largeur * 0.08, Largeur * 0.14, Qt::AlignLeft},
                             {u"Prénom"_s, u"SalPrenom"_s, Largeur * 0.22, Largeur * 0.12, Qt::AlignLeft}};
    for (size_t i = 0; i < chiffres.size(); ++i)
        cases.push_back(
            {chiffres[i].Entete, chiffres[i].Champ, xChiffres + qreal(i) * lChiffre, lChiffre, Qt::AlignRight});

    // Two lines of headings: the longest wrap.
    TQRGroupe& etab = r.AjouterGroupe(2 * HauteurLigne + 6, [this](TQuickRep&) -> QVariant {
        // A change of this value opens a new group, so the rows of an establishment must follow
        // one another.
        return KbmMemTable().FieldByName(u"EtabId"_s)->AsInteger();
    });
    // The page heading shows the establishment of the current row; starting a page per group keeps
    // two establishments from sharing one heading.
    etab.NouvellePage = true;
    etab.Couleur = CouleurGroupeGlobal();
    for (const TCase& c : cases)
        AjouterLibelle(etab, QRectF(c.X + 3, 3, c.L - 6, 2 * HauteurLigne), c.Entete, 8, true, c.Alignement)
            .RetourLigne = true;

    TQRBande& detail = r.AjouterBande(rbDetail, HauteurLigne);
    // Runs once for each row about to print, and is the only place where the count and totals
    // grow. The list of fields is captured by copy since it outlives this method.
    detail.BeforePrint = [this, &detail, totaux](TQRBande&, bool&) {
        ++FNumLigne;
        detail.Couleur = FNumLigne % 2 == 1 ? QColor(Qt::white) : CouleurLignePaire();
        for (qsizetype i = 0; i < totaux.size(); ++i) {
            TField* f = KbmMemTable().FieldByName(totaux[i]);
            // A null amount prints empty and adds nothing.
            if (!f->IsNull())
                FTotaux[size_t(i)] = FTotaux[size_t(i)] + Currency::FromDouble(f->AsFloat());
        }
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        AjouterTexte(
            detail, QRectF(c.X + 3, 1, c.L - 6, HauteurLigne - 2),
            [this, champ = c.Champ](TQuickRep&) { return Affiche(champ); }, 8, false, c.Alignement)
            .SetNom(u"QRDBText"_s + c.Champ);
        if (i > 0)
            detail.Ajouter<TQRForme>(QRectF(c.X, 0, 1, HauteurLigne), fqLigneVerticale);
    }

    TQRBande& resume = r.AjouterBande(rbResume, HauteurLigne + 10);
    resume.Couleur = CouleurGroupeGlobal();
    AjouterTexte(
        resume, QRectF(0, 5, xChiffres, HauteurLigne),
        [this](TQuickRep&) { return u"  Total des %1 employés"_s.arg(FNumLigne); }, 8, true)
        .SetNom(u"QRLabelTotalEmployes"_s);
    bool libelle = false;
    // Finds each total's column by field name, so the sum lands under its figures. With seven
    // columns, a field at index 4 starts at 34 + 4 x 9.43, about 71.7 percent of the width. A
    // field absent from the columns is summed but not shown.
    for (qsizetype t = 0; t < totaux.size(); ++t)
        for (size_t i = 0; i < chiffres.size(); ++i) {
            if (chiffres[i].Champ != totaux[t])
                continue;
            const qreal x = xChiffres + qreal(i) * lChiffre;
            // First means first in ChampsTotaux, not leftmost, so that list should begin with its
            // leftmost column.
            if (!libelle) {
                // The label stands just before the first total.
                AjouterLibelle(resume, QRectF(x - lChiffre * 1.5, 5, lChiffre * 1.5 - 4, HauteurLigne),
                               u"Total Exonérations"_s, 8, true, Qt::AlignRight);
                libelle = true;
            }
            // The index is captured, not the amount: the total is still zero here and is read once
            // the rows have printed.
            AjouterTexte(
                resume, QRectF(x + 3, 5, lChiffre - 6, HauteurLigne),
                [this, t](TQuickRep&) { return FormatFloat(FormatMontant, FTotaux[size_t(t)].ToDouble()); }, 8, true,
                Qt::AlignRight)
                .SetNom(u"QRLabelTotal"_s + totaux[t]);
        }
}

void TFormRapportExo::ConstruireDetaille(qreal Largeur)
{
    TQuickRep& r = Rapport();
    const qreal lLibelle = Largeur * 0.16;
    // Twelve months and the year's total share the 84 percent left by the label, about 6.5 percent
    // each.
    const qreal lMois = (Largeur - lLibelle) / 13;
    TQRGroupe& contrat = r.AjouterGroupe(HauteurLigne + 8, [this](TQuickRep&) -> QVariant {
        return KbmMemTable().FieldByName(u"CttId"_s)->AsInteger();
    });
    contrat.NouvellePage = true;
    contrat.Couleur = CouleurGroupeDetaille();
    AjouterTexte(
        contrat, QRectF(0, 4, Largeur, HauteurLigne),
        [this](TQuickRep&) -> QString {
            return u"  "_s + Affiche(u"SalMatricule"_s) + u" - "_s + Affiche(u"SalPrenom"_s) + u' '
                + Affiche(u"SalNom"_s);
        },
        9, true)
        .SetNom(u"QRLabelSalarie"_s);
    // A child of the group heading, so the month names come under each contract's own heading.
    TQRBande& mois = contrat.Enfant(HauteurLigne + 4);
    static const char* const noms[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                       "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
    for (int m = 0; m < 12; ++m)
        AjouterLibelle(mois, QRectF(lLibelle + m * lMois + 2, 3, lMois - 4, HauteurLigne), QString::fromUtf8(noms[m]),
                       7, true, Qt::AlignRight);
    mois.Ajouter<TQRForme>(QRectF(0, HauteurLigne + 3, Largeur, 1), fqLigneHorizontale);

    TQRBande& detail = r.AjouterBande(rbDetail, HauteurLigne);
    AjouterTexte(
        detail, QRectF(2, 1, lLibelle - 4, HauteurLigne - 2), [this](TQuickRep&) { return Affiche(u"Libelle"_s); }, 7)
        .SetNom(u"QRDBTextLibelle"_s);
    for (int m = 0; m < 13; ++m) {
        // Indexes 0 to 11 give ValP1 to ValP12, and 12 gives the total, printed in bold.
        const QString champ = m < 12 ? u"ValP%1"_s.arg(m + 1) : u"ValTotal"_s;
        const qreal x = lLibelle + m * lMois;
        detail.Ajouter<TQRForme>(QRectF(x, 0, 1, HauteurLigne), fqLigneVerticale);
        AjouterTexte(
            detail, QRectF(x + 2, 1, lMois - 4, HauteurLigne - 2), [this, champ](TQuickRep&) { return Affiche(champ); },
            7, m == 12, Qt::AlignRight)
            .SetNom(u"QRDBText"_s + champ);
    }
}

void TFormRapportExo::AjouterPied(qreal Largeur)
{
    const bool globale = Globale();
    TQRBande& pied = Rapport().AjouterBande(rbPiedPage, 18);
    pied.Ajouter<TQRForme>(QRectF(0, 0, Largeur, 1), fqLigneHorizontale);
    auto& date = pied.Ajouter<TQRDonneeSysteme>(QRectF(0, 3, 90, 14), dsDate);
    date.Police = PoliceArial(7);
    auto& heure = pied.Ajouter<TQRDonneeSysteme>(QRectF(92, 3, 90, 14), dsHeure, u"- "_s);
    heure.Police = PoliceArial(7);
    auto& page = pied.Ajouter<TQRDonneeSysteme>(QRectF(Largeur * 2 / 3, 3, Largeur / 3, 14), dsNumeroPage,
                                                globale ? u"Page "_s : u"Page - "_s);
    page.Police = PoliceArial(7);
    page.Alignement = Qt::AlignRight;
}

// Pairs of heading and table field, in printing order from left to right. The field names are
// looked up in the table while printing, so they must match its columns exactly.
std::vector<TFormRapportExo::TColonne> TFormEtatExoAcreGlobaleBase::ColonnesChiffres() const
{
    return {{u"Brut"_s, u"Brut"_s},
            {u"Brut Abattu"_s, u"BrutAbattu"_s},
            {u"Plafond"_s, u"Plafond"_s},
            {u"75% du Plafond"_s, u"75PPlafond"_s},
            {u"Exo. Patronale"_s, u"ExoPat"_s},
            {u"Exo. Salarial"_s, u"ExoSal"_s},
            {u"Exo. Totale"_s, u"ExoTotale"_s}};
}

// The order sets the index of each running total, and each name must be spelled as in
// ColonnesChiffres for its total to appear.
QStringList TFormEtatExoAcreGlobaleBase::ChampsTotaux() const
{
    return {u"ExoPat"_s, u"ExoSal"_s, u"ExoTotale"_s};
}
