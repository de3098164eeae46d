/*
 * Runs the rich-text window from loading to closing, with its printing, preview and zoom. A
 * document is loaded first, then showing the window records its RTF as the reference; done
 * compares the text with it and saves, if the user agrees, before the dialog ends. FFichierCourant
 * is the file that saving writes to, and FDocModifie the answer left for the caller once the
 * window is closed. Printing and preview work on a separate copy built from the edit's RTF.
 */
#include "reports/richtext/FormEditeurRTFEtendu.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELType.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/SpecialPrinterWrapper.h"
#include "reports/richtext/RichTextEdit.h"
#include "reports/richtext/TexteRiche.h"
#include "ui/macro/QELMacro.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

TFormEditeurRTFEtendu::TFormEditeurRTFEtendu(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormEditeurRTFEtendu"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    WPRichText = new TRichTextEdit(this);
    WPRichText->setContextMenuPolicy(Qt::CustomContextMenu);
    CreerActions();
    CreerMenus();
    CreerBarres();
    CreerMenuContextuel();
    // The layout can only take the toolbars once CreerBarres has run.
    colonne->addWidget(WPToolbar1);
    colonne->addWidget(WPToolbar2);
    colonne->addWidget(WPRichText, 1);
    FBarreEtat = new QStatusBar(this);
    FBarreEtat->setSizeGripEnabled(false);
    FPanneauZoom = new QLabel(FBarreEtat);
    FPanneauZoom->setObjectName(QStringLiteral("PanneauZoom"));
    FBarreEtat->addWidget(FPanneauZoom);
    colonne->addWidget(FBarreEtat);

    // Creation: the width by the screen's, a new empty document on the
    // default page, zoom 100 %.
    const QScreen* ecran = screen();
    resize(ecran && ecran->geometry().width() <= 800 ? 790 : 865, 640);
    // Installed once the zoom label exists and before SetZoom, so a zoom change from here on finds
    // something to update.
    WPRichText->SurChangementZoom = [this] { WPRichTextChangeZooming(); };
    WPRichText->Vider();
    WPRichText->SetZoom(100);
    setWindowTitle(Titre);
    WPRichText->moveCursor(QTextCursor::Start);
    // Connected last: format changes during the set-up above do not refresh the toolbar.
    connect(WPRichText, &QTextEdit::currentCharFormatChanged, this, [this] { MajFormatsBarre(); });
}

TFormEditeurRTFEtendu::~TFormEditeurRTFEtendu() = default;

// ---- File --------------------------------------------------------------------------------------

void TFormEditeurRTFEtendu::SetDocument(const QString& Chemin)
{
    // Set before loading, so the path is kept even if reading raises. With an empty path it stays
    // empty, while FFichierCourant takes the file the user picks.
    FDocument = Chemin;
    OuvrirFichier(Chemin);
}

void TFormEditeurRTFEtendu::OuvrirFichier(const QString& Chemin)
{
    QString fichier = Chemin;
    if (fichier.isEmpty()) {
        fichier = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir"), QString(),
                                               QStringLiteral("Texte formaté (*.cmt *.rtf);;Tous les fichiers (*)"));
        // Cancelling leaves the current text and file as they were.
        if (fichier.isEmpty())
            return;
    }
    WPRichText->ChargerFichier(fichier);
    // Reached only if the load succeeded: after a failure, saving still goes to the previous file
    // and not to the one that could not be read.
    FFichierCourant = fichier;
    WPRichText->SetSignetsVisibles(Action(QStringLiteral("MenuItemAfficherSignets"))->isChecked());
    MajTitre(fichier);
    WPRichText->moveCursor(QTextCursor::Start);
}

void TFormEditeurRTFEtendu::MajTitre(const QString& Fichier)
{
    setWindowTitle(Titre + QFileInfo(Fichier).fileName());
}

void TFormEditeurRTFEtendu::MenuItemEnregistrerClick()
{
    try {
        Enregistrer();
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
    }
}

// Lets errors through, unlike the menu command above: done needs them to keep the window open.
// Cancelling the file choice is no error, it simply returns with FFichierCourant still empty.
void TFormEditeurRTFEtendu::Enregistrer()
{
    QString fichier = FFichierCourant;
    if (fichier.isEmpty()) {
        fichier = DemanderFichierEnregistrement();
        if (fichier.isEmpty())
            return;
    }
    WPRichText->EnregistrerFichier(fichier);
    // Changed only after a successful write, so a failed first save leaves the text without a
    // file.
    FFichierCourant = fichier;
    MajTitre(fichier);
}

QString TFormEditeurRTFEtendu::DemanderFichierEnregistrement()
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer sous"), QString(),
                                        QStringLiteral("Texte formaté (*.cmt *.rtf)"));
}

// ---- Showing and closing -----------------------------------------------------------------------

void TFormEditeurRTFEtendu::showEvent(QShowEvent* Event)
{
    TFicheBDD::showEvent(Event);
    // The window system sends such events too, for instance when a minimised window is restored.
    // Taking the reference again then would forget the changes made so far.
    if (Event->spontaneous())
        return;
    ChargerIcones();
    FDocModifie = false;
    // Whatever was loaded or formatted before the window appeared is part of the reference.
    FTexteOrigine = WPRichText->RTF();
    WPRichText->SetZoom(100);
    WPRichText->setReadOnly(false);
    WPRichText->setFocus();
}

// The size question comes first and can refuse the closing; then FormClose settles the saving. The
// base class ends the dialog only when both have gone through, so returning early leaves the
// window open.
void TFormEditeurRTFEtendu::done(int Resultat)
{
    if (!FormCloseQuery())
        return;
    try {
        FormClose();
    } catch (const std::exception& e) {
        // A failed save keeps the window open, its text as typed.
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
        return;
    }
    TFicheBDD::done(Resultat);
}

bool TFormEditeurRTFEtendu::FormCloseQuery()
{
    if (QELRichText::VerifierTailleRichText(WPRichText->RTF()))
        return true;
    return QelMessageDlg::Afficher(MessageTaille, mtWarning, mbYesNo, 0, 0, this) == mrYes;
}

// Both answers let the window close; "No" only clears the flag, so the caller sees no
// modification. An error from Enregistrer leaves by exception, and done catches it.
void TFormEditeurRTFEtendu::FormClose()
{
    const QString texte = WPRichText->RTF();
    // An over-size text is never saved: the flag stays as set at showing.
    if (!QELRichText::VerifierTailleRichText(texte))
        return;
    FDocModifie = texte != FTexteOrigine;
    if (!FDocModifie)
        return;
    if (QelMessageDlg::Afficher(MessageEnregistrer, mtWarning, mbYesNo, 0, 0, this) == mrYes) {
        Enregistrer();
        // No file chosen: nothing was saved.
        FDocModifie = !FFichierCourant.isEmpty();
    } else {
        FDocModifie = false;
    }
}

// ---- Printing ----------------------------------------------------------------------------------

bool TFormEditeurRTFEtendu::DialogueImpression(QPrinter& Imprimante)
{
    QPrintDialog dialogue(&Imprimante, this);
    return ExecuterDialogueImpression(&dialogue);
}

void TFormEditeurRTFEtendu::MenuItemImprimerClick()
{
    if (QelMessageDlg::Afficher(MessageImprimer, mtConfirmation, mbOKCancel, 0, 0, this) != mrOk)
        return;
    try {
        TImprimante& imprimante = QELImprimantes::Imprimante();
        if (!DialogueImpression(imprimante.Printer()))
            return;
        // A copy of the text as it prints: the one being edited, its caret
        // and its bookmark display are never touched.
        TTexteRiche texte;
        texte.ChargerTexte(WPRichText->RTFImpression());
        texte.SetPage(WPRichText->Page());
        TSpecialPrinterWrapper& wrapper = QELImprimantes::Wrapper();
        wrapper.SetTitle(windowTitle());
        texte.Imprimer(wrapper);
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
    }
}

void TFormEditeurRTFEtendu::MenuItemApercuClick()
{
    try {
        // Shared with the lambda below, which can run several times, as the preview asks for a new
        // painting when its settings change.
        auto texte = std::make_shared<TTexteRiche>();
        texte->ChargerTexte(WPRichText->RTFImpression());
        texte->SetPage(WPRichText->Page());
        QPrinter imprimante(QPrinter::ScreenResolution);
        // With the full page the painter's origin is the corner of the paper, which matches the
        // paper rectangle given to ImprimerPage.
        imprimante.setFullPage(true);
        imprimante.setPageSize(QPageSize(QPageSize::A4));
        QPrintPreviewDialog apercu(&imprimante, this);
        apercu.setObjectName(QStringLiteral("ApercuAvantImpression"));
        apercu.setWindowTitle(QStringLiteral("Aperçu avant impression"));
        apercu.setMinimumSize(220, 220);
        apercu.resize(800, 578);
        connect(&apercu, &QPrintPreviewDialog::paintRequested, this, [texte](QPrinter* P) {
            QPainter peintre(P);
            const QRect page = P->paperRect(QPrinter::DevicePixel).toRect();
            for (int k = 0; k < texte->NombrePages(); ++k) {
                // The printer starts on its first page, so three pages need two calls to newPage.
                if (k > 0)
                    P->newPage();
                texte->ImprimerPage(k, peintre, QRect(QPoint(0, 0), page.size()));
            }
        });
        // At 100 %, as the page prints.
        if (auto* vue = apercu.findChild<QPrintPreviewWidget*>())
            vue->setZoomFactor(1.0);
        apercu.exec();
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
    }
}

// ---- Zoom --------------------------------------------------------------------------------------

void TFormEditeurRTFEtendu::WPRichTextChangeZooming()
{
    // At 1200 %, SetZoom(100) calls this method again, which writes "100%"; the outer call then
    // returns so as not to go on with its own display.
    if (WPRichText->Zoom() > 1000) {
        // SetZoom comes back here with the new value.
        WPRichText->SetZoom(100);
        return;
    }
    const QString zoom = QString::number(WPRichText->Zoom()) + u'%';
    if (FPanneauZoom)
        FPanneauZoom->setText(QStringLiteral("Zoom = ") + zoom);
    if (FComboZoom && FComboZoom->currentText() != zoom) {
        // Stops the box from announcing its new text, which would otherwise look like a zoom typed
        // by the user.
        const QSignalBlocker bloque(FComboZoom);
        FComboZoom->setEditText(zoom);
    }
}
