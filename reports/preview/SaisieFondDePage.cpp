/*
 * Runs a state into numbered page files, loads one of them into the entry window and hands it to
 * the caller's two functions. The engine's destination is changed for the run, and a scope guard
 * restores it and deletes the files on every way out.
 */
#include "reports/preview/SaisieFondDePage.h"

#include "foundation/files/QelGestionFichier.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/ModificationFDP.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

void TSaisieFondDePage::Executer(TImpressionVEQ& Moteur, TModificationFDP& Fenetre, int Page,
                                 const std::function<void(TFormModificationFDP&)>& Preparer,
                                 const std::function<void(TFormModificationFDP&)>& Montrer)
{
    const QString destinationOrg = Moteur.FichierDestination();
    const TDestinationImpression destImpOrg = Moteur.DestImp();
    // Declared before the guard, so destroyed after it: the page files go first, then the
    // temporary folder.
    std::unique_ptr<QTemporaryDir> dossier;
    QString base = destinationOrg;
    if (base.trimmed().isEmpty()) {
        const QString temp = RepertoireTemporaire().isEmpty() ? QDir::tempPath() : RepertoireTemporaire();
        dossier = std::make_unique<QTemporaryDir>(QDir(temp).filePath(QStringLiteral("saisie-XXXXXX")));
        if (!dossier->isValid())
            throw EMoteurImpression(ceEcritureImpossible, dossier->errorString());
        base = dossier->filePath(QStringLiteral("page"));
    }
    // With a base ending in "page", page 2 is "page.veq2".
    const auto page = [&base](int N) -> QString { return base + QStringLiteral(".veq") + QString::number(N); };
    // The page files go in every case, also when the entry fails.
    const auto nettoyer = qScopeGuard([&] {
        // Stops at the first missing number, so it relies on pages numbered from 1 without a gap.
        for (int n = 1; QFile::exists(page(n)); ++n)
            QFile::remove(page(n));
        Moteur.SetDestImp(destImpOrg == diFichiers ? diPrevu : destImpOrg);
        Moteur.SetFichierDestination(destinationOrg);
    });
    Moteur.SetFichierDestination(base);
    Moteur.SetDestImp(diFichiers);
    Moteur.Imprimer();
    Moteur.SetDestImp(diPrevu);
    // Also catches a Page beyond the last one printed.
    if (!QFile::exists(page(Page)))
        throw EMoteurImpression(ceOuvertureImpossible, page(Page));
    TFormModificationFDP& feuille = Fenetre.Feuille();
    feuille.RecupererSurFeuille(page(Page));
    if (Preparer)
        Preparer(feuille);
    // Montrer must be set, unlike Preparer: calling an empty std::function throws.
    Montrer(feuille);
}
