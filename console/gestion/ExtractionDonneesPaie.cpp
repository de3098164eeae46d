/*
 * Builds a table of payroll data with one row per contract, or per contract and month when Rupture
 * is set. A column's key decides its source: a grouping to evaluate, a rubric's payslip lines, or
 * a field of the contract joined with its employee and establishment. ChargerPlages must run
 * before Calculer, since it fills the identifier lists, the lookup tables and the two matricule
 * columns that the sort index needs. Calculer reads the payslip lines in one query and splits them
 * in memory; LignesCSV then turns the finished table into text cells.
 */
#include "console/gestion/ExtractionDonneesPaie.h"

#include "console/paie/bulletins/FichierBulletin.h"
#include "console/paie/regroupements/LignesPaie.h"
#include "console/paie/regroupements/QelCalculRegroupementPaie.h"
#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/UtilsDate.h"
#include "foundation/log/QelAttente.h"
#include "foundation/runtime/SysUtils.h"

#include <QHash>

#include <map>
#include <utility>
#include <vector>

namespace {

// The result's hidden sort key in the monthly mode: the month as YYYYMM, so
// that the rows of a new year come after those of December.
const QString ChampTriPeriode = QStringLiteral("PERIODE_TRI");
const QString ChampPeriode = QStringLiteral("DATE_PERIODE");

// A range of months and its payslip-date bounds as the line tables select
// them: payslips starting on or after the first day of the first month and
// ending on or before the last day of the last.
struct TPlage
{
    // Year and month of the first month, then of the last. {2024, 2, 2024, 2} gives "20240201" and
    // "20240229". With this fixed-width year-month-day text, comparing as text follows the order
    // of the dates, which Sommes relies on.
    int A1, M1, A2, M2;
    QString Debut() const { return Format(QStringLiteral("%.4d%.2d01"), {A1, M1}); }
    QString Fin() const { return Format(QStringLiteral("%.4d%.2d%.2d"), {A2, M2, DaysInAMonth(A2, M2)}); }
};

// One rubric's amounts of a contract over a row's range.
struct TSommeRubrique
{
    // Carried through to the columns of TableLignes; they play no part in the sums.
    QVariant Etab, Salarie;
    std::array<Currency, TLignesPaie::NbMontants> Montants{};
};
using TSommesRubriques = std::map<int, TSommeRubrique>;

// The payslip lines of every contract of the ranges over the whole period,
// read in one statement and summed by contract and rubric (and by payslip
// dates when the rows are months), then split per result row in memory. A
// statement per row made the extraction as slow as its row count.
class TLignesPlage
{
public:
    // Rubriques empty: every rubric.
    void Lire(TQELDataBase* Base, const QString& IdsSal, const QString& IdsEtab, const TPlage& Plage, bool ParBulletin,
              const QList<int>& Rubriques)
    {
        // Kept for Sommes, which can filter by date only if the dates were read. Groups are added
        // to FParContrat without clearing it, so one object takes one call.
        FParBulletin = ParBulletin;
        // The identifier lists are pasted in as text because one parameter cannot stand for a
        // whole IN list; Ids builds them from numbers. The two dates remain parameters.
        QString condition = QStringLiteral("(C.SAL_ID IN (%1)) AND (C.ETAB_ID IN (%2)) AND (BUL_DATE_DEB >= :DEB) AND "
                                           "(BUL_DATE_FIN <= :FIN)")
                                .arg(IdsSal, IdsEtab);
        if (!Rubriques.isEmpty()) {
            QStringList rubriques;
            for (const int r : Rubriques)
                rubriques << QString::number(r);
            condition += QStringLiteral(" AND (RUB_ID IN (%1))").arg(rubriques.join(u','));
        }
        std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
            Base, TFichierBulletin::Requete(ParBulletin ? rlContratPeriode : rlContrat, condition), false);
        q->ParamByName(QStringLiteral("DEB")).SetAsString(Plage.Debut());
        q->ParamByName(QStringLiteral("FIN")).SetAsString(Plage.Fin());
        q->Open();
        // Looked up once before the loop: a field object follows the cursor, so its value is that
        // of the current row.
        const TField* contrat = q->FieldByName(QStringLiteral("CTT_ID"));
        const TField* rubrique = q->FieldByName(QStringLiteral("RUB_ID"));
        const TField* etab = q->FieldByName(QStringLiteral("ETAB_ID"));
        const TField* salarie = q->FieldByName(QStringLiteral("SAL_ID"));
        // Null unless the read is by payslip dates, so both pointers may be used only under
        // ParBulletin.
        const TField* debut = ParBulletin ? q->FieldByName(QStringLiteral("BUL_DATE_DEB")) : nullptr;
        const TField* fin = ParBulletin ? q->FieldByName(QStringLiteral("BUL_DATE_FIN")) : nullptr;
        std::array<const TField*, TLignesPaie::NbMontants> montants{};
        for (int i = 0; i < TLignesPaie::NbMontants; ++i)
            montants[i] = q->FieldByName(QStringLiteral("LB_R_MT_%1").arg(i + 1));
        for (q->First(); !q->Eof(); q->Next()) {
            TGroupe g;
            g.Rubrique = rubrique->AsInteger();
            g.Somme.Etab = etab->Value();
            g.Somme.Salarie = salarie->Value();
            if (ParBulletin) {
                g.Debut = debut->AsString();
                g.Fin = fin->AsString();
            }
            // DECIMAL(19,4) sums: exact in Currency, whatever their number.
            for (int i = 0; i < TLignesPaie::NbMontants; ++i)
                g.Somme.Montants[i] = montants[i]->IsNull() ? Currency{} : Currency::FromDouble(montants[i]->AsFloat());
            FParContrat[contrat->AsInteger()].push_back(std::move(g));
        }
    }

    // The contract's sums over the row's range, by rubric.
    TSommesRubriques Sommes(int Contrat, const TPlage& Plage) const
    {
        // A contract without lines gives an empty map, not zeros, which lets Calculer leave its
        // amount cells null.
        TSommesRubriques sommes;
        const auto it = FParContrat.constFind(Contrat);
        if (it == FParContrat.cend())
            return sommes;
        const QString debut = Plage.Debut(), fin = Plage.Fin();
        for (const TGroupe& g : *it) {
            // A payslip counts in a month only if it both starts and ends there. For November
            // 2024, one from 20241101 to 20241115 is kept and one from 20241201 to 20241231 is
            // skipped because it ends after 20241130. Without dates the query has already applied
            // the range, so Plage must then be the one given to Lire.
            if (FParBulletin && (g.Debut < debut || g.Fin > fin))
                continue;
            // The first group of a rubric is stored whole; a later one, such as a second payslip
            // of the same month, only adds its amounts. 100.00 then 50.00 in the first amount
            // gives 150.00.
            auto [s, nouvelle] = sommes.try_emplace(g.Rubrique, g.Somme);
            if (!nouvelle)
                for (int i = 0; i < TLignesPaie::NbMontants; ++i)
                    s->second.Montants[i] = s->second.Montants[i] + g.Somme.Montants[i];
        }
        return sommes;
    }

private:
    // One row of the query. The two dates stay empty unless the read was by payslip dates.
    struct TGroupe
    {
        int Rubrique = 0;
        QString Debut, Fin;
        TSommeRubrique Somme;
    };
    bool FParBulletin = false;
    QHash<int, std::vector<TGroupe>> FParContrat;
};

// The row's line table as the payslip-line file builds it summed by
// contract (what the groupings evaluator reads).
std::unique_ptr<TQELMemTable> TableLignes(int Contrat, const TSommesRubriques& Sommes)
{
    // The table holds a single contract and one record per rubric, the map's key, so RUB_ID alone
    // is enough to find a line. Without sums it comes back empty but still usable.
    std::unique_ptr<TQELMemTable> t = TFichierBulletin::CreerTableResultat();
    TField* contrat = t->FieldByName(QStringLiteral("CTT_ID"));
    TField* rubrique = t->FieldByName(QStringLiteral("RUB_ID"));
    TField* etab = t->FieldByName(QStringLiteral("ETAB_ID"));
    TField* salarie = t->FieldByName(QStringLiteral("SAL_ID"));
    std::array<TField*, TLignesPaie::NbMontants> montants{};
    for (int i = 0; i < TLignesPaie::NbMontants; ++i)
        montants[i] = t->FieldByName(QStringLiteral("LB_R_MT_%1").arg(i + 1));
    for (const auto& [rub, s] : Sommes) {
        t->Append();
        contrat->SetAsInteger(Contrat);
        rubrique->SetAsInteger(rub);
        etab->SetValue(s.Etab);
        salarie->SetValue(s.Salarie);
        for (int i = 0; i < TLignesPaie::NbMontants; ++i)
            montants[i]->SetAsFloat(s.Montants[i].ToDouble());
        t->Post();
    }
    t->First();
    // This index is what FindKey searches when Calculer looks for a rubric's line.
    t->SetIndexName(QStringLiteral("RUB_ID"));
    return t;
}

// "LB_R_MT_<n>": n (1 to 10), else 0.
int NumeroMontant(const QString& Colonne)
{
    // "LB_R_MT_3" gives 3. A bare prefix, a suffix that is not a number or a number past
    // NbMontants gives 0, and the column is then read from the line table by its field name
    // instead of from the array of amounts.
    static const QString prefixe = QStringLiteral("LB_R_MT_");
    if (!Colonne.startsWith(prefixe))
        return 0;
    bool ok = false;
    const int n = Colonne.mid(prefixe.size()).toInt(&ok);
    return ok && n >= 1 && n <= TLignesPaie::NbMontants ? n : 0;
}

} // namespace

// The codes double as column keys: Calculer reads the field of that name in the contracts table,
// and a renamed code would no longer find its value. The third member decides the type of the
// result's field; the fourth is a text length, 0 for numbers. The list is built on the first call
// and shared afterwards.
const std::array<TElementSignaletique, 68>& CatalogueSignaletique()
{
    static const std::array<TElementSignaletique, 68> catalogue{{
        {"SAL_NOM_NAISSANCE", "Nom de naissance du salarié", "string", 80},
        {"SAL_PRENOM", "Prénom du salarié", "string", 80},
        {"SAL_NOM_USAGE", "Nom du salarié", "string", 80},
        {"SAL_TITRE", "M. Mme", "string", 2},
        {"SAL_NUM_LIB_VOIE", "Numéro de rue", "string", 50},
        {"SAL_CPLT_ADRESSE", "Complément d'adresse salarié", "string", 50},
        {"SAL_CODE_POSTAL", "Code postal salarié", "string", 5},
        {"SAL_PAYS", "Pays d'adresse", "string", 2},
        {"SAL_NIR", "N° de sécurité sociale", "string", 15},
        {"SAL_DATE_NAISSANCE", "Date de naissance", "string", 8},
        {"SAL_DEPART_NAISSANCE", "Département de naissance", "string", 2},
        {"SAL_PAYS_NATIO", "Nationalité", "string", 2},
        {"SAL_REGLEMENT", "Mode de règlement", "string", 2},
        {"SAL_IBAN", "IBAN", "string", 34},
        {"SAL_BIC", "Swift/Bic", "string", 11},
        {"SAL_SITU_FAM", "Situation de famille", "string", 2},
        {"SAL_LIEU_NAISSANCE", "Lieu de naissance", "string", 30},
        {"SAL_MATRICULE", "Code Salarié", "string", 30},
        {"SAL_NUM_IMMAT_ARTISTE", "N° d'immatriculation artiste", "string", 25},
        {"SAL_EMAIL", "Adresse E-mail", "string", 100},
        {"SAL_TEL", "Tel. portable", "string", 20},
        {"SAL_I_NB_ENFANTS", "Nombre d'enfants", "Integer", 0},
        {"SAL_PAYS_NAISSANCE", "Pays de naissance", "string", 2},
        {"SAL_NOTE", "Note du salarié", "string", 100},
        {"SAL_DOMI_FISCALE", "Domiciliation fiscale du salarié", "string", 2},
        {"SAL_PSEUDO_ARTISTE", "Pseudonyme d'artiste", "string", 50},
        {"SAL_SERVICE_DISTRI", "Service de distribution du salarié", "string", 50},
        {"SAL_VILLE", "Ville du salarié", "string", 50},
        {"ETAB_MATRICULE", "Code établissement", "string", 10},
        {"ETAB_CPLT_ADRESSE", "Complément d'adresse établissement", "string", 50},
        {"ETAB_NUM_LIB_VOIE", "Num. de voie", "string", 50},
        {"ETAB_CODE_POSTAL", "Code postal établissement", "string", 50},
        {"ETAB_SIREN", "SIREN", "string", 9},
        {"ETAB_NIC", "NIC", "string", 5},
        {"ETAB_APE", "NAF", "string", 5},
        {"ETAB_TEL1", "Num. Tel.", "string", 20},
        {"ETAB_FAX", "Num. Fax", "string", 20},
        {"ETAB_ACTIVITE_PRATIQUE", "Activité", "string", 40},
        {"ETAB_LIBELLE", "Raison sociale", "string", 100},
        {"ETAB_SERVICE_DISTRI", "Bureau distributeur", "string", 50},
        {"ETAB_VILLE", "Ville de l'établissement", "string", 50},
        {"ETAB_PAYS", "Pays de l'établissement", "string", 2},
        {"ETAB_EMAIL", "E-mail de l'établissement", "string", 100},
        {"CTT_DATE_ENTREE", "Date d'entrée", "string", 8},
        {"CTT_DATE_SORTIE", "Date de sortie", "string", 8},
        {"CTT_EMPLOIS_MULTIPLES", "Emploi", "string", 2},
        {"CTT_QUALIFICATION", "Qualification", "string", 32},
        {"CTT_MOTIF_FIN", "Motif de fin de période", "string", 3},
        {"CTT_DATE_FIN_PERIODE", "Fin de la période d'essai", "string", 8},
        {"CTT_EMPLOYEURS_MULTIPLES", "Employeur multiple", "string", 2},
        {"CTT_STATUT_CATEGORIEL", "Statut catégoriel", "string", 2},
        {"CTT_TYPE_EXO", "Type d'exonération", "string", 2},
        {"PP_CODE", "Plan de paie", "string", 20},
        {"CTT_CONV_COL", "Convention collective", "string", 4},
        {"CTT_R_COEFF", "Coefficient (Professions particulières)", "double", 0},
        {"CTT_R_INDICE_QUALIF", "Indice (Professions particulières)", "double", 0},
        {"CTT_STATUT_CONV", "Statut professionnel", "string", 2},
        {"CTT_CODE_PCS", "Code PCS_ESE", "string", 4},
        {"CTT_MOTIF_RECOURS", "Motif de début de période", "string", 3},
        {"CTT_NIVEAU_QUALIF", "Niveau", "string", 4},
        {"CTT_COEFF_QUALIF", "Coefficient", "string", 4},
        {"CTT_POSITION_QUALIF", "Position", "string", 4},
        {"CTT_CATEGORIE_QUALIF", "Catégorie", "string", 4},
        {"CTT_LIBELLE_EMPLOI", "Libellé emploi", "string", 50},
        {"CTT_NATURE_CONTRAT", "Nature du contrat", "string", 2},
        {"CTT_DATE_FIN_PREV", "Date de fin prévisionnelle du contrat", "string", 8},
        {"CTT_DISPOSITIF_PUBLIC", "Dispositif public", "string", 3},
        {"CTT_NUM_CONTRAT", "Numéro contrat", "string", 5},
    }};
    return catalogue;
}

// Gives the catalogue as an open table with the columns that DefinirChamps reads. The index on the
// code is unique, so a code may appear only once in the catalogue. A size of 0 is stored as null.
std::unique_ptr<TQELMemTable> CreerTableSignaletique()
{
    auto t = std::make_unique<TQELMemTable>();
    t->AjouterChamp(ftString, QStringLiteral("CodeTableDonnee"), 50);
    t->AjouterChamp(ftString, QStringLiteral("LibelleComplet"), 50)
        ->SetDisplayLabel(QStringLiteral("Libellé signalétique"));
    t->AjouterChamp(ftString, QStringLiteral("TypeDonnee"), 20);
    t->AjouterChamp(ftInteger, QStringLiteral("Taille"));
    t->AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("CodeTableDonnee"), ixPrimary | ixUnique);
    t->Open();
    for (const TElementSignaletique& e : CatalogueSignaletique())
        t->AppendRecord({QString::fromUtf8(e.CodeTableDonnee), QString::fromUtf8(e.LibelleComplet),
                         QString::fromUtf8(e.TypeDonnee), e.Taille > 0 ? QVariant(e.Taille) : QVariant()});
    t->First();
    return t;
}

// The order matters: ColonnesLigneBulletin pairs entry i with tick box i. A change of order here
// would give a ticked box another amount.
const std::array<TMontantLigneBulletin, 6>& MontantsLigneBulletin()
{
    static const std::array<TMontantLigneBulletin, 6> montants{{
        {"Base salariale", "LB_R_MT_1"},
        {"Taux salarial", "LB_R_MT_2"},
        {"Montant salarial", "LB_R_MT_3"},
        {"Base patronale", "LB_R_MT_4"},
        {"Taux patronal", "LB_R_MT_5"},
        {"Montant Patronal", "LB_R_MT_6"},
    }};
    return montants;
}

// ---- Column list ------------------------------------------------------------

QStringList TListeColonnesExtraction::Titres() const
{
    QStringList l;
    for (const TColonneExtraction& c : FColonnes)
        l << c.Titre;
    return l;
}

QStringList TListeColonnesExtraction::Cles() const
{
    QStringList l;
    for (const TColonneExtraction& c : FColonnes)
        l << c.Cle;
    return l;
}

// Keys are compared exactly, case included; -1 means that the key is free.
int TListeColonnesExtraction::IndexCle(const QString& Cle) const
{
    for (int i = 0; i < Count(); ++i)
        if (FColonnes[i].Cle == Cle)
            return i;
    return -1;
}

// The key identifies a column: a second one with the same key is refused, and the first keeps its
// title and place. Titles are not compared here, so a caller that wants them distinct asks
// TitreUtilise beforehand.
bool TListeColonnesExtraction::Ajouter(const QString& Cle, const QString& Titre)
{
    if (IndexCle(Cle) >= 0)
        return false;
    FColonnes.append({Cle, Titre});
    return true;
}

// Goes through the given columns backwards: a base followed by an amount ends up in the list as
// the amount, then the base. A key already present is passed over silently, as the result of
// Ajouter is not read.
void TListeColonnesExtraction::AjouterLignesBulletin(const QList<TColonneExtraction>& Colonnes)
{
    for (auto it = Colonnes.crbegin(); it != Colonnes.crend(); ++it)
        Ajouter(it->Cle, it->Titre);
}

// Removes the first column with exactly this title and returns at once, so the loop does not go on
// over the shortened list.
bool TListeColonnesExtraction::SupprimerTitre(const QString& Titre)
{
    for (int i = 0; i < Count(); ++i) {
        if (FColonnes[i].Titre == Titre) {
            FColonnes.removeAt(i);
            return true;
        }
    }
    return false;
}

// Returns the column's index after the move, so that a selection can follow it: 2 gives 1. The
// first column, or an index outside the list, comes back unchanged and nothing moves.
int TListeColonnesExtraction::Monter(int I)
{
    if (Count() < 2 || I <= 0 || I >= Count())
        return I;
    FColonnes.swapItemsAt(I, I - 1);
    return I - 1;
}

// The mirror of Monter, with the last column staying in place: in a list of three, 1 gives 2 and 2
// stays 2.
int TListeColonnesExtraction::Descendre(int I)
{
    if (Count() < 2 || I < 0 || I >= Count() - 1)
        return I;
    FColonnes.swapItemsAt(I, I + 1);
    return I + 1;
}

bool TListeColonnesExtraction::Renommer(int I, const QString& NouveauTitre)
{
    const QString titre = NouveauTitre.left(LongueurTitreMax);
    for (const TColonneExtraction& c : FColonnes)
        if (c.Titre.compare(titre, Qt::CaseInsensitive) == 0)
            return false;
    FColonnes[I].Titre = titre;
    return true;
}

// Adds the column if its key is missing, then moves it; a column already present keeps its own
// title. Pos must exist once the column is added, so on an empty list position 0 has to be filled
// before position 1.
void TListeColonnesExtraction::Placer(const QString& Cle, const QString& Titre, int Pos)
{
    Ajouter(Cle, Titre);
    FColonnes.move(IndexCle(Cle), Pos);
}

// A payslip-line key is a rubric number, an underscore and a column name. "120_LB_R_MT_3" is cut
// at index 3 and "120" converts, while "SAL_NOM_USAGE" fails on "SAL". Searching from index 1
// leaves at least one character before the cut.
bool TListeColonnesExtraction::EstCleLigneBulletin(const QString& Cle)
{
    const qsizetype souligne = Cle.indexOf(u'_', 1);
    if (souligne < 1)
        return false;
    bool ok = false;
    Cle.left(souligne).toInt(&ok);
    return ok;
}

// Ignores case and surrounding blanks, so " Base " clashes with "base".
bool TListeColonnesExtraction::TitreUtilise(const QString& Titre) const
{
    const QString t = Titre.trimmed();
    for (const TColonneExtraction& c : FColonnes)
        if (c.Titre.trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Prepares the columns without adding them to the list. Erreur is emptied first and set whenever
// the result is empty, so either one tells the caller of a failure. With RubId 120, TitreBase
// "Prime" and only box 2 ticked, the result is one column with key "120_LB_R_MT_3" and title
// "Prime_Montant salarial".
QList<TColonneExtraction> ColonnesLigneBulletin(const QString& LibelleLigne, int RubId, const QString& TitreBase,
                                                const std::array<bool, 6>& Cochees,
                                                const TListeColonnesExtraction& Existantes, QString& Erreur)
{
    Erreur.clear();
    if (LibelleLigne.trimmed().isEmpty()) {
        Erreur = QStringLiteral("Veuillez sélectionner une ligne bulletin.");
        return {};
    }
    QList<TColonneExtraction> colonnes;
    for (std::size_t i = 0; i < Cochees.size(); ++i) {
        if (!Cochees[i])
            continue;
        const TMontantLigneBulletin& m = MontantsLigneBulletin()[i];
        const QString titre = TitreBase + u'_' + QString::fromUtf8(m.Libelle);
        // One title already in use drops the whole batch, so the caller does not receive just a
        // part of the ticked columns.
        if (Existantes.TitreUtilise(titre)) {
            Erreur = QStringLiteral("Nommage \"%1\" déjà utilisé. Veuillez changer.").arg(titre);
            return {};
        }
        colonnes.append({QString::number(RubId) + u'_' + QLatin1String(m.Colonne), titre});
    }
    if (colonnes.isEmpty())
        Erreur = QStringLiteral("Veuillez cocher au moins une des cases.");
    return colonnes;
}

// ---- Extraction -------------------------------------------------------------

TExtractionDonneesPaie::TExtractionDonneesPaie(TDemandeExtraction Demande) : FDemande(std::move(Demande))
{ }

TExtractionDonneesPaie::~TExtractionDonneesPaie() = default;

// Lists the identifiers of the rows between two bounds, both included, as text for an IN clause.
// Requete must select the identifier first and name its parameters DEB and FIN. Without a row the
// text is -1, because an empty IN () is a syntax error.
QString TExtractionDonneesPaie::Ids(const QString& Requete, const QString& Deb, const QString& Fin)
{
    std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(FDemande.BaseDossier, Requete, false);
    q->ParamByName(QStringLiteral("DEB")).SetAsString(Deb);
    q->ParamByName(QStringLiteral("FIN")).SetAsString(Fin);
    q->Open();
    QStringList ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << QString::number(q->Fields(0)->AsLargeInt());
    return ids.isEmpty() ? QStringLiteral("-1") : ids.join(u',');
}

// Closes the table and drops its indexes before copying structure and rows, so that it can be
// loaded again. The unique index on Cle is left active at the end: FindKey depends on it to find a
// record by identifier.
void TExtractionDonneesPaie::Charger(TQELMemTable& Table, const QString& Requete, const QString& Cle)
{
    std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(FDemande.BaseDossier, Requete, true);
    Table.Close();
    Table.IndexDefs().Clear();
    Table.SetIndexName(QString());
    Table.LoadFromDataSet(q.get(), mtcpoStructure);
    Table.AddIndex(QStringLiteral("Primary"), Cle, ixPrimary | ixUnique);
    Table.SetIndexName(QStringLiteral("Primary"));
    Table.First();
}

// The order counts: each identifier list must exist before its table is selected, and both before
// the contracts. Calculer uses the two lists again for the payslip lines.
void TExtractionDonneesPaie::ChargerPlages()
{
    FIdsEtab = Ids(QStringLiteral("SELECT ETAB_ID, ETAB_MATRICULE FROM ETABLISSEMENT WHERE ETAB_MATRICULE BETWEEN :DEB "
                                  "AND :FIN ORDER BY ETAB_MATRICULE"),
                   FDemande.PremierEtab, FDemande.DernierEtab);
    Charger(FEtablissements, QStringLiteral("SELECT * FROM ETABLISSEMENT WHERE ETAB_ID IN (%1)").arg(FIdsEtab),
            QStringLiteral("ETAB_ID"));
    FIdsSal = Ids(QStringLiteral("SELECT SAL_ID, SAL_MATRICULE FROM SALARIE WHERE SAL_MATRICULE BETWEEN :DEB AND :FIN "
                                 "ORDER BY SAL_MATRICULE"),
                  FDemande.PremierSalarie, FDemande.DernierSalarie);
    Charger(FSalaries, QStringLiteral("SELECT * FROM SALARIE WHERE SAL_ID IN (%1)").arg(FIdsSal),
            QStringLiteral("SAL_ID"));
    // The joins put the employee's and the establishment's columns on the contract's record, so
    // Calculer can read SAL_, ETAB_ and CTT_ codes from this one table.
    Charger(FContrats,
            QStringLiteral("SELECT * FROM CONTRAT LEFT JOIN SALARIE ON CONTRAT.SAL_ID = SALARIE.SAL_ID LEFT JOIN "
                           "ETABLISSEMENT ON CONTRAT.ETAB_ID = ETABLISSEMENT.ETAB_ID WHERE CONTRAT.SAL_ID IN (%1) AND "
                           "CONTRAT.ETAB_ID IN (%2)")
                .arg(FIdsSal, FIdsEtab),
            QStringLiteral("CTT_ID"));
    const auto libelle = [](const char* Code) {
        for (const TElementSignaletique& e : CatalogueSignaletique())
            if (qstrcmp(e.CodeTableDonnee, Code) == 0)
                return QString::fromUtf8(e.LibelleComplet);
        return QString();
    };
    // Both matricules are forced to the front, whatever the request holds, because the TRI index
    // sorts on them and needs their fields in the result.
    FDemande.Colonnes.Placer(QStringLiteral("ETAB_MATRICULE"), libelle("ETAB_MATRICULE"), 0);
    FDemande.Colonnes.Placer(QStringLiteral("SAL_MATRICULE"), libelle("SAL_MATRICULE"), 1);
}

// Creates the result's fields, named by column key and labelled by title. A key that is neither a
// grouping nor a payslip line and that Signaletique does not hold gets no field, and Calculer then
// passes over that column.
void TExtractionDonneesPaie::DefinirChamps(TQELMemTable& Resultat) const
{
    if (FDemande.Rupture) {
        Resultat.AjouterChamp(ftString, ChampPeriode, 7)->SetDisplayLabel(QStringLiteral("Période"));
        Resultat.AjouterChamp(ftInteger, ChampTriPeriode)->SetVisible(false);
    }
    for (const TColonneExtraction& c : FDemande.Colonnes.Colonnes()) {
        TField* champ = nullptr;
        if (TListeColonnesExtraction::EstCleRegroupement(c.Cle)
            || TListeColonnesExtraction::EstCleLigneBulletin(c.Cle)) {
            champ = Resultat.AjouterChamp(ftCurrency, c.Cle);
        } else if (FDemande.Signaletique->Locate(QStringLiteral("CodeTableDonnee"), c.Cle)) {
            // Put in upper case because the catalogue writes its types in mixed case, such as
            // "string" and "Integer".
            const QString type = FDemande.Signaletique->FieldByName(QStringLiteral("TypeDonnee"))->AsString().toUpper();
            const int taille = FDemande.Signaletique->FieldByName(QStringLiteral("Taille"))->AsInteger();
            if (type == QLatin1String("STRING"))
                champ = Resultat.AjouterChamp(ftString, c.Cle, taille > 0 ? taille : 255);
            else if (type == QLatin1String("INTEGER"))
                champ = Resultat.AjouterChamp(ftInteger, c.Cle);
            else if (type == QLatin1String("DOUBLE"))
                champ = Resultat.AjouterChamp(ftFloat, c.Cle);
            else if (type == QLatin1String("BOOLEAN"))
                champ = Resultat.AjouterChamp(ftBoolean, c.Cle);
        }
        if (champ)
            champ->SetDisplayLabel(c.Titre);
    }
    // The period text sorts badly across a year (01/2025 before 11/2024):
    // the hidden YYYYMM key orders the months in time.
    Resultat.AddIndex(QStringLiteral("TRI"),
                      FDemande.Rupture ? ChampTriPeriode + QStringLiteral(";ETAB_MATRICULE;SAL_MATRICULE")
                                       : QStringLiteral("ETAB_MATRICULE;SAL_MATRICULE"),
                      0);
}

// Months are compared as year * 12 + month. From 11/2024 (24299) to 2/2025 (24302) the list holds
// months 11, 12, 1 and 2; after December the month returns to 1 and the year goes up. A start
// later than the end gives an empty list, hence a monthly extraction without rows.
QList<std::pair<int, int>> TExtractionDonneesPaie::Mois(int MoisDeb, int AnneeDeb, int MoisFin, int AnneeFin)
{
    QList<std::pair<int, int>> mois;
    int a = AnneeDeb, m = MoisDeb;
    while (a * 12 + m <= AnneeFin * 12 + MoisFin) {
        mois.append({a, m});
        if (++m > 12) {
            m = 1;
            ++a;
        }
    }
    return mois;
}

// Adds a row for each contract and range even when no payslip falls in it; the payslip-line cells
// of such a row stay null, not zero. What can be settled once is done before the loops: the
// contracts, the ranges, the payslip lines and the source of each column. The cursor of FContrats
// is moved on the way.
std::unique_ptr<TQELMemTable> TExtractionDonneesPaie::Calculer(IProgressionAttente* Progression)
{
    auto resultat = std::make_unique<TQELMemTable>();
    DefinirChamps(*resultat);
    resultat->Open();

    // Shared by the evaluators of the whole run, so it is created outside the loops.
    TQelModuleInfosVariables module(FDemande.BaseCPaie);

    // The evaluators move the contract table's cursor: the contracts are
    // listed first and found again by key for each row.
    QList<int> contrats;
    for (FContrats.First(); !FContrats.Eof(); FContrats.Next())
        contrats << FContrats.FieldByName(QStringLiteral("CTT_ID"))->AsInteger();
    // Progress counts contracts, not rows: 3 contracts over 4 months make 12 rows but 3 steps.
    if (Progression) {
        Progression->SetValeurMax(static_cast<int>(contrats.size()));
        Progression->SetPosition(0);
    }

    const TPlage plageEntiere{FDemande.AnneeDeb, FDemande.MoisDeb, FDemande.AnneeFin, FDemande.MoisFin};
    QList<TPlage> plages;
    if (FDemande.Rupture) {
        for (const auto& [a, m] : Mois(FDemande.MoisDeb, FDemande.AnneeDeb, FDemande.MoisFin, FDemande.AnneeFin))
            plages.append({a, m, a, m});
    } else {
        plages.append(plageEntiere);
    }

    // Only the rubrics of the line columns, unless a grouping (which may
    // read any rubric) or a column other than an amount needs the whole
    // line table.
    bool tableEntiere = false;
    QList<int> rubriques;
    for (const TColonneExtraction& c : FDemande.Colonnes.Colonnes()) {
        if (TListeColonnesExtraction::EstCleRegroupement(c.Cle)) {
            tableEntiere = true;
        } else if (TListeColonnesExtraction::EstCleLigneBulletin(c.Cle)) {
            const qsizetype s = c.Cle.indexOf(u'_');
            // For "120_LB_R_MT_3", s is 3 and NumeroMontant gives 3, so reading rubric 120 is
            // enough for this column.
            tableEntiere = tableEntiere || NumeroMontant(c.Cle.mid(s + 1)) == 0;
            rubriques << c.Cle.left(s).toInt();
        }
    }
    // Without a grouping or payslip-line column nothing is read, and Sommes returns an empty map
    // for each contract. An empty rubric list asks Lire for every rubric, which is how the whole
    // table is requested.
    TLignesPlage lignesPlage;
    if (tableEntiere || !rubriques.isEmpty())
        lignesPlage.Lire(FDemande.BaseDossier, FIdsSal, FIdsEtab, plageEntiere, FDemande.Rupture,
                         tableEntiere ? QList<int>() : rubriques);

    // What each column reads, worked out once rather than for every cell.
    enum class TSorte { Regroupement, Montant, LigneEntiere, Contrat };
    // Owns none of its fields: Cellule belongs to the result and Source to FContrats, so neither
    // table may be restructured before the loops end.
    struct TCelluleColonne
    {
        const TColonneExtraction* Colonne;
        TField* Cellule;
        TSorte Sorte;
        int Rubrique = 0;
        int Montant = 0;
        QString ChampLigne;
        const TField* Source = nullptr;
    };
    std::vector<TCelluleColonne> cellules;
    for (const TColonneExtraction& c : FDemande.Colonnes.Colonnes()) {
        TField* cellule = resultat->FindField(c.Cle);
        if (!cellule)
            continue;
        TCelluleColonne cc{&c, cellule, TSorte::Contrat, 0, 0, QString(), nullptr};
        if (TListeColonnesExtraction::EstCleRegroupement(c.Cle)) {
            cc.Sorte = TSorte::Regroupement;
        } else if (TListeColonnesExtraction::EstCleLigneBulletin(c.Cle)) {
            const qsizetype s = c.Cle.indexOf(u'_');
            cc.Rubrique = c.Cle.left(s).toInt();
            cc.ChampLigne = c.Cle.mid(s + 1);
            cc.Montant = NumeroMontant(cc.ChampLigne);
            cc.Sorte = cc.Montant > 0 ? TSorte::Montant : TSorte::LigneEntiere;
        } else {
            // Null when the contracts table has no field of that name; the loop then leaves the
            // cell empty.
            cc.Source = FContrats.FindField(c.Cle);
        }
        cellules.push_back(std::move(cc));
    }
    // Both period fields exist only in the monthly mode and are null otherwise, so they are
    // touched only under Rupture.
    TField* champPeriode = FDemande.Rupture ? resultat->FieldByName(ChampPeriode) : nullptr;
    TField* champTriPeriode = FDemande.Rupture ? resultat->FieldByName(ChampTriPeriode) : nullptr;

    for (const int ctt : contrats) {
        // The contract's record is found again only once something else
        // (a grouping's evaluator) has moved the table's cursor.
        bool contratCourant = false;
        for (const TPlage& p : plages) {
            const TSommesRubriques sommes = lignesPlage.Sommes(ctt, p);
            std::unique_ptr<TQELMemTable> lignes;
            // Builds the line table at most once per row, and only when a grouping or a whole-line
            // column asks for it. Amount columns read the sums directly and cost no table.
            const auto tableLignes = [&]() {
                if (!lignes)
                    lignes = TableLignes(ctt, sommes);
                return lignes.get();
            };
            const TPeriode periode{UtilsDate::DatePeriode(p.M1, p.A1).Deb, UtilsDate::DatePeriode(p.M2, p.A2).Fin};
            resultat->Append();
            if (FDemande.Rupture) {
                champPeriode->SetAsString(Format(QStringLiteral("%.2d/%.4d"), {p.M1, p.A1}));
                // January 2025 gives 202501, which sorts after 202412 for December 2024.
                champTriPeriode->SetAsInteger(p.A1 * 100 + p.M1);
            }
            for (const TCelluleColonne& c : cellules) {
                switch (c.Sorte) {
                case TSorte::Regroupement: {
                    // Works on the line table of this row alone, so a monthly row's grouping sees
                    // only that month's sums. The table is passed even when it has no record.
                    TQelCalculRegroupementPaie evaluateur(tableLignes(), &FContrats, &FEtablissements, &FSalaries,
                                                          nullptr, &module, FDemande.BaseCPaie);
                    c.Cellule->SetAsCurrency(evaluateur.Calculer(c.Colonne->Cle, periode, ctt));
                    contratCourant = false;
                    break;
                }
                case TSorte::Montant: {
                    // Amounts are numbered from 1 and the array from 0: LB_R_MT_3 is Montants[2].
                    // A rubric without lines leaves the cell null.
                    const auto somme = sommes.find(c.Rubrique);
                    if (somme != sommes.end())
                        c.Cellule->SetAsCurrency(somme->second.Montants[c.Montant - 1]);
                    break;
                }
                case TSorte::LigneEntiere:
                    if (tableLignes()->FindKey({c.Rubrique}))
                        c.Cellule->SetAsCurrency(tableLignes()->FieldByName(c.ChampLigne)->AsCurrency());
                    break;
                case TSorte::Contrat:
                    // Without a grouping column the search runs once per contract, however many
                    // months follow.
                    if (!contratCourant) {
                        FContrats.FindKey({ctt});
                        contratCourant = true;
                    }
                    // Passing the value as text lets one branch serve the text, integer and
                    // decimal fields that DefinirChamps may have created.
                    if (c.Source && !c.Source->IsNull())
                        c.Cellule->SetAsString(c.Source->AsString());
                    break;
                }
            }
            resultat->Post();
        }
        if (Progression)
            Progression->Avancer();
    }
    // Selected once the rows are in: the table is handed back ordered by establishment and
    // employee matricule, with the month ahead of them in the monthly mode.
    resultat->SetIndexName(QStringLiteral("TRI"));
    resultat->First();
    return resultat;
}

// The first line holds the field names, which are the column keys and not their titles. Hidden
// fields are left out, so PERIODE_TRI does not appear. The rows follow the table's current order,
// and the cursor ends on the first record.
QList<QStringList> TExtractionDonneesPaie::LignesCSV(TQELMemTable& Resultat)
{
    QList<TField*> champs;
    QStringList entete;
    for (int i = 0; i < Resultat.FieldCount(); ++i) {
        if (Resultat.Fields(i)->Visible()) {
            champs << Resultat.Fields(i);
            entete << Resultat.Fields(i)->FieldName();
        }
    }
    QList<QStringList> lignes{entete};
    for (Resultat.First(); !Resultat.Eof(); Resultat.Next()) {
        QStringList cellules;
        for (const TField* f : champs) {
            // A null gives an empty cell, which keeps a missing amount apart from an amount of 0.
            // This test must come first, before the value is converted by type.
            if (f->IsNull())
                cellules << QString();
            else if (f->DataType() == ftCurrency)
                cellules << CurrToStr(f->AsCurrency());
            else if (f->DataType() == ftFloat)
                cellules << FloatToStr(f->AsFloat());
            else
                cellules << f->AsString();
        }
        lignes << cellules;
    }
    Resultat.First();
    return lignes;
}

// Adds SuffixeExport only to a name without an extension: "paie.txt" stays as chosen, while "paie"
// receives the suffix.
QString TExtractionDonneesPaie::NomFichierExport(const QString& NomChoisi)
{
    return ExtractFileExt(NomChoisi).isEmpty() ? NomChoisi + SuffixeExport : NomChoisi;
}
