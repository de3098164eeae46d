/*
 * Groups a payslip's contribution lines under a fixed table of categories and fills print fields
 * from the result. Charger drives the work: Regrouper merges and sorts the dataset's lines, then
 * Remanier reshapes them, relying on that order because it compares each record with the one
 * before. Records travel as string lists in the column order of TColonneClarifiee, and
 * RemplirChamp later picks one by page and field number. The constructor copies the category table
 * into a memory table for callers, while the lookups here read the static table itself.
 */
#include "payroll/payslips/edition/BulletinClarifie.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/QELException.h"
#include "payroll/payslips/edition/LignesBulletin.h"
#include "reports/engine/CChampDynamique.h"

#include <QColor>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {

// One row of the category table. Code is what EnteteDe and the tests in Remanier refer to, and
// Index is the number that payslip lines carry in LB_I_CODE_CLARIFIE. The two family lists serve
// only to fill the memory table.
struct TDefCategorie
{
    const char* Code;
    const char* Libelle;
    int Index;
    bool Gras;
    QStringList Autorisees;
    QStringList Interdites;
};

const std::vector<TDefCategorie>& DefinitionsCategories()
{
    // Built once, on the first call. Codes and indexes must both stay unique, since the lookups
    // stop at the first match. Changing an Index detaches the lines already stored with the old
    // number. An empty label means that each record prints its own label, as for BRUT.
    static const std::vector<TDefCategorie> c = {
        {"BRUT", "", 30, false, {}, {}},
        {"SANTE", "SANTÉ", 50, true, {}, {}},
        {"SECURITE_SOCIALE",
         "     Sécurité sociale - Maladie Maternité Invalidité Décès",
         60,
         false,
         {"BULLETIN_CLARIFIE=SECURITE_SOCIALE"},
         {}},
        {"COMP_INCAPACITE", "     Complémentaire Incapacité Invalidité Décès", 70, false, {}, {}},
        {"COMP_SANTE",
         "     Complémentaire Santé",
         90,
         false,
         {"TYPCAISSE=PREVOYANCE", "TYPCAISSE=MUTUELLE"},
         {"BULLETIN_CLARIFIE=AUTRES_CONTRIB"}},
        {"ACCIDENT_TRAVAIL",
         "ACCIDENTS DU TRAVAIL - MALADIES PROFESSIONNELLES",
         110,
         true,
         {"BULLETIN_CLARIFIE=AT"},
         {}},
        {"RETRAITE", "RETRAITE", 120, true, {}, {}},
        {"SS_PLAF", "     Sécurité Sociale plafonnée", 121, false, {"BULLETIN_CLARIFIE=SS_PLAF"}, {}},
        {"SS_DEPLAF", "     Sécurité Sociale déplafonnée", 131, false, {"BULLETIN_CLARIFIE=SS_DEPLAF"}, {}},
        {"COMP_CET", "     Complémentaire CET", 141, false, {"COTISATION=CET", "COTISATION_UNIFIEE=CET"}, {}},
        {"COMP_T1",
         "     Complémentaire Tranche 1",
         151,
         false,
         {"TYPCAISSE=RETRAITE_AGIRC_ARRCO,COTISATION=T1_TA", "COTISATION_UNIFIEE=CEG_T1U",
          "TYPCAISSE=IRCANTEC,COTISATION=T1_TA"},
         {"BULLETIN_CLARIFIE=APEC"}},
        {"COMP_GMP", "     Complémentaire GMP", 161, false, {"BULLETIN_CLARIFIE=COMPLEMENT_GMP"}, {}},
        {"COMP_T2",
         "     Complémentaire Tranche 2",
         171,
         false,
         {"TYPCAISSE=RETRAITE_AGIRC_ARRCO,COTISATION=T2", "TYPCAISSE=RETRAITE_AGIRC_ARRCO,COTISATION=TB",
          "TYPCAISSE=IRCANTEC,COTISATION=TB", "COTISATION_UNIFIEE=CEG_T2U",
          "TYPCAISSE=RETRAITE_AGIRC_ARRCO,COTISATION_UNIFIEE=T2U"},
         {"BULLETIN_CLARIFIE=COMPLEMENT_GMP", "BULLETIN_CLARIFIE=APEC", "TYPCAISSE=RETRAITE_AGIRC_ARRCO,COTISATION=TC",
          "COTISATION=CET"}},
        {"COMP_TC", "     Complémentaire Tranche C", 181, false, {"TYPCAISSE=RETRAITE_AGIRC_ARRCO,COTISATION=TC"}, {}},
        {"SUPPLEMENTAIRE", "     Supplémentaire", 191, false, {"TYPCAISSE=RETRAITE_SUP"}, {"BULLETIN_CLARIFIE=APEC"}},
        {"REDUC_COT_HSUP",
         "Réduction cotis. heures supplémentaires",
         211,
         true,
         {"BULLETIN_CLARIFIE=REDUC_COT_HSUP"},
         {}},
        {"EXO_APP", "     Exonération apprenti", 212, false, {"BULLETIN_CLARIFIE=EXO_APPRENTI"}, {}},
        {"FAMILLE_SS", "FAMILLE", 213, true, {"BULLETIN_CLARIFIE=FAMILLE_SS"}, {}},
        {"ASSU_CHOM", "ASSURANCE CHÔMAGE", 223, true, {"TYPCAISSE=ASSEDIC"}, {}},
        {"CHOMAGE", "     Chômage", 233, false, {"TYPCAISSE=ASSEDIC"}, {}},
        {"APEC", "     APEC", 243, false, {"BULLETIN_CLARIFIE=APEC"}, {}},
        {"AUTRES_CONTRIB",
         "AUTRES CONTRIBUTIONS DUES PAR L'EMPLOYEUR",
         253,
         true,
         {"BULLETIN_CLARIFIE=AUTRES_CONTRIB"},
         {}},
        {"COT_STATU",
         "COTISATIONS STATUTAIRES OU PRÉVUES",
         261,
         true,
         {"COTISATION_STATUTAIRE=COTISATION_STATUTAIRE"},
         {}},
        {"COT_STATU2", "          PAR LA CONVENTION COLLECTIVE", 262, true, {}, {}},
        {"CSG_NON_IMP", "CSG déductible de l'impôt sur le revenu", 263, true, {"CSG=NON_IMPOSABLE"}, {}},
        {"CSG_IMP", "CSG/CRDS non déductible de l'impôt sur le revenu", 273, true, {"CSG=IMPOSABLE"}, {}},
        {"CSG_SUR_REVENU_NON_IMP",
         "CSG/CRDS sur les revenus non imposables",
         283,
         true,
         {"CSG=REVENU_NON_IMPOSABLE"},
         {}},
        {"ALLEG_COT",
         "EXONERATIONS, ECRETEMENTS ET ALLEGEMENTS DE COTIS",
         293,
         true,
         {"BULLETIN_CLARIFIE=ALLEG_COT"},
         {}},
        {"AUTRES_ALLEG_COT", "AUTRES ALLÉGEMENT DE COTISATIONS", 294, true, {"BULLETIN_CLARIFIE=AUTRES_ALLEG_COT"}, {}},
        {"TICKETS_RESTO", "Tickets restaurants", 295, false, {"FRAIS_PRO=TICKETS"}, {}},
        {"TOTAL_COT_CONTRIB", "TOTAL DES COTISATIONS ET CONTRIBUTIONS", 300, true, {}, {}},
        {"REINTEG_SANTE",
         "RÉINTÉGRATION DES FRAIS DE SANTÉ",
         301,
         false,
         {"BULLETIN_CLARIFIE=REINTEGRATION_SANTE"},
         {}},
        {"BAS_BULLETIN", "", 310, false, {"BULLETIN_CLARIFIE=BAS_BULLETIN"}, {"CSG=IMPOSABLE"}},
        {"AUTRES", "AUTRES RUBRIQUES NON AFFECTÉES", 327, true, {}, {}},
        {"AUTRES_LIGNES", "", 328, false, {}, {}},
    };
    return c;
}

QString Familles(const QStringList& Liste)
{
    // Every item ends with a semicolon, the last one included: the two families of COMP_SANTE give
    // "TYPCAISSE=PREVOYANCE;TYPCAISSE=MUTUELLE;".
    QString t;
    for (const QString& f : Liste)
        t += f + u';';
    return t;
}

// The categories whose lines stay one per rubric.
bool ParRubrique(int Categorie)
{
    // These are the indexes of BRUT, BAS_BULLETIN and AUTRES in the category table, and must
    // change with it.
    return Categorie == 30 || Categorie == 310 || Categorie == 327;
}

// The heading a sub-category brings in before its first record with a base.
QString EnteteDe(const QString& Code)
{
    // Each heading named on the right must have its row in the category table, because Remanier
    // uses the result of that lookup without testing it.
    static const std::map<QString, QString> entetes = {
        {QStringLiteral("SECURITE_SOCIALE"), QStringLiteral("SANTE")},
        {QStringLiteral("SS_PLAF"), QStringLiteral("RETRAITE")},
        {QStringLiteral("SS_DEPLAF"), QStringLiteral("RETRAITE")},
        {QStringLiteral("COMP_CET"), QStringLiteral("RETRAITE")},
        {QStringLiteral("COMP_T1"), QStringLiteral("RETRAITE")},
        {QStringLiteral("COMP_TA"), QStringLiteral("RETRAITE")},
        {QStringLiteral("COMP_GMP"), QStringLiteral("RETRAITE")},
        {QStringLiteral("COMP_T2"), QStringLiteral("RETRAITE")},
        {QStringLiteral("COMP_TB"), QStringLiteral("RETRAITE")},
        {QStringLiteral("COMP_TC"), QStringLiteral("RETRAITE")},
        {QStringLiteral("SUPPLEMENTAIRE"), QStringLiteral("RETRAITE")},
        {QStringLiteral("CHOMAGE"), QStringLiteral("ASSU_CHOM")},
        {QStringLiteral("AUTRES_LIGNES"), QStringLiteral("AUTRES")},
    };
    const auto it = entetes.find(Code);
    return it == entetes.end() ? QString() : it->second;
}

// A record of its own label under a category: a heading, a long label's line.
QStringList LigneTexte(const QString& Libelle, int Categorie)
{
    // The thirteen values follow TColonneClarifiee. The empty rubric in the first one is what
    // tells LibelleLigneClarifiee to print the text as it stands, and the zero amounts are drawn
    // in white by RemplirChamp.
    QStringList l;
    l << QString() << Libelle << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0") << QString()
      << QStringLiteral("0") << QStringLiteral("0") << QString() << QString() << QString() << QString()
      << QString::number(Categorie);
    return l;
}

void Negativer(QStringList& Ligne, int Colonne)
{
    // Goes through Currency and back to text, so 12.5 becomes -12.5 and a negative amount turns
    // positive.
    Ligne[Colonne] = TexteMontant(-MontantTexte(Ligne.value(Colonne)));
}

// One record while merging: the texts of its first line, its amounts.
struct TGroupe
{
    // The amounts stay as Currency through both merges and reach the text columns only at the end
    // of Regrouper. Mt[0] holds LB_R_MT_1, Mt[6] holds LB_R_MT_7.
    QStringList Ligne;
    Currency Mt[7] = {};
};

void Ajouter(TGroupe& G, const TGroupe& Autre, std::initializer_list<int> Sommes)
{
    // The ranks are those of the LB_R_MT_n fields, starting at 1, hence the shift by one. A rank
    // left out of the list keeps the value of the group's first line.
    for (int k : Sommes)
        G.Mt[k - 1] = G.Mt[k - 1] + Autre.Mt[k - 1];
}

// Groups by key in the order first met.
template <class Cle, class FCle>
std::vector<TGroupe> Fusionner(const std::vector<TGroupe>& Lignes, FCle CleDe, std::initializer_list<int> Sommes)
{
    std::vector<TGroupe> groupes;
    // Maps a key to a position in groupes rather than to an address, since push_back may move the
    // groups. The first line met founds the group and gives it its texts; later ones add only
    // their amounts.
    std::map<Cle, size_t> index;
    for (const TGroupe& l : Lignes) {
        const Cle c = CleDe(l);
        const auto it = index.find(c);
        if (it == index.end()) {
            index.emplace(c, groupes.size());
            groupes.push_back(l);
        } else {
            Ajouter(groupes[it->second], l, Sommes);
        }
    }
    return groupes;
}

// The category and, for a category kept per rubric, the rubric.
std::pair<int, int> CleCategorie(const TGroupe& G)
{
    const int categorie = G.Ligne.value(ccCategorie).toInt();
    // Elsewhere the rubric is replaced by 0, so that lines of different rubrics in one category
    // get the same key and can merge.
    return {categorie, ParRubrique(categorie) ? G.Ligne.value(ccRubId).toInt() : 0};
}

} // namespace

TBulletinClarifie::TBulletinClarifie() : FCategories(std::make_unique<TQELMemTable>())
{
    TQELMemTable& t = *FCategories;
    t.AjouterChamp(ftString, QStringLiteral("BC_CODE"), 25);
    t.AjouterChamp(ftString, QStringLiteral("BC_LIB"), 80);
    t.AjouterChamp(ftInteger, QStringLiteral("BC_INDEX"));
    t.AjouterChamp(ftString, QStringLiteral("BC_FAMILLES_AUTORISEES"), 250);
    t.AjouterChamp(ftString, QStringLiteral("BC_FAMILLES_INTERDITES"), 250);
    t.AjouterChamp(ftBoolean, QStringLiteral("BC_GRAS"));
    // The code is the unique primary key, so two rows of the category table cannot share one.
    t.AddIndex(QStringLiteral("PRIMARY"), QStringLiteral("BC_CODE"), ixPrimary | ixUnique);
    t.AddIndex(QStringLiteral("INDEX"), QStringLiteral("BC_INDEX"), 0);
    t.Open();
    for (const TDefCategorie& d : DefinitionsCategories()) {
        t.Append();
        // The literals are read as UTF-8; reading them as Latin-1 would split each accented letter
        // of the labels into two characters.
        t.FieldByName(QStringLiteral("BC_CODE"))->SetAsString(QString::fromUtf8(d.Code));
        t.FieldByName(QStringLiteral("BC_LIB"))->SetAsString(QString::fromUtf8(d.Libelle));
        t.FieldByName(QStringLiteral("BC_INDEX"))->SetAsInteger(d.Index);
        // The column is 250 characters wide; the longest list, that of COMP_T2, takes 204 with its
        // separators.
        t.FieldByName(QStringLiteral("BC_FAMILLES_AUTORISEES"))->SetAsString(Familles(d.Autorisees));
        t.FieldByName(QStringLiteral("BC_FAMILLES_INTERDITES"))->SetAsString(Familles(d.Interdites));
        t.FieldByName(QStringLiteral("BC_GRAS"))->SetAsBoolean(d.Gras);
        t.Post();
    }
    // Chosen after the fill, so callers of Categories() go through the rows by BC_INDEX and not by
    // code.
    t.SetIndexName(QStringLiteral("INDEX"));
}

// Defined here because the header only declares TQELMemTable, and unique_ptr needs the complete
// type to delete it.
TBulletinClarifie::~TBulletinClarifie() = default;

std::optional<TCategorieClarifiee> TBulletinClarifie::Categorie(int Index) const
{
    // Reads the static table, so a change made through Categories() has no effect on the result.
    for (const TDefCategorie& d : DefinitionsCategories())
        if (d.Index == Index)
            return TCategorieClarifiee{QString::fromUtf8(d.Code), QString::fromUtf8(d.Libelle), d.Index, d.Gras};
    return std::nullopt;
}

std::optional<TCategorieClarifiee> TBulletinClarifie::CategorieCode(const QString& Code) const
{
    // The comparison is exact, case included.
    for (const TDefCategorie& d : DefinitionsCategories())
        if (QString::fromUtf8(d.Code) == Code)
            return TCategorieClarifiee{Code, QString::fromUtf8(d.Libelle), d.Index, d.Gras};
    return std::nullopt;
}

void TBulletinClarifie::Regrouper(TDataSet& Lignes, TListeEnregistrement& Resultat)
{
    // One source field per column, in the order of TColonneClarifiee. The empty names mark the
    // amount columns, which are filled from the LB_R_MT_n fields further down; a new column needs
    // its entry here.
    static const char* const textes[] = {
        "RUB_ID", "LB_LIBELLE", "", "", "", "", "", "", "", "LB_MEMO_EXPL", "LB_MEMO_LIB", "", "LB_I_CODE_CLARIFIE"};
    std::vector<TGroupe> lignes;
    // Starts from the first row wherever the cursor was, and leaves the dataset at its end.
    for (Lignes.First(); !Lignes.Eof(); Lignes.Next()) {
        TGroupe g;
        for (int c = 0; c < ccNbColonnes; ++c)
            g.Ligne << (*textes[c] ? Lignes.FieldByName(QLatin1String(textes[c]))->AsString() : QString());
        for (int k = 1; k <= 7; ++k)
            g.Mt[k - 1] = Lignes.FieldByName(QStringLiteral("LB_R_MT_%1").arg(k))->AsCurrency();
        // The ninth amount takes no part in the merges: a merged record shows the one of its first
        // line.
        g.Ligne[ccMt9] = TexteMontant(Lignes.FieldByName(QStringLiteral("LB_R_MT_9"))->AsCurrency());
        lignes.push_back(std::move(g));
    }
    // First one record per base, then one per pair of rates.
    using TCle1 = std::tuple<int, int, qint64>;
    // Rates can be added only while the base is the same. Two lines on base 1000 with employee
    // rates 1 and 0.5 and amounts 10 and 5 become one line at 1.5 for 15. Mt[0] is the key, so it
    // is not summed.
    const std::vector<TGroupe> parBase = Fusionner<TCle1>(lignes,
                                                          [](const TGroupe& g) {
                                                              const auto [Cat, Rub] = CleCategorie(g);
                                                              return TCle1{Cat, Rub, g.Mt[0].Valeur};
                                                          },
                                                          {2, 3, 4, 5, 6});
    using TCle2 = std::tuple<int, int, qint64, qint64>;
    // Bases can be added only while both rates are the same. Continuing the example, 1000 at 1.5
    // for 15 and 500 at 1.5 for 7.5 become 1500 at 1.5 for 22.5, provided the employer rates also
    // match. Mt[1] and Mt[4] are those rates.
    std::vector<TGroupe> parTaux = Fusionner<TCle2>(parBase,
                                                    [](const TGroupe& g) {
                                                        const auto [Cat, Rub] = CleCategorie(g);
                                                        return TCle2{Cat, Rub, g.Mt[1].Valeur, g.Mt[4].Valeur};
                                                    },
                                                    {1, 3, 4, 6});
    // Remanier needs the records of a category side by side. The values are compared as numbers,
    // since as text "110" would come before "90"; records equal on both keep the order in which
    // they were first met.
    std::stable_sort(parTaux.begin(), parTaux.end(), [](const TGroupe& a, const TGroupe& b) {
        return std::pair(a.Ligne.value(ccCategorie).toInt(), a.Ligne.value(ccRubId).toInt())
            < std::pair(b.Ligne.value(ccCategorie).toInt(), b.Ligne.value(ccRubId).toInt());
    });
    Resultat.ToutSupprimer();
    for (TGroupe& g : parTaux) {
        static constexpr int colonnes[] = {ccBase, ccTauxSal, ccMontantSal, ccMt4, ccTauxPat, ccMontantPat, ccMt7};
        for (int k = 0; k < 7; ++k)
            g.Ligne[colonnes[k]] = TexteMontant(g.Mt[k]);
        Resultat.LElements(Resultat.Ajouter()) = g.Ligne;
    }
}

void TBulletinClarifie::Remanier(TListeEnregistrement& Lignes) const
{
    // The result is built apart because headings and long labels add records and one category
    // loses some; Lignes is rewritten only after the loop.
    std::vector<QStringList> sortie;
    // No category has the index -1, so the first record never counts as a repeat.
    int precedent = -1;
    // The last record of a line (not a heading nor a long label's line).
    qsizetype derniere = -1;
    std::map<QString, bool> entetes;
    for (int i = 0; i < Lignes.Count(); ++i) {
        QStringList l = Lignes.LElements(i);
        const int index = l.value(ccCategorie).toInt();
        const std::optional<TCategorieClarifiee> cat = Categorie(index);
        if (cat) {
            const QString& code = cat->Code;
            if (code == u"CSG_NON_IMP" || code == u"CSG_IMP" || code == u"ALLEG_COT"
                || code == u"CSG_SUR_REVENU_NON_IMP") {
                // Done before the record is stored, on both the employee and the employer amount;
                // meal vouchers turn the employee amount only.
                Negativer(l, ccMontantSal);
                Negativer(l, ccMontantPat);
            } else if (code == u"TICKETS_RESTO") {
                Negativer(l, ccMontantSal);
            }
            const bool memeCategorie = index == precedent;
            // "###" marks a repeat, which LibelleLigneClarifiee prints as an empty label. Two
            // SECURITE_SOCIALE records with different rates thus show the heading once. The three
            // categories left out have no label of their own, so each of their records must keep
            // its text.
            if (memeCategorie && code != u"BRUT" && code != u"BAS_BULLETIN" && code != u"AUTRES_LIGNES")
                l[ccLibelle] = QStringLiteral("###");
            // Folds the record into the previous one of the same category: employer amounts 12, 8
            // and 5 end as a single record of 25. Base and rates no longer describe the sum, so
            // they are set to zero along with the employee amount.
            if (memeCategorie && code == u"AUTRES_CONTRIB" && derniere >= 0) {
                QStringList& p = sortie[size_t(derniere)];
                for (int c = ccBase; c <= ccTauxPat; ++c)
                    p[c] = QStringLiteral("0");
                p[ccMontantPat] =
                    TexteMontant(MontantTexte(p.value(ccMontantPat)) + MontantTexte(l.value(ccMontantPat)));
                // Skips the rest of the loop, so the folded record adds neither a line nor its
                // long label.
                continue;
            }
            // A zero base is drawn in white by RemplirChamp, so the base of this rubric does not
            // show.
            if (code == u"BRUT" && l.value(ccRubId).toInt() == 2000)
                l[ccBase] = QStringLiteral("0");
            const QString entete = EnteteDe(code);
            // A heading goes in once, just before the first record with a base. If SS_PLAF has a
            // zero base and SS_DEPLAF one of 3000, RETRAITE is placed between them. The empty test
            // comes before the map access, which creates a missing entry as false.
            if (MontantTexte(l.value(ccBase)) != Currency{} && !entete.isEmpty() && !entetes[entete]) {
                entetes[entete] = true;
                const std::optional<TCategorieClarifiee> e = CategorieCode(entete);
                sortie.push_back(LigneTexte(e->Libelle, e->Index));
            }
        }
        precedent = index;
        const QString libelleLong = l.value(ccLibelleLong);
        sortie.push_back(l);
        // Set before the long label's lines are added, so that folding reaches the record itself
        // and not one of its text lines.
        derniere = qsizetype(sortie.size()) - 1;
        if (!libelleLong.isEmpty()) {
            QString t = libelleLong;
            // The pairs are replaced first; a lone '\r' handled before them would turn each "\r\n"
            // into two breaks and print a blank line.
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            // Each line carries the category of its record but no rubric, and is indented by three
            // spaces.
            for (const QString& ligne : t.split(u'\n'))
                sortie.push_back(LigneTexte(QStringLiteral("   ") + ligne, index));
        }
    }
    Lignes.ToutSupprimer();
    for (QStringList& l : sortie)
        Lignes.LElements(Lignes.Ajouter()) = std::move(l);
}

void TBulletinClarifie::Charger(TDataSet& Lignes, int BulId, TListeEnregistrement& Resultat) const
{
    // Empties Resultat before filling it. SelectionLignes already leaves out lines of category 0,
    // so a payslip with nothing but such lines raises the exception too.
    Regrouper(Lignes, Resultat);
    if (Resultat.Count() == 0)
        throw EQELException(
            QStringLiteral("TGestionEditionBulletin.ChargerLignesBulletinClarifie()"),
            QStringLiteral("Impossible d'éditer un bulletin qui ne contient aucune ligne (ID : %1).").arg(BulId));
    Remanier(Resultat);
}

QString TBulletinClarifie::LibelleLigneClarifiee(const QStringList& Ligne) const
{
    // The mark of a repeat is tested first, as it must win over the category's label. The record's
    // own label is the last resort, for an unknown category or one with an empty label.
    const QString libelle = Ligne.value(ccLibelle);
    if (libelle == QStringLiteral("###"))
        return QString();
    // Headings and long labels' lines carry their own text.
    if (Ligne.value(ccRubId).isEmpty())
        return libelle;
    const std::optional<TCategorieClarifiee> cat = Categorie(Ligne.value(ccCategorie).toInt());
    return cat && !cat->Libelle.isEmpty() ? cat->Libelle : libelle;
}

namespace {

// The kind of a clarified line field ("BASE_L") and its number.
std::pair<QString, int> TypeEtNumero(const QString& Code)
{
    // "MTSAL_L12" gives {"MTSAL_L", 12}. Without "_L" the kind is empty, and a suffix that is not
    // a number gives -1; EstChampLigne refuses both.
    const qsizetype pos = Code.indexOf(QStringLiteral("_L"));
    if (pos < 0)
        return {QString(), 0};
    bool ok = false;
    const int n = Code.mid(pos + 2).toInt(&ok);
    return {Code.left(pos + 2), ok ? n : -1};
}

} // namespace

bool TBulletinClarifie::EstChampLigne(const QString& Code)
{
    static const QStringList types = {QStringLiteral("LIB_L"),   QStringLiteral("BASE_L"),  QStringLiteral("TAUX_L"),
                                      QStringLiteral("MTSAL_L"), QStringLiteral("TXPAT_L"), QStringLiteral("MTPAT_L")};
    const auto [Type, Numero] = TypeEtNumero(Code);
    return types.contains(Type) && Numero >= 0;
}

bool TBulletinClarifie::RemplirChamp(TCChampDynamique& Champ, int Page, int LignesParPage,
                                     const TListeEnregistrement& Lignes) const
{
    // Also guarantees, for what follows, a known kind and a number that is not negative.
    if (!EstChampLigne(Champ.Code()))
        return false;
    const auto [Type, Numero] = TypeEtNumero(Champ.Code());
    // The result is a position counted from 1 over the whole payslip, which is why s - 1 is read
    // below.
    const int s = IndexEntree(Numero, Page, LignesParPage);
    // A field past the last record is still this handler's: it is blanked, so nothing remains from
    // an earlier page, and true is returned.
    if (s < 1 || s > Lignes.Count()) {
        Champ.SetFontColor(Qt::white);
        if (Champ.TypeChamp() == tcAlphaNum)
            Champ.SetEnChaine(QString());
        else
            Champ.SetEnDecimal(0);
        return true;
    }
    const QStringList& l = Lignes.LElements(s - 1);
    const int rubrique = l.value(ccRubId).toInt();
    const std::optional<TCategorieClarifiee> cat = Categorie(l.value(ccCategorie).toInt());
    // These two rubrics are bold in every column, whereas a bold category affects only the label.
    bool gras = rubrique == 2000 || rubrique == 7030;
    Champ.SetFontColor(Qt::black);
    if (Type == u"LIB_L") {
        Champ.SetEnChaine(LibelleLigneClarifiee(l));
        gras = gras || (cat && cat->Gras);
    } else {
        static const std::map<QString, int> colonnes = {{QStringLiteral("BASE_L"), ccBase},
                                                        {QStringLiteral("TAUX_L"), ccTauxSal},
                                                        {QStringLiteral("MTSAL_L"), ccMontantSal},
                                                        {QStringLiteral("TXPAT_L"), ccTauxPat},
                                                        {QStringLiteral("MTPAT_L"), ccMontantPat}};
        // at() finds its entry because EstChampLigne let through only six kinds, and LIB_L has
        // been dealt with above.
        const Currency valeur = MontantTexte(l.value(colonnes.at(Type)));
        Champ.SetEnChaine(TexteMontant(valeur));
        // A zero is written but drawn in white, so that it does not show on white paper.
        if (valeur == Currency{})
            Champ.SetFontColor(Qt::white);
    }
    QFont f = Champ.Font();
    // Set in both directions, since the same field serves several records and would otherwise keep
    // the bold of an earlier one.
    f.setBold(gras);
    Champ.SetFont(f);
    return true;
}
