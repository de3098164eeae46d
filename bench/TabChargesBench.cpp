// The detailed charges table of twelve months on a demo file of 1,000
// employees over 12 periods, beside the same statements run over one client
// connection of the MariaDB engine with a plain loop that looks every
// payslip line's rubric up in the contribution-code dictionary and sums each
// contract's lines per code and month, and the other bodies' lines per
// membership and rubric, over vectors:
// - TabCharges/Detaille: the detailed table's load (reference tables, the
//   slip computed month by month, the groupings and the other bodies' rows);
//   goal: at most 2 times the baseline (the rules build and evaluate formula
//   texts);
// - TabCharges/ClientEtBoucle: the baseline.
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/TabChargesBench
#include "bench/BancUnique.h"
#include "bench/DemoBanc.h"
#include "console/base/InstallationBases.h"
#include "console/paie/bulletins/FichierBulletin.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "payroll/slips/charges/FormTabCharges.h"
#include "payroll/slips/dictionnaire/RubriquesBordereaux.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/engine/IntegrationQR.h"

#include <map>
#include <set>
#include <tuple>

namespace {

constexpr int NombreSalaries = 1000;
constexpr int NombrePeriodes = 12;

// Both measures work on the one firm generated here: the form reaches it through Params, the plain
// loop through Cnx and the two base names. When the constructor leaves early on an error, the
// pointers stay null and the years and months stay 0, so a measure must check LeBanc::Pret before
// it uses them.
struct Banc : TDemoBanc
{
    QString Prefixe;
    QString BaseDossier, BaseCommune;
    // These own the two open bases; Params is built from their raw pointers and so has to go
    // before them.
    std::unique_ptr<TQELDataBase> Dossier, Commune;
    std::unique_ptr<TParamsEdition> Params;
    int A1 = 0, M1 = 0, A2 = 0, M2 = 0;

    Banc() : TDemoBanc("TabChargesBench", true)
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = NombreSalaries;
        o.NbPeriodes = NombrePeriodes;
        Prefixe = Generer(o, u't');
        const std::vector<QString> periodes = PeriodesDemo(o);
        // The period texts carry the year in their first four characters and the month in the next
        // two: "202403" gives 2024 and 3.
        A1 = periodes.front().left(4).toInt();
        M1 = periodes.front().mid(4, 2).toInt();
        A2 = periodes.back().left(4).toInt();
        M2 = periodes.back().mid(4, 2).toInt();
        TQELMoteurMySQL::EnregistrerClasse();
        TListeIntegrationQR::Initialiser();
        // The same lower-case names open the bases and are quoted in the plain loop's statements,
        // so both ways address the same schemas.
        BaseCommune = (Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
        BaseDossier = (Prefixe + TInstallationBases::NomBaseDossier(QStringLiteral("DOS001"))).toLower();
        Commune = OuvrirBase(BaseCommune, QStringLiteral("DB_C_PAIEQEL.STRUCT"));
        Dossier = OuvrirBase(BaseDossier, QStringLiteral("DB_PAIE.STRUCT"));
        // The edition runs from the first day of the first month to the last day of the last one;
        // a last month of February 2024 ends on the 29th.
        Params = std::make_unique<TParamsEdition>(
            Dossier.get(), Commune.get(), nullptr,
            TInfosEdition::Create(QString(), QString(), QString(), QStringLiteral("C1"), QStringLiteral("Cabinet"),
                                  QStringLiteral("DOS001"), QStringLiteral("Dossier")),
            TPeriode::Create(EncodeDate(A1, M1, 1), EncodeDate(A2, M2, DaysInAMonth(A2, M2))));
    }
    // Members would otherwise be destroyed after this body, hence after Finaliser; the explicit
    // resets release the parameters first, then the bases they point to, and only then the
    // integration list. A reset on a null pointer does nothing.
    ~Banc()
    {
        Params.reset();
        Dossier.reset();
        Commune.reset();
        TListeIntegrationQR::Finaliser();
    }
};

using LeBanc = TBancUnique<Banc>;

void Detaille(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int lignes = 0;
    for (auto _ : Etat) {
        // A new form in each iteration keeps rows of an earlier load out of the measure; its
        // construction and destruction are part of the time.
        TFormTabCharges f;
        f.SetTypeEdition(TEditionTabCharges::teDetaillee);
        f.Initialiser(b.Params.get(), {}, nullptr);
        f.Charger();
        lignes = f.GetKbmMemTable()->RecordCount();
    }
    Etat.counters["lignes"] = lignes;
}

// An empty column counts as zero. The text is read with a decimal point whatever the locale, and a
// text that is no number also gives 0.
Currency Montant(const QString& Texte)
{
    return Texte.isEmpty() ? Currency{} : Currency::FromDouble(Texte.toDouble());
}

struct TSommes
{
    Currency Base, Sal, Pat;
    void Ajouter(Currency B, Currency S, Currency P)
    {
        Base = Base + B;
        Sal = Sal + S;
        Pat = Pat + P;
    }
};

// The columns of TFichierBulletin::Requete(rlAucun, ...) the loop reads.
enum
{
    // Zero-based positions in the rows of that query, to be kept in step with its select list:
    // QStringList::value returns an empty text past the end, so a wrong position could add zeros
    // without any error.
    ColCtt = 0,
    ColDeb = 1,
    ColRub = 4,
    ColAff = 12,
    ColMt1 = 16,
    ColMt3 = 18,
    ColMt4 = 19,
    ColMt6 = 21
};

// The edition's statements over the engine's own client connection, rows
// read into vectors: per establishment and month the slip lines summed per
// code, contract and month from the dictionary; per establishment the
// other bodies' lines summed per membership and rubric.
void ClientEtBoucle(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    size_t lignesSortie = 0;
    for (auto _ : Etat) {
        // The unqualified table names below resolve in the file's base; tables of the common base
        // are qualified by name.
        b.Cnx.Executer(QStringLiteral("USE `%1`").arg(b.BaseDossier));
        std::set<int> imprimables;
        for (const QStringList& l : b.Cnx.Lignes(
                 QStringLiteral("SELECT RUB_ID FROM `%1`.RUBRIQUE WHERE RUB_B_IMPRIMER <> 0").arg(b.BaseCommune)))
            imprimables.insert(l.value(0).toInt());
        // The rows of this statement and the next four are not used: they are fetched so that the
        // baseline bears the cost of reading them too.
        benchmark::DoNotOptimize(b.Cnx.Lignes(QStringLiteral("select * from salarie")));
        benchmark::DoNotOptimize(b.Cnx.Lignes(QStringLiteral("select * from adhesion")));
        benchmark::DoNotOptimize(b.Cnx.Lignes(QStringLiteral("select * from adhesion_ligne")));
        benchmark::DoNotOptimize(b.Cnx.Lignes(QStringLiteral("select * from contrat_adhesion_ligne")));
        benchmark::DoNotOptimize(b.Cnx.Lignes(QStringLiteral("select * from `%1`.code_type_pers").arg(b.BaseCommune)));
        std::map<int, std::pair<QString, QString>> profils; // contract -> profile, scheme
        // The three named columns come before contrat.*, which fixes them at positions 0 to 2
        // whatever the table's own column order.
        for (const QStringList& l :
             b.Cnx.Lignes(QStringLiteral("select CTT_ID, PP_CODE, CTT_CPLT_REGIME_OBLIG, contrat.* from contrat")))
            profils[l.value(0).toInt()] = {l.value(1), l.value(2)};
        std::vector<int> etabs;
        // The establishment's identifier is taken from the first column of the table.
        for (const QStringList& l : b.Cnx.Lignes(QStringLiteral("select * from etablissement")))
            etabs.push_back(l.value(0).toInt());
        std::map<std::tuple<int, int, QString>, TSommes> urssaf; // code, contract, month
        std::map<std::pair<int, int>, TSommes> autres;           // membership, rubric
        for (const int etab : etabs) {
            benchmark::DoNotOptimize(
                b.Cnx.Lignes(QStringLiteral("select adhesion.* from adhesion inner join adhesion_etab on "
                                            "adhesion_etab.ADH_ID = adhesion.ADH_ID where adhesion_etab.ETAB_ID = %1")
                                 .arg(etab)));
            // Months are numbered year * 12 + month - 1 so that the loop crosses year ends:
            // November 2023 is 24286 and February 2024 is 24289, four turns. In between, 24287
            // gives back 2023 and 11 + 1 = 12.
            for (int k = (b.A1 * 12 + b.M1 - 1); k <= b.A2 * 12 + b.M2 - 1; ++k) {
                const int a = k / 12, m = k % 12 + 1;
                // A slip must start and end within the month. For February 2024 the bounds are
                // "20240201" and "20240229", year-first texts whose order is that of the dates.
                const QString condition =
                    QStringLiteral("(C.ETAB_ID = %1) AND (BUL_DATE_DEB >= \"%2%3\") AND (BUL_DATE_FIN <= \"%2%4\")")
                        .arg(etab)
                        .arg(QString::asprintf("%04d%02d", a, m), QStringLiteral("01"),
                             QString::asprintf("%02d", DaysInAMonth(a, m)));
                for (const QStringList& l : b.Cnx.Lignes(TFichierBulletin::Requete(rlAucun, condition))) {
                    const int rub = l.value(ColRub).toInt();
                    if (!imprimables.count(rub))
                        continue;
                    const int ctt = l.value(ColCtt).toInt();
                    // A contract absent from the map gets an empty profile and scheme.
                    const auto& [profil, regime] = profils[ctt];
                    const int code = TRubriquesBordereaux::TrouverCtpRubrique(l.value(ColRub), profil, regime);
                    // Code 0 leaves the line out of the sums. The month of the key is the start of
                    // the slip's first date: "20240201" gives "202402".
                    if (code != 0)
                        urssaf[{code, ctt, l.value(ColDeb).left(6)}].Ajouter(
                            Montant(l.value(ColMt1)), Montant(l.value(ColMt3)), Montant(l.value(ColMt6)));
                }
            }
            // The other bodies' lines are read in one go over the whole span, and only those with
            // a non-zero third or sixth amount.
            const QString periode =
                QStringLiteral("(C.ETAB_ID = %1) AND (BUL_DATE_DEB >= \"%2\") AND (BUL_DATE_FIN <= \"%3\") AND "
                               "((LB_R_MT_3 <> 0) OR (LB_R_MT_6 <> 0))")
                    .arg(etab)
                    .arg(QString::asprintf("%04d%02d01", b.A1, b.M1),
                         QString::asprintf("%04d%02d%02d", b.A2, b.M2, DaysInAMonth(b.A2, b.M2)));
            int precedent = 0;
            for (const QStringList& l : b.Cnx.Lignes(TFichierBulletin::Requete(rlAucun, periode))) {
                const int rub = l.value(ColRub).toInt();
                if (!imprimables.count(rub))
                    continue;
                const int ctt = l.value(ColCtt).toInt();
                // The memberships are read again at each change of contract, not once per
                // contract: rows for contracts 5, 5, 7, 5 send three statements. The marker
                // restarts at 0 for each establishment because the statement depends on it too.
                if (ctt != precedent) {
                    benchmark::DoNotOptimize(b.Cnx.Lignes(
                        QStringLiteral(
                            "select adhesion.* from adhesion inner join affiliation on affiliation.ADH_ID = "
                            "adhesion.ADH_ID inner join adhesion_etab on adhesion_etab.ADH_ID = affiliation.ADH_ID "
                            "where adhesion_etab.ETAB_ID = %1 and affiliation.CTT_ID = %2")
                            .arg(etab)
                            .arg(ctt)));
                    precedent = ctt;
                }
                // The base comes from the fourth amount here, not the first as above. The map
                // outlives the establishment loop, so one membership and rubric add up across
                // establishments.
                autres[{l.value(ColAff).toInt(), rub}].Ajouter(Montant(l.value(ColMt4)), Montant(l.value(ColMt3)),
                                                               Montant(l.value(ColMt6)));
            }
        }
        // One output line per distinct key of either map.
        lignesSortie = urssaf.size() + autres.size();
        benchmark::DoNotOptimize(urssaf);
        benchmark::DoNotOptimize(autres);
    }
    Etat.counters["lignes"] = double(lignesSortie);
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerEnTours({{"TabCharges/Detaille", Detaille}, {"TabCharges/ClientEtBoucle", ClientEtBoucle}}, 1, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
