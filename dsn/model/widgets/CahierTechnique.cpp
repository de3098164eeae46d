/*
 * Finds the guide page for a rubric and shows it in the process's viewer window, or passes the
 * file to the desktop. AfficherCdcDsn gets page and phase from the cache's index, then
 * OuvrirCahierTechnique builds the path and tries the viewer. The desktop takes over when the
 * application has no widgets or the viewer refuses the file.
 */
#include "dsn/model/widgets/CahierTechnique.h"

#include "dsn/model/widgets/VisionneuseCdc.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/dialogs/AideEnLigne.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

TVisionneuseCdc* AfficherCdcDsn(TCacheQelPaie& Cache, const QString& Rubrique, qint32 Phase)
{
    if (const TDsnControle* controle = Cache.IndexDsnControles()->Trouver(Rubrique, Phase))
        return OuvrirCahierTechnique(controle->PageCdc(), controle->Phase());
    // Page 0 later becomes page 1, and phase 0 falls in the branch that names cdcDsn.pdf.
    return OuvrirCahierTechnique(0, 0);
}

QString FichierCahierTechnique(qint32 Phase)
{
    const QString nom = Phase <= 2 ? QStringLiteral("cdcDsn.pdf") : QStringLiteral("cdcDsnP%1.pdf").arg(Phase);
    return IncludeTrailingPathDelimiter(TAideEnLigne::GetRepertoireAide()) + nom;
}

TVisionneuseCdc* OuvrirCahierTechnique(qint32 Page, qint32 Phase)
{
    const QString fichier = FichierCahierTechnique(Phase);
    // Without widgets (a program without windows), the desktop only.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(PathToNative(fichier)));
        return nullptr;
    }
    TVisionneuseCdc& visionneuse = TVisionneuseCdc::Instance();
    if (visionneuse.Ouvrir(fichier, Page > 0 ? Page : 1)) {
        visionneuse.show();
        visionneuse.raise();
        visionneuse.activateWindow();
        return &visionneuse;
    }
    // A window never shown for a file it could not read.
    if (visionneuse.Fichier().isEmpty())
        delete &visionneuse;
    // A viewer already showing another document stays open as it was.
    QDesktopServices::openUrl(QUrl::fromLocalFile(PathToNative(fichier)));
    return nullptr;
}
