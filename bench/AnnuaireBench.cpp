// The client files a collaborator may produce in a firm of 2,000 files, read
// through the connection wrapper over the stand-in component (one SELECT,
// then one bridge object and six property reads per file, with its firm),
// beside the same rows read by one SELECT through the data layer, in the
// same run, in alternating rounds. The demo's directory part makes the firm
// (4,000 files shared between CAB1 and CAB2). Server from QEL_MARIADB_ENV,
// as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/AnnuaireBench
#include "bench/BancUnique.h"
#include "bench/ComposantBanc.h"
#include "clientbridge/wrappers/ConnexionBase.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"

#include <benchmark/benchmark.h>

#include <QUuid>

namespace {

constexpr int NombreDossiers = 4000;
const QString MotDePasse = QStringLiteral("banc-annuaire");

struct Banc : TBancComposant
{
    QString Prefixe;
    QString Base;
    std::unique_ptr<TIConnexionBase> Connexion;

    Banc()
    {
        if (!Erreur.isEmpty())
            return;
        TOptionsDemo o;
        o.NbDossiers = NombreDossiers;
        o.MotDePasseCollaborateurs = MotDePasse;
        o.Prefixe = QStringLiteral("b") + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
        Prefixe = o.Prefixe;
        Base = TPartieAnnuaireDemo::NomBase(o);
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        g.Executer(Cnx);

        ChargerComposantBanc(Dossier);
        Connexion = std::make_unique<TIConnexionBase>();
        if (!Connexion->Connecter(QStringLiteral("C1"), MotDePasse, Serveur.Host + u':' + QString::number(Serveur.Port),
                                  Base))
            Erreur = Connexion->MessageErreurComplet();
    }
    ~Banc()
    {
        Connexion.reset();
        if (!Base.isEmpty()) {
            Serveur.DropDatabase(Base);
            Cnx.Executer(QStringLiteral("DROP USER IF EXISTS '%1qelsys'@'%'").arg(Prefixe));
        }
    }
};

using LeBanc = TBancUnique<Banc>;

void DossiersAutorisesProduction(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    qsizetype n = 0;
    for (auto _ : Etat) {
        const TArrayOfIDossier dossiers = b.Connexion->DossiersAutorisesProduction(4, QStringLiteral("CAB1"));
        n = dossiers.size();
        benchmark::DoNotOptimize(dossiers.constData());
    }
    Etat.counters["dossiers"] = double(n);
}

// The same rows (name, code, address id, payroll and accounting codes, the
// firm's code and name) by one SELECT.
void SelectCoucheDonnees(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const QString requete =
        QStringLiteral("SELECT d.nom, d.code, d.adrid, d.codePaie, d.codeDareze, s.code, s.nom FROM `%1`.DOSSIER d "
                       "JOIN `%1`.SOCIETE s ON s.code = d.SOC_CODE WHERE d.SOC_CODE = 'CAB1' AND EXISTS (SELECT 1 "
                       "FROM `%1`.DROIT_DOSSIER r WHERE r.adrid = d.adrid AND r.COL_CODE = 'C1' AND r.PRODUIT = 4) "
                       "ORDER BY d.code")
            .arg(b.Base);
    qsizetype n = 0;
    for (auto _ : Etat) {
        const QList<QStringList> lignes = b.Cnx.Lignes(requete);
        n = lignes.size();
        benchmark::DoNotOptimize(lignes.constData());
    }
    Etat.counters["dossiers"] = double(n);
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerAlternes("DossiersAutorisesProduction", DossiersAutorisesProduction, "SelectCoucheDonnees",
                        SelectCoucheDonnees, 40, 6);
    return ExecuterBancs<Banc>(argc, argv);
}
