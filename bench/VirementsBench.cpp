// Paying salaries by transfer on a demo client file of 2,000 employees over
// its two establishments, the open month only, every employee paid by
// transfer with an account. Rounds alternating, each going first in turn:
// - Virements/TableEtFichiers: the transfer table of 1,000 ticked employees
//   (500 of each establishment) and its two bank files (TETEBAC);
//   goal: at most 1.5 times Virements/ClientEtBoucle;
// - Virements/ClientSelect: the same SELECT over one client connection of
//   the MariaDB engine, rows read whole;
// - Virements/ClientEtBoucle: that SELECT, then a plain loop over vectors
//   formatting the same records, the same bytes, written to the same two
//   files under temporary names;
// - Virements/OuvertureDialogue: the transfer dialog opened (shown, laid
//   out) on the establishment of the console holding 1,000 of them;
//   goal: at most 3 times Virements/OuvertureClient;
// - Virements/OuvertureClient: the dialog's statements over one client
//   connection filling a QStandardItemModel (name, tick) shown in a table
//   view of a dialog of the same size.
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/VirementsBench
#include "bench/BancUnique.h"
#include "bench/ConsoleBanc.h"
#include "bench/FacadeBanc.h"
#include "clientbridge/records/TypeIDossier.h"
#include "console/base/InstallationBases.h"
#include "console/serveur/QELPaieDatabase.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/text/QELChaine.h"
#include "payroll/payslips/generation/FormGenerationVirements.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"
#include "payroll/payslips/virements/ETEBAC.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QTableView>
#include <QVBoxLayout>

#include <map>
#include <stdexcept>
#include <vector>

namespace {

// Times the salary transfer path against hand-written equivalents that read the same database. One
// shared bench, obtained through LeBanc, generates the demo file, makes every employee payable by
// transfer, picks the ticked employees and only then opens the payroll server. Each measure first
// asks LeBanc::Pret and returns at once if it says no. The file measures meet on the same ticked
// ids, held once as a table for TETEBAC and once as text for the SQL of RequeteTable. The dialog
// measures meet on the same bank, period and establishment NIC.
constexpr int NombreSalaries = 2000;
// An upper bound: an establishment with fewer paid employees gives all it has.
constexpr int ParEtablissement = 500;
const QString Code = QStringLiteral("DOS001");

// The constructor reports trouble by filling Erreur and returning early, which leaves the later
// fields empty, so a measure may touch them only after LeBanc::Pret has returned true.
struct Banc : TConsoleBanc
{
    int AdrId = 0;
    // Six digits, year then month: the measures take left(4) as the year, mid(4) as the month, and
    // append "01" to get a day.
    QString Periode;
    TypeBanque Banque;
    // The establishments, the one of the console (most employees) first.
    std::vector<int> Etabs;
    // NIC of Etabs[0]; the dialog and its client counterpart both find their establishment by it.
    QString Nic;
    // The ticked employees: 500 of each establishment.
    std::unique_ptr<TQELMemTable> Coches;
    // The same ids as Coches, in the same order, kept as text for the IN list of RequeteTable.
    // Both must be filled together, or the two sides would no longer process the same employees.
    QStringList IdsCoches;
    // A folder of its own, removed with the bench; each round writes over the files of the round
    // before.
    QTemporaryDir Fichiers;

    Banc() : TConsoleBanc("VirementsBench")
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = 1;
        o.NbDossiersPaie = 1;
        o.NbSalaries = NombreSalaries;
        o.NbPeriodes = 1;
        Generer(o, u'w');
        const TDossierDemo d = DossiersDemo(o).front();
        AdrId = d.AdrId;
        Periode = PeriodesDemo(o).back();
        // The bank linked to every establishment.
        for (const TBanqueDemo& b : d.Banques)
            if (b.Ordre == 2) {
                Banque.Libelle = QStringLiteral("Banque %1").arg(b.Ordre);
                Banque.IBAN = b.Iban;
                Banque.BIC = b.Bic;
                Banque.RUM = b.Rum;
                // OuvertureClient looks up the bank's establishments by this id, and gives up if
                // the console's one is not among them.
                Banque.RelationId = b.RelationId;
            }
        const QString base = BasePaie();
        // Every employee paid by transfer, with an account; every payslip
        // of the month still to pay.
        Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_REGLEMENT = '01'").arg(base));
        // IBAN and BIC are replaced together even if only one is empty, so they stay a matching
        // pair. RequeteTable drops rows where either is empty, so without this some ticked
        // employees would vanish from the count.
        Cnx.Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_IBAN = 'FR7630002005500000157845Z02', SAL_BIC = "
                                    "'CRLYFRPPXXX' WHERE SAL_IBAN = '' OR SAL_BIC = ''")
                         .arg(base));
        // A null transfer date is what makes the dialog's statement return SEL = 1, so every row
        // starts out ticked.
        Cnx.Executer(
            QStringLiteral("UPDATE `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_VIREMENT = NULL").arg(base));
        // Keyed by establishment id, so the loops below run in ascending id. DISTINCT lists an
        // employee with several contracts in one establishment only once there.
        std::map<int, QStringList> parEtab;
        for (const QStringList& l : Cnx.Lignes(
                 QStringLiteral("SELECT DISTINCT C.ETAB_ID, C.SAL_ID FROM `%1`.CONTRAT C INNER JOIN `%1`.BULLETIN B ON "
                                "B.CTT_ID = C.CTT_ID WHERE B.BUL_DATE_DEB LIKE '%2%' ORDER BY C.ETAB_ID, C.SAL_ID")
                     .arg(base, Periode)))
            parEtab[l[0].toInt()] << l[1];
        // Exactly two are required: Etabs[1] is read just below, and TableEtFichiers expects one
        // file per establishment.
        if (parEtab.size() != 2) {
            Erreur = QStringLiteral("deux établissements payés attendus");
            return;
        }
        for (const auto& [etab, sal] : parEtab)
            Etabs.push_back(etab);
        // Puts the establishment with more paid employees first; on a tie the lower id stays
        // first.
        if (parEtab[Etabs[1]].size() > parEtab[Etabs[0]].size())
            std::swap(Etabs[0], Etabs[1]);
        Nic =
            Cnx.Lignes(
                   QStringLiteral("SELECT ETAB_NIC FROM `%1`.ETABLISSEMENT WHERE ETAB_ID = %2").arg(base).arg(Etabs[0]))
                .value(0)
                .value(0);
        Coches = std::make_unique<TQELMemTable>();
        Coches->AjouterChamp(ftInteger, QStringLiteral("SAL_ID"));
        Coches->AjouterChamp(ftInteger, QStringLiteral("SAL_B_SEL"));
        Coches->Open();
        // Takes the lowest ids of each establishment. The min is needed because first() requires a
        // length within the list: 1,200 employees give 500, 80 would give 80.
        for (const auto& [etab, sal] : parEtab)
            for (const QString& id : sal.first(std::min<qsizetype>(ParEtablissement, sal.size()))) {
                Coches->Append();
                Coches->FieldByName(QStringLiteral("SAL_ID"))->SetAsInteger(id.toInt());
                Coches->FieldByName(QStringLiteral("SAL_B_SEL"))->SetAsInteger(1);
                Coches->Post();
                IdsCoches << id;
            }
        // Comes after the direct updates above, so the payroll server connects to data that is
        // already in its final state.
        InstallerFacadeBanc(Serveur, Prefixe,
                            {{Code, QString::number(AdrId), QStringLiteral("Dossier 1"), QStringLiteral("SARL")}},
                            true);
        if (ObtenirServeurQELPaie().ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
            Erreur = QStringLiteral("bases communes");
    }

    QString BasePaie() const { return TDemoBanc::Base(Prefixe, TInstallationBases::NomBaseDossier(Code)); }
    // This name hides the inherited Dossier directory inside the bench, hence the separate
    // Fichiers folder for output.
    TQELPaieDossier& Dossier() { return *ObtenirServeurQELPaie().GetDossier(Code); }
    // Only the start of a path: the file's letter, number and extension are added to it.
    QString CheminFichiers() const { return Fichiers.filePath(QStringLiteral("Virement")); }
};

using LeBanc = TBancUnique<Banc>;

// Goes unchanged into the header record, while its characters mid(2, 2), here "04", end each
// payment reference.
const QString DateVirement = QStringLiteral("05044");

// Builds the table and writes the files inside the timed loop, so the measure covers both. The
// number of files returned is checked on every round.
void TableEtFichiers(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int lignes = 0;
    for (auto _ : Etat) {
        const auto t = TETEBAC::CreerKbmETEBAC(*b.Coches, b.Dossier(), b.Periode + QStringLiteral("01"), tmgvSalaires);
        lignes = t->RecordCount();
        if (TETEBAC::GenererFichierETEBAC(b.CheminFichiers(), *t, DateVirement, QStringLiteral("SALAIRES"), b.Banque)
                .size()
            != 2) {
            Etat.SkipWithError("deux fichiers attendus");
            return;
        }
    }
    Etat.counters["virements"] = lignes;
}

// The transfer table's statement, its values written in.
QString RequeteTable(const Banc& B)
{
    // ClientEtBoucle reads the columns by position, from 0 for sal_id to 9 for sal_bic, so their
    // order is fixed. Sorting by etab_id first is also required, since that loop starts a new file
    // whenever the establishment changes. A row stands for a payslip's net line, so an employee
    // with two payslips in the month gives two.
    return QStringLiteral("select salarie.sal_id, bulletin.bul_id as bul_id, if(sal_nom_usage <> \"\", "
                          "sal_nom_usage, sal_nom_naissance) as sal_nom, sal_prenom, contrat.etab_id, "
                          "cast(lb_r_mt_7 as char) as montant, etab_libelle, concat(etab_siren, etab_nic) as "
                          "etab_siret, sal_iban, sal_bic from `%1`.salarie inner join `%1`.contrat on "
                          "salarie.sal_id = contrat.sal_id inner join `%1`.etablissement on "
                          "etablissement.etab_id = contrat.etab_id inner join `%1`.bulletin on bulletin.ctt_id = "
                          "contrat.ctt_id inner join `%1`.ligne_bulletin on ligne_bulletin.bul_id = "
                          "bulletin.bul_id where (bul_date_deb like '%2%') and (rub_id = %3) and (salarie.sal_id in "
                          "(%4)) and (sal_bic <> \"\") and (sal_iban <> \"\") order by contrat.etab_id, sal_nom, "
                          "sal_prenom, salarie.sal_id, bul_id")
        .arg(B.BasePaie(), B.Periode)
        .arg(TETEBAC::RubNetAPayer)
        .arg(B.IdsCoches.join(u','));
}

// The query text is built before the loop, leaving only the statement and the reading of its rows
// in the time. ClientEtBoucle runs the same query, so the difference between the two is the cost
// of formatting and writing.
void ClientSelect(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const QString requete = RequeteTable(b);
    qsizetype lignes = 0;
    for (auto _ : Etat)
        lignes = b.Cnx.Lignes(requete).size();
    Etat.counters["virements"] = double(lignes);
}

// Fixed-width field: cuts what is too long, pads the rest with spaces on the right. "SALAIRES" in
// 31 becomes 8 letters and 23 spaces, and an empty text becomes all spaces.
QString Zone(QStringView Texte, int Largeur)
{
    return Texte.left(Largeur).toString().leftJustified(Largeur, u' ');
}

// Zero-filled on the left to 16 digits: 123456 gives "0000000000123456". A longer number would not
// be cut.
QString Cents(qint64 Centimes)
{
    return QString::number(Centimes).rightJustified(16, u'0');
}

// The rows in vectors, the records formatted by hand, each file encoded
// and written.
void ClientEtBoucle(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const QString requete = RequeteTable(b);
    const QString emetteur = Zone(b.Banque.RUM, 6);
    const QString fin = QStringLiteral("\r\n");
    qsizetype lignes = 0;
    for (auto _ : Etat) {
        struct TLigne
        {
            int Sal = 0, Etab = 0;
            QString Nom, Libelle, Siret, Iban, Bic;
            qint64 Centimes = 0;
        };
        std::vector<TLigne> v;
        for (const QStringList& l : b.Cnx.Lignes(requete)) {
            // Valeur counts ten-thousandths, so dividing by 100 gives cents: 1234.56 is held as
            // 12345600 and becomes 123456. Rounding to two decimals first makes the division
            // exact.
            const qint64 montant = QELChaine::ConvertirChaineEnCurr(l[5]).Arrondi(2).Valeur / 100;
            // Filled by position, so this list must follow the order of the fields in TLigne.
            v.push_back({l[0].toInt(), l[4].toInt(), l[2] + u' ' + l[3], l[6], l[7], l[8], l[9], montant});
        }
        lignes = qsizetype(v.size());
        int fichier = 0;
        // The inner loop alone advances i, and it always takes at least the row that opened the
        // group, so this ends. With 500 rows for each of two establishments, i goes 0, 500, 1000
        // and two files come out.
        for (size_t i = 0; i < v.size();) {
            const int etab = v[i].Etab;
            // Header record, 240 characters before the line end. The issuer's IBAN starts at
            // offset 160, as does the employee's in the payment records.
            QString texte = QStringLiteral("0302") + QString(8, u' ') + emetteur + QString(7, u' ') + DateVirement
                + Zone(v[i].Libelle, 24) + QString(26, u' ') + u'E' + QString(79, u' ') + Zone(b.Banque.IBAN, 50)
                + Zone(b.Banque.BIC, 16) + Zone(v[i].Siret, 14) + fin;
            qint64 total = 0;
            for (; i < v.size() && v[i].Etab == etab; ++i) {
                // Establishment on 4, employee on 6, then two characters of the date: 3 and 57
                // give "   3    5704". Longer ids push the end out, and left(12) cuts it to keep
                // the field's width.
                const QString reference =
                    QString(QString::number(etab).rightJustified(4, u' ')
                            + QString::number(v[i].Sal).rightJustified(6, u' ') + DateVirement.mid(2, 2))
                        .left(12);
                // Payment record, 226 characters before the line end, with the amount at offset
                // 102.
                texte += QStringLiteral("0602") + QString(8, u' ') + emetteur + Zone(reference, 12) + Zone(v[i].Nom, 24)
                    + QString(48, u' ') + Cents(v[i].Centimes) + Zone(u"SALAIRES", 31) + QString(11, u' ')
                    + Zone(v[i].Iban, 50) + Zone(v[i].Bic, 16) + fin;
                // Summed in whole cents, so the total equals the printed amounts exactly.
                total += v[i].Centimes;
            }
            // Total record: the 84 spaces bring the sum to offset 102, under the amounts of the
            // payments.
            texte += QStringLiteral("0802") + QString(8, u' ') + emetteur + QString(84, u' ') + Cents(total)
                + QString(42, u' ') + fin;
            // One byte per character keeps the offsets true in bytes too; in UTF-8 an accented
            // name would shift the fields after it.
            QStringEncoder cp1252("Windows-1252");
            QSaveFile f(b.CheminFichiers() + QStringLiteral("B") + QString::number(++fichier) + TETEBAC::Extension);
            f.open(QIODevice::WriteOnly);
            f.write(cp1252.encode(texte));
            // QSaveFile replaces the target only here, and commit also returns false after a
            // failed open or write, so this one test covers all three steps.
            if (!f.commit()) {
                Etat.SkipWithError("écriture impossible");
                return;
            }
        }
    }
    Etat.counters["virements"] = double(lignes);
}

// The form lives for one iteration, so its construction, display and destruction are all timed. A
// period such as "202405" is passed as the year 2024 and the month 5.
void OuvertureDialogue(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    TParametresSEPA parametres;
    int lignes = 0;
    for (auto _ : Etat) {
        TFormGenerationVirements form(tmgvSalaires, b.Dossier(), b.Periode.left(4).toInt(), b.Periode.mid(4).toInt(),
                                      b.Nic, {b.Banque}, parametres, nullptr);
        form.show();
        // show() only queues part of the work; handling the pending events here brings layout and
        // painting into the measure.
        QApplication::processEvents();
        lignes = form.Modele()->rowCount();
    }
    Etat.counters["salaries"] = lignes;
}

// The dialog's statements over the client: the bank's establishments, the
// console's one, its employees, its date and label.
void OuvertureClient(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const QString base = u'`' + b.BasePaie() + u'`';
    int lignes = 0;
    for (auto _ : Etat) {
        QList<qint64> etabs;
        for (const QStringList& l : b.Cnx.Lignes(
                 QStringLiteral("select ETAB_ID from %1.BANQUE_ETABLISSEMENT where BQ_CLT_ID = %2 order by ETAB_ID")
                     .arg(base)
                     .arg(b.Banque.RelationId)))
            etabs << l[0].toLongLong();
        // Gives 0 if no establishment has this NIC, and the test below then ends the measure with
        // an error.
        const qint64 console =
            b.Cnx.Lignes(QStringLiteral("select ETAB_ID from %1.ETABLISSEMENT where ETAB_NIC = '%2'").arg(base, b.Nic))
                .value(0)
                .value(0)
                .toLongLong();
        if (!etabs.contains(console)) {
            Etat.SkipWithError("établissement de la console non lié");
            return;
        }
        // The model below reads NOM at index 3 and SEL at index 4, so columns can't be moved
        // without changing it.
        const QList<QStringList> salaries = b.Cnx.Lignes(
            QStringLiteral("select SAL_ID, ETAB_ID, BUL_ID, concat(SAL_PRENOM, ' ', if(SAL_NOM_USAGE <> '', "
                           "SAL_NOM_USAGE, SAL_NOM_NAISSANCE)) as NOM, if(DSB_DATE_BUL_VIREMENT is null, 1, 0) as "
                           "SEL, DSB_DATE_BUL_VIREMENT from %1.SALARIE natural join %1.CONTRAT natural join "
                           "%1.DONNEES_ZOVIVIVAZUD_BULLETIN where DSB_PERIODE = '%2' and (ETAB_ID in (%3)) and "
                           "(SAL_REGLEMENT = 01) order by NOM, SAL_ID, BUL_ID")
                .arg(base, b.Periode)
                .arg(console));
        // The result is not used, but the dialog reads it too, so its cost has to count here.
        benchmark::DoNotOptimize(b.Cnx.Lignes(
            QStringLiteral("select ETAB_I_JOUR_REGLEMENT, ETAB_LIBELLE_VIREMENT from %1.ETABLISSEMENT where ETAB_ID "
                           "= %2")
                .arg(base)
                .arg(console)));
        // Layout, model and view are children of this local dialog and are destroyed with it at
        // the end of each iteration, inside the timing, as the real form is.
        QDialog d;
        d.resize(560, 520);
        auto* racine = new QVBoxLayout(&d);
        auto* modele = new QStandardItemModel(0, 2, &d);
        modele->setHorizontalHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Générer")});
        for (const QStringList& l : salaries) {
            auto* coche = new QStandardItem;
            coche->setCheckable(true);
            coche->setCheckState(l[4] == u"1" ? Qt::Checked : Qt::Unchecked);
            // The model takes ownership of both items.
            modele->appendRow({new QStandardItem(l[3]), coche});
        }
        auto* grille = new QTableView(&d);
        grille->setModel(modele);
        // The modes are set per column, so the model must already be in the view: before setModel
        // the header has no sections.
        grille->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        grille->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        racine->addWidget(grille, 1);
        d.show();
        QApplication::processEvents();
        lignes = modele->rowCount();
    }
    Etat.counters["salaries"] = lignes;
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerEnTours({{"Virements/TableEtFichiers", TableEtFichiers},
                        {"Virements/ClientSelect", ClientSelect},
                        {"Virements/ClientEtBoucle", ClientEtBoucle}},
                       10, 3);
    // A separate group, so the dialog measures take turns only with each other and not with the
    // file measures.
    EnregistrerEnTours(
        {{"Virements/OuvertureDialogue", OuvertureDialogue}, {"Virements/OuvertureClient", OuvertureClient}}, 10, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
