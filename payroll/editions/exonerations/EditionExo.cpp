/*
 * Fills the parent form's memory table for the exemption reports. Charger checks the line
 * definitions, builds the table structure, reads the contracts and then their payslip lines, sums
 * the amounts over each line's rubric ranges, and sorts the result. A global report gets one row
 * per contract; a detailed one gets a row per contract and line, with twelve monthly cells.
 * TEditionExo prepares the description from the parent's class name, and its subclasses supply the
 * last three lines of their family.
 */
#include "payroll/editions/exonerations/EditionExo.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "payroll/editions/communs/SommesRubriques.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using TDefChamp = TFormQRBaseEdition::TDefChamp;

namespace ChargementExo {

namespace {

const QStringList& NomsMois()
{
    static const QStringList noms{u"Janvier"_s,   u"Février"_s, u"Mars"_s,     u"Avril"_s,
                                  u"Mai"_s,       u"Juin"_s,    u"Juillet"_s,  u"Août"_s,
                                  u"Septembre"_s, u"Octobre"_s, u"Novembre"_s, u"Décembre"_s};
    return noms;
}

// The contract as the selection reads it.
struct TContrat
{
    // Kept in the order of the DefIdentite columns, because RemplirIdentite writes them by
    // position.
    QVariantList Identite; // the fifteen identity values
    int Id = 0;
};

// Condition is either empty or a text ending in "and ", since the date test follows it directly.
// Contracts are kept when they overlap the period, including those with no exit date. A natural
// join matches on every column name the tables share, so adding a column with a shared name would
// change the selection.
QString SelectionContrats(const TParamsEdition& Params, const QString& Condition)
{
    return u"select ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NUM_LIB_VOIE, ETAB_CPLT_ADRESSE, ETAB_CODE_POSTAL, "
           "ETAB_VILLE, ETAB_SIREN, ETAB_NIC, SAL_ID, SAL_MATRICULE, SAL_PRENOM, "
           "IF(SAL_NOM_USAGE <> '', SAL_NOM_USAGE, SAL_NOM_NAISSANCE) as SAL_NOM, CTT_ID, CTT_CATEGORIE_QUALIF, "
           "SER_ID from contrat natural join salarie natural join etablissement where "_s
        + Condition
        + u"CTT_DATE_ENTREE <= :FIN and (CTT_DATE_SORTIE = '' or CTT_DATE_SORTIE is null or "
          "CTT_DATE_SORTIE >= :DEB)"_s
        + Params.ObtenirClauseWhereFiltre(true) + u" order by ETAB_MATRICULE, SAL_MATRICULE, CTT_ID"_s;
}

std::vector<TContrat> LireContrats(const TParamsEdition& Params, const QString& Condition, const QString& Deb,
                                   const QString& Fin)
{
    const std::unique_ptr<TQELQuery> q =
        QELBdd::CreerRequete(Params.BaseDossier(), SelectionContrats(Params, Condition), false);
    q->ParamByName(u"DEB"_s).SetAsString(Deb);
    q->ParamByName(u"FIN"_s).SetAsString(Fin);
    q->Open();
    std::vector<TContrat> contrats;
    const auto texte = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom))->AsString(); };
    for (q->First(); !q->Eof(); q->Next()) {
        TContrat c;
        c.Id = q->FieldByName(u"CTT_ID"_s)->AsInteger();
        // The order here must match DefIdentite. SIREN and NIC are joined into the 14-character
        // SIRET. Category and service are stored as labels rather than codes, so sorting on those
        // columns follows the labels.
        c.Identite = QVariantList{q->FieldByName(u"ETAB_ID"_s)->AsInteger(),
                                  texte("ETAB_MATRICULE"),
                                  texte("ETAB_LIBELLE"),
                                  texte("ETAB_NUM_LIB_VOIE"),
                                  texte("ETAB_CPLT_ADRESSE"),
                                  texte("ETAB_CODE_POSTAL"),
                                  texte("ETAB_VILLE"),
                                  QString(texte("ETAB_SIREN") + texte("ETAB_NIC")),
                                  q->FieldByName(u"SAL_ID"_s)->AsInteger(),
                                  texte("SAL_MATRICULE"),
                                  texte("SAL_NOM"),
                                  texte("SAL_PRENOM"),
                                  c.Id,
                                  Params.ObtenirLibCategDepuisCode(texte("CTT_CATEGORIE_QUALIF")),
                                  Params.ObtenirLibServiceDepuisCode(q->FieldByName(u"SER_ID"_s)->AsInteger())};
        contrats.push_back(std::move(c));
    }
    return contrats;
}

// The selected contracts' ids, for the lines statement (integers read from
// the base).
QString ListeIds(const std::vector<TContrat>& Contrats)
{
    // An empty list would produce "in ()", which is not valid SQL, so both callers skip the lines
    // query when no contract was selected.
    QStringList ids;
    for (const TContrat& c : Contrats)
        ids << QString::number(c.Id);
    return ids.join(u',');
}

// The payslip lines of the contracts, each handed with its contract and
// the month of its payslip's end.
template <class A>
void LireLignes(const TParamsEdition& Params, const QString& Requete, const QStringList& Noms,
                const QStringList& Valeurs, A Ajouter)
{
    // Names and values are paired by index and must have the same length. The names must be the
    // parameters used in the condition given to RequeteLignes.
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(Params.BaseDossier(), Requete, false);
    for (qsizetype i = 0; i < Noms.size(); ++i)
        q->ParamByName(Noms[i]).SetAsString(Valeurs[i]);
    q->Open();
    TField* contrat = q->FieldByName(u"CTT_ID"_s);
    TField* fin = q->FieldByName(u"BUL_DATE_FIN"_s);
    TField* rubrique = q->FieldByName(u"RUB_ID"_s);
    std::array<TField*, TLigneRubrique::NbMontants> montants{};
    for (int i = 0; i < TLigneRubrique::NbMontants; ++i)
        montants[size_t(i)] = q->FieldByName(u"LB_R_MT_%1"_s.arg(i + 1));
    for (q->First(); !q->Eof(); q->Next()) {
        // A null amount becomes zero, but the line itself is still handed over, so its rubric
        // counts as present in SommeLigne.
        TLigneRubrique l;
        l.Rubrique = rubrique->AsInteger();
        for (size_t i = 0; i < montants.size(); ++i)
            l.Montants[i] = montants[i]->IsNull() ? Currency{} : Currency::FromDouble(montants[i]->AsFloat());
        // The month is characters five and six of the end date: "20240331" gives 3. Text that is
        // not a number gives 0, which ChargerDetaillee discards; ChargerGlobale ignores the month.
        Ajouter(contrat->AsInteger(), fin->AsString().mid(4, 2).toInt(), l);
    }
}

QString RequeteLignes(const QString& Ids, const QString& Condition)
{
    QString r = u"select b.CTT_ID, b.BUL_DATE_FIN, l.RUB_ID"_s;
    for (int i = 1; i <= TLigneRubrique::NbMontants; ++i)
        r += u", l.LB_R_MT_%1"_s.arg(i);
    return r + u" from ligne_bulletin l inner join bulletin b on b.BUL_ID = l.BUL_ID where b.CTT_ID in ("_s + Ids
        + u") and "_s + Condition;
}

// The sum of a line over payslip lines, nullopt when none of its rubrics
// is there; the multiplier applied.
std::optional<Currency> SommeLigne(const TLignesRubriques& Lignes, const TLigne& Ligne,
                                   const std::vector<TPlage>& Plages)
{
    // Presence is tracked apart from the sum, so that a rubric that is there with a zero amount
    // differs from one that is missing. The detailed report prints the first as 0 and leaves the
    // second empty, unless the line treats zero as empty.
    bool present = false;
    Currency somme;
    for (const TPlage& p : Plages) {
        // The two ends differ as soon as one payslip line falls in the range.
        const auto [premier, dernier] = Lignes.Plage(p.Debut, p.Fin);
        present = present || premier != dernier;
        // Elements are numbered from 1, hence the minus 1 to reach the column.
        const int colonne = TLigneRubrique::PremiereColonne + Ligne.Element - 1;
        somme = somme + SommesRubriques::SommeFourchette(Lignes, colonne, p.Debut, p.Fin);
        if (Ligne.SecondElement != 0)
            somme = somme
                + SommesRubriques::SommeFourchette(Lignes, TLigneRubrique::PremiereColonne + Ligne.SecondElement - 1,
                                                   p.Debut, p.Fin);
    }
    if (!present)
        return std::nullopt;
    // Zero means no multiplier rather than a product of zero. It applies once, to the finished
    // sum, so a line at 0.75 over amounts of 1000 and 2000 gives 2250.
    if (Ligne.Multiplicateur != 0)
        somme = somme * Currency::FromDouble(Ligne.Multiplicateur);
    return somme;
}

// Works for both table structures because each begins with the DefIdentite columns.
void RemplirIdentite(TQELMemTable& Table, const TContrat& Contrat)
{
    for (qsizetype i = 0; i < Contrat.Identite.size(); ++i)
        Table.Fields(int(i))->SetValue(Contrat.Identite[i]);
}

// Keeps SommeLigne from asking for a column outside the payslip amounts. SecondElement may be 0,
// which means there is none, whereas Element must be at least 1.
void ValidateLigne(const TLigne& Ligne)
{
    if (Ligne.Element < 1 || Ligne.Element > TLigneRubrique::NbMontants || Ligne.SecondElement < 0
        || Ligne.SecondElement > TLigneRubrique::NbMontants)
        throw EQELException(u"ChargementExo.Charger()"_s,
                            u"La ligne « %1 » ne désigne pas un montant de ligne de bulletin"_s.arg(Ligne.Libelle));
}

// Each selected contract gets a row, even one without payslip lines in the period: its sums are
// then zero. Only payslips that both start and end within the period are read.
void ChargerGlobale(TFormQRBase& Parent, const TFamille& Famille)
{
    const TParamsEdition& p = *Parent.Params();
    const QString deb = FormatDateTime(u"yyyymmdd"_s, p.PeriodeDeb());
    const QString fin = FormatDateTime(u"yyyymmdd"_s, p.PeriodeFin());
    const std::vector<TContrat> contrats = LireContrats(p, Famille.ConditionContrats, deb, fin);
    std::map<int, std::vector<TLigneRubrique>> parContrat;
    if (!contrats.empty())
        LireLignes(p,
                   RequeteLignes(ListeIds(contrats),
                                 u"b.BUL_DATE_DEB between :DEB and :FIN and b.BUL_DATE_FIN between :DEB and :FIN"_s),
                   {u"DEB"_s, u"FIN"_s}, {deb, fin},
                   [&parContrat](int Contrat, int, const TLigneRubrique& L) { parContrat[Contrat].push_back(L); });
    // Only year and month are compared: 20240101 and 20240331 give 202401 and 202403, hence
    // several months. Fields listed as monthly are then left empty, as their sum over months would
    // have no meaning.
    const bool plusieursMois = deb.left(6) != fin.left(6);
    // The ranges are parsed once here, not again for each contract.
    std::array<std::vector<TPlage>, 8> plages;
    for (size_t n = 0; n < 8; ++n)
        plages[n] = Plages(Famille.Lignes[n].PlagesRubs);

    TQELMemTable& t = Parent.KbmMemTable();
    for (const TContrat& c : contrats) {
        auto it = parContrat.find(c.Id);
        // The lines are moved out of the map to spare a copy, so the map entry is spent
        // afterwards.
        const TLignesRubriques lignes(it == parContrat.end() ? std::vector<TLigneRubrique>{} : std::move(it->second));
        t.Append();
        RemplirIdentite(t, c);
        for (size_t n = 0; n < 8; ++n) {
            const TLigne& l = Famille.Lignes[n];
            // Detailed-only lines have no column in this table. Their Champ is cegEtabId as a
            // filler, so writing them would overwrite the establishment's id.
            if (l.TypeEd == teDetaillee)
                continue;
            const Currency somme = SommeLigne(lignes, l, plages[n]).value_or(Currency{});
            const bool mensuel = std::find(Famille.ChampsMensuels.begin(), Famille.ChampsMensuels.end(), l.Champ)
                != Famille.ChampsMensuels.end();
            TField* champ = t.Fields(l.Champ);
            // The zero test comes before the sign change, which does not affect it. Clearing
            // leaves the cell empty, whereas a line without ZeroEstNull shows 0, also when its
            // rubrics are missing.
            if ((l.ZeroEstNull && somme == Currency{}) || (plusieursMois && mensuel))
                champ->Clear();
            else
                champ->SetAsFloat((l.ValNegative ? -somme : somme).ToDouble());
        }
        t.Post();
    }
}

// Covers the whole calendar year in which the period ends; the start of the period is not used. A
// period ending on 31 March 2024 selects contracts from 20240101 to 20241231 and shows the twelve
// months of 2024.
void ChargerDetaillee(TFormQRBase& Parent, const TFamille& Famille)
{
    const TParamsEdition& p = *Parent.Params();
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(p.PeriodeFin(), annee, mois, jour);
    // Padded to four digits because the query compares it as text with the first four characters
    // of the payslip's end date.
    const QString an = u"%1"_s.arg(annee, 4, 10, QChar(u'0'));
    const std::vector<TContrat> contrats = LireContrats(p, Famille.ConditionContrats, an + u"0101"_s, an + u"1231"_s);
    // Per contract, the lines of each month (index 0 to 11).
    std::map<int, std::array<std::vector<TLigneRubrique>, 12>> parContrat;
    if (!contrats.empty())
        LireLignes(p, RequeteLignes(ListeIds(contrats), u"Left(b.BUL_DATE_FIN, 4) = :ANNEE"_s), {u"ANNEE"_s}, {an},
                   [&parContrat](int Contrat, int Mois, const TLigneRubrique& L) {
                       // An unreadable month arrives as 0 and would index before the start of the
                       // array.
                       if (Mois >= 1 && Mois <= 12)
                           parContrat[Contrat][size_t(Mois - 1)].push_back(L);
                   });
    std::array<std::vector<TPlage>, 8> plages;
    for (size_t n = 0; n < 8; ++n)
        plages[n] = Plages(Famille.Lignes[n].PlagesRubs);

    TQELMemTable& t = Parent.KbmMemTable();
    TField* code = t.FieldByName(u"Code"_s);
    TField* libelle = t.FieldByName(u"Libelle"_s);
    TField* total = t.FieldByName(u"ValTotal"_s);
    for (const TContrat& c : contrats) {
        const auto it = parContrat.find(c.Id);
        // Unlike in the global report, a contract without payslip lines in the year gets no row.
        // If that holds for all of them, Charger finds the table empty and raises its exception.
        if (it == parContrat.end())
            continue;
        // The cells of the eight lines by month; absent: empty.
        std::array<std::array<std::optional<Currency>, 12>, 8> cellules{};
        for (size_t m = 0; m < 12; ++m) {
            if (it->second[m].empty())
                continue;
            // The lines of one month are summed on their own, so a multiplier applies month by
            // month and the yearly total adds the results.
            const TLignesRubriques lignes(it->second[m]);
            for (size_t n = 0; n < 8; ++n) {
                const TLigne& l = Famille.Lignes[n];
                if (l.TypeEd == teGlobale)
                    continue;
                const std::optional<Currency> somme = SommeLigne(lignes, l, plages[n]);
                // An empty cell arises in two ways: none of the line's rubrics is in the month, or
                // the sum is zero and the line treats zero as empty.
                if (!somme || (l.ZeroEstNull && *somme == Currency{}))
                    continue;
                // The sign is changed here, so the yearly total below adds values as they are
                // printed.
                cellules[n][m] = l.ValNegative ? -*somme : *somme;
            }
        }
        // A line without any cell still gets its row with code and label, so contracts show the
        // same lines apart from the abated gross.
        for (size_t n = 0; n < 8; ++n) {
            const TLigne& l = Famille.Lignes[n];
            Currency annuel;
            bool unePresente = false;
            for (const std::optional<Currency>& v : cellules[n]) {
                annuel = annuel + v.value_or(Currency{});
                // Tells a year whose cells add up to 0, which prints a total, from one without any
                // cell, whose total stays empty.
                unePresente = unePresente || v.has_value();
            }
            // The abated gross prints only when it is something.
            if (n == 1 && annuel == Currency{})
                continue;
            t.Append();
            RemplirIdentite(t, c);
            // The line number is the last sort key in the detailed report and keeps the eight
            // lines in order under their contract.
            code->SetAsInteger(int(n) + 1);
            libelle->SetAsString(l.Libelle);
            for (size_t m = 0; m < 12; ++m)
                if (cellules[n][m])
                    t.FieldByName(u"ValP%1"_s.arg(m + 1))->SetAsFloat(cellules[n][m]->ToDouble());
            // Some lines have monthly values that make no sense added together, such as a
            // coefficient; their total stays empty.
            if (unePresente && !l.TotalSansObjet)
                total->SetAsFloat(annuel.ToDouble());
            t.Post();
        }
    }
}

} // namespace

// The outer parentheses matter: "and" binds tighter than "or", so without them the date test would
// apply only to the last type.
QString ConditionZones()
{
    return u"((CTT_TYPE_EXO = '19') or (CTT_TYPE_EXO = '27') or (CTT_TYPE_EXO = '52') or (CTT_TYPE_EXO = '54')) and "_s;
}

// These columns open both the global and the detailed structure. Their order is shared with the
// values built in LireContrats and with the column numbers used by the lines, so inserting one
// means changing all three.
std::vector<TDefChamp> DefIdentite()
{
    return {
        {u"EtabId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"EtabMatricule"_s, ftString, 10, false, u"Matricule étab."_s, QString(), true},
        {u"EtabLibelle"_s, ftString, 100, false, u"Etablissement"_s, QString(), true},
        {u"EtabAdresse"_s, ftString, 50, false, u"Adresse"_s, QString(), true},
        {u"EtabCpltAdresse"_s, ftString, 50, false, u"Cplt adresse"_s, QString(), true},
        {u"EtabCodePostal"_s, ftString, 5, false, u"Code postal"_s, QString(), true},
        {u"EtabVille"_s, ftString, 50, false, u"Ville"_s, QString(), true},
        {u"EtabSIRET"_s, ftString, 14, false, u"SIRET"_s, QString(), false},
        {u"SalId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"SalMatricule"_s, ftString, 10, false, u"Matricule sal."_s, QString(), false},
        {u"SalNom"_s, ftString, 80, false, u"Nom sal."_s, QString(), false},
        {u"SalPrenom"_s, ftString, 80, false, u"Prénom sal."_s, QString(), false},
        {u"CttId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"CttCateg"_s, ftString, 100, false, u"Catégorie"_s, QString(), true},
        {u"CttService"_s, ftString, 33, false, u"Service / équipe"_s, QString(), true},
    };
}

// ChargerDetaillee finds the monthly columns by name, ValP1 to ValP12, so the numbering must start
// at 1.
const std::vector<TDefChamp>& DefDetaillee()
{
    static const std::vector<TDefChamp> def = [] {
        std::vector<TDefChamp> d = DefIdentite();
        d.push_back({u"Code"_s, ftInteger, 0, false, u"Code"_s, QString(), false});
        d.push_back({u"Libelle"_s, ftString, 30, false, u"Libellé"_s, QString(), false});
        for (int m = 0; m < 12; ++m)
            d.push_back({u"ValP%1"_s.arg(m + 1), ftFloat, 0, false, NomsMois()[m], u"0.00##"_s, false});
        d.push_back({u"ValTotal"_s, ftFloat, 0, false, u"Total"_s, u"0.00##"_s, false});
        return d;
    }();
    return def;
}

// Writes the ranges as an SQL condition: "2561;2577:2578" becomes "((RUB_ID = 2561) or (RUB_ID >=
// 2577 and RUB_ID <= 2578))". The outer parentheses let it be combined with other conditions. The
// pieces are inserted as written, so the text must contain no empty element.
QString FiltreRubriques(const QString& PlagesRubs)
{
    QString filtre;
    for (const QString& element : PlagesRubs.split(u';')) {
        filtre += filtre.isEmpty() ? u"("_s : u" or "_s;
        const qsizetype deuxPoints = element.indexOf(u':');
        if (deuxPoints >= 0)
            filtre +=
                u"(RUB_ID >= "_s + element.left(deuxPoints) + u" and RUB_ID <= "_s + element.mid(deuxPoints + 1) + u')';
        else
            filtre += u"(RUB_ID = "_s + element + u')';
    }
    return filtre + u')';
}

// Returns the ranges sorted and disjoint, so that a payslip line matched by two overlapping ranges
// is summed once. "2556;2557;2558;2559" becomes the single range 2556 to 2559.
std::vector<TPlage> Plages(const QString& PlagesRubs)
{
    std::vector<TPlage> plages;
    for (const QString& element : PlagesRubs.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype deuxPoints = element.indexOf(u':');
        const int debut = element.left(deuxPoints < 0 ? element.size() : deuxPoints).trimmed().toInt();
        // A lone number is a range of one rubric. A range written backwards is dropped by the test
        // below.
        const int fin = deuxPoints < 0 ? debut : element.mid(deuxPoints + 1).trimmed().toInt();
        if (debut <= fin)
            plages.push_back({debut, fin});
    }
    // Merging compares each range only with the last one kept, which is enough only when they come
    // in order of their start.
    std::sort(plages.begin(), plages.end(), [](const TPlage& A, const TPlage& B) { return A.Debut < B.Debut; });
    std::vector<TPlage> fusion;
    for (const TPlage& p : plages) {
        // The + 1 also joins ranges that merely touch. Taking the larger end keeps a range that
        // contains the next: 10:20 followed by 12:15 stays 10:20.
        if (!fusion.empty() && p.Debut <= fusion.back().Fin + 1)
            fusion.back().Fin = std::max(fusion.back().Fin, p.Fin);
        else
            fusion.push_back(p);
    }
    return fusion;
}

// The ":D" mark goes on the chosen criterion alone; the fields after it carry none. A detailed
// report in descending order of category gives "CttCateg:D;EtabMatricule;SalMatricule;CttId;Code".
QString CleTri(const TParamsEdition& Params, TTypeEdition Type)
{
    const bool decroissant = Params.OrdreTri() == TParamsEditionGen::otDecroissant;
    QString cle;
    switch (Params.CritereTri()) {
    case TParamsEditionGen::ctCategorie:
        cle = decroissant ? u"CttCateg:D;EtabMatricule"_s : u"CttCateg;EtabMatricule"_s;
        break;
    case TParamsEditionGen::ctService:
        cle = decroissant ? u"CttService:D;EtabMatricule"_s : u"CttService;EtabMatricule"_s;
        break;
    case TParamsEditionGen::ctEtab: cle = decroissant ? u"EtabMatricule:D"_s : u"EtabMatricule"_s; break;
    case TParamsEditionGen::ctAucun: cle = u"EtabMatricule"_s; break;
    }
    // The contract id keeps the rows of one contract together when an employee holds several.
    cle += u";SalMatricule;CttId"_s;
    if (Type == teDetaillee)
        cle += u";Code"_s;
    return cle;
}

QString LibFiltreEtTri(const TParamsEdition& Params)
{
    const bool categories = Params.Categories().PossedeFiltre();
    const bool services = Params.ServicesEquipes().PossedeFiltre();
    const QString filtre = categories && services ? u"Filtre sur catégories et services/équipes"_s
        : categories                              ? u"Filtre sur catégories"_s
        : services                                ? u"Filtre sur services/équipes"_s
                                                  : u"Aucun filtre"_s;
    const bool decroissant = Params.OrdreTri() == TParamsEditionGen::otDecroissant;
    QString tri;
    switch (Params.CritereTri()) {
    case TParamsEditionGen::ctCategorie:
        tri = decroissant ? u"Tri décroissant par catégorie"_s : u"Trié par catégorie"_s;
        break;
    case TParamsEditionGen::ctService:
        tri = decroissant ? u"Tri décroissant par service"_s : u"Trié par service"_s;
        break;
    // Sorting by establishment lands here too and is worded as no sort; CleTri also uses the
    // establishment when no criterion is chosen.
    default: tri = u"Aucun tri"_s; break;
    }
    return filtre + u" - "_s + tri;
}

void Charger(TFormQRBase& Parent, const TFamille& Famille, TTypeEdition Type)
{
    // Checked before the table is touched, so a faulty definition leaves the parent's data as it
    // was.
    for (const TLigne& l : Famille.Lignes)
        ValidateLigne(l);
    TQELMemTable& t = Parent.KbmMemTable();
    // The structure has to exist before loading, because the loaders reach their fields by
    // position and by name.
    Parent.ChargerStructure(Type == teDetaillee ? DefDetaillee() : *Famille.DefGlobale);
    if (Type == teDetaillee)
        ChargerDetaillee(Parent, Famille);
    else
        ChargerGlobale(Parent, Famille);
    // Raised before sorting, so the caller gets an exception rather than an empty report.
    if (t.IsEmpty())
        throw ERienAImprimerException();
    t.SortOn(CleTri(*Parent.Params(), Type));
    // Puts the table back on its first row for whoever reads it next.
    t.First();
}

} // namespace ChargementExo

// ---- TEditionExo -----------------------------------------------------------------------

namespace {

// Class names are compared in full, so a new form must be added to one of these two lists;
// otherwise Charger refuses it.
const QStringList FormsDetaillees{u"TFormReducGeneDetaillee"_s, u"TFormExoADFDetaillee"_s, u"TFormExoLODEOMDetaillee"_s,
                                  u"TFormExoZrrZrdZfuDetaillee"_s};
const QStringList FormsGlobales{u"TFormReducGeneGlobale"_s, u"TFormExoADFGlobale"_s, u"TFormExoLODEOMGlobale"_s,
                                u"TFormExoZrrZrdZfuGlobale"_s};

// The last three flags are, in order, zero shown as empty, sign reversed and no yearly total.
// Labels are read as UTF-8 because they contain accents.
TPropsLigne L(const char* Libelle, TChampEdGlob Champ, const char* Plages, int Element, TTypeEdition TypeEd,
              bool Z = false, bool N = false, bool T = false)
{
    return {QString::fromUtf8(Libelle), Champ, QLatin1String(Plages), Element, TypeEd, Z, N, T};
}

// Lines 1 to 5, the same in the four families, then the family's three.
void CopierLignes(TProprietesLignes& Lignes, const TPropsLigne& L6, const TPropsLigne& L7, const TPropsLigne& L8)
{
    Lignes = {L("Brut", cegBrut, "2000", 3, teIndeterminee),
              L("Brut abattu", cegEtabId, "2010", 3, teDetaillee),
              L("Total charges patronales", cegEtabId, "5000", 6, teDetaillee),
              L("Salaire versé", cegSalaireVerse, "7562", 6, teIndeterminee),
              L("Salaire habituel", cegSalaireHabituel, "7561", 9, teIndeterminee),
              L6,
              L7,
              L8};
}

} // namespace

// The pointer is not owned and must stay valid as long as this object; the methods below use it
// without testing it.
TEditionExo::TEditionExo(TFormQRBase* Parent) : FParent(Parent)
{
    if (!FParent)
        throw EQELException(ClassName() + u".Create()"_s, u"La classe parente doit être assignée"_s);
}

const std::vector<TDefChamp>& TEditionExo::DefTableGlobale()
{
    static const std::vector<TDefChamp> def = [] {
        std::vector<TDefChamp> d = ChargementExo::DefIdentite();
        // Columns are added in the order of TChampEdGlob, since the loader writes by position. The
        // coefficient has two columns that differ in format, with three or four decimals, and a
        // family fills the one its line names.
        const auto flottant = [&d](const char* Nom, const char* Libelle, const char* Format = "") {
            d.push_back(
                {QLatin1String(Nom), ftFloat, 0, false, QString::fromUtf8(Libelle), QLatin1String(Format), false});
        };
        flottant("Brut", "Brut");
        flottant("SalaireVerse", "Salaire versé");
        flottant("SalaireHabituel", "Salaire habituel");
        flottant("SMICPourCoeff", "SMIC pour coeff.");
        flottant("Coefficient", "Coefficient", "0.000");
        flottant("Reduction", "Réduction");
        flottant("Coefficient4Dec", "Coefficient", "0.0000");
        return d;
    }();
    return def;
}

const std::vector<TDefChamp>& TEditionExo::DefTableDetaillee()
{
    return ChargementExo::DefDetaillee();
}

QString TEditionExo::ObtenirFiltreRubriques(int Ligne) const
{
    TProprietesLignes lignes;
    // The lines come from the subclass, so the same number can give different rubrics from one
    // family to another.
    ObtenirProprietesLignes(lignes);
    if (Ligne < 1 || Ligne > 8)
        throw EQELException(ClassName() + u".ObtenirFiltreRubriques()"_s, u"La ligne %1 n'existe pas"_s.arg(Ligne));
    return ChargementExo::FiltreRubriques(lignes[size_t(Ligne - 1)].PlagesRubs);
}

TTypeEdition TEditionExo::ObtenirTypeEdition() const
{
    const QString classe = FParent->ClassName();
    if (FormsDetaillees.contains(classe))
        return teDetaillee;
    if (FormsGlobales.contains(classe))
        return teGlobale;
    return teIndeterminee;
}

void TEditionExo::Charger()
{
    const TTypeEdition type = ObtenirTypeEdition();
    const QString classe = FParent->ClassName();
    if (type == teIndeterminee)
        throw EQELException(classe + u".Charger()"_s,
                            u"L'édition demandeuse des données pour la réduction générale est inconnue"_s);
    ChargementExo::TFamille famille;
    famille.DefGlobale = &DefTableGlobale();
    // The class name prefix covers both the global and the detailed form of a family. The general
    // reduction and ADF forms match neither test and add no condition on the exemption type.
    if (classe.startsWith(u"TFormExoLODEOM"_s))
        famille.ConditionContrats = u"CTT_TYPE_EXO = '40' and "_s;
    else if (classe.startsWith(u"TFormExoZrrZrdZfu"_s)) {
        famille.ConditionContrats = ChargementExo::ConditionZones();
        // Over several months the global report leaves these two columns empty.
        famille.ChampsMensuels = {cegSMICPourCoeff, cegCoefficient};
    }
    TProprietesLignes lignes;
    ObtenirProprietesLignes(lignes);
    for (size_t n = 0; n < 8; ++n) {
        const TPropsLigne& l = lignes[n];
        // The two final zeros mean no multiplier and no second amount; these families use neither.
        famille.Lignes[n] = {l.Libelle,     l.Champ,       l.PlagesRubs,     l.Element, l.TypeEd,
                             l.ZeroEstNull, l.ValNegative, l.TotalSansObjet, 0,         0};
    }
    ChargementExo::Charger(*FParent, famille, type);
}

QString TEditionExo::ObtenirLibFiltreEtTri() const
{
    return ChargementExo::LibFiltreEtTri(*FParent->Params());
}

// The coefficient and part of the reduction come from the same rubric, 2561, through amounts 8 and
// 6. The reduction adds up six rubrics, 2577 and 2578 being given as a range; its sign is reversed
// and a zero is left empty.
void TEditionReducGene::ObtenirProprietesLignes(TProprietesLignes& Lignes) const
{
    CopierLignes(Lignes, L("SMIC pour coeff.", cegSMICPourCoeff, "7561", 6, teIndeterminee),
                 L("Coefficient", cegCoefficient, "2561", 8, teIndeterminee),
                 L("Réduction", cegReduction, "2561;2571;2577:2578;2563;2573", 6, teIndeterminee, true, true));
}

// Minimum wage and coefficient are amounts 9 and 10 of one rubric, so ValidateLigne accepts this
// family only if payslip lines have at least ten amounts.
void TEditionReducADF::ObtenirProprietesLignes(TProprietesLignes& Lignes) const
{
    CopierLignes(Lignes, L("SMIC pour coeff.", cegSMICPourCoeff, "7560", 9, teIndeterminee),
                 L("Coefficient", cegCoefficient, "7560", 10, teIndeterminee),
                 L("Réduction", cegReduction, "2556;2557;2558;2559", 6, teIndeterminee, true, true));
}

// The coefficient goes to the four-decimal column. Rubric 2464 is not in the reduction's list, so
// Plages yields two ranges, 2460 to 2463 and 2465 to 2471.
void TEditionReducLODEOM::ObtenirProprietesLignes(TProprietesLignes& Lignes) const
{
    CopierLignes(Lignes, L("SMIC pour coeff.", cegSMICPourCoeff, "7561", 6, teIndeterminee),
                 L("Coefficient", cegCoefficient4Dec, "7463;7464", 9, teIndeterminee),
                 L("Réduction", cegReduction, "2460;2461;2462;2463;2465;2466;2467;2468;2469;2470;2471", 6,
                   teIndeterminee, true, true));
}

// Minimum wage and coefficient carry the flag that suppresses the yearly total in the detailed
// report. It matches the two monthly columns that TEditionExo::Charger declares for the global
// one, so both should change together.
void TEditionReducZrrZrdZfu::ObtenirProprietesLignes(TProprietesLignes& Lignes) const
{
    CopierLignes(Lignes, L("SMIC pour coeff.", cegSMICPourCoeff, "7561", 6, teIndeterminee, false, false, true),
                 L("Coefficient", cegCoefficient, "2473;2480;2513;2517", 8, teIndeterminee, false, false, true),
                 L("Réduction", cegReduction, "2473;2474;2475;2476;2480;2481;2482;2483;2513;2517", 6, teIndeterminee,
                   true, true));
}
