// Twenty collaborators closing March on the twenty client files of the demo
// firm while twenty others recount the whole firm, each session a process
// of its own released together, beside the same statements run by one
// session in turn (the twenty closings, then the twenty recounts). Each
// round closes the next period on two copies of the same firm, one per way,
// alternating, and checks every counter against the payroll bases. Server
// from QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/SessionsConcurrentesBench
#include "bench/BancUnique.h"
#include "bench/DemoBanc.h"
#include "console/gestion/GestionPeriode.h"
#include "console/tests/session/SessionsConsole.h"
#include "data/engines/mysql/QELConnexionMySQL.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int NombreDossiers = 20;
constexpr int NombreRecomptes = 20;

QString Code(int I)
{
    return QStringLiteral("DOS%1").arg(I, 3, 10, QChar(u'0'));
}

struct Banc
{
    TDemoBanc Demo{"SessionsConcurrentesBench", false};
    qeltest::MariaDbServer& Serveur = Demo.Serveur;
    TQELConnexionMySQL& Cnx = Demo.Cnx;
    QString& Erreur = Demo.Erreur;
    QString Prefixes[2]; // concurrent, serial
    QString Periode = QStringLiteral("202403");

    Banc()
    {
        if (!Erreur.isEmpty())
            return;
        for (QString& prefixe : Prefixes) {
            TOptionsDemo o;
            o.NbDossiers = NombreDossiers;
            o.NbSalaries = 12;
            o.NbPeriodes = 3;
            prefixe = Demo.Generer(o, u's');
        }
    }

    qeltest::TReglagesSession Reglages(const QString& Prefixe) const
    {
        qeltest::TReglagesSession r;
        r.Programme = QCoreApplication::applicationDirPath() + QStringLiteral("/../console/SessionConsoleEssai");
        r.Hote = Serveur.Host;
        r.Port = Serveur.Port;
        r.Utilisateur = Serveur.User;
        r.MotDePasse = Serveur.Password;
        r.Prefixe = Prefixe;
        return r;
    }

    QStringList Clotures() const
    {
        QStringList ops;
        for (int i = 1; i <= NombreDossiers; ++i)
            ops << QStringLiteral("cloture:%1:%2:%3").arg(Code(i)).arg(999 + i).arg(Periode);
        return ops;
    }
    QStringList Recompte() const
    {
        QStringList ops;
        for (int i = 1; i <= NombreDossiers; ++i)
            ops << QStringLiteral("recompte:%1:%2").arg(Code(i)).arg(999 + i);
        return ops;
    }

    // The sessions' time from their release to their end; an empty text
    // or what went wrong.
    QString Executer(bool Concurrent, double& Secondes)
    {
        std::vector<QStringList> operations;
        if (Concurrent) {
            for (const QString& op : Clotures())
                operations.push_back({op});
            const QStringList tour = Recompte();
            for (int s = 0; s < NombreRecomptes; ++s)
                operations.push_back(tour.mid(s % NombreDossiers) + tour.mid(0, s % NombreDossiers));
        } else {
            QStringList toutes = Clotures();
            for (int s = 0; s < NombreRecomptes; ++s)
                toutes += Recompte();
            operations.push_back(toutes);
        }
        const auto fins =
            qeltest::LancerSessions(Reglages(Prefixes[Concurrent ? 0 : 1]), operations, 600000, &Secondes);
        for (const auto& f : fins) {
            if (!f.Reussie)
                return QStringLiteral("session en échec : ") + f.Erreur;
            for (const QString& l : f.Lignes)
                if (!l.startsWith(QStringLiteral("OK ")))
                    return l;
        }
        return Verifier(Prefixes[Concurrent ? 0 : 1]);
    }

    // Every file's period is closed once and its counters are those of
    // its tracking rows, as the last recount ran after... or before the
    // closing: the periods that were there before are exact, the new one
    // holds no count or the true one.
    QString Verifier(const QString& Prefixe)
    {
        const QString sup = Prefixe + QStringLiteral("c_zovivivazud_paie");
        const QString suivante = TGestionPeriode::PeriodeSuivante(Periode);
        for (int i = 1; i <= NombreDossiers; ++i) {
            const QString paie = Prefixe + QStringLiteral("paie_") + Code(i).toLower();
            const auto ouverts = Cnx.Lignes(QStringLiteral("SELECT AD_PERIODE FROM `%1`.AVANCEMENT_DOSSIER WHERE "
                                                           "ADR_ID = %2 AND AD_B_EN_COURS <> 0")
                                                .arg(sup)
                                                .arg(999 + i));
            if (ouverts.size() != 1 || ouverts[0][0] != suivante)
                return Code(i) + QStringLiteral(" : période ouverte inattendue");
            const auto lignes = Cnx.Lignes(
                QStringLiteral("SELECT a.AD_PERIODE, a.AD_NB_BUL_TOTAL, (SELECT COUNT(*) FROM "
                               "`%1`.DONNEES_ZOVIVIVAZUD_BULLETIN d WHERE d.DSB_PERIODE = a.AD_PERIODE) FROM "
                               "`%2`.AVANCEMENT_DOSSIER a WHERE a.ADR_ID = %3")
                    .arg(paie, sup)
                    .arg(999 + i));
            for (const QStringList& l : lignes)
                if (l[1] != l[2] && !(l[0] == suivante && l[1] == QLatin1String("0")))
                    return Code(i) + QStringLiteral(" ") + l[0] + QStringLiteral(" : compteur faux");
            const auto doubles = Cnx.Lignes(QStringLiteral("SELECT COUNT(*) FROM `%1`.VALEUR_REFERENCE WHERE "
                                                           "VR_PERIODE = '%2' GROUP BY REF_ID, CTT_ID HAVING "
                                                           "COUNT(*) > 1")
                                                .arg(paie, suivante));
            if (!doubles.isEmpty())
                return Code(i) + QStringLiteral(" : valeurs reportées en double");
        }
        return QString();
    }
};

using LeBanc = TBancUnique<Banc>;

void ClotureEtRecomptesConcurrentsPuisEnSerie(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& banc = LeBanc::Obtenir();
    double concurrent = 0, serie = 0;
    int tours = 0;
    for (auto _ : Etat) {
        double c = 0, s = 0;
        // Alternating: concurrent first, then the same work in turn on the
        // other copy of the firm.
        QString erreur = banc.Executer(true, c);
        if (erreur.isEmpty())
            erreur = banc.Executer(false, s);
        if (!erreur.isEmpty()) {
            Etat.SkipWithError(erreur.toStdString().c_str());
            return;
        }
        Etat.SetIterationTime(c);
        concurrent += c;
        serie += s;
        ++tours;
        banc.Periode = TGestionPeriode::PeriodeSuivante(banc.Periode);
    }
    Etat.counters["coeurs"] = QThread::idealThreadCount();
    Etat.counters["concurrent_s"] = concurrent / tours;
    Etat.counters["serie_s"] = serie / tours;
    Etat.counters["rapport"] = concurrent / serie;
}
BENCHMARK(ClotureEtRecomptesConcurrentsPuisEnSerie)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs<Banc>(argc, argv);
}
