/*
 * Drives a report state from loading through to its finished print. Charger clears the previous
 * state, reads the template, prepares the components and pairs the break bands; Executer adds the
 * data binding and then prints. Imprimer settles the format first, then takes the print lock and
 * hands over to the printer of that format, turning standard exceptions into engine errors. The
 * component list owns the components, while the live-field, OLE and band child lists point to the
 * same objects. Whatever adds or frees a component therefore has to keep those lists in step.
 */
#include "reports/engine/ImpressionVEQ.h"

#include "data/datasets/DataSet.h"
#include "foundation/log/QELLog.h"
#include "foundation/text/QELChaine.h"
#include "foundation/text/QELFormater.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChart.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/CFormesDerivees.h"
#include "reports/engine/COle.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/DocumentsOffice.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "ui/report/QELLangue.h"
#include "ui/wait/QELProgressBar.h"

#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QScopeGuard>

#include <vector>

namespace {

// The 16 colours of the label picture (the Windows 4-bit palette).
QList<QRgb> Palette16()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
            qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

int MulDivEtiq(int A, int B, int C)
{
    // The product is taken in 64 bits so it cannot overflow before the division, and adding half
    // the divisor rounds to nearest for non-negative values: 148 * 210 / 297 is 104.6 and gives
    // 105, 105 * 210 / 297 is 74.2 and gives 74.
    return static_cast<int>((static_cast<qint64>(A) * B + C / 2) / C);
}

} // namespace

QRecursiveMutex& TImpressionVEQ::VerrouImpression()
{
    // A local static is built once, at the first call, even when several threads arrive together.
    // Being recursive, it lets a thread that is already printing start another print without
    // blocking itself.
    static QRecursiveMutex verrou;
    return verrou;
}

TImpressionVEQ::TImpressionVEQ(QObject* AOwner) : QObject(AOwner), FMultiThread(AOwner != nullptr)
{ }

TImpressionVEQ::~TImpressionVEQ()
{
    QELLog::Ecrire(QStringLiteral("TImpressionVEQ.Destroy"), FFichierSource + QStringLiteral("-Libération mémoire"));
    // The components and bands go first, while the engine's own dataset still exists; that dataset
    // is released last.
    Reinitialiser();
    QELLog::Ecrire(QStringLiteral("TImpressionVEQ.Destroy"), QStringLiteral("Nettoyage références"));
    LibererPrevisualisateurPDF();
    FDonneesPropres.reset();
}

// ---- Loading ----------------------------------------------------------------------------

void TImpressionVEQ::DetruireEtat()
{
    // The break list points to bands owned by FBandes, so it is emptied before they are deleted.
    FListeRuptures.ToutEffacer();
    FDPDt.reset();
    FDetail = -1;
    // The lists count from 1 and the objects are deleted by hand before the list is emptied. Only
    // FComposants is walked: the live-field and OLE lists repeat some of its pointers, and
    // deleting through them too would free a component twice.
    for (int i = 1; i <= FComposants.NbComposants(); ++i)
        delete FComposants.LComposant(i);
    FComposants.ToutEffacer();
    FComposantsVivants.ToutEffacer();
    FComposantsOle.ToutEffacer();
    for (int i = 1; i <= FBandes.NbComposants(); ++i)
        delete FBandes.LComposant(i);
    FBandes.ToutEffacer();
}

void TImpressionVEQ::Reinitialiser()
{
    DetruireEtat();
}

void TImpressionVEQ::Charger()
{
    // The old state goes before the loader fills the same lists, otherwise the components of two
    // templates would mix.
    Reinitialiser();
    FEtatVide = false;
    ChargerEtatVEQ(*this);
    if (FormatEtat() == feQuickRep)
        ChargerQuickRep();
    if (FDP() && !FHeader.FichierCom().isEmpty())
        AjouterZoneCommentaireFDP();
    // This runs after the comment zone may have been added, so that zone receives its evaluation
    // handler like one read from the template.
    PreparerComposants();
    if (!FDP())
        ConstruireRuptures();
    if (SurApresChargement)
        SurApresChargement(*this);
}

void TImpressionVEQ::AjouterZoneCommentaireFDP()
{
    for (int i = 1; i <= FComposants.NbComposants(); ++i)
        if (dynamic_cast<TCCommentaire*>(FComposants.LComposant(i))) {
            // A template with its own comment component gets no second one; at most its font is
            // taken from the style file. The search ends here whether or not a font was found.
            if (!FFichierStyle.isEmpty())
                if (const std::optional<TPoliceZoneCommentaire> p = LirePoliceZoneCommentaire(FFichierStyle))
                    FFontZoneCommentaire = p;
            return;
        }
    if (FBandes.NbComposants() == 0)
        return;
    TCBande* bande = FBandes.LComposant(1);
    auto zone = std::make_unique<TCCommentaire>();
    zone->SetImpressionVEQ(this);
    zone->SetBounds(bande->Left(), bande->Top(), bande->Width(), bande->Height());
    zone->SetBandeMere(bande);
    zone->SetPageComplete(true);
    // The band receives a plain pointer and the component list then takes ownership, since
    // DetruireEtat frees what that list holds. Until the release, the unique_ptr frees the zone if
    // a step throws.
    bande->ComposantsEnfants().Ajoute(zone.get());
    FComposants.Ajoute(zone.release());
}

void TImpressionVEQ::PreparerComposants()
{
    // PiedDePage dereferences the last band, so a state without bands must not reach it; the
    // height is then 0.
    const int hauteurPied = FBandes.NbComposants() > 0 ? PiedDePage().Height() : 0;
    for (int i = 1; i <= FComposants.NbComposants(); ++i) {
        TCComposant* c = FComposants.LComposant(i);
        if (auto* champ = dynamic_cast<TCChampDynamique*>(c)) {
            if (auto* dyna = dynamic_cast<TCDyna*>(champ); dyna && SurEvaluerDynas)
                dyna->SurEvaluer = SurEvaluerDynas;
            if (auto* calcul = dynamic_cast<TCCalcul*>(champ); calcul && SurRefsNonTrouvees)
                calcul->SurRefNonTrouvee = SurRefsNonTrouvees;
            // With this access type the rubrics lose their merge key at load, before any data is
            // bound.
            if (auto* rubrique = dynamic_cast<TCRubrique*>(champ); rubrique && FHeader.TypeAcces() == taNormal)
                rubrique->SetCleDeFusion(QString());
            FComposantsVivants.Ajoute(champ);
        } else if (auto* ligne = dynamic_cast<TCLigneDer*>(c)) {
            ligne->SetHauteurBDP(hauteurPied);
        } else if (auto* zone = dynamic_cast<TCCommentaire*>(c)) {
            if (SurEvaluerCommentaires)
                zone->SetSurCodeCommentaire(SurEvaluerCommentaires);
        } else if (dynamic_cast<TCOle*>(c)) {
            FComposantsOle.Ajoute(c);
        } else if (auto* label = dynamic_cast<TCLabel*>(c); label && FLangue != 0) {
            // The translation replaces the caption itself, so a language chosen after loading
            // shows only once the state is loaded again.
            label->SetCaption(QELLangue::Traduire(FContexteTraduction, label->Caption(), FLangue));
        }
    }
}

void TImpressionVEQ::ConstruireRuptures()
{
    FListeRuptures.ToutEffacer();
    // The i-th start band from the top pairs with the i-th end band from
    // the bottom.
    int finPrecedente = FBandes.NbComposants();
    // The search starts at the second band because the first is the page header.
    int debut = FBandes.RechercherBande(tbDebutRupture, 2);
    while (debut > 0) {
        // The last band, the footer, is left out of the first search, and each later one starts
        // inside the previous pair. With header, start A, start B, detail, end B, end A, footer,
        // the first pass pairs bands 2 and 6, the second bands 3 and 5, so the outermost break
        // comes first.
        int fin = finPrecedente - 1;
        while (fin > debut && FBandes.LComposant(fin)->TypeBande() != tbFinRupture)
            --fin;
        if (fin <= debut)
            throw EMoteurImpression(ceMauvaisFormat, FFichierSource + QStringLiteral(" : rupture sans fin de rupture"));
        // Start and end go in together, so each break level takes two neighbouring places in the
        // list, start before end.
        FListeRuptures.Ajoute(FBandes.LComposant(debut), false);
        FListeRuptures.Ajoute(FBandes.LComposant(fin), false);
        finPrecedente = fin;
        debut = FBandes.RechercherBande(tbDebutRupture, debut + 1);
    }
    FDetail = FBandes.RechercherBande(tbDetail, 1);
    // The filler band is made here and stays out of FBandes, so it has its own owner and is
    // released separately. It takes the detail band's left edge, width and colour, with no height
    // yet.
    FDPDt = std::make_unique<TCBande>();
    FDPDt->SetImpressionVEQ(this);
    FDPDt->SetTypeBande(tbComplementaire);
    if (const TCBande* detail = BandeDetail()) {
        FDPDt->SetBounds(detail->Left(), 0, detail->Width(), 0);
        FDPDt->SetColor(detail->Color());
    }
}

void TImpressionVEQ::Executer()
{
    // A fixed-layout report is loaded at every run, even when bands are already there; other
    // states reuse what is loaded.
    if (FormatEtat() == feQuickRep || !EtatCharge())
        Charger();
    InitialiserSourceDeDonnees();
    Imprimer(nullptr, QString());
}

// ---- Properties -----------------------------------------------------------------------------

bool TImpressionVEQ::FDP() const
{
    return FBandes.NbComposants() == 0 || FBandes.LComposant(1)->TypeBande() == tbFDP;
}

int TImpressionVEQ::HauteurPageOrg() const
{
    return FHeader.Orientation() == 1 ? 748 : 1078;
}

int TImpressionVEQ::LargeurPageOrg() const
{
    return FHeader.Orientation() == 1 ? 1078 : 748;
}

int TImpressionVEQ::NbChampsModifiables() const
{
    int n = 0;
    for (int i = 1; i <= FComposantsVivants.NbComposants(); ++i)
        if (auto* r = dynamic_cast<TCRubrique*>(FComposantsVivants.LComposant(i)); r && r->NiveauTab() == ntModif)
            ++n;
    return n;
}

int TImpressionVEQ::NbChampsInteractifs() const
{
    int n = 0;
    for (int i = 1; i <= FComposantsVivants.NbComposants(); ++i)
        if (auto* r = dynamic_cast<TCRubrique*>(FComposantsVivants.LComposant(i)); r && r->NiveauTab() == ntInter)
            ++n;
    return n;
}

void TImpressionVEQ::SetFichierSource(const QString& F)
{
    // Only the first file given is remembered as the origin; later changes of source leave it
    // alone.
    if (FFichierSourceOrigine.isEmpty() && FFichierSource.isEmpty())
        FFichierSourceOrigine = F;
    FFichierSource = F;
    const TFormatEtat format = FormatEtat();
    // FormatEtat reads the source name, hence the assignment above. A workbook or Word document
    // set on an already loaded state goes straight into its first OLE object, with no reload. The
    // unchecked cast holds because PreparerComposants puts only TCOle components in that list.
    if ((format == feExcel || format == feWord) && FComposantsOle.NbComposants() > 0)
        static_cast<TCOle*>(FComposantsOle.LComposant(1))->ChargerOle(F);
}

void TImpressionVEQ::SetTypeChampsVivants(TTypeChampsVivants T)
{
    if (T == FTypeChampsVivants)
        return;
    FTypeChampsVivants = T;
    for (int i = 1; i <= FComposantsVivants.NbComposants(); ++i) {
        // The unchecked cast relies on PreparerComposants, which adds only dynamic fields to this
        // list.
        auto* champ = static_cast<TCChampDynamique*>(FComposantsVivants.LComposant(i));
        switch (T) {
        case tcvOrigine: champ->SetTypeChamp(champ->TypeChampOrg()); break;
        case tcvCts:
            // The change starts from the field's current type, not its original one: each of the
            // four types without cents becomes its counterpart with cents, and other types stay as
            // they are.
            switch (champ->TypeChamp()) {
            case tcMonnetaireSansZeroEtCts: champ->SetTypeChamp(tcMonnetaireSansZero); break;
            case tcMonnetaireSansCts: champ->SetTypeChamp(tcMonnetaire); break;
            case tcMonnetaireSansZeroEtCtsCpt: champ->SetTypeChamp(tcMonnetaireSansZeroCpt); break;
            case tcMonnetaireSansCtsCpt: champ->SetTypeChamp(tcMonnetaireCpt); break;
            default: break;
            }
            break;
        case tcvSansCts:
            // The two enumerations are converted by value, so their numbering has to stay aligned.
            champ->SetTypeChamp(static_cast<TTypeChamp>(
                QELFormater::EstFormatMonnetaireSansCts(static_cast<TQELTypeChamp>(champ->TypeChamp()))));
            break;
        }
    }
}

void TImpressionVEQ::SetWPPDFPrinterInterne(TWPPDFPrinterOrientable* P)
{
    if (P == FWPPDFPrinterInterne)
        return;
    // The new pointer is stored before the engine's own writer is freed, so the field never points
    // to a dead object. Passing null also frees a writer the engine made.
    FWPPDFPrinterInterne = P;
    if (FImprimantePDFCreee && FImprimantePDFCreee.get() != P)
        FImprimantePDFCreee.reset();
}

TWPPDFPrinterOrientable* TImpressionVEQ::PDFPropre() const
{
    return FWPPDFPrinterInterne;
}

TFormatEtat TImpressionVEQ::FormatEtatImpression()
{
    const TFormatEtat format = FormatEtat();
    if (format == feExcel) {
        const TFormatEtat converti = ConvertirExcelEnPdf();
        // A workbook that conversion leaves as Excel prints as a band state when a style file is
        // set; otherwise the converted format decides.
        return converti == feExcel && !FFichierStyle.isEmpty() ? feVEQ : converti;
    }
    // A Word document is converted only without a style file; with one it goes to ImprimerWord as
    // it is.
    if (format == feWord)
        return FFichierStyle.isEmpty() ? ConvertirWordEnPdf() : feWord;
    return format;
}

// ---- Comment file, access, components added after load ------------------------------------

void TImpressionVEQ::ModifierFichierCommentaire(const QString& Fichier)
{
    QELChaine::ConvertirEnShortString(Fichier);
    FHeader.SetFichierCom(Fichier);
}

void TImpressionVEQ::ModifierCheminCommentaire(const QString& Chemin)
{
    QELChaine::ConvertirEnShortString(Chemin);
    FHeader.SetCheminCom(Chemin);
}

void TImpressionVEQ::ModifierAccesBDD(const QString& Alias, const QString& Table)
{
    // Both names are converted before the header is touched, so if either call throws, alias and
    // table stay as they were.
    QELChaine::ConvertirEnShortString(Alias);
    QELChaine::ConvertirEnShortString(Table);
    FHeader.SetAlias(Alias);
    FHeader.SetTable(Table);
}

void TImpressionVEQ::AffilierComposant(TCComposant* Composant)
{
    // From here the component is freed with the state. PreparerComposants does not run for it, so
    // it gets no handlers or translation and joins neither the live-field nor the OLE list.
    FComposants.Ajoute(Composant);
    Composant->SetImpressionVEQ(this);
    TCBande* mere = FBandes.TrouverBandeMere(Composant);
    Composant->SetBandeMere(mere);
    if (mere)
        mere->ComposantsEnfants().Ajoute(Composant);
}

void TImpressionVEQ::AffilierTampon(TCTampon* Tampon, bool ArrierePlan)
{
    if (!ArrierePlan || !FDP()) {
        AffilierComposant(Tampon);
        return;
    }
    TCBande* mere = FBandes.TrouverBandeMere(Tampon);
    if (!mere)
        return;
    TListeComposants& enfants = mere->ComposantsEnfants();
    std::vector<TCComposant*> retires;
    // Plain labels are lifted out so that the stamp can be added ahead of them. Children label 1,
    // style component, label 2 end up as style component, stamp, label 1, label 2. The index does
    // not advance after a removal, because the next child has moved into that place.
    for (int i = 1; i <= enfants.NbComposants();) {
        TCComposant* c = enfants.LComposant(i);
        if (dynamic_cast<TCLabel*>(c) && !c->ComposantStyle() && !dynamic_cast<TCTampon*>(c)) {
            retires.push_back(enfants.Supprime(i));
            continue;
        }
        ++i;
    }
    AffilierComposant(Tampon);
    for (TCComposant* c : retires)
        enfants.Ajoute(c);
}

void TImpressionVEQ::RetirerComposant(TCComposant* Composant)
{
    // The component leaves its band and the three lists before it is deleted; a pointer left in
    // FComposants would be freed again by DetruireEtat, and one left elsewhere would dangle.
    if (TCBande* mere = Composant->BandeMere()) {
        TListeComposants& enfants = mere->ComposantsEnfants();
        if (const int p = enfants.RechercherComposant(Composant); p > 0)
            enfants.Supprime(p);
    }
    if (const int p = FComposants.RechercherComposant(Composant); p > 0)
        FComposants.Supprime(p);
    if (const int p = FComposantsVivants.RechercherComposant(Composant); p > 0)
        FComposantsVivants.Supprime(p);
    if (const int p = FComposantsOle.RechercherComposant(Composant); p > 0)
        FComposantsOle.Supprime(p);
    delete Composant;
}

// ---- Printing ------------------------------------------------------------------------------------

void TImpressionVEQ::Imprimer(TFormProgression* ProgressionImprimer, const QString& TexteProgression)
{
    QELLog::Signaler(
        QStringLiteral("Génération de l'état \"%1\" (mode : %2)").arg(FFichierSource).arg(static_cast<int>(FDestImp)));
    FTermine = false;
    // The guard marks the print as finished on every way out, exceptions included, so code waiting
    // on Termine is not left hanging after a failure.
    const auto fin = qScopeGuard([this] { FTermine = true; });
    try {
        // An Excel or Word state's conversion by LibreOffice (which may take
        // long, behind its wait window) comes first: the other states need
        // not wait for it to print.
        const TFormatEtat format = FormatEtatImpression();
        QMutexLocker verrou(&VerrouImpression());
        // A multi-threaded engine writes PDF through its own writer, made here if none was given
        // and kept for later prints.
        if (FMultiThread && FDestImp == diPDF) {
            if (!FWPPDFPrinterInterne) {
                FImprimantePDFCreee = std::make_unique<TWPPDFPrinterOrientable>();
                FWPPDFPrinterInterne = FImprimantePDFCreee.get();
            }
            // A writer already in the middle of a document keeps its file, so this state continues
            // that document; otherwise the old destination file is removed first.
            if (!FFichierDestination.isEmpty() && !FWPPDFPrinterInterne->Printing()) {
                QFile::remove(FFichierDestination);
                FWPPDFPrinterInterne->SetFileName(FFichierDestination);
            }
        }
        if (FormatEtat() != feVEQ && FBarreDeProgression)
            FBarreDeProgression->SetPosition(FBarreDeProgression->Max());
        // The count starts at 1 before any format printer runs, and its value afterwards becomes
        // the page total below.
        FNumPageEnCoursImpression = 1;
        switch (format) {
        case feVEQ:
        case feInconnu: ImprimerVEQ(); break;
        case feExcel: ImprimerExcel(); break;
        case feWord: ImprimerWord(ProgressionImprimer, TexteProgression); break;
        case fePDF: ImprimerPDF(ProgressionImprimer, TexteProgression); break;
        case feQuickRep: ImprimerQuickRep(); break;
        case feCmt: ImprimerCmt(); break;
        default:
            // Every format above has its printer; nothing else comes here.
            throw EMoteurImpression(ceGenerationImpossible,
                                    FFichierSource + QStringLiteral(" / \"format non imprimable par ce moteur\""));
        }
        // Without automatic pagination the total set by the caller stands, and only FNbPagesReel
        // tells how many pages this print reached.
        if (FGestionAutoPagination)
            FNbPages = FNumPageEnCoursImpression;
        FNbPagesReel = FNumPageEnCoursImpression;
        if (FBarreDeProgression)
            FBarreDeProgression->SetPosition(0);
        // An existing picture is kept, so later prints by the same engine do not redraw it.
        if (FDestImp == diNeant && FBitMapEtiquette.isNull())
            CreerBitmapEtiquette();
    } catch (const std::exception& e) {
        const QString message = MessageDe(e);
        QELLog::Signaler(
            QStringLiteral("Génération de l'état impossible (%1) ! (\"%2\")").arg(FFichierSource, message));
        // A bare throw passes on the original exception object with its code; rethrowing the
        // variable would cut it down to its base class.
        if (dynamic_cast<const EMoteurImpression*>(&e))
            throw;
        throw EMoteurImpression(ceGenerationImpossible,
                                FFichierSource + QStringLiteral(" / \"") + message + QStringLiteral("\""));
    }
}

void TImpressionVEQ::CreerBitmapEtiquette()
{
    TPrinterPrevu& cache = TPrinterPrevu::Cache();
    // The size setting multiplies a 105 by 148 base: at 2, a portrait label is 210 by 296. In
    // landscape the sides swap and are scaled to keep the 105 width, giving 105 by 74, or 210 by
    // 148 at size 2.
    int largeur = 105 * FTailleEtiq;
    int hauteur = 148 * FTailleEtiq;
    if (cache.Orientation() == QPageLayout::Landscape) {
        largeur = MulDivEtiq(148, 210, 297) * FTailleEtiq;
        hauteur = MulDivEtiq(105, 210, 297) * FTailleEtiq;
    }
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // conversion below.
        QPainter p(&image);
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::black);
        p.drawRect(0, 0, largeur - 1, hauteur - 1);
        if (cache.PageCount() > 0) {
            // This moves the shared recorder to its first page, which the print lock held by
            // Imprimer protects. With no recorded page, the label stays a white framed sheet.
            cache.SetPageNumber(1);
            cache.DessinerPage(p, QRectF(5, 5, largeur - 10, hauteur - 10));
        }
        // Grey lines go over the black frame on the right and bottom edges, giving the sheet a
        // shadow.
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(largeur - 1, 0, largeur - 1, hauteur - 1);
        p.drawLine(largeur - 1, hauteur - 1, -1, hauteur - 1);
    }
    // Threshold dithering maps each pixel to its closest palette colour instead of scattering
    // dots, which keeps small shapes readable in 16 colours.
    FBitMapEtiquette = image.convertToFormat(QImage::Format_Indexed8, Palette16(), Qt::ThresholdDither);
}
