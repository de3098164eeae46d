// The payslip preview's explanation of one payslip of 60 lines on the demo's
// DOS001, beside the same statements run over one client connection of the
// MariaDB engine filling a QStandardItemModel of the same rows:
// - PrevisuBulletin/ChargerFrame: the frame loads the payslip (contract and
//   payslip states, lines, rubrics) and fills its three grids;
//   goal: at most 3 times the baseline;
// - PrevisuBulletin/ClientEtModele: the baseline.
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/PrevisuBulletinBench
#include "bench/BancUnique.h"
#include "bench/ConsoleBanc.h"
#include "bench/FacadeBanc.h"
#include "console/base/InstallationBases.h"
#include "payroll/payslips/apercu/FramePrevisualisationBulletin.h"
#include "payroll/payslips/documents/EditionsBulletin.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>

#include <stdexcept>

namespace {

// Builds one demo payslip, tops it up to 60 lines, then times two ways of loading it. The Banc
// constructor prepares the databases, picks the payslip, installs the facade and creates the
// frame, in that order, since each step uses the results of earlier ones. Both benchmark functions
// reach that single fixture through LeBanc, so they read the same rows. Each publishes its row
// count as the counter "rangees", which lets a reader check that the two sides handled the same
// amount of work.
constexpr int NombreLignes = 60;
const QString Code = QStringLiteral("DOS001");

struct Banc : TConsoleBanc
{
    int BulId = 0;
    int CttId = 0;
    QString BasePaie, BaseCommune;
    std::unique_ptr<TFramePrevisualisationBulletin> Frame;
    std::unique_ptr<TEditionBulletin> Edition;

    Banc() : TConsoleBanc("PrevisuBulletinBench")
    {
        // An early return leaves both ids at 0 and both pointers null, so nothing below may be
        // assumed to exist after a failed base constructor.
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = 4;
        o.NbPeriodes = 2;
        Generer(o, u'b');
        BasePaie = TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseDossier(Code));
        BaseCommune = TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseCPaieQel());
        // Column 3 is the line count, so the payslip with the most lines comes first and needs the
        // fewest additions.
        const QStringList l =
            Cnx.Lignes(QStringLiteral("SELECT B.BUL_ID, B.CTT_ID, COUNT(*) FROM `%1`.BULLETIN B JOIN `%1`.LIGNE_BULLETIN L "
                                      "ON L.BUL_ID = B.BUL_ID GROUP BY B.BUL_ID, B.CTT_ID ORDER BY 3 DESC LIMIT 1")
                           .arg(BasePaie))
                .value(0);
        BulId = l.value(0).toInt();
        CttId = l.value(1).toInt();
        // Printed lines added up to 60, each with its amounts.
        for (int n = l.value(2).toInt(), rub = 3000; n < NombreLignes; ++n, ++rub) {
            // With 22 existing lines, n runs from 22 to 59 and 38 rubrics are added, 3000 to 3037.
            // IGNORE keeps a rubric already stored under the same id. A payslip with 60 lines or
            // more gets none.
            Cnx.Executer(QStringLiteral("INSERT IGNORE INTO `%1`.RUBRIQUE (RUB_ID, RUB_LIB, RUB_B_IMPRIMER) VALUES "
                                        "(%2, 'Ligne de banc', -1)")
                             .arg(BaseCommune)
                             .arg(rub));
            // The amounts agree with each other: 1500 at 2.5 % gives 37.5, and at 4.2 % gives 63.
            Cnx.Executer(QStringLiteral("INSERT INTO `%1`.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, "
                                        "LB_R_MT_2, LB_R_MT_3, LB_R_MT_5, LB_R_MT_6, LB_MEMO_EXPL) VALUES (%2, %3, "
                                        "'Ligne de banc', 1500, 2.5, 37.5, 4.2, 63, 'Base x taux')")
                             .arg(BasePaie)
                             .arg(BulId)
                             .arg(rub));
        }
        // The options are the ones given to Generer, so front() describes the one dossier just
        // generated.
        InstallerFacadeBanc(Serveur, Prefixe,
                            {{Code, QString::number(DossiersDemo(o).front().AdrId), QStringLiteral("Dossier 1"),
                              QStringLiteral("SARL")}},
                            true);
        if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
            throw std::runtime_error("bases communes");
        Frame = std::make_unique<TFramePrevisualisationBulletin>();
        Frame->Initialiser(Code);
        Edition = std::make_unique<TEditionBulletin>(QStringLiteral("Bulletin"), QString(), BulId, true,
                                                     QStringLiteral("202403"));
    }
    ~Banc() override
    {
        // Members would otherwise be destroyed after this body, hence after Liberer(). The
        // explicit resets end the frame first, then the edition, and do nothing on null pointers.
        Frame.reset();
        Edition.reset();
        Liberer();
    }
};

using LeBanc = TBancUnique<Banc>;

void ChargerFrame(benchmark::State& Etat)
{
    // Leaves before Frame is dereferenced, as it may be null.
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    // The same frame is reloaded at each iteration, so its construction stays out of the timing.
    for (auto _ : Etat)
        b.Frame->ChargerFrame(*b.Edition, b.CttId);
    Etat.counters["rangees"] = b.Frame->ModeleRubriques->rowCount();
}

// The same statements over the engine's client connection, every line a row
// of texts of a plain item model.
void ClientEtModele(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    // Declared outside the loop because the model does not outlive its iteration.
    int rangees = 0;
    for (auto _ : Etat) {
        const QString bul = QString::number(b.BulId);
        // The rows are discarded; only the cost of the query and its fetch counts here.
        b.Cnx.Lignes(QStringLiteral("SELECT C.CTT_ID, C.CTT_I_ETAT, C.CTT_B_TAXE_SAL_VISIBLE_BUL FROM `%1`.CONTRAT C "
                                    "JOIN `%1`.BULLETIN B ON B.CTT_ID = C.CTT_ID WHERE B.BUL_ID = %2")
                         .arg(b.BasePaie, bul));
        b.Cnx.Lignes(QStringLiteral("SELECT DSB_I_BUL_ETAT FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE BUL_ID = %2")
                         .arg(b.BasePaie, bul));
        const QList<QStringList> lignes = b.Cnx.Lignes(
            QStringLiteral("SELECT RUB_ID, LB_LIBELLE, LB_B_FORF_SOC, LB_B_CRDS, LB_EXCEDENT, LB_R_MT_1, LB_R_MT_2, "
                           "LB_R_MT_3, LB_R_MT_5, LB_R_MT_6, LB_MEMO_EXPL FROM `%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 "
                           "ORDER BY RUB_ID, LB_ID")
                .arg(b.BasePaie, bul));
        QStringList ids;
        for (const QStringList& l : lignes)
            ids << l.value(0);
        // The ids become a list such as 3000,3001. It must not be empty, which the fixture's added
        // lines ensure.
        b.Cnx.Lignes(QStringLiteral("SELECT RUB_ID, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS FROM `%1`.RUBRIQUE WHERE RUB_ID "
                                    "IN (%2)")
                         .arg(b.BaseCommune, ids.join(u',')));
        // Each row fills 11 of the 14 columns.
        QStandardItemModel modele(0, 14);
        for (const QStringList& l : lignes) {
            QList<QStandardItem*> rangee;
            for (const QString& v : l)
                rangee << new QStandardItem(v);
            // The model takes ownership of the items, so freeing them is timed too.
            modele.appendRow(rangee);
        }
        rangees = modele.rowCount();
    }
    Etat.counters["rangees"] = rangees;
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerAlternes("PrevisuBulletin/ChargerFrame", ChargerFrame, "PrevisuBulletin/ClientEtModele", ClientEtModele,
                        50, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
