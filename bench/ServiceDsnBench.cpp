// The 44 lists of one DSN of a 300-employee declaration read through a new
// session cache over the bridge data service (bridge calls, the stand-in's
// statements, conversion to entities), beside the same rows read by the
// stand-in's own SELECT statements, taken from the server's general log and
// run again over one data-layer connection, in the same run, alternating.
// The declaration is made by the stand-in's builder (seed 1). Server from
// QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/ServiceDsnBench
#include "bench/RejeuBanc.h"
#include "bridge/runtime/Middle.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "dsn/bridge/module/ModuleQelDsn.h"
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/bridge/standin/composant/ComposantDsn.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/donnees/ConstructeurDeclarationDsn.h"
#include "dsn/model/cache/CacheQelPaie.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>

#include <stdexcept>

namespace {

constexpr int NombreSalaries = 300;

QString FichierBase(const char* Nom)
{
    return qeltest::RepertoireSource() + QStringLiteral("/console/base/") + QLatin1StringView(Nom);
}

struct Banc
{
    qeltest::MariaDbServer Serveur = qeltest::MariaDbServer::FromEnvironment();
    QTemporaryDir Dossier;
    QTemporaryFile Ini;
    TQELConnexionMySQL Cnx;
    TRejeuBanc Rejeu{Serveur, Cnx, Dossier.path()};
    QString Erreur;
    QString Commune;
    QString BaseDsn;
    TDeclarationDsnConstruite Declaration;
    std::unique_ptr<TServiceQelPaieCT> Service;
    // The stand-in's statements for the 44 lists, and the rows they read.
    QList<TInstructionRejeu> Lectures;
    int LignesLues = 0;

    Banc()
    {
        try {
            if (!Serveur.Valid())
                throw std::runtime_error("serveur MariaDB privé absent : définir QEL_MARIADB_ENV");
            QELRegistre::DefinirRepertoire(Dossier.path());
            qeltest::ReglerConnexion(Cnx, Serveur);
            Commune = Serveur.CreateScratchDatabase(QStringLiteral("bancdsn"));
            BaseDsn = QStringLiteral("dsn_banc") + QUuid::createUuid().toString(QUuid::Id128).left(10);
            QELStructureBase::CreerOuCompleterFichier(Cnx, Commune, FichierBase("DB_C_PAIEQEL.STRUCT"));
            if (!Ini.open())
                throw std::runtime_error("fichier de description");
            Ini.write("2\r\n");
            Ini.flush();
            ComposantDsn::Enregistrer();
            {
                TAccesDonneesDsn acces;
                acces.ConnecterCommun(Adresse(), Commune, Serveur.User, Serveur.Password);
                acces.ConnecterDossier(Adresse(), BaseDsn, Serveur.User, Serveur.Password, Ini.fileName(),
                                       FichierBase("DSN.STRUCT"));
                TOptionsDeclarationDsn o;
                o.NombreSalaries = NombreSalaries;
                Declaration = TConstructeurDeclarationDsn::Construire(acces, o);
                acces.Deconnecter();
            }
            Ouvrir();
            Lectures = Rejeu.Capturer([this] { Service.reset(); }, [this] { Ouvrir(); }, [this] { LireListes(); });
        } catch (const Exception& e) {
            Erreur = e.Message();
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
        }
    }

    ~Banc()
    {
        Service.reset();
        if (Serveur.Valid()) {
            Serveur.DropDatabase(BaseDsn);
            Serveur.DropDatabase(Commune);
        }
    }

    QString Adresse() const { return Serveur.Host + u':' + QString::number(Serveur.Port); }

    void Ouvrir()
    {
        TCabinet cabinet;
        cabinet.SetCode(QStringLiteral("CAB01"));
        TCollaborateur collaborateur;
        collaborateur.SetCode(QStringLiteral("COL01"));
        Service = TServiceQelPaieCT::CreateMySql(QString(), false, false, Adresse(), Commune, BaseDsn, Serveur.User,
                                                 Serveur.Password, Ini.fileName(), FichierBase("DSN.STRUCT"), cabinet,
                                                 collaborateur, QStringLiteral("1"), nullptr);
    }

    // A new session cache, as a declaration window opening the DSN has.
    int LireListes()
    {
        TCacheQelPaie cache(Service.get(), false);
        TCacheDsnDossier& dsn = cache.TrouverCacheDsn(Declaration.DsnIds.value(0));
        int lignes = 0;
#define QEL_BANC_LIRE(Propriete, Classe, Operation) lignes += dsn.Propriete().Count();
        QEL_LISTES_CACHE_DSN(QEL_BANC_LIRE)
#undef QEL_BANC_LIRE
        return lignes;
    }

    // The captured statements over one data-layer connection, each one's
    // rows read whole; the base changed where the statements change it.
    int Rejouer()
    {
        int lignes = 0;
        QString base;
        for (const TInstructionRejeu& i : Lectures) {
            if (!i.Base.isEmpty() && i.Base != base) {
                base = i.Base;
                Cnx.Executer(QStringLiteral("USE `%1`").arg(base));
            }
            if (i.Texte.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                lignes += int(Cnx.Lignes(i.Texte).size());
            else
                Cnx.Executer(i.Texte);
        }
        return lignes;
    }
};

std::unique_ptr<Banc> banc;

Banc& LeBanc()
{
    if (!banc)
        banc = std::make_unique<Banc>();
    return *banc;
}

bool Pret(benchmark::State& Etat)
{
    Banc& b = LeBanc();
    if (!b.Erreur.isEmpty()) {
        Etat.SkipWithError(b.Erreur.toStdString().c_str());
        return false;
    }
    return true;
}

void ListesDsnParLeCache(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc();
    int lignes = 0;
    for (auto _ : Etat)
        lignes = b.LireListes();
    Etat.counters["lignes"] = double(lignes);
}

void ListesDsnRequetesDuComposant(benchmark::State& Etat)
{
    if (!Pret(Etat))
        return;
    Banc& b = LeBanc();
    int lignes = 0;
    try {
        for (auto _ : Etat)
            lignes = b.Rejouer();
    } catch (const Exception& e) {
        Etat.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
    Etat.counters["lignes"] = double(lignes);
    Etat.counters["instructions"] = double(b.Lectures.size());
}

} // namespace

// The cache beside the component's own statements, alternating.
BENCHMARK(ListesDsnParLeCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnRequetesDuComposant)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnParLeCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnRequetesDuComposant)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnParLeCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ListesDsnRequetesDuComposant)->Unit(benchmark::kMillisecond)->Iterations(5);

// The bench's bases go while the program still runs.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    banc.reset();
    TMiddle::Reinitialiser();
    benchmark::Shutdown();
    return 0;
}
