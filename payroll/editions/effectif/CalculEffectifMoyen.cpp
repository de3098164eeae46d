/*
 * Turns the contracts of an establishment into twelve monthly headcounts and a yearly average.
 * CalculerEffectifMoyenAnnuelSpecifique reads the contract rows, wraps the variables module in a
 * ratio callback and hands both to Compter, which does the arithmetic without touching the
 * database. Compter fills one employee's months, then CompleterEffectifTotal caps them and adds
 * them to the totals. The last-payslip table is static and shared between calls; it must hold the
 * payslips of the year being counted, so ChargerKbm runs before Compter.
 */
#include "payroll/editions/effectif/CalculEffectifMoyen.h"

#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/Exception.h"

#include <QDate>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Sums of doubles that should make exactly 1 (17/31 + 14/31) may land a
// hair above it.
constexpr double Tolerance = 1e-9;

// A recourse motif is a text code; compared as a number, an empty one as 0.
const QString MotifRecours =
    u"(CASE WHEN CTT_MOTIF_RECOURS IS NULL OR CTT_MOTIF_RECOURS = '' THEN 0 ELSE CAST(CTT_MOTIF_RECOURS AS SIGNED) END)"_s;

// Only the first eight characters after trimming are read, so "20240315 00:00" gives 15 March
// 2024. An empty text throws like any other unreadable one, which is why Compter tests the exit
// date for emptiness before calling this.
QDate LireDate(const QString& Texte)
{
    const QDate d = QDate::fromString(Texte.trimmed().left(8), u"yyyyMMdd"_s);
    if (!d.isValid())
        throw EConvertError(u"'%1' n'est pas une date valide"_s.arg(Texte));
    return d;
}

// The fragment starts with AND and ends with a space, so RequeteContrats can append it between two
// other conditions. The kinds without a condition of their own give an empty string.
QString FiltreType(TTypeRechercheEffectif Type)
{
    switch (Type) {
    case TTypeRechercheEffectif::TRECDI:
        return u"AND (CTT_NATURE_CONTRAT IN ('01', '99', '90', '80', '81')) "
               "AND (CTT_MODALITE_EXERCICE IN ('10', '99')) "_s;
    case TTypeRechercheEffectif::TRECDD:
        return u"AND (CTT_NATURE_CONTRAT IN ('02', '27', '28', '30', '32', '88', '89', '99')) "
               "AND (CTT_MODALITE_EXERCICE = '10') AND (%1 IN (2, 3, 5)) "
               "AND (CTT_DISPOSITIF_PUBLIC IN ('71', '90', '99')) "_s.arg(MotifRecours);
    case TTypeRechercheEffectif::TREPartiel:
        // A fixed-term contract counts only under motif below 1 or equal to 2.
        return u"AND ((CTT_NATURE_CONTRAT = '01') OR ((CTT_NATURE_CONTRAT = '02') AND ((%1 < 1) OR (%1 = 2))) "
               "OR (CTT_NATURE_CONTRAT IN ('27', '28', '30', '32', '88', '89', '99'))) "
               "AND (CTT_MODALITE_EXERCICE IN ('20', '21')) "
               "AND (CTT_DISPOSITIF_PUBLIC IN ('71', '90', '99')) "_s.arg(MotifRecours);
    case TTypeRechercheEffectif::TRETout:
    case TTypeRechercheEffectif::TREEtablissement:
    case TTypeRechercheEffectif::TREEntreprise: break;
    }
    return {};
}

// Month 3 of employee 12 gives "12#3". The caller adds '=' before searching by prefix; without it
// "12#1" would also match the entries of months 10, 11 and 12.
QString CleListe(int SalId, int Mois)
{
    return u"%1#%2"_s.arg(SalId).arg(Mois);
}

// Adds an employee's months (each sex capped at 1) to the totals, unless the
// shared list has already counted the employee up to 1 in that month.
void CompleterEffectifTotal(int SalId, TTableauEffectifsMensuels& Salarie, TTableauEffectifsMensuels& Total,
                            QStringList* ListeEffectif)
{
    for (int m = 0; m < 12; ++m) {
        // The cap comes after all the contracts of the employee are summed: two contracts at 0.8
        // and 0.5 in the same month give 1, not 1.3.
        const double h = std::min(Salarie[size_t(m)].NbH, 1.0);
        const double f = std::min(Salarie[size_t(m)].NbF, 1.0);
        if (h == 0 && f == 0)
            continue;
        // Without a list, employees are capped only within the current call. With one, an entry
        // such as "12#3=0.5" carries what earlier calls counted.
        if (ListeEffectif) {
            const QString cle = CleListe(SalId, m + 1);
            const QString prefixe = cle + u'=';
            const auto it = std::find_if(ListeEffectif->begin(), ListeEffectif->end(),
                                         [&prefixe](const QString& l) { return l.startsWith(prefixe); });
            const double deja = it == ListeEffectif->end() ? 0 : it->mid(prefixe.size()).toDouble();
            // The month is taken whole or not at all: with 0.6 already listed, a further 0.4 is
            // accepted, while 0.5 is skipped rather than trimmed to 0.4. The tolerance keeps a sum
            // that should be exactly 1 from being refused.
            if (it != ListeEffectif->end() && deja + h + f > 1 + Tolerance)
                continue;
            // Read back to the same double: QString::number writes in the C locale.
            const QString ligne = prefixe + QString::number(deja + h + f, 'g', 17);
            if (it == ListeEffectif->end())
                ListeEffectif->append(ligne);
            else
                *it = ligne;
        }
        Total[size_t(m)].NbH += h;
        Total[size_t(m)].NbF += f;
    }
    // The caller reuses the same array for the next employee, so it has to go back to zero here.
    Salarie = {};
}

} // namespace

// Monthly hours take precedence, and the weekly hours serve only when they are zero. With 35
// weekly hours and a reference of 151.67, 35 x 52 / 12 rounds to 151.67 and the ratio is exactly
// 1; unrounded it would fall just short.
double TCalculEffectifMoyen::RatioTemps(double Heures, double HeuresHebdo, double Reference)
{
    double heures = Heures;
    if (heures == 0) {
        if (HeuresHebdo == 0)
            return 1;
        // Monthly hours as the contract shows them: two decimals.
        heures = std::round(HeuresHebdo * 52 / 12 * 100) / 100;
    }
    if (heures == 0 || Reference == 0)
        return 0;
    return std::min(heures / Reference, 1.0);
}

// The bounds are clamped to 1 to 12, which keeps the array index in range. Answering 1 for an
// empty year lets Compter divide without a test.
int TCalculEffectifMoyen::NombreMoisPourDivisionEffectif(const TTableauEffectifsMensuels& Tableau, int MoisDeb,
                                                         int MoisFin)
{
    int n = 0;
    for (int m = std::max(MoisDeb, 1); m <= std::min(MoisFin, 12); ++m)
        if (Tableau[size_t(m - 1)].NbH != 0 || Tableau[size_t(m - 1)].NbF != 0)
            ++n;
    return n == 0 ? 1 : n;
}

// The rows of one employee must follow one another, because a change of SalId closes the employee.
// Were they scattered, each group would be capped on its own and the employee could exceed 1 in a
// month.
TTableauEffectifsMensuels TCalculEffectifMoyen::Compter(const std::vector<TContratEffectif>& Contrats,
                                                        const std::map<int, QString>& DerniersBulletins, int Annee,
                                                        const TRatioTemps& Ratio, TNombreEffectif& Cumul,
                                                        QStringList* ListeEffectif)
{
    TTableauEffectifsMensuels total{};
    TTableauEffectifsMensuels salarie{};
    const QDate borneDebut(Annee, 1, 1);
    const QDate borneFin(Annee, 12, 31);
    for (size_t i = 0; i < Contrats.size(); ++i) {
        const TContratEffectif& c = Contrats[i];
        const QDate debut = std::max(LireDate(c.DateEntree), borneDebut);
        // Both dates are brought back inside the year, so the month numbers below belong to Annee.
        // An empty exit date counts as 31 December.
        const QDate fin = c.DateSortie.trimmed().isEmpty() ? borneFin : std::min(LireDate(c.DateSortie), borneFin);
        const auto dernier = DerniersBulletins.find(c.CttId);
        // A contract with no payslip in the table adds nothing, nor does one whose clamped dates
        // cross because it lies outside the year.
        if (dernier != DerniersBulletins.end() && debut <= fin) {
            const int moisDebut = debut.month();
            const int moisFinActivite = fin.month();
            // Months after the last payslip are left out even if the contract goes on: a contract
            // covering the year with a last payslip ending 20230930 counts from January to
            // September.
            const int moisFin = std::min(LireDate(dernier->second).month(), moisFinActivite);
            for (int m = moisDebut; m <= moisFin; ++m) {
                const int jours = QELDateHeure::NbJoursMois(m, Annee);
                int presents = jours;
                // Days before the entry and after the exit are removed separately, so both apply
                // when they fall in one month: from the 10th to the 20th of a 31-day month, 31 - 9
                // - 11 leaves 11 days.
                if (m == moisDebut)
                    presents -= debut.day() - 1;
                // The test uses the month the activity ends, not the last month counted, so a
                // month where only the payslips stop is still a full one.
                if (m == moisFinActivite)
                    presents -= jours - fin.day();
                const double poids = Ratio(c, m) * presents / jours;
                if (c.Genre == TGenreSalarie::Homme)
                    salarie[size_t(m - 1)].NbH += poids;
                else if (c.Genre == TGenreSalarie::Femme)
                    salarie[size_t(m - 1)].NbF += poids;
            }
        }
        // The end of the vector is tested first, so the next row is read only if it exists. The
        // test sits outside the block above so that an employee whose last contract was skipped is
        // still closed.
        if (i + 1 == Contrats.size() || Contrats[i + 1].SalId != c.SalId)
            CompleterEffectifTotal(c.SalId, salarie, total, ListeEffectif);
    }
    TNombreEffectif somme;
    for (const TNombreEffectif& e : total) {
        somme.NbH += e.NbH;
        somme.NbF += e.NbF;
    }
    // Both sexes share one divisor, the months where either is present. Two men over twelve months
    // and one woman over three give 24 / 12 = 2 and 3 / 12 = 0.25.
    const int n = NombreMoisPourDivisionEffectif(total, 1, 12);
    Cumul.NbH = (Cumul.NbH + somme.NbH) / n;
    Cumul.NbF = (Cumul.NbF + somme.NbF) / n;
    return total;
}

QString TCalculEffectifMoyen::RequeteContrats(int Annee, TTypeRechercheEffectif TypeEffectif)
{
    // Dates are compared as text, which works because "yyyymmdd" sorts chronologically. A NULL in
    // a column tested with NOT IN or <> rejects the row, as the comparison is then not true.
    QString r = u"SELECT CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_ID, ETAB_ID, PC_CODE, CONTRAT.SAL_ID, "
                "SALARIE.SAL_TITRE, SALARIE.SAL_NIR FROM CONTRAT INNER JOIN SALARIE ON CONTRAT.SAL_ID = "
                "SALARIE.SAL_ID WHERE (CTT_DATE_ENTREE <= :FIN_ANNEE) AND ((CTT_DATE_SORTIE >= :DEBUT_ANNEE) OR "
                "(CTT_DATE_SORTIE = '') OR (CTT_DATE_SORTIE IS NULL)) "
                "AND (CTT_TYPE_EXO NOT IN ('01', '02', '03', '16', '34')) "
                "AND (CTT_DISPOSITIF_PUBLIC NOT IN ('21', '41', '42')) "
                "AND ((CTT_TYPE_EXO <> '38') AND (CTT_DISPOSITIF_PUBLIC <> '61')) "
                "AND (NOT ((CTT_NATURE_CONTRAT = '02') AND (%1 = 1))) AND (CTT_NATURE_CONTRAT <> '29') "
                "AND (CONTRAT.PP_CODE <> 'V1') AND (CTT_NATURE_CONTRAT <> '08') "
                "AND (CTT_DISPOSITIF_PUBLIC NOT IN ('30', '32')) AND (CTT_DISPOSITIF_PUBLIC NOT IN ('50', '51')) "
                "AND (NOT (CTT_NATURE_CONTRAT IN ('80', '81', '90', '99'))) "_s.arg(MotifRecours);
    // These codes are excluded only for years before 2019; from 2019 on they no longer affect the
    // selection.
    if (Annee < 2019)
        r += u"AND (NOT CONTRAT.PP_CODE IN ('D1', 'GRMS', 'AUD1', 'D2', 'DB', 'DQ', 'MSAD', 'MSDQ', 'PI', 'V3D')) "_s;
    r += FiltreType(TypeEffectif);
    // The order by SAL_ID is what lets Compter recognise the end of an employee.
    r += u"AND CONTRAT.ETAB_ID = :ETAB_ID ORDER BY CONTRAT.SAL_ID, CTT_ID"_s;
    return r;
}

void TCalculEffectifMoyen::ChargerKbm(TQELDataBase* BaseDossier, int Annee)
{
    // The year is the only key: payslips changed since the load are not seen until LibererKbm is
    // called.
    if (FAnneeKbm == Annee)
        return;
    LibererKbm();
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
        BaseDossier,
        u"SELECT CTT_ID, MAX(BUL_DATE_FIN) AS MAX_PERIODE FROM BULLETIN WHERE LEFT(BUL_DATE_FIN, 4) = :ANNEE "
        "GROUP BY CTT_ID"_s,
        false);
    q->ParamByName(u"ANNEE"_s).SetAsString(QString::number(Annee));
    q->Open();
    TField* ctt = q->FieldByName(u"CTT_ID"_s);
    TField* max = q->FieldByName(u"MAX_PERIODE"_s);
    // Filled apart and moved in once complete. If the query throws, the year stays 0 and the next
    // call loads again.
    std::map<int, QString> derniers;
    for (q->First(); !q->Eof(); q->Next())
        derniers[ctt->AsInteger()] = max->AsString();
    FDerniersBulletins = std::move(derniers);
    FAnneeKbm = Annee;
}

void TCalculEffectifMoyen::LibererKbm()
{
    FDerniersBulletins.clear();
    FAnneeKbm = 0;
}

TTableauEffectifsMensuels TCalculEffectifMoyen::CalculerEffectifMoyenAnnuelSpecifique(
    TQELDataBase* BaseDossier, TNombreEffectif& Cumul, TTypeRechercheEffectif TypeEffectif, int Annee, int EtabId,
    TQelModuleInfosVariables* ModuleInfosVariables, QStringList* ListeEffectif)
{
    // A table left by a call for another year would count that year's payslips.
    ChargerKbm(BaseDossier, Annee);
    const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(BaseDossier, RequeteContrats(Annee, TypeEffectif), false);
    q->ParamByName(u"ETAB_ID"_s).SetAsInteger(EtabId);
    q->ParamByName(u"DEBUT_ANNEE"_s).SetAsString(QString::number(Annee) + u"0101"_s);
    q->ParamByName(u"FIN_ANNEE"_s).SetAsString(QString::number(Annee) + u"1231"_s);
    q->Open();
    const auto champ = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom)); };
    TField* entree = champ("CTT_DATE_ENTREE");
    TField* sortie = champ("CTT_DATE_SORTIE");
    TField* cttId = champ("CTT_ID");
    TField* etabId = champ("ETAB_ID");
    TField* pcCode = champ("PC_CODE");
    TField* salId = champ("SAL_ID");
    TField* titre = champ("SAL_TITRE");
    TField* nir = champ("SAL_NIR");
    std::vector<TContratEffectif> contrats;
    for (q->First(); !q->Eof(); q->Next()) {
        TContratEffectif c;
        c.CttId = cttId->AsInteger();
        c.EtabId = etabId->AsInteger();
        c.SalId = salId->AsInteger();
        c.PcCode = pcCode->AsString();
        c.DateEntree = entree->AsString();
        c.DateSortie = sortie->AsString();
        c.Genre = GenreSalarie(nir->AsString(), titre->AsString());
        contrats.push_back(std::move(c));
    }
    const TRatioTemps ratio = [ModuleInfosVariables, Annee](const TContratEffectif& c, int Mois) {
        const TInfosVariable v33 =
            ModuleInfosVariables->InfosVariableActiviteHorsRegul(33, Annee, Mois, c.CttId, false, c.EtabId, c.PcCode);
        const double heures = v33.Montants[1].ToDouble();
        const double hebdo = v33.Montants[2].ToDouble();
        // A contract without hours counts as full time, and the reference need not be looked up.
        if (heures == 0 && hebdo == 0)
            return 1.0;
        const TInfosVariable v2 =
            ModuleInfosVariables->InfosVariableActiviteHorsRegul(2, Annee, Mois, c.CttId, false, c.EtabId, c.PcCode);
        return RatioTemps(heures, hebdo, v2.Montants[1].ToDouble());
    };
    return Compter(contrats, FDerniersBulletins, Annee, ratio, Cumul, ListeEffectif);
}

TNombreEffectif TCalculEffectifMoyen::CalculerEffectifMoyenAnnuel(TQELDataBase* BaseDossier, int Annee, int EtabId,
                                                                  TQelModuleInfosVariables* ModuleInfosVariables)
{
    // Released first so that the payslips are read again even for the year already held. The call
    // below then finds the year loaded and does not read it twice.
    LibererKbm();
    ChargerKbm(BaseDossier, Annee);
    TNombreEffectif cumul;
    CalculerEffectifMoyenAnnuelSpecifique(BaseDossier, cumul, TTypeRechercheEffectif::TRETout, Annee, EtabId,
                                          ModuleInfosVariables, nullptr);
    return cumul;
}
