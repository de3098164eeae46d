/*
 * Answers the callers' Excel requests on a machine where no automation server can be reached.
 * Connect raises, and ExcelLancerConnexion turns that exception into a warning box and a False
 * answer. The add-in functions give fixed answers, two of them leaving a log entry with the same
 * text as the exception. Only the PDF export does real work: it hands the workbook to
 * TConversionOffice and reports a failure through the log and an empty result.
 */
#include "reports/engine/QELExcel.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/DocumentsOffice.h"

#include <QFileInfo>

void TExcelApplication::Connect()
{
    throw Exception(TexteIndisponible());
}

QString TExcelApplication::TexteIndisponible()
{
    return QStringLiteral("Microsoft Excel n'est pas disponible sur ce poste");
}

int QELExcel::ExcelMacroComplInstalle(TExcelApplication&, const QString&)
{
    return -1;
}

bool QELExcel::ExcelActiverMacroCompl(TExcelApplication&, const QString& FichierXLA, const QString&)
{
    QELLog::Ecrire(QStringLiteral("QELExcel.ExcelActiverMacroCompl"),
                   QStringLiteral("Complément \"%1\" non activé : %2")
                       .arg(FichierXLA, TExcelApplication::TexteIndisponible()));
    return true;
}

void QELExcel::ExcelDesinstallerComplement(TExcelApplication&, const QString& FichierXLA, const QString&)
{
    QELLog::Ecrire(QStringLiteral("QELExcel.ExcelDesinstallerComplement"),
                   QStringLiteral("Complément \"%1\" non listé : %2")
                       .arg(FichierXLA, TExcelApplication::TexteIndisponible()));
}

void QELExcel::ExcelRenommerPrintAreaTitles(TExcelApplication&)
{ }

// As long as Connect raises, callers get False each time, after the user has closed the warning.
bool QELExcel::ExcelLancerConnexion(TExcelApplication& Excel, const QString& MsgException)
{
    try {
        Excel.Connect();
        return true;
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MsgException.isEmpty() ? MessageDe(e) : MsgException, mtWarning, mbOK);
        return false;
    }
}

QString QELExcel::EnregistrerFichierExcelEnPdf(const QString& FichierExcel)
{
    // The converted path is used for file access only; the log messages keep the path as the
    // caller wrote it.
    const QFileInfo classeur(PathToNative(FichierExcel));
    // What stops before the export is logged with its text alone.
    if (!classeur.isFile()) {
        QELLog::SignalerSansEchec(QStringLiteral("Classeur introuvable : \"%1\"").arg(FichierExcel));
        return QString();
    }
    if (!TConversionOffice::Disponible()) {
        QELLog::SignalerSansEchec(TConversionOffice::TexteIndisponible(FichierExcel));
        return QString();
    }
    try {
        return TConversionOffice::PDFTemporaire(classeur.absoluteFilePath());
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(
            QStringLiteral("Erreur EnregistrerFichierExcelEnPdf: ") + FichierExcel + u'|' + MessageDe(e));
    } catch (...) {
        // Something thrown outside std::exception has no text to log, but must not reach the
        // caller either.
        QELLog::SignalerSansEchec(QStringLiteral("Erreur EnregistrerFichierExcelEnPdf: ") + FichierExcel);
    }
    return QString();
}
