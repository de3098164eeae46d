// Opening a client file asks the payroll link to create or update its
// payroll base: on an up-to-date base (made once from the program's
// DB_PAIE.STRUCT) that is the wrapper's call through the bridge to the
// stand-in, beside one SELECT of the version the stand-in keeps, through
// the same kind of connection, in the same run. Server from QEL_MARIADB_ENV,
// as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/LienPaieBench
#include "bench/ComposantBanc.h"
#include "clientbridge/wrappers/OrsaClientBaseQELPaie.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "testsupport/RepertoireSource.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QUuid>

namespace {

const QString MotDePasse = QStringLiteral("banc-lien-paie");

void Regler(const QString& Valeur, const QString& Texte)
{
    QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, Valeur, Texte);
}

class TLienPaieBanc : public TOrsaClientBaseQELPaie
{
public:
    QString Serveur, Base;
    bool ActiverLog(const QString&, bool) override { return true; }
    QString CodeUtil() const override { return QStringLiteral("C1"); }
    QString PassUtil() const override { return MotDePasse; }
    QString AdrServeurSQL() const override { return Serveur; }
    QString NomBaseOrsa() const override { return Base; }
    QString AdrDosCourant() const override { return QString(); }
};

struct Banc : TBancComposant
{
    QString Base;
    QString Code;
    std::unique_ptr<TLienPaieBanc> Lien;

    Banc()
    {
        if (!Erreur.isEmpty())
            return;
        Regler(ReglagesAnnuaire::ValeurIterations, QStringLiteral("10000"));
        Regler(ReglagesAnnuaire::ValeurFichierStructurePaie,
               QDir(qeltest::RepertoireSource()).filePath(QStringLiteral("console/base/DB_PAIE.STRUCT")));
        Base = Serveur.CreateScratchDatabase(QStringLiteral("banc_lien"));
        Code = QStringLiteral("B") + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
        PreparerAnnuaire(Base, MotDePasse);
        Cnx.ExecuterParametree(
            QStringLiteral("INSERT INTO DOSSIER (adrid, code, nom, SOC_CODE) VALUES (1, ?, 'Banc', 'CAB1')"), {Code});

        ChargerComposantBanc(Dossier);
        Lien = std::make_unique<TLienPaieBanc>();
        Lien->Serveur = Serveur.Host + u':' + QString::number(Serveur.Port);
        Lien->Base = Base;
        // The base made once: what follows finds it up to date.
        if (!Lien->CreerOuMajBasePaie(Code))
            Erreur = Lien->MessageErreurComplet();
    }
    ~Banc()
    {
        Lien.reset();
        if (!Base.isEmpty()) {
            Serveur.DropDatabase(Base);
            Serveur.DropDatabase(QStringLiteral("paie_") + Code.toLower());
        }
    }
};

Banc& LeBanc()
{
    static Banc banc;
    return banc;
}

void CreerOuMajBasePaieAJour(benchmark::State& Etat)
{
    Banc& b = LeBanc();
    if (!b.Erreur.isEmpty()) {
        Etat.SkipWithError(b.Erreur.toStdString().c_str());
        return;
    }
    for (auto _ : Etat)
        if (!b.Lien->CreerOuMajBasePaie(b.Code)) {
            Etat.SkipWithError(b.Lien->MessageErreurComplet().toStdString().c_str());
            break;
        }
}

// The version the stand-in keeps for that base, by one SELECT.
void SelectVersion(benchmark::State& Etat)
{
    Banc& b = LeBanc();
    if (!b.Erreur.isEmpty()) {
        Etat.SkipWithError(b.Erreur.toStdString().c_str());
        return;
    }
    const QString requete =
        QStringLiteral("SELECT VERSION FROM BASE_PAIE WHERE SERVEUR = %1 AND NOM_BASE = %2")
            .arg(b.Cnx.Litteral(b.Lien->Serveur), b.Cnx.Litteral(QStringLiteral("paie_") + b.Code.toLower()));
    for (auto _ : Etat) {
        const QList<QStringList> lignes = b.Cnx.Lignes(requete);
        if (lignes.size() != 1) {
            Etat.SkipWithError("version absente");
            break;
        }
        benchmark::DoNotOptimize(lignes.constData());
    }
}

} // namespace

BENCHMARK(SelectVersion)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(CreerOuMajBasePaieAJour)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
