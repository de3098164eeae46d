// The validation of an establishment of 300 contracts of the demo's DOS001
// for the open month, every payslip of it still to validate:
// - ValidationBulletins/ValiderEtab: its payslip documents generated and
//   written one PDF each, the states claimed in one transaction, the DSN
//   tracking rows, each document filed with its id and diffusion date
//   stored, and the establishment's bundle written and filed; goal: at most
//   2 times the baseline;
// - ValidationBulletins/ClientEtQPdfWriter: the generation's statements
//   over one client connection of the MariaDB engine, QPainter drawing the
//   same texts into one QPdfWriter per document and into the bundle, and
//   the same UPDATE statements over that connection.
// The document store answers each filing with a new id and keeps nothing
// (its own work is the store's, not the validation's), and holds no
// contract's own model. The states are put
// back between runs, untimed.
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/ValidationBulletinsBench
#include "bench/BancUnique.h"
#include "bench/BulletinsBanc.h"
#include "console/gestion/ServicesGedConsole.h"
#include "payroll/payslips/cycle/GestionBulletin.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFileInfo>

namespace {

class TGedBanc : public TServicesGedConsole
{
public:
    QString FichierDansGED(const QString&, const QString&, const QString&, const QString&, const QString&,
                           const QString&, const QString&) override
    {
        return QString::number(++Dernier);
    }
    // No contract keeps a model of its own.
    TQELDocument RecupererModeleContrat(const QString&, const QString&, int) override { return {}; }
    int Dernier = 0;
};

struct Banc : TBancBulletins
{
    TGedBanc Ged;
    QString Contrats;
    qint64 DernierDsd = 0;

    Banc() : TBancBulletins("ValidationBulletinsBench", u'v')
    {
        if (!Erreur.isEmpty())
            return;
        TServicesGedEdition::Enregistrer(&Ged);
        Contrats = QStringLiteral("SELECT CTT_ID FROM `%1`.BULLETIN WHERE BUL_PERIODE = '%2'").arg(BasePaie, Periode);
        DernierDsd =
            Cnx.Lignes(
                   QStringLiteral("SELECT COALESCE(MAX(DSD_ID), 0) FROM `%1`.donnees_zovivivazud_dsn").arg(BasePaie))
                .value(0)
                .value(0)
                .toLongLong();
        Remettre();
    }
    ~Banc() override { TServicesGedEdition::Enregistrer(nullptr); }

    // Every payslip of the establishment computed and not validated, none
    // filed; the DSN rows a validation made, gone.
    void Remettre()
    {
        const QString p = u'`' + BasePaie + u'`';
        Cnx.Executer(QStringLiteral("UPDATE %1.CONTRAT SET CTT_I_ETAT = 40 WHERE ETAB_ID = %2 AND CTT_ID IN (%3)")
                         .arg(p)
                         .arg(Etab)
                         .arg(Contrats));
        Cnx.Executer(QStringLiteral("UPDATE %1.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 4, "
                                    "DSB_DATE_BUL_VALIDATION = '', DSB_DATE_BUL_DIFFUSION = '' WHERE DSB_PERIODE = "
                                    "'%2' AND CTT_ID IN (SELECT CTT_ID FROM %1.CONTRAT WHERE ETAB_ID = %3)")
                         .arg(p, Periode)
                         .arg(Etab));
        Cnx.Executer(QStringLiteral("DELETE FROM %1.donnees_zovivivazud_dsn WHERE DSD_ID > %2").arg(p).arg(DernierDsd));
        Cnx.Executer(QStringLiteral("UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_NB_BUL_VALIDER = 0 WHERE ADR_ID = %2 AND "
                                    "AD_PERIODE = '%3'")
                         .arg(Superviseur)
                         .arg(AdrId)
                         .arg(Periode));
    }
};

using LeBanc = TBancUnique<Banc>;

// The payslips validated once set back.
int Valides(Banc& B)
{
    return B.Cnx
        .Lignes(QStringLiteral("SELECT COUNT(*) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN D JOIN `%1`.CONTRAT C ON "
                               "C.CTT_ID = D.CTT_ID WHERE C.ETAB_ID = %2 AND D.DSB_PERIODE = '%3' AND D.BUL_ID <> 0 "
                               "AND D.DSB_DATE_BUL_DIFFUSION <> ''")
                    .arg(B.BasePaie)
                    .arg(B.Etab)
                    .arg(B.Periode))
        .value(0)
        .value(0)
        .toInt();
}

void ValiderEtab(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int valides = 0;
    for (auto _ : Etat) {
        TGestionBulletin::ValiderEtab(b.Code, b.Periode, b.Etab, b.AdrId, false);
        Etat.PauseTiming();
        valides = Valides(b);
        b.Remettre();
        Etat.ResumeTiming();
    }
    Etat.counters["bulletins"] = valides;
}

void ClientEtQPdfWriter(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const QString p = u'`' + b.BasePaie + u'`';
    const QString dossier = b.Dossier.filePath(QStringLiteral("base-%1.pdf"));
    int valides = 0;
    for (auto _ : Etat) {
        const std::vector<TDocumentClient> d = b.LireDocuments();
        for (size_t i = 0; i < d.size(); ++i)
            TBancBulletins::Dessiner(dossier.arg(i), &d[i], &d[i] + 1, b.LignesParPage);
        const QString jour = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        b.Cnx.Executer(QStringLiteral("START TRANSACTION"));
        b.Cnx.Lignes(QStringLiteral("SELECT CTT_ID FROM %1.CONTRAT WHERE ETAB_ID = %2 ORDER BY CTT_ID FOR UPDATE")
                         .arg(p)
                         .arg(b.Etab));
        b.Cnx.Executer(QStringLiteral("UPDATE %1.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 5, "
                                      "DSB_DATE_BUL_VALIDATION = '%2' WHERE DSB_PERIODE = '%3' AND BUL_ID <> 0 AND "
                                      "(DSB_DATE_BUL_VALIDATION = '' OR DSB_DATE_BUL_VALIDATION IS NULL) AND CTT_ID IN "
                                      "(SELECT CTT_ID FROM %1.CONTRAT WHERE ETAB_ID = %4 AND CTT_I_ETAT IN (40, 140))")
                           .arg(p, jour, b.Periode)
                           .arg(b.Etab));
        b.Cnx.Executer(QStringLiteral("UPDATE %1.CONTRAT SET CTT_I_ETAT = CTT_I_ETAT + 60 WHERE ETAB_ID = %2 AND "
                                      "CTT_I_ETAT IN (40, 140)")
                           .arg(p)
                           .arg(b.Etab));
        b.Cnx.Executer(QStringLiteral("COMMIT"));
        // Each document's id, the payslip diffused with its last one: one
        // transaction each, as filing goes.
        const QList<QStringList> bulletins = b.Cnx.Lignes(
            QStringLiteral("SELECT B.BUL_ID FROM %1.BULLETIN B JOIN %1.CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE "
                           "B.BUL_DATE_DEB LIKE '%2%' AND C.ETAB_ID = %3 ORDER BY B.BUL_ID")
                .arg(p, b.Periode)
                .arg(b.Etab));
        int id = 0;
        for (const QStringList& l : bulletins)
            for (const bool clarifie : {true, false}) {
                if ((clarifie && b.TypeEdition == 1) || (!clarifie && b.TypeEdition == 0))
                    continue;
                b.Cnx.Executer(QStringLiteral("START TRANSACTION"));
                b.Cnx.Executer((clarifie ? QStringLiteral("UPDATE %1.BULLETIN SET DAA_ID = %2 WHERE BUL_ID = %3")
                                         : QStringLiteral(
                                             "UPDATE %1.BULLETIN SET BUL_DAA_ID_BUL_CLARIFIE = '%2' WHERE BUL_ID = %3"))
                                   .arg(p)
                                   .arg(++id)
                                   .arg(l.value(0)));
                if (!clarifie || b.TypeEdition == 0)
                    b.Cnx.Executer(QStringLiteral("UPDATE %1.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_DIFFUSION = "
                                                  "'%2' WHERE BUL_ID = %3 AND (DSB_DATE_BUL_DIFFUSION = '' OR "
                                                  "DSB_DATE_BUL_DIFFUSION IS NULL)")
                                       .arg(p, jour, l.value(0)));
                b.Cnx.Executer(QStringLiteral("COMMIT"));
            }
        TBancBulletins::Dessiner(dossier.arg(QStringLiteral("lot")), d.data(), d.data() + d.size(), b.LignesParPage);
        Etat.PauseTiming();
        valides = Valides(b);
        b.Remettre();
        Etat.ResumeTiming();
    }
    Etat.counters["bulletins"] = valides;
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerAlternes("ValidationBulletins/ValiderEtab", ValiderEtab, "ValidationBulletins/ClientEtQPdfWriter",
                        ClientEtQPdfWriter, 1, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
