// Fixed-layout states ("*TClasse|param"): the registration produces the
// report's pages at each load, the engine keeps a copy of them and draws
// each stretched over a whole page of the destination. Comment files do
// not print on their own.
#include "reports/engine/ImpressionVEQ.h"

#include "reports/engine/IntegrationQR.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/quickrep/QuickRep.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

// "*TClasse|param": the class name and the parameter text.
std::pair<QString, QString> ClasseEtParametre(const QString& Source)
{
    const QString texte = Source.mid(1, 255);
    const qsizetype barre = texte.indexOf(u'|');
    if (barre < 0)
        return {texte, QString()};
    return {texte.left(barre), texte.mid(barre + 1)};
}

QPainter& Canvas(TDestinationImpression Destination)
{
    QPainter* p = CanvasDestination(Destination);
    if (!p)
        throw EMoteurImpression(ceAutreErreur, QStringLiteral("Canvas non défini pour cette destination !"));
    return *p;
}

bool Enregistreur(TDestinationImpression D)
{
    return D == diNeant || D == diPrevu || D == diEMF;
}

// The whole page of the destination, in its canvas's units.
QRectF PageDestination(TDestinationImpression D, const QPainter& P)
{
    switch (D) {
    case diNeant: return QRectF(0, 0, TPrinterPrevu::Cache().LargeurPage(), TPrinterPrevu::Cache().HauteurPage());
    case diPrevu:
    case diEMF: return QRectF(0, 0, TPrinterPrevu::Visible().LargeurPage(), TPrinterPrevu::Visible().HauteurPage());
    case diPDF: {
        const TWPPDFPrinterOrientable& pdf = QELImprimantes::PDFPartage();
        return QRectF(0, 0, pdf.LargeurPageEnCours(), pdf.HauteurPageEnCours());
    }
    default: return QRectF(0, 0, P.device()->width(), P.device()->height());
    }
}

} // namespace

TIntegrationQR* TImpressionVEQ::IQR()
{
    if (FIQR)
        return FIQR;
    const auto [classe, parametre] = ClasseEtParametre(FFichierSource);
    TIntegrationQR* iqr = nullptr;
    if (const TListeIntegrationQR* liste = TListeIntegrationQR::Existante())
        iqr = liste->TrouverIQR(classe);
    if (!iqr) {
        FIQRPropre = TClassesIQR::Creer(classe, QString());
        if (!FIQRPropre)
            throw EClassNotFound(QStringLiteral("TImpressionVEQ.IQR : Classe non trouvée \"%1\" !").arg(classe));
        iqr = FIQRPropre.get();
    }
    iqr->SetParam(parametre);
    FQRPageListVEQ = std::make_unique<TQRPageListVEQ>();
    FIQR = iqr;
    return FIQR;
}

void TImpressionVEQ::ChargerQuickRep()
{
    if (FMultiThread)
        throw EMoteurImpression(ceQRNonMultiThread, QString());
    TIntegrationQR* iqr = IQR();
    // A registration of the list serves every engine of its class: each
    // load hands it this engine's own parameter again.
    iqr->SetParam(ClasseEtParametre(FFichierSource).second);
    const auto liberer = qScopeGuard([iqr] { iqr->Liberer(); });
    iqr->Preparer();
    iqr->Executer();
    const TQuickRep& rapport = *iqr->QuickRep();
    FHeader.SetOrientation(rapport.MiseEnPage().orientation() == QPageLayout::Landscape ? 1 : 0);
    FQRPageListVEQ->Effacer();
    FQRPageListVEQ->SetReportTitle(rapport.Titre());
    for (int i = 0; i < rapport.NbPages(); ++i)
        FQRPageListVEQ->Ajouter(rapport.Page(i));
    FEtatVide = FQRPageListVEQ->Count() == 0;
}

void TImpressionVEQ::ImprimerQuickRep()
{
    const int nbPages = FQRPageListVEQ ? FQRPageListVEQ->Count() : 0;
    // Page files hold template components, which these pages are not: none
    // is written (a page break there would open files without a name).
    if (FDestImp == diFichiers || FDestImp == diFenModif) {
        FNumPageEnCoursImpression = std::max(nbPages, 1);
        return;
    }
    if (FDestImp == diEMF && FFichierDestination.trimmed().isEmpty())
        throw EMoteurImpression(ceEcritureImpossible, QStringLiteral("aucun fichier de destination"));
    // These reports always go to the shared PDF writer, stamps included.
    TWPPDFPrinterOrientable* propre = std::exchange(FWPPDFPrinterInterne, nullptr);
    const auto remettre = qScopeGuard([this, propre] { FWPPDFPrinterInterne = propre; });

    const QString titre = FQRPageListVEQ ? FQRPageListVEQ->ReportTitle() : QString();
    const QPageLayout::Orientation orientation =
        FHeader.Orientation() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    const TDestinationImpression canal = FDestImp == diEMF ? diPrevu : FDestImp;
    const bool spool = FDestImp == diImprimante || FDestImp == diPDF;
    const bool debut = !spool || FGestionSpool;
    if (debut)
        DebutDocumentDestination(canal, orientation, spool ? QString() : titre);
    if (nbPages == 0) {
        if (FDestImp != diNeant) {
            QPainter& p = Canvas(FDestImp);
            const int dpi = Enregistreur(FDestImp) ? 96 : p.device()->logicalDpiY();
            QFont police;
            police.setFamilies({QStringLiteral("Arial")});
            police.setPixelSize(qRound(12 * dpi / 72.0));
            p.save();
            p.setFont(police);
            p.setPen(Qt::black);
            p.drawText(QPointF(32, 32 + QFontMetricsF(police).ascent()),
                       QStringLiteral("(") + titre + QStringLiteral(" : Aucune information à imprimer.)"));
            p.restore();
        }
    } else {
        for (int i = 1; i <= nbPages; ++i) {
            if (i > 1)
                NouvellePage(true);
            DessinerPageQR(i);
        }
    }
    ImprimerTampons();
    if (debut)
        FinDocumentDestination(canal);
    if (FDestImp == diEMF)
        TPrinterPrevu::Visible().SauverEtatEMF(FFichierDestination);
}

void TImpressionVEQ::DessinerPageQR(int Numero)
{
    const TPageQR& page = FQRPageListVEQ->Page(Numero);
    QPainter& p = Canvas(FDestImp);
    const QRectF cible = PageDestination(FDestImp, p);
    // The page was recorded over the whole sheet, 96 units per inch.
    const QSizeF feuille = page.Mise.fullRect(QPageLayout::Millimeter).size() * (96.0 / 25.4);
    p.save();
    p.translate(cible.topLeft());
    p.scale(cible.width() / feuille.width(), cible.height() / feuille.height());
    page.Dessiner(p);
    p.restore();
}

void TImpressionVEQ::ImprimerCmt()
{
    throw EMoteurImpression(ceAutreErreur, QStringLiteral("Etat \"cmt\" non imprimable directement !"));
}
