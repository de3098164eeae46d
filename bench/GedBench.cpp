// The filter search of the document store: GetDocumentsAvecFiltreCritere
// with three conditions over 20,000 documents of one client file, through
// the document-store wrapper, the bridge and the stand-in component, beside
// the same SELECT run through the data layer, in the same run. Server from
// QEL_MARIADB_ENV, as for the tests:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/GedBench
#include "bench/ComposantBanc.h"
#include "clientbridge/wrappers/RecupQELGedBase.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QUuid>

namespace {

// Fills a new document base with generated criteria, then times one filter search over it by two
// routes: the Ged wrapper and a hand-built SELECT on Cnx. Both take their filter from Conditions
// and report the number of documents found, so the counters show whether the routes agree. The
// base, the connection and the wrapper live in one Banc, built on first use; if its set-up fails,
// both benchmarks are skipped with its message.
constexpr int NombreDocuments = 20000;
// Given to PreparerAnnuaire and again to Connecter, so the two must stay the same.
const QString MotDePasse = QStringLiteral("banc-ged");
// Payslips of March 2024 of the second establishment: about 200 documents.
const QList<std::pair<QString, QString>> Conditions = {
    {QStringLiteral("TYPEDOC"), QStringLiteral("BULLETIN")},
    {QStringLiteral("PERIODE"), QStringLiteral("03/2024")},
    {QStringLiteral("ETAB"), QStringLiteral("2")},
};

struct Banc : TBancComposant
{
    QString Base;
    std::unique_ptr<TRecupQELGedBase> Ged;

    Banc()
    {
        if (!Erreur.isEmpty())
            return;
        // Named only once the inherited set-up has succeeded; an empty Base tells the destructor
        // that there is nothing to drop.
        Base = QStringLiteral("bged_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        Remplir();

        ChargerComposantBanc(Dossier);
        Ged = std::make_unique<TRecupQELGedBase>();
        // The client file is chosen only if the connection succeeded. Either failure ends up in
        // Erreur, which the benchmarks test before using Ged.
        if (!Ged->Connecter(QStringLiteral("C1"), MotDePasse, Serveur.Host + u':' + QString::number(Serveur.Port), Base)
            || !Ged->DefinirCodeDossier(QStringLiteral("DOS001")))
            Erreur = Ged->MessageErreurComplet();
    }
    ~Banc()
    {
        // The wrapper is released before the base it was connected to is dropped.
        Ged.reset();
        if (!Base.isEmpty())
            Serveur.DropDatabase(Base);
    }

    // One firm, one collaborator, two client files; the documents in the
    // first, each with its kind, month, establishment and contract.
    void Remplir()
    {
        PreparerAnnuaire(Base, MotDePasse);
        Cnx.Executer(QStringLiteral("INSERT INTO DOSSIER (adrid, code, nom, SOC_CODE) VALUES (1, 'DOS001', 'Un', "
                                    "'CAB1'), (2, 'DOS002', 'Deux', 'CAB1')"));
        Cnx.Executer(QStringLiteral("INSERT INTO GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE, DEFAUT) VALUES "
                                    "(1, 'CAB1', 0, 'Plan', -1)"));
        QStringList documents, criteres;
        // Sends the pending rows as two multi-row INSERTs and empties both lists. It must not be
        // called with empty lists, as VALUES would then have no row after it.
        const auto envoyer = [&] {
            Cnx.Executer(QStringLiteral("INSERT INTO GED_DOCUMENT (DAA_ID, ADR_CODE, KEMOGED_ID, DOC_NOM) VALUES ")
                         + documents.join(u','));
            Cnx.Executer(QStringLiteral("INSERT INTO GED_CRITERE (DAA_ID, CODE, VALEUR) VALUES ")
                         + criteres.join(u','));
            documents.clear();
            criteres.clear();
        };
        // One transaction around all the batches avoids a commit for each INSERT.
        Cnx.Executer(QStringLiteral("START TRANSACTION"));
        for (int i = 1; i <= NombreDocuments; ++i) {
            // Four documents in a row share a month, over a cycle of 24 months from January 2023.
            // Documents 56 to 59 get 14, hence 14 % 12 + 1 = 3 and 2023 + 14 / 12 = 2024:
            // "03/2024". Of these, 56 is a DSN and only 58 has establishment 58 % 3 + 1 = 2, so it
            // alone meets the three conditions. That recurs every 96 documents, giving 208 matches
            // in 20,000.
            const int mois = (i / 4) % 24;
            documents << QStringLiteral("(%1, 'DOS001', 1, 'Document %1')").arg(i);
            criteres << QStringLiteral("(%1, 'TYPEDOC', '%2')").arg(i).arg(i % 4 == 0 ? "DSN" : "BULLETIN")
                     << QStringLiteral("(%1, 'PERIODE', '%2/%3')")
                            .arg(i)
                            .arg(mois % 12 + 1, 2, 10, QLatin1Char('0'))
                            .arg(2023 + mois / 12)
                     << QStringLiteral("(%1, 'ETAB', '%2')").arg(i).arg(i % 3 + 1)
                     << QStringLiteral("(%1, 'CTTQELPAIE', '%2')").arg(i).arg(i % 700);
            // A batch is 1,000 documents and their 4,000 criteria. With 20,000 documents the last
            // batch leaves on the last turn, and the test after the loop matters only for a count
            // that is not a multiple of 1,000.
            if (documents.size() == 1000)
                envoyer();
        }
        if (!documents.isEmpty())
            envoyer();
        Cnx.Executer(QStringLiteral("COMMIT"));
        // Refreshes the index statistics after the bulk load, so that the optimiser plans both
        // routes on the real row counts.
        Cnx.Executer(QStringLiteral("ANALYZE TABLE GED_DOCUMENT, GED_CRITERE"));
    }
};

// The static is built by the first benchmark to call this, ahead of its timed loop, and destroyed
// at program exit.
Banc& LeBanc()
{
    static Banc banc;
    return banc;
}

void GetDocumentsAvecFiltreCritere(benchmark::State& Etat)
{
    Banc& b = LeBanc();
    if (!b.Erreur.isEmpty()) {
        Etat.SkipWithError(b.Erreur.toStdString().c_str());
        return;
    }
    QELFiltreCritere filtre;
    for (const auto& [code, valeur] : Conditions)
        filtre.AjouterCritere(code, valeur);
    qsizetype n = 0;
    for (auto _ : Etat) {
        const QStringList ids = b.Ged->GetDocumentsAvecFiltreCritere(filtre, QString());
        n = ids.size();
        benchmark::DoNotOptimize(ids.constData());
    }
    Etat.counters["documents"] = double(n);
}

// The statement the stand-in runs for that filter, through the data layer.
void SelectCoucheDonnees(benchmark::State& Etat)
{
    Banc& b = LeBanc();
    if (!b.Erreur.isEmpty()) {
        Etat.SkipWithError(b.Erreur.toStdString().c_str());
        return;
    }
    // Each criterion is a row of its own, so each condition gets its own EXISTS; a single row
    // could not hold three codes at once.
    QString requete = QStringLiteral("SELECT d.DAA_ID FROM GED_DOCUMENT d WHERE d.ADR_CODE = 'DOS001'");
    for (const auto& [code, valeur] : Conditions)
        requete += QStringLiteral(" AND EXISTS (SELECT 1 FROM GED_CRITERE c WHERE c.DAA_ID = d.DAA_ID AND c.CODE = "
                                  "%1 AND c.VALEUR = %2)")
                       .arg(b.Cnx.Litteral(code), b.Cnx.Litteral(valeur));
    requete += QStringLiteral(" ORDER BY d.DAA_ID");
    qsizetype n = 0;
    for (auto _ : Etat) {
        QStringList ids;
        // Copying the identifiers into a list is timed too, so that both routes end with a
        // QStringList.
        for (const QStringList& l : b.Cnx.Lignes(requete))
            ids << l.value(0);
        n = ids.size();
        benchmark::DoNotOptimize(ids.constData());
    }
    Etat.counters["documents"] = double(n);
}

} // namespace

BENCHMARK(SelectCoucheDonnees)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(GetDocumentsAvecFiltreCritere)->Unit(benchmark::kMillisecond)->MinTime(2.0);
