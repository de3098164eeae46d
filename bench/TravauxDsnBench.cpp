// The DSN work of one declaration of 300 employees through the bridge data
// service: ControlerDsn, then GenererDsns into a folder (bridge calls, the
// stand-in's statements, the control's writes, the file written), beside the
// same statements taken from the server's general log and run again over
// one data-layer connection plus the same bytes written to a file, in the
// same run, alternating. Server from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/TravauxDsnBench
#include "bench/BancUnique.h"
#include "bench/DsnBanc.h"

#include <QSaveFile>

namespace {

constexpr int NombreSalaries = 300;

struct Banc : TBancDsn
{
    TQelListe<TDsnDossier> Dsns;
    QList<TInstructionRejeu> Instructions;
    QByteArray Octets;

    Banc() : TBancDsn(NombreSalaries)
    {
        if (!Erreur.isEmpty())
            return;
        try {
            Dsns.Add(std::shared_ptr<TDsnDossier>(Service->RecupDsnDossier(Declaration.DsnIds.value(0))));
            // A first round outside the capture: the control's results exist
            // already, as they do in every timed round.
            Travailler();
            Instructions = Rejeu.Capturer([this] { Service.reset(); }, [this] { Ouvrir(); }, [this] { Travailler(); });
            QFile f(Travailler().mid(1));
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("fichier DSN généré introuvable");
            Octets = f.readAll();
        } catch (const Exception& e) {
            Erreur = e.Message();
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
        }
    }

    // The generated file's path, after ";".
    QString Travailler()
    {
        Service->ControlerDsn(*Dsns[0]);
        return Service->GenererDsns(Dsns, false, Dossier.filePath(QStringLiteral("service")));
    }

    int Rejouer()
    {
        const int lignes = TBancDsn::Rejouer(Instructions);
        QSaveFile f(Dossier.filePath(QStringLiteral("rejeu.dsn")));
        if (!f.open(QIODevice::WriteOnly) || f.write(Octets) != Octets.size() || !f.commit())
            throw std::runtime_error("écriture du fichier de référence");
        return lignes;
    }
};

using LeBanc = TBancUnique<Banc>;

void DsnParLeService(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    for (auto _ : Etat)
        b.Travailler();
    Etat.counters["octets"] = double(b.Octets.size());
}

void DsnInstructionsEtEcriture(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int lignes = 0;
    for (auto _ : Etat)
        lignes = b.Rejouer();
    Etat.counters["lignes"] = double(lignes);
    Etat.counters["instructions"] = double(b.Instructions.size());
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerAlternes("DsnParLeService", DsnParLeService, "DsnInstructionsEtEcriture", DsnInstructionsEtEcriture, 3);
    const int r = ExecuterBancs<Banc>(argc, argv);
    TMiddle::Reinitialiser();
    return r;
}
