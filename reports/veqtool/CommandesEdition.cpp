/*
 * Turns the command line into one run of the edition engine: the switches are read, the bases
 * opened, and each "demo" argument is registered under its own catalogue member before the whole
 * set is generated. The engine's registries and its preview callback are static state, filled here
 * and emptied again by scope guards however the function ends. The callback receives the preview
 * from the engine, prints its title and states and, with --pdf, draws their pages into one file.
 */
#include "reports/veqtool/CommandesEdition.h"

#include "data/database/QELDataBase.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/GenererEditionDemo.h"
#include "reports/editions/MoteurEditions.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/pdf/DocumentPDF.h"
#include "reports/pdf/QELPDF.h"
#include "reports/preview/Previsualisation.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/veqtool/CommandesMasque.h"
#include "reports/veqtool/CommandesRendu.h"

#include <QDir>
#include <QPainter>
#include <QScopeGuard>

#include <cstdio>
#include <map>

namespace {

const QString Usage =
    QStringLiteral("Usage : veqtool edition --dossier FICHIER.sqlite|mariadb:BASE --periode AAAAMM-AAAAMM "
                   "[--communs ...] [--superviseur ...] [--etabs ID,...] [--code CODE] [--csv DOSSIER | --pdf "
                   "FICHIER] demo[:NOM]...");

// Every page of the run's fixed-layout reports, in the order of the states.
void EcrirePDF(TPrevisualisationGenerique& Prev, const QString& Fichier)
{
    TDocumentPDF document(Fichier, QELPDF::Options());
    for (const QString& etat : Prev.ListeEtats()) {
        // The class name sits between the first character and the first "|": "*TIQREditionDemo1|x"
        // is looked up as "TIQREditionDemo1". A state without a registered object or without a
        // report is skipped.
        TIntegrationQR* iqr = TListeIntegrationQR::Instance().TrouverIQR(etat.mid(1).section(u'|', 0, 0));
        if (!iqr || !iqr->QuickRep())
            continue;
        TQuickRep& rapport = *iqr->QuickRep();
        // The page count and the pages are read just below, so a report not yet prepared is
        // prepared first; one that already is keeps its pages.
        if (!rapport.Prepare())
            rapport.Preparer();
        for (int i = 0; i < rapport.NbPages(); ++i) {
            const TPageQR& page = rapport.Page(i);
            // Commencer opens the document on the very first page, NouvellePage adds the later
            // ones, so several reports follow one another in the same file. Each page brings its
            // own layout.
            QPainter& p = document.Commence() ? document.NouvellePage(page.Mise) : document.Commencer(page.Mise);
            page.Dessiner(p);
        }
    }
    document.Terminer();
}

} // namespace

int EditionDemo(const QStringList& Arguments)
{
    std::map<QString, QString> options;
    // One entry per demo: mid(5) turns "demo:Paie" into "Paie" and plain "demo" into an empty
    // string, which later keeps the variant's default name.
    QStringList demos;
    for (int i = 0; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        if (a.startsWith(QStringLiteral("--")) && i + 1 < Arguments.size())
            options[a.mid(2)] = Arguments.at(++i);
        else if (a == QStringLiteral("demo") || a.startsWith(QStringLiteral("demo:")))
            demos << a.mid(5);
        else
            throw Exception(QStringLiteral("Argument inattendu : ") + a + u'\n' + Usage);
    }
    // An absent switch reads as an empty string, so the tests below treat it like one given an
    // empty value.
    const auto option = [&](const char* Nom) {
        const auto it = options.find(QLatin1String(Nom));
        return it == options.end() ? QString() : it->second;
    };
    // Each demo takes one member of the catalogue, hence the upper bound on their number.
    if (option("dossier").isEmpty() || option("periode").isEmpty() || demos.isEmpty()
        || demos.size() > TMoteurEditions::NbEditions)
        throw Exception(Usage);

    // These three pointers own the connections while the parameters get raw pointers: they must be
    // declared before params, to be destroyed after it.
    const auto dossier = OuvrirAliasRendu(QStringLiteral("DOSSIER=") + option("dossier"));
    const auto communs =
        option("communs").isEmpty() ? nullptr : OuvrirAliasRendu(QStringLiteral("COMMUNS=") + option("communs"));
    const auto superviseur = option("superviseur").isEmpty()
        ? nullptr
        : OuvrirAliasRendu(QStringLiteral("SUPERVISEUR=") + option("superviseur"));
    const QString temp = QDir::tempPath();
    const QString code = option("code").isEmpty() ? QStringLiteral("DEMO") : option("code");
    TParamsEdition params(dossier.get(), communs ? communs.get() : dossier.get(),
                          superviseur ? superviseur.get() : dossier.get(), temp, temp, temp, QStringLiteral("VEQTOOL"),
                          QStringLiteral("Cabinet veqtool"), code, QStringLiteral("Dossier ") + code,
                          LirePeriode(option("periode")), 0);
    if (!option("etabs").isEmpty())
        params.Etabs().IdsSel = option("etabs").split(u',', Qt::SkipEmptyParts);
    if (!option("csv").isEmpty()) {
        params.SetFormat(TParamsEditionGen::fExportCSV);
        params.SetCheminExport(option("csv"));
    }

    TMoteurEditions::TEditions editions;
    // Set up before the first registration, so that an exception in the loop or in the engine also
    // empties the registries.
    const auto retirer = qScopeGuard([] { TMoteurEditions::ViderRegistres(); });
    for (int i = 0; i < demos.size(); ++i) {
        TVarianteEditionDemo variante;
        if (!demos[i].isEmpty())
            variante.Nom = demos[i];
        // Numbered from 1 by position, so the same demo given twice still gets two class names.
        variante.NomClasse = QStringLiteral("TIQREditionDemo%1").arg(i + 1);
        const auto edition = TMoteurEditions::TEdition(i);
        // The variant is captured by copy, since the loop's own is gone when the engine calls the
        // factory.
        TMoteurEditions::Enregistrer(edition, [variante] { return std::make_unique<TGenererEditionDemo>(variante); });
        editions.insert(edition);
    }
    const QString pdf = option("pdf");
    // Holds pdf by reference; the guard below is declared after pdf and so clears the callback
    // before pdf is destroyed.
    TMoteurEditions::SurPrevisualiser = [&pdf](TPrevisualisationGenerique& P) {
        std::printf("titre=%s\n", qPrintable(P.TitreEtat()));
        for (const QString& e : P.ListeEtats())
            std::printf("etat=%s\n", qPrintable(e));
        if (!pdf.isEmpty())
            EcrirePDF(P, pdf);
    };
    const auto detacher = qScopeGuard([] { TMoteurEditions::SurPrevisualiser = {}; });
    try {
        TMoteurEditions::GenererEditions(editions, params, {}, {}, nullptr);
    } catch (const ERienAImprimerException&) {
        // Having nothing to print is a normal outcome: a message and exit code 0, with the guards
        // still run.
        std::printf("Aucune information à imprimer\n");
        return 0;
    }
    if (params.Format() == TParamsEditionGen::fExportCSV)
        for (const QString& f : QDir(option("csv")).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
            std::printf("csv=%s\n", qPrintable(f));
    return 0;
}
