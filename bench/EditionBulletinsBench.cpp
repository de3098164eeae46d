// The payslips of an establishment of 300 contracts of the demo's DOS001
// for the open month, clarified and detailed as the file prints them:
// - EditionBulletins/GenererEtImprimer: the payslips generated (the tables
//   loaded, one preview group per contract) and every document printed
//   into one PDF (ImprimerUnPDF); goal: at most 2 times the baseline;
// - EditionBulletins/ClientEtQPdfWriter: the same statements over one
//   client connection of the MariaDB engine and QPainter drawing the same
//   texts into a QPdfWriter.
// Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/EditionBulletinsBench
#include "bench/BancUnique.h"
#include "bench/BulletinsBanc.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

namespace {

struct Banc : TBancBulletins
{
    Banc() : TBancBulletins("EditionBulletinsBench", u'e') { }
};

using LeBanc = TBancUnique<Banc>;

void GenererEtImprimer(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    qint64 octets = 0;
    int documents = 0;
    for (auto _ : Etat) {
        const auto g = TGestionEditionBulletin::GenererBulletins(b.Code, b.AdrId, b.Etab, b.Periode, 0,
                                                                 TOptionsGenerationBulletins());
        const QString pdf = g->ImprimerUnPDF();
        octets = QFileInfo(pdf).size();
        documents = int(g->ListeBulletins().size());
        QFile::remove(pdf);
    }
    Etat.counters["documents"] = documents;
    Etat.counters["octets"] = double(octets);
}

void ClientEtQPdfWriter(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const QString fichier = b.Dossier.filePath(QStringLiteral("base.pdf"));
    qint64 octets = 0;
    int documents = 0;
    for (auto _ : Etat) {
        const std::vector<TDocumentClient> d = b.LireDocuments();
        TBancBulletins::Dessiner(fichier, d.data(), d.data() + d.size(), b.LignesParPage);
        octets = QFileInfo(fichier).size();
        documents = int(d.size());
    }
    Etat.counters["documents"] = documents;
    Etat.counters["octets"] = double(octets);
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerAlternes("EditionBulletins/GenererEtImprimer", GenererEtImprimer, "EditionBulletins/ClientEtQPdfWriter",
                        ClientEtQPdfWriter, 1, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
