/*
 * Lays out and prints the salary journal from data loaded beforehand. Charger reads the payslips
 * and the blocks' data, then builds the bands once; their texts are closures that read the form's
 * members or the table's current row when a band prints. Before a contract's foot prints,
 * SetCellule turns its 52 amounts into texts and adds them to the establishment's cumuls, which
 * the establishment's foot shows and its header resets. The cell texts therefore hold one contract
 * at a time, and the cumuls are right only if each contract passes through SetCellule once between
 * two resets.
 */
#include "payroll/editions/journal/JournalSalaire.h"

#include "payroll/editions/communs/ControlesEdition.h"

#include "data/datasets/Field.h"
#include "foundation/runtime/QELException.h"
#include "reports/quickrep/QRControles.h"

using namespace Qt::StringLiterals;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

constexpr qreal HauteurLigne = 12;
constexpr int NbL = TCellulesJournal::NbLignes;
constexpr int NbC = TCellulesJournal::NbColonnes;

// The heads of the grid, by line then column.
const char* const Entetes[NbL][NbC] = {
    {"Heures", "Salaire Base", "Av. en Nat.", "Autres Bruts", "Total Brut", "", "CET Sal.", "CET Pat.", "Net Impos.",
     "Divers +", "Divers -", "Acompte", "Net à Payer"},
    {"Brut SS", "Pld SS", "Chômage", "RC NC T1", "RC NC T2", "Prev. NC", "RC C TA", "RC C TB", "Prev.  C", "Autres",
     "C.S.G.", "C.R.D.S.", "Allègements"},
    {"Brut SS", "Pld SS", "Chômage", "RC NC T1", "RC NC T2", "Prev. NC", "RC C TA", "RC C TB", "Prev.  C", "Autres",
     "C.S.G.", "C.R.D.S.", "Total Retenues"},
    {"Brut SS", "Pld SS", "Chômage", "RC NC T1", "RC NC T2", "Prev. NC", "RC C TA", "RC C TB", "Prev.  C", "Autres",
     "C.S.G.", "C.R.D.S.", "Total Retenues"},
};

// The name of each line of the grid, in the identity column.
const char* const NomsLignes[NbL] = {"Salarié", "Bases", "Retenues salariales", "Retenues patronales"};

const QString Vide;

void VerifierCellule(int Ligne, int Colonne)
{
    if (Ligne < 1 || Ligne > NbL || Colonne < 1 || Colonne > NbC)
        throw EQELException(QStringLiteral("TFormJournalSalaire.SetCellule()"),
                            QStringLiteral("La cellule L%1C%2 n'existe pas").arg(Ligne).arg(Colonne));
}

} // namespace

TFormJournalSalaire::TFormJournalSalaire() = default;
TFormJournalSalaire::~TFormJournalSalaire() = default;

const std::vector<TFormQRBaseEdition::TDefChamp>& TFormJournalSalaire::DefTable()
{
    static const std::vector<TDefChamp> def{
        {QStringLiteral("ETAB_ID"), ftInteger, 0, false, QStringLiteral("Id étab."), {}, false},
        {QStringLiteral("ETAB_MATRICULE"), ftString, 10, false, QStringLiteral("Matricule étab."), {}, false},
        {QStringLiteral("BUL_ID"), ftInteger, 0, false, QStringLiteral("Libellé"), {}, false},
        {QStringLiteral("CTT_ID"), ftInteger, 0, false, QStringLiteral("Id contrat"), {}, false},
        {QStringLiteral("BUL_DATE_DEB"), ftString, 8, false, QString(), {}, false},
    };
    return def;
}

QString TFormJournalSalaire::EnteteColonne(int Ligne, int Colonne)
{
    VerifierCellule(Ligne, Colonne);
    return QString::fromUtf8(Entetes[Ligne - 1][Colonne - 1]);
}

void TFormJournalSalaire::Charger()
{
    const TParamsEdition& p = *Params();
    ChargerStructure(DefTable());
    // A new load replaces the data object, while the bands built earlier go on working because
    // their closures reach it through FDonnees at print time rather than keeping a reference to
    // it.
    FDonnees = std::make_unique<TDonneesJournalSalaire>(p.BaseDossier(), p.BaseCPaie());
    FLibellePeriode = TDonneesJournalSalaire::LibellePeriode(p.PeriodeDeb(), p.PeriodeFin());
    FLibelleDossier = p.Infos().Dossier.Code + QStringLiteral(" - ") + p.Infos().Dossier.RaisonSociale + u' ';
    if (!FDonnees->Charger(p, KbmMemTable()))
        throw ERienAImprimerException();
    ConstruireRapport();
}

void TFormJournalSalaire::QuickRepBeforePrint(TQuickRep& Rapport, bool& /*Imprimer*/)
{
    // Each preparation starts afresh: a preview prepares again to print.
    Rapport.SetTitre(TitreRapport);
    // Without this, a second preparation starting with the establishment that ended the first
    // would print "(Suite) " on its first page.
    FEtablissementEnCours = -1;
    FSuite = false;
    ViderCumuls();
}

void TFormJournalSalaire::ViderCumuls()
{
    // Amounts and texts are reset together, because the foot prints the texts and SetCellule adds
    // to the amounts; clearing one alone would show a total that no longer matches.
    FCumuls = {};
    for (auto& ligne : FTextesCumuls)
        ligne.fill(TCellulesJournal::Texte(Currency{}, true));
}

// Adds on each call, so setting the same cell twice for a contract counts it twice. With 100 for
// one contract and 50 for the next, the cell text ends as "50,00" and the cumul text as "150,00".
void TFormJournalSalaire::SetCellule(int Ligne, int Colonne, Currency Montant)
{
    VerifierCellule(Ligne, Colonne);
    const size_t l = size_t(Ligne - 1);
    const size_t c = size_t(Colonne - 1);
    // A zero writes an empty text over the previous contract's, so the cell cannot keep an old
    // amount.
    FTextes[l][c] = TCellulesJournal::Texte(Montant, false);
    // The sum is made on the exact Currency amounts and only then turned into text, so rounding to
    // two decimals never builds up.
    const Currency cumul = FCumuls.Cellule(Ligne, Colonne) + Montant;
    FCumuls.SetCellule(Ligne, Colonne, cumul);
    FTextesCumuls[l][c] = TCellulesJournal::Texte(cumul, true);
}

const QString& TFormJournalSalaire::TexteCellule(int Ligne, int Colonne) const
{
    VerifierCellule(Ligne, Colonne);
    return FTextes[size_t(Ligne - 1)][size_t(Colonne - 1)];
}

const QString& TFormJournalSalaire::TexteCumul(int Ligne, int Colonne) const
{
    VerifierCellule(Ligne, Colonne);
    return FTextesCumuls[size_t(Ligne - 1)][size_t(Colonne - 1)];
}

// Column 1 starts where the identity column ends. Both widths are 0 until ConstruireRapport sets
// them.
qreal TFormJournalSalaire::XColonne(int Colonne) const
{
    return FLargeurIdentite + (Colonne - 1) * FLargeurCellule;
}

int TFormJournalSalaire::EtabCourant()
{
    return KbmMemTable().FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
}

int TFormJournalSalaire::ContratCourant()
{
    return KbmMemTable().FieldByName(QStringLiteral("CTT_ID"))->AsInteger();
}

void TFormJournalSalaire::ConstruireRapport()
{
    TQuickRep& r = Rapport();
    // The groups serve as the sign that the report is built: a second Charger keeps the existing
    // bands instead of adding them twice.
    if (!r.Groupes().empty())
        return;
    r.SetPapier(QPageSize::A4, QPageLayout::Landscape);
    r.ImprimerSiVide = false;
    const qreal largeur = r.Corps().width();
    FLargeurIdentite = 215;
    // What the identity column leaves is shared by the thirteen cells: a body 995 wide gives (995
    // - 215) / 13 = 60, so column 3 starts at 215 + 2 * 60 = 335.
    FLargeurCellule = (largeur - FLargeurIdentite) / NbC;

    ConstruireEntetePage(largeur);

    // One page run per establishment; its header prints nothing and starts
    // the cumuls again.
    TQRGroupe& etab = r.AjouterGroupe(0, [this](TQuickRep&) { return QVariant(EtabCourant()); });
    etab.NouvellePage = true;
    etab.BeforePrint = [this](TQRBande&, bool&) { ViderCumuls(); };
    // The table has a row per payslip, yet the cells already sum the contract's period; printing
    // them in the group's foot gives one block for three payslips instead of three.
    TQRGroupe& contrat = r.AjouterGroupe(0, [this](TQuickRep&) { return QVariant(ContratCourant()); });
    ConstruireBlocContrat(contrat.Pied(NbL * HauteurLigne + 2));
    contrat.PiedSiExiste()->Enfant(6);
    // The foot is 72 high: the cells occupy 4 to 52 and the head counts 56 to 70.
    ConstruireTotalEtablissement(etab.Pied(NbL * HauteurLigne + 24), largeur);
    AjouterPiedPage(largeur);
}

void TFormJournalSalaire::ConstruireEntetePage(qreal Largeur)
{
    TQuickRep& r = Rapport();
    const qreal hautGrille = 50;
    // The band is 102 high: the grid runs from 50 to 98 and the closing rule from 99 to 101.
    TQRBande& entete = r.AjouterBande(rbEntetePage, hautGrille + NbL * HauteurLigne + 4);
    AjouterLibelle(entete, QRectF(0, 0, Largeur, 22), GetNom(), 14, true, Qt::AlignHCenter);
    AjouterTexte(
        entete, QRectF(0, 24, Largeur / 2, 16), [this](TQuickRep&) -> QString { return FLibellePeriode; }, 9, true);
    AjouterTexte(
        entete, QRectF(Largeur / 2, 24, Largeur / 2, 16), [this](TQuickRep&) -> QString { return FLibelleDossier; }, 9,
        false, Qt::AlignRight);
    entete.Ajouter<TQRForme>(QRectF(0, hautGrille - 6, Largeur, 2), fqLigneHorizontale);
    for (int l = 1; l <= NbL; ++l) {
        const qreal y = hautGrille + (l - 1) * HauteurLigne;
        AjouterLibelle(entete, QRectF(0, y, FLargeurIdentite - 4, HauteurLigne), QString::fromUtf8(NomsLignes[l - 1]),
                       7, true);
        for (int c = 1; c <= NbC; ++c)
            AjouterLibelle(entete, QRectF(XColonne(c), y, FLargeurCellule - 1, HauteurLigne), EnteteColonne(l, c), 6,
                           true, Qt::AlignRight);
    }
    entete.Ajouter<TQRForme>(QRectF(0, hautGrille + NbL * HauteurLigne + 1, Largeur, 2), fqLigneHorizontale);

    // The establishment of the page, "(Suite) " on the pages that go on
    // with the same one.
    TQRBande& etab = entete.Enfant(20);
    etab.BeforePrint = [this](TQRBande&, bool&) {
        // The comparison has to come before the assignment, otherwise each page would be marked as
        // a continuation.
        const int id = EtabCourant();
        FSuite = id == FEtablissementEnCours;
        FEtablissementEnCours = id;
    };
    AjouterLibelle(etab, QRectF(0, 2, 120, 16), QStringLiteral("Etablissement :"), 10, true);
    AjouterTexte(
        etab, QRectF(124, 2, Largeur - 230, 16),
        [this](TQuickRep&) -> QString {
            const TEtablissementJournal& e = FDonnees->Etablissement(EtabCourant());
            return KbmMemTable().FieldByName(QStringLiteral("ETAB_MATRICULE"))->AsString() + u' ' + e.Libelle;
        },
        10, true);
    AjouterTexte(
        etab, QRectF(Largeur - 100, 2, 100, 16),
        [this](TQuickRep&) -> QString { return FSuite ? u"(Suite) "_s : QString(); }, 9, false, Qt::AlignRight);
}

void TFormJournalSalaire::AjouterCellules(TQRBande& Bande, qreal Haut, const TTextes& Textes, bool Gras)
{
    for (int l = 1; l <= NbL; ++l)
        for (int c = 1; c <= NbC; ++c) {
            // The closure keeps the address of one array element, so it prints the text held at
            // that moment. Textes must therefore be a member of the form, as FTextes and
            // FTextesCumuls are, and not a temporary.
            const QString* texte = &Textes[size_t(l - 1)][size_t(c - 1)];
            auto& t = AjouterTexte(
                Bande, QRectF(XColonne(c), Haut + (l - 1) * HauteurLigne, FLargeurCellule - 3, HauteurLigne),
                [texte](TQuickRep&) -> QString { return *texte; }, 7, Gras, Qt::AlignRight);
            t.SetNom(QStringLiteral("QRLabel%1L%2C%3").arg(Gras ? u"Cumul"_s : QString()).arg(l).arg(c));
        }
}

void TFormJournalSalaire::ConstruireBlocContrat(TQRBande& Bande)
{
    Bande.BeforePrint = [this](TQRBande&, bool&) {
        const TCellulesJournal& cellules = FDonnees->Cellules(ContratCourant());
        for (int l = 1; l <= NbL; ++l)
            for (int c = 1; c <= NbC; ++c)
                SetCellule(l, c, cellules.Cellule(l, c));
    };
    const auto identite = [this] { return FDonnees->Identite(ContratCourant()); };
    const qreal l = FLargeurIdentite - 6;
    AjouterTexte(
        Bande, QRectF(0, 0, l, HauteurLigne),
        [identite](TQuickRep&) -> QString {
            const TIdentiteContrat i = identite();
            return i.Matricule + QStringLiteral("  ") + i.NomPrenom;
        },
        7, true);
    AjouterTexte(
        Bande, QRectF(0, HauteurLigne, l, HauteurLigne),
        [identite](TQuickRep&) -> QString { return QStringLiteral("Num. Sécu ") + identite().NumeroSecu; }, 7);
    AjouterTexte(
        Bande, QRectF(0, 2 * HauteurLigne, l, HauteurLigne),
        [identite](TQuickRep&) -> QString { return QStringLiteral("Date d'entrée ") + identite().DateEntree; }, 7);
    AjouterTexte(
        Bande, QRectF(0, 3 * HauteurLigne, l, HauteurLigne),
        [identite](TQuickRep&) -> QString { return QStringLiteral("Date de sortie ") + identite().DateSortie; }, 7);
    AjouterCellules(Bande, 0, FTextes, false);
}

void TFormJournalSalaire::ConstruireTotalEtablissement(TQRBande& Bande, qreal Largeur)
{
    Bande.Ajouter<TQRForme>(QRectF(0, 0, Largeur, 2), fqLigneHorizontale);
    AjouterLibelle(Bande, QRectF(0, 4, FLargeurIdentite - 6, HauteurLigne), QStringLiteral("Total établissement"), 8,
                   true);
    AjouterCellules(Bande, 4, FTextesCumuls, true);
    const qreal y = 4 + NbL * HauteurLigne + 4;
    // These counts come with the establishment and do not depend on the blocks printed, so their
    // total can exceed the number of contracts shown.
    const auto genres = [this] { return FDonnees->Etablissement(EtabCourant()).Genres; };
    AjouterTexte(
        Bande, QRectF(0, y, 110, 14), [genres](TQuickRep&) -> QString { return u"Hommes %1"_s.arg(genres().Hommes); },
        8, true);
    AjouterTexte(
        Bande, QRectF(120, y, 110, 14), [genres](TQuickRep&) -> QString { return u"Femmes %1"_s.arg(genres().Femmes); },
        8, true);
    AjouterTexte(
        Bande, QRectF(240, y, 110, 14), [genres](TQuickRep&) -> QString { return u"Total %1"_s.arg(genres().Total()); },
        8, true);
}

void TFormJournalSalaire::AjouterPiedPage(qreal Largeur)
{
    EditionsPaie::AjouterPiedPage(Rapport(), Largeur, [this] { return ParamsGen()->Infos().Cabinet.RaisonSociale; });
}
