// The salary journal of one year on a demo file of 1,000 employees over 12
// periods, beside the same statements run over one client connection of
// the MariaDB engine with a plain loop computing the 52 cells of every
// contract from vectors:
// - JournalSalaire/Chargement: the journal's load (payslips of the year,
//   identities, sexes, summed lines and the cells of every contract);
//   goal: at most 1.5 times the baseline;
// - JournalSalaire/AvecPages: the same load and every page laid out;
//   goal: at most 2 times the baseline;
// - JournalSalaire/ClientEtBoucle: the baseline.
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/JournalSalaireBench
#include "bench/BancUnique.h"
#include "bench/DemoBanc.h"
#include "console/base/InstallationBases.h"
#include "console/paie/bulletins/FichierBulletin.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "payroll/editions/journal/JournalSalaire.h"
#include "reports/engine/IntegrationQR.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <set>

namespace {

constexpr int NombreSalaries = 1000;
constexpr int NombrePeriodes = 12;

// What the three benchmarks share: the generated demo, its two open bases and the edition's
// parameters. When the base class reports an error the constructor stops at once, leaving Dossier,
// Commune and Params null.
struct Banc : TDemoBanc
{
    QString Prefixe;
    QString BaseDossier, BaseCommune;
    std::unique_ptr<TQELDataBase> Dossier, Commune;
    QTemporaryDir Rep;
    std::unique_ptr<TParamsEdition> Params;
    int A1 = 0, M1 = 0, A2 = 0, M2 = 0;

    Banc() : TDemoBanc("JournalSalaireBench", true)
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = NombreSalaries;
        o.NbPeriodes = NombrePeriodes;
        Prefixe = Generer(o, u'j');
        const std::vector<QString> periodes = PeriodesDemo(o);
        // A period starts with four digits of year and two of month: \"202401\" gives 2024 and 1.
        // The first and last entries bound the whole journal, so the list has to be in order of
        // time.
        A1 = periodes.front().left(4).toInt();
        M1 = periodes.front().mid(4, 2).toInt();
        A2 = periodes.back().left(4).toInt();
        M2 = periodes.back().mid(4, 2).toInt();
        TQELMoteurMySQL::EnregistrerClasse();
        TListeIntegrationQR::Initialiser();
        BaseCommune = (Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
        BaseDossier = (Prefixe + TInstallationBases::NomBaseDossier(QStringLiteral("DOS001"))).toLower();
        Commune = OuvrirBase(BaseCommune, QStringLiteral("DB_C_PAIEQEL.STRUCT"));
        Dossier = OuvrirBase(BaseDossier, QStringLiteral("DB_PAIE.STRUCT"));
        for (const char* sous : {"temp", "commun", "baseref"})
            QDir(Rep.path()).mkpath(QLatin1String(sous));
        // The parameters receive plain pointers to the two bases, which Banc goes on owning. The
        // period runs from the first day of the first month to the last day of the last one,
        // whatever that month's length.
        Params = std::make_unique<TParamsEdition>(
            Dossier.get(), Commune.get(), nullptr, Rep.filePath(QStringLiteral("temp")),
            Rep.filePath(QStringLiteral("commun")), Rep.filePath(QStringLiteral("baseref")), QStringLiteral("C1"),
            QStringLiteral("Cabinet"), QStringLiteral("DOS001"), QStringLiteral("Dossier"),
            TPeriode{EncodeDate(A1, M1, 1), EncodeDate(A2, M2, DaysInAMonth(A2, M2))}, 0);
    }
    ~Banc()
    {
        // Params goes before the bases it points to, and the bases before the report list is
        // closed.
        Params.reset();
        Dossier.reset();
        Commune.reset();
        TListeIntegrationQR::Finaliser();
    }
};

using LeBanc = TBancUnique<Banc>;

// The table and the loader are new in each pass, so no pass finds rows left by the one before;
// making and destroying them is part of the time. The counter keeps the last pass's record count.
void Chargement(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int bulletins = 0;
    for (auto _ : Etat) {
        TQELMemTable table;
        TDonneesJournalSalaire d(b.Dossier.get(), b.Commune.get());
        d.Charger(*b.Params, table);
        bulletins = table.RecordCount();
    }
    Etat.counters["bulletins"] = bulletins;
}

void AvecPages(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int pages = 0;
    for (auto _ : Etat) {
        TGenererEditionJournalSalaire g;
        g.Charger(b.Params.get(), {}, nullptr);
        TQuickRep& r = *g.IQRCharge()->QuickRep();
        r.Preparer();
        pages = r.NbPages();
        // This stands inside the timed loop, so its cost is part of the figure, and after the page
        // count has been read from the report.
        TListeIntegrationQR::Instance().LibererDepuis(0);
    }
    Etat.counters["pages"] = pages;
}

Currency Montant(const QString& Texte)
{
    return Texte.isEmpty() ? Currency{} : Currency::FromDouble(Texte.toDouble());
}

// The journal's statements over the engine's own client connection, rows
// read into vectors, then the cells of every contract.
void ClientEtBoucle(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    // Dates are written as eight digits, zero-padded, a form MariaDB reads as a date: January to
    // December 2024 would give 20240101 and 20241231.
    const QString deb = QString::asprintf("%04d%02d01", b.A1, b.M1);
    const QString fin = QString::asprintf("%04d%02d%02d", b.A2, b.M2, DaysInAMonth(b.A2, b.M2));
    const QString dossier = u'`' + b.BaseDossier + QStringLiteral("`.");
    size_t contrats = 0;
    for (auto _ : Etat) {
        // The statements below that name no base, such as those on ETABLISSEMENT and CONTRAT, are
        // resolved in the client file's base; RUBRIQUE alone is qualified, as it is read from the
        // common one.
        b.Cnx.Executer(QStringLiteral("USE `%1`").arg(b.BaseDossier));
        std::set<int> imprimables;
        for (const QStringList& l : b.Cnx.Lignes(
                 QStringLiteral("SELECT RUB_ID FROM `%1`.RUBRIQUE WHERE RUB_B_IMPRIMER <> 0").arg(b.BaseCommune)))
            imprimables.insert(l.value(0).toInt());
        // Contracts with a payslip in the period, by establishment: column 0 is the establishment,
        // column 3 the contract. The set keeps a contract once, however many payslips it has. The
        // two parameters are replaced by quoted text because the statement is sent as plain SQL.
        std::map<int, std::set<int>> parEtab;
        for (const QStringList& l : b.Cnx.Lignes(QString(TDonneesJournalSalaire::RequeteBulletins(QString()))
                                                     .replace(QStringLiteral(":DEB"), u'\'' + deb + u'\'')
                                                     .replace(QStringLiteral(":FIN"), u'\'' + fin + u'\'')))
            parEtab[l.value(0).toInt()].insert(l.value(3).toInt());
        // These rows serve nothing further on; they are read so that the baseline bears the cost
        // of fetching them.
        benchmark::DoNotOptimize(
            b.Cnx.Lignes(QStringLiteral("SELECT ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT")));
        std::map<int, TCellulesJournal> cellules;
        for (const auto& [etab, ctts] : parEtab) {
            benchmark::DoNotOptimize(b.Cnx.Lignes(
                QStringLiteral(
                    "SELECT CONTRAT.CTT_ID, SALARIE.SAL_ID, SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, "
                    "SAL_PRENOM, SAL_NIR, SAL_TITRE, CTT_DATE_ENTREE, CTT_DATE_SORTIE FROM SALARIE INNER "
                    "JOIN CONTRAT ON SALARIE.SAL_ID = CONTRAT.SAL_ID WHERE CONTRAT.ETAB_ID = %1 ORDER BY "
                    "SALARIE.SAL_ID, CONTRAT.CTT_ID")
                    .arg(etab)));
            // A payslip counts only if it lies wholly within the period: one that starts before it
            // or ends after it is left out.
            const QString condition =
                QStringLiteral("(C.ETAB_ID = %1) AND (BUL_DATE_DEB >= \"%2\") AND (BUL_DATE_FIN <= \"%3\")")
                    .arg(etab)
                    .arg(deb, fin);
            std::map<int, std::vector<TLigneRubrique>> lignes;
            for (const QStringList& l : b.Cnx.Lignes(TFichierBulletin::Requete(rlContrat, condition))) {
                TLigneRubrique ligne;
                ligne.Rubrique = l.value(1).toInt();
                if (!imprimables.count(ligne.Rubrique))
                    continue;
                // The amounts start at column 4, after the contract in column 0 and the item in
                // column 1. value gives an empty text past the end of a row, which Montant turns
                // into zero.
                for (int i = 0; i < TLigneRubrique::NbMontants; ++i)
                    ligne.Montants[size_t(i)] = Montant(l.value(4 + i));
                lignes[l.value(0).toInt()].push_back(ligne);
            }
            // Contracts outside the first query's set are passed over. Calculer takes the lines by
            // move, which empties the vectors of this map; it is not read again and is rebuilt for
            // the next establishment. A contract found under two establishments would keep the
            // cells of the later one and count once.
            for (auto& [ctt, l] : lignes)
                if (ctts.count(ctt))
                    cellules[ctt] = TCellulesJournal::Calculer(TLignesRubriques(std::move(l)));
        }
        // Each pass starts from an empty map, so this is the count of one pass and not a sum over
        // them.
        contrats = cellules.size();
    }
    Etat.counters["contrats"] = double(contrats);
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerEnTours({{"JournalSalaire/Chargement", Chargement},
                        {"JournalSalaire/ClientEtBoucle", ClientEtBoucle},
                        {"JournalSalaire/AvecPages", AvecPages}},
                       1, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
