// Excel and Word states without Office: LibreOffice makes their PDF once
// per engine, and the state then prints as a PDF state on every
// destination, the printer included (where Office would have printed the
// document itself). Macros cannot run: a state whose macro would run is
// refused, and nothing runs in place of the workbook's own update and
// recalculation macros, since LibreOffice recalculates as it loads.
#include "reports/engine/ImpressionVEQ.h"

#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/COle.h"
#include "reports/engine/DocumentsOffice.h"
#include "reports/engine/QELExcel.h"
#include "reports/printers/ErreurMoteurImpression.h"

namespace {

// Macro runs that do not wait for the user.
bool MacroAExecuter(const QString& Macro, TExecutionMacro Execution, bool Interaction)
{
    if (Macro.isEmpty() || Execution == emJamais)
        return false;
    return Execution != emInteraction || Interaction;
}

// Without LibreOffice the print stops here, as it would without Office.
void ExigerLibreOffice(const QString& Source)
{
    if (!TConversionOffice::Disponible())
        throw EMoteurImpression(ceGenerationImpossible, Source + QStringLiteral(" / \"") +
                                                            TConversionOffice::TexteIndisponible(Source) + u'"');
}

} // namespace

void TImpressionVEQ::ExecuterMacroXLS(TExcelApplication&, bool Interaction)
{
    if (!MacroAExecuter(FMacro, FExecutionMacro, Interaction))
        return;
    // The name is the first of the pieces separated by ";", the others its
    // arguments.
    const QString nom = FMacro.section(u';', 0, 0);
    QString texte = QStringLiteral("Macro Excel \"%1\" non exécutée").arg(nom);
    if (!FFichierMacro.isEmpty())
        texte += QStringLiteral(" (classeur de macros \"%1\")").arg(FFichierMacro);
    texte += QStringLiteral(" : ") + TExcelApplication::TexteIndisponible();
    QELLog::Signaler(QStringLiteral("%1 : %2").arg(FFichierSource, texte));
    throw EMoteurImpression(ceGenerationImpossible, FFichierSource + QStringLiteral(" / \"") + texte + u'"');
}

void TImpressionVEQ::ForcerCalculExcel(TExcelApplication&)
{
    if (!FMacroForcerCalculExcel.isEmpty())
        QELLog::Ecrire(QStringLiteral("TImpressionVEQ.ForcerCalculExcel"),
                       QStringLiteral("%1 : recalculé par LibreOffice au chargement, macro \"%2\" non exécutée")
                           .arg(FFichierSource, FMacroForcerCalculExcel));
}

void TImpressionVEQ::RafraichirLiensOLE()
{
    for (int i = 1; i <= FComposantsOle.NbComposants(); ++i)
        static_cast<TCOle*>(FComposantsOle.LComposant(i))->Rafraichir();
}

TFormatEtat TImpressionVEQ::ConvertirExcelEnPdf()
{
    if (FFichierExcelEnPdf.isEmpty() && !FExcelConverti) {
        TExcelApplication excel;
        ExecuterMacroXLS(excel, false);
        ExigerLibreOffice(FFichierSource);
        // Made once: a workbook LibreOffice cannot read is not tried again.
        FExcelConverti = true;
        FFichierExcelEnPdf = QELExcel::EnregistrerFichierExcelEnPdf(FFichierSource);
    }
    return FFichierExcelEnPdf.isEmpty() ? feExcel : fePDF;
}

TFormatEtat TImpressionVEQ::ConvertirWordEnPdf()
{
    if (FFichierWordEnPdf.isEmpty()) {
        ExigerLibreOffice(FFichierSource);
        try {
            FFichierWordEnPdf = TConversionOffice::PDFTemporaire(FFichierSource);
        } catch (const EMoteurImpression& e) {
            throw EMoteurImpression(ceGenerationImpossible,
                                    FFichierSource + QStringLiteral(" / \"") + e.Message() + u'"');
        }
    }
    return fePDF;
}

void TImpressionVEQ::ImprimerExcel()
{
    // Only a workbook LibreOffice could not turn into PDF comes here; its
    // picture would come from the same conversion, so there is nothing to
    // print on any destination.
    throw EMoteurImpression(ceGenerationImpossible,
                            FFichierSource + QStringLiteral(" / \"le classeur n'a pas pu être converti en PDF\""));
}

void TImpressionVEQ::ImprimerWord(TFormProgression* P, const QString& T)
{
    // A document with a style file prints over its band state, except on
    // the printer, where Word would have printed the document alone: its
    // PDF prints there instead.
    if (FDestImp != diImprimante) {
        ImprimerVEQ();
        return;
    }
    ConvertirWordEnPdf();
    ImprimerPDF(P, T);
}
