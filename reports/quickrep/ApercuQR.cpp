/*
 * Sends a report either to the registered display function or, when there is none, to a temporary
 * PDF opened by the desktop. Afficher prepares the report and takes ownership of it, while
 * AfficherEnPDF just borrows it and reports failure by an empty path.
 */
#include "reports/quickrep/ApercuQR.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/quickrep/QuickRep.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryFile>
#include <QUrl>

namespace {

TApercuQR::TAfficheur& AfficheurEnregistre()
{
    static TApercuQR::TAfficheur afficheur;
    return afficheur;
}

} // namespace

void TApercuQR::Enregistrer(TAfficheur Afficheur)
{
    // Replaces the previous function; an empty one brings back the PDF route.
    AfficheurEnregistre() = std::move(Afficheur);
}

void TApercuQR::Afficher(std::unique_ptr<TQuickRep> Rapport)
{
    if (!Rapport->Prepare())
        Rapport->Preparer();
    if (AfficheurEnregistre()) {
        AfficheurEnregistre()(std::move(Rapport));
        return;
    }
    AfficherEnPDF(*Rapport);
}

QString TApercuQR::AfficherEnPDF(TQuickRep& Rapport)
{
    // A name of its own, made at once, so that two previews never share a file.
    QTemporaryFile reserve(QDir(RepertoireTemporaire()).filePath(QStringLiteral("apercu_XXXXXX.pdf")));
    // The file must outlive this object, because the viewer reads it after the return.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        QELLog::SignalerSansEchec(QStringLiteral("Aperçu impossible : ") + reserve.errorString());
        return QString();
    }
    const QString fichier = reserve.fileName();
    // Closed so that the export can write to it by name; the existing file keeps the name
    // reserved.
    reserve.close();
    try {
        Rapport.ExporterPDF(fichier);
    } catch (const std::exception& e) {
        // Removes the reserved file, which would otherwise remain after a failed export.
        QFile::remove(fichier);
        const QString message = QStringLiteral("Aperçu impossible de \"%1\" : %2").arg(Rapport.Titre(), MessageDe(e));
        QELLog::SignalerSansEchec(message);
        QelMessageDlg::Afficher(message, mtError, mbOK);
        return QString();
    }
    // With no viewer the path is still returned, since the PDF itself was written.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fichier)))
        QELLog::SignalerSansEchec(QStringLiteral("Aucun programme n'a ouvert l'aperçu ") + fichier);
    return fichier;
}
