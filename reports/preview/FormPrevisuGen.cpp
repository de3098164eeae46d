/*
 * Shows reports in a preview window and sends them on to the printer, a PDF file, mail, filing,
 * the clipboard or a text file. The window holds either one active report or the list
 * FListeQuickReports; SetNumeroEtat makes a list entry active, prepares it and hands it to the
 * view, while a lone report is prepared on the first show. Page moves go through AllerPage, which
 * depends on FNbPages, so that count must be refreshed whenever the active report changes. Buttons
 * and keys that may fail run inside Executer, which logs and shows the error. Mail, filing and PDF
 * output share ExportQuickRepFichierPDF, which writes the whole list, or the lone report, into one
 * document.
 */
#include "reports/preview/FormPrevisuGen.h"

#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/output/QELMail.h"
#include "reports/output/SignOriel.h"
#include "reports/pdf/DocumentPDF.h"
#include "reports/pdf/QELPDF.h"
#include "reports/preview/BoutonsPrevisu.h"
#include "reports/preview/QRPreview.h"
#include "reports/quickrep/ApercuQR.h"
#include "reports/quickrep/ImpressionTexteQR.h"
#include "reports/quickrep/QELImpression.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/quickrep/TexteExportFilter.h"
#include "ui/macro/QELMacro.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/wait/Attente.h"

#include <QApplication>
#include <QPainter>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace reports {

namespace {

// Reads back a file in one go and decodes its bytes as ANSI text. A file that cannot be opened
// raises EExportTexte with the system's reason, so callers never go on with an empty text by
// mistake.
QString LireAnsi(const QString& Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EExportTexte(QStringLiteral("Impossible de relire \"%1\" : %2").arg(Fichier, f.errorString()));
    return AnsiDecoder(f.readAll());
}

// The kit's preview made here; the kit's form owns it, so it does not free itself.
std::unique_ptr<IFormPrevisuGen> CreerPourLeKit()
{
    return std::make_unique<TFormPrevisuGen>();
}

// A report the kit's text printer shows: the window owns it and frees itself.
void AfficherRapport(std::unique_ptr<TQuickRep> Rapport)
{
    auto* fenetre = new TFormPrevisuGen();
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    // The raw pointer is taken before the move, since Rapport is empty afterwards. Ownership and
    // active report must both be set before show(), because the first show event prepares and
    // displays the active report.
    TQuickRep* r = Rapport.get();
    fenetre->Posseder(std::move(Rapport));
    fenetre->SetQuickRepActif(r);
    fenetre->show();
}

} // namespace

TFormPrevisuGen::TFormPrevisuGen(QWidget* Parent) : TFicheMacro(Parent)
{
    setObjectName(QStringLiteral("FormPrevisuGen"));
    setWindowTitle(QStringLiteral("Prévisualisation"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    try {
        // The dialog is both a Qt child of this window and held by the member. The member is
        // destroyed before the QObject base deletes its children, so the dialog is freed once and
        // has left the child list by then.
        FFormChoixImpression = std::make_unique<TFormChoixImpression>(this);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Erreur lors de l'initialisation de l'imprimante (%1) !").arg(MessageDe(e)));
    }
    Construire();
    // Needs Construire to have run, because EBoutons touches the tool buttons and their bar. The
    // five utility buttons start hidden until a caller turns them on.
    for (int i = 1; i <= 5; ++i)
        EBoutons(i, false);
    // Not just a reset of the handler: it also tells the print dialog that filing is not available
    // yet, so FFormChoixImpression must exist by now.
    SetSurGEDClickEvnt(nullptr);
    resize(900, 1000);
}

TFormPrevisuGen::~TFormPrevisuGen()
{
    // The view forgets the reports before those the window owns go.
    FQRPreview->SetQRPrinter(nullptr);
}

// Plugs this window in at two places: the factory of the global ::TFormPrevisuGen, a different
// class from this one in namespace reports, and the report hook of TApercuQR. The first leaves
// ownership with the caller, the second makes a window that deletes itself on close.
void TFormPrevisuGen::Enregistrer()
{
    ::TFormPrevisuGen::EnregistrerFabrique(CreerPourLeKit);
    TApercuQR::Enregistrer(AfficherRapport);
}

// Undoes Enregistrer by storing empty functions in both hooks.
void TFormPrevisuGen::Desenregistrer()
{
    ::TFormPrevisuGen::EnregistrerFabrique({});
    TApercuQR::Enregistrer({});
}

// Builds the widgets and their connections by hand. It runs once, from the constructor, and must
// come before anything that uses the buttons, the fields or the view.
void TFormPrevisuGen::Construire()
{
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);

    FTitre = new QLabel(QStringLiteral("Prévisualisation"), this);
    FTitre->setObjectName(QStringLiteral("PanelTitre"));
    FTitre->setAlignment(Qt::AlignCenter);
    FTitre->setMargin(6);
    QFont police = FTitre->font();
    police.setBold(true);
    FTitre->setFont(police);
    principal->addWidget(FTitre);

    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("PanelOutils"));
    auto* outils = new QHBoxLayout(barre);
    outils->setContentsMargins(4, 2, 4, 2);
    FToolButtonPremier = BoutonOutil(barre, QStringLiteral("ToolButtonPremier"), QStringLiteral("Commun\\Premier"),
                                QStringLiteral("Premier (Shift + F7)"));
    FToolButtonPrecedent = BoutonOutil(barre, QStringLiteral("ToolButtonPrecedent"), QStringLiteral("Commun\\Precedent"),
                                  QStringLiteral("Précédent (F7)"));
    FToolButtonSuivant = BoutonOutil(barre, QStringLiteral("ToolButtonSuivant"), QStringLiteral("Commun\\Suivant"),
                                QStringLiteral("Suivant (F8)"));
    FToolButtonDernier = BoutonOutil(barre, QStringLiteral("ToolButtonDernier"), QStringLiteral("Commun\\Dernier"),
                                QStringLiteral("Dernier (Shift + F8)"));
    for (QToolButton* b : {FToolButtonPremier, FToolButtonPrecedent, FToolButtonSuivant, FToolButtonDernier})
        outils->addWidget(b);

    FToolBarUtil = new QWidget(barre);
    FToolBarUtil->setObjectName(QStringLiteral("ToolBarUtil"));
    auto* util = new QHBoxLayout(FToolBarUtil);
    util->setContentsMargins(4, 0, 4, 0);
    util->setSpacing(2);
    // The object names count from 1 while the array counts from 0: ToolButtonUtil1 sits in slot 0.
    // Size 28 and spacing 2 give the 30 pixels per button that EBoutons counts on.
    for (int i = 0; i < 5; ++i) {
        FToolButtonUtil[size_t(i)] =
            BoutonOutil(FToolBarUtil, QStringLiteral("ToolButtonUtil%1").arg(i + 1), QString(), QString());
        FToolButtonUtil[size_t(i)]->setFixedSize(28, 28);
        util->addWidget(FToolButtonUtil[size_t(i)]);
    }
    outils->addWidget(FToolBarUtil);
    outils->addStretch(1);

    outils->addWidget(new QLabel(QStringLiteral("Page"), barre));
    FEditPage = new QLineEdit(barre);
    FEditPage->setObjectName(QStringLiteral("EditPage"));
    FEditPage->setMaxLength(4);
    FEditPage->setFixedWidth(48);
    outils->addWidget(FEditPage);
    FLabelTotalPages = new QLabel(QStringLiteral("/ 0"), barre);
    FLabelTotalPages->setObjectName(QStringLiteral("LabelTotalPages"));
    outils->addWidget(FLabelTotalPages);
    outils->addSpacing(12);
    outils->addWidget(new QLabel(QStringLiteral("Document"), barre));
    FEditDoc = new QLineEdit(barre);
    FEditDoc->setObjectName(QStringLiteral("EditDoc"));
    FEditDoc->setMaxLength(4);
    FEditDoc->setFixedWidth(48);
    outils->addWidget(FEditDoc);
    FLabelTotalDocs = new QLabel(QStringLiteral("/ 1"), barre);
    FLabelTotalDocs->setObjectName(QStringLiteral("LabelTotalDocs"));
    outils->addWidget(FLabelTotalDocs);
    outils->addSpacing(12);

    FToolButtonAjuster = BoutonOutil(barre, QStringLiteral("ToolButtonAjuster"), QStringLiteral("Commun\\Zoom"),
                                QStringLiteral("Ajustement"));
    auto* menuAjuster = new QMenu(FToolButtonAjuster);
    menuAjuster->addAction(QStringLiteral("&Automatique"), this, &TFormPrevisuGen::ZoomAutomatique);
    menuAjuster->addAction(QStringLiteral("&Minimum"), this, &TFormPrevisuGen::ZoomMinimum);
    menuAjuster->addAction(QStringLiteral("&Maximum"), this, &TFormPrevisuGen::ZoomMaximum);
    FToolButtonAjuster->setMenu(menuAjuster);
    FToolButtonAjuster->setPopupMode(QToolButton::InstantPopup);
    FToolButtonZoom =
        BoutonOutil(barre, QStringLiteral("ToolButtonZoom"), QStringLiteral("Commun\\Zoom"), QStringLiteral("Zoom"));
    auto* menuZoom = new QMenu(FToolButtonZoom);
    menuZoom->addAction(QStringLiteral("Zoom a&vant (+)"), this, &TFormPrevisuGen::ZoomAvant);
    menuZoom->addAction(QStringLiteral("Zoom a&rrière (-)"), this, &TFormPrevisuGen::ZoomArriere);
    FToolButtonZoom->setMenu(menuZoom);
    FToolButtonZoom->setPopupMode(QToolButton::InstantPopup);
    FToolButtonCopier =
        BoutonOutil(barre, QStringLiteral("ToolButtonCopier"), QStringLiteral("Commun\\Copier"), QStringLiteral("Copier"));
    auto* menuCopier = new QMenu(FToolButtonCopier);
    menuCopier->addAction(QStringLiteral("Copier dans le presse-papier..."), this,
                          [this] { Executer([this] { CopierTexte(); }); });
    menuCopier->addAction(QStringLiteral("Copier l'image de la page..."), this,
                          [this] { Executer([this] { CopierImagePage(); }); });
    menuCopier->addAction(QStringLiteral("Exporter dans un fichier texte..."), this, [this] {
        Executer([this] {
            const QString f = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Fichier Texte (*.txt)"));
            if (!f.isEmpty())
                ExporterTexte(f);
        });
    });
    FToolButtonCopier->setMenu(menuCopier);
    // Unlike the two zoom menus, which open on any click, this button has two parts: its body
    // copies the text at once through the clicked signal, and its arrow opens the menu.
    FToolButtonCopier->setPopupMode(QToolButton::MenuButtonPopup);
    FToolButtonImprimer = BoutonOutil(barre, QStringLiteral("ToolButtonImprimer"), QStringLiteral("Commun\\Imprimer"),
                                 QStringLiteral("Imprimer (Ctrl+P)"));
    FToolButtonFermer = BoutonOutil(barre, QStringLiteral("ToolButtonFermer"), QStringLiteral("Commun\\Quitter"),
                               QStringLiteral("Fermer (Esc)"));
    for (QToolButton* b : {FToolButtonAjuster, FToolButtonZoom, FToolButtonCopier, FToolButtonImprimer, FToolButtonFermer})
        outils->addWidget(b);
    principal->addWidget(barre);

    FQRPreview = new TQRPreview(this);
    FQRPreview->SurClic = [this](Qt::MouseButton b) { CliquerPage(b); };
    principal->addWidget(FQRPreview, 1);

    auto* etat = new QStatusBar(this);
    etat->setObjectName(QStringLiteral("StatusBar"));
    etat->setSizeGripEnabled(false);
    FPanneau1 = new QLabel(etat);
    FPanneau1->setFixedWidth(100);
    FPanneau1->setAlignment(Qt::AlignCenter);
    FPanneau2 = new QLabel(etat);
    FPanneau2->setMinimumWidth(50);
    etat->addWidget(FPanneau1);
    etat->addWidget(FPanneau2, 1);
    principal->addWidget(etat);

    // The actions are wrapped in Executer because an exception must not travel through Qt's event
    // loop.
    connect(FToolButtonPremier, &QToolButton::clicked, this, [this] { Executer([this] { Premier(); }); });
    connect(FToolButtonPrecedent, &QToolButton::clicked, this, [this] { Executer([this] { Precedent(); }); });
    connect(FToolButtonSuivant, &QToolButton::clicked, this, [this] { Executer([this] { Suivant(); }); });
    connect(FToolButtonDernier, &QToolButton::clicked, this, [this] { Executer([this] { Dernier(); }); });
    connect(FToolButtonCopier, &QToolButton::clicked, this, [this] { Executer([this] { CopierTexte(); }); });
    connect(FToolButtonImprimer, &QToolButton::clicked, this, [this] { Executer([this] { Imprimer(); }); });
    connect(FToolButtonFermer, &QToolButton::clicked, this, &TFormPrevisuGen::Fermer);
    connect(FEditPage, &QLineEdit::editingFinished, this, [this] { Executer([this] { ValiderPage(); }); });
    connect(FEditDoc, &QLineEdit::editingFinished, this, [this] { Executer([this] { ValiderDocument(); }); });
    // The filter sees the keys of both fields before the fields do, which lets ToucheChamp turn
    // them into navigation, zoom and print commands.
    FEditPage->installEventFilter(this);
    FEditDoc->installEventFilter(this);
    FQRPreview->viewport()->installEventFilter(this);
}

// ---- Properties --------------------------------------------------------------

bool TFormPrevisuGen::LBoutons(int Index) const
{
    // Index counts from 1 to 5, as in the button names; anything else raises ERangeError before
    // the array is touched.
    if (Index < 1 || Index > 5)
        throw ERangeError(QStringLiteral("Bouton %1 hors de 1..5").arg(Index));
    return FBoutons[size_t(Index - 1)];
}

// Shows or hides one utility button, Index 1 to 5, then resizes the bar to fit those still
// visible, so that hidden buttons leave no gap in the tool bar.
void TFormPrevisuGen::EBoutons(int Index, bool Valeur)
{
    if (Index < 1 || Index > 5)
        throw ERangeError(QStringLiteral("Bouton %1 hors de 1..5").arg(Index));
    FBoutons[size_t(Index - 1)] = Valeur;
    FToolButtonUtil[size_t(Index - 1)]->setVisible(Valeur);
    const int visibles = int(std::count(FBoutons.begin(), FBoutons.end(), true));
    // Each button takes 28 pixels plus 2 of spacing, and the two side margins take 4 each. Two
    // visible buttons give 30 * 2 + 8 = 68 pixels; none gives 8.
    FToolBarUtil->setFixedWidth(30 * visibles + 8);
}

QToolButton* TFormPrevisuGen::ToolButtonUtil(int Index) const
{
    if (Index < 1 || Index > 5)
        throw ERangeError(QStringLiteral("Bouton %1 hors de 1..5").arg(Index));
    return FToolButtonUtil[size_t(Index - 1)];
}

void TFormPrevisuGen::SetSurGEDClickEvnt(TSurGEDClickEvnt Valeur)
{
    FSurGEDClick = std::move(Valeur);
    // The member is tested, not the parameter, which has just been moved from. The print dialog
    // thus offers filing exactly when a handler is set.
    FFormChoixImpression->SetGEDDisponible(bool(FSurGEDClick));
}

// Only changes the active report and the caption; it neither prepares the report nor refreshes the
// view. The window does not take ownership: a report it must keep alive goes through Posseder. A
// null report or an empty title gives the default caption.
void TFormPrevisuGen::SetQuickRepActif(TQuickRep* Rapport)
{
    FQuickRepActif = Rapport;
    const QString titre = Rapport != nullptr ? Rapport->Titre() : QString();
    setWindowTitle(titre.isEmpty() ? QStringLiteral("Prévisualisation") : titre);
    FTitre->setText(windowTitle());
}

// Keeps the report alive as long as the window. Reports are added and not replaced, so earlier
// ones remain valid while the view or the active pointer may still refer to them.
void TFormPrevisuGen::Posseder(std::unique_ptr<TQuickRep> Rapport)
{
    FRapportsPossedes.push_back(std::move(Rapport));
}

void TFormPrevisuGen::SetSurGEDClick(std::function<void()> Gestionnaire)
{
    // An empty function must not be wrapped: the lambda around it would count as a set handler,
    // filing would be announced as available, and the call would then throw.
    if (!Gestionnaire) {
        SetSurGEDClickEvnt(nullptr);
        return;
    }
    SetSurGEDClickEvnt([Gestionnaire](TFormPrevisuGen&, const QString&, TChoixUtilImpressions, bool) { Gestionnaire(); });
}

void TFormPrevisuGen::SetSurMailClick(std::function<void()> Gestionnaire)
{
    // An empty function clears the member so that SortieEMail falls back to MAPI. Wrapped in the
    // lambda, it would look like a real handler and throw when called.
    if (!Gestionnaire) {
        FSurMailClick = nullptr;
        return;
    }
    FSurMailClick = [Gestionnaire](TFormPrevisuGen&, const QString&, const QString&) { Gestionnaire(); };
}

// Accepts any kit object. A TQuickRep is used as it is and stays the caller's; a TQRTexte is
// turned into a new report that this window owns. For any other object, or null, the active report
// stays unchanged and only the caption is set.
void TFormPrevisuGen::SetQuickRepActif(QObject* Rapport, const QString& TitreRapport)
{
    if (auto* r = qobject_cast<TQuickRep*>(Rapport)) {
        SetQuickRepActif(r);
    } else if (auto* texte = dynamic_cast<TQRTexte*>(Rapport)) {
        // The kit's text list becomes the fixed-layout text report.
        std::unique_ptr<TQuickRep> r2 = TFormQRTexte::Creer(texte->Titre(), texte->Donnees());
        TQuickRep* brut = r2.get();
        Posseder(std::move(r2));
        SetQuickRepActif(brut);
    }
    // Comes last on purpose: the other SetQuickRepActif has just put the report's own title in the
    // caption, and the title asked for by the caller must win.
    setWindowTitle(::TFormPrevisuGen::CaptionPour(TitreRapport));
    FTitre->setText(windowTitle());
}

void TFormPrevisuGen::Show()
{
    show();
    raise();
}

// ---- Showing and loading ---------------------------------------------------------

void TFormPrevisuGen::showEvent(QShowEvent* Event)
{
    TFicheMacro::showEvent(Event);
    // Loading belongs to the first show only; hiding and showing the window again keeps the page
    // and the report as they were.
    if (!FPremierAffichage)
        return;
    // Cleared before the work starts, so a show event that arrives while a report is being
    // prepared does not start a second load.
    FPremierAffichage = false;
    Executer([this] {
        if (!FListeQuickReports.isEmpty()) {
            FLabelTotalDocs->setText(QStringLiteral("/ %1").arg(FListeQuickReports.size()));
            // SetNumeroEtat ignores a call for the number already active. With -1 first, document
            // 0 is loaded even if the number was 0, and since 0 is not below -1 the view opens on
            // page 1 and not on the last page.
            FNumeroEtat = -1;
            SetNumeroEtat(0);
        } else {
            FEditDoc->setText(QStringLiteral("1"));
            FLabelTotalDocs->setText(QStringLiteral("/ 1"));
            if (FQuickRepActif) {
                // A lone report that is already prepared is shown as it stands, whereas
                // SetNumeroEtat prepares a list entry each time it becomes active.
                if (!FQuickRepActif->Prepare())
                    PreparerRapport(*FQuickRepActif, QStringLiteral("Préparation de l'état..."));
                FNbPages = FQuickRepActif->NbPages();
                FQRPreview->SetQRPrinter(FQuickRepActif);
            }
            AfficherTotaux();
        }
        FEditDoc->setEnabled(!FListeQuickReports.isEmpty());
        // Must follow the update of FNbPages, since AllerPage refuses any page beyond it. With no
        // report or no pages the call has no effect.
        AllerPage(1);
        if (FEditDoc->isEnabled())
            FEditDoc->setFocus();
        else
            FEditPage->setFocus();
    });
}

void TFormPrevisuGen::AfficherTotaux()
{
    FLabelTotalPages->setText(QStringLiteral("/ %1").arg(FNbPages));
}

// Marks the start and the end of a preparation. While it lasts, copying and printing are disabled
// and FEnChargement makes Imprimer refuse. At the end the status panels are emptied and, if
// GererMacros() is false, the macro is run.
void TFormPrevisuGen::Chargement(bool EnCours)
{
    FEnChargement = EnCours;
    FToolButtonImprimer->setEnabled(!EnCours);
    FToolButtonCopier->setEnabled(!EnCours);
    if (EnCours) {
        FPanneau1->setText(QStringLiteral("0 %"));
        FPanneau2->setText(QStringLiteral("Chargement de l'édition ..."));
        return;
    }
    FPanneau1->clear();
    FPanneau2->clear();
    if (!GererMacros())
        ExecuterMacro();
}

// Prepares the report inside a wait box and keeps the page total up to date as pages are made.
// Callers must read NbPages() again afterwards and give the report to the view themselves.
void TFormPrevisuGen::PreparerRapport(TQuickRep& Rapport, const QString& Texte)
{
    Chargement(true);
    // A guard, so that the buttons come back even if the preparation throws. Guards run in reverse
    // order: the signal is disconnected first, then loading ends.
    const auto fin = qScopeGuard([this] { Chargement(false); });
    // The pages and the total follow the report as it is made.
    const QMetaObject::Connection suivi = connect(&Rapport, &TQuickRep::PageCreee, this, [this](int Numero) {
        FNbPages = Numero;
        AfficherTotaux();
        FPanneau1->setText(QStringLiteral("%1 p.").arg(Numero));
    });
    // Without this the report would stay connected after loading: a later preparation, for
    // printing say, would change FNbPages behind the view's back, and each new load would add one
    // more connection.
    const auto deconnecter = qScopeGuard([suivi] { QObject::disconnect(suivi); });
    TAttente attente;
    attente.SetTitre(QStringLiteral("Patientez..."));
    attente.SetTexte(Texte);
    attente.SurTraitement = [&Rapport](TAttente*) { Rapport.Preparer(); };
    attente.Executer();
    FPanneau1->setText(QStringLiteral("100 %"));
}

// Makes the list entry at this zero-based index active, prepares it and shows it. This is the one
// way to change document, used by navigation, by the document field and by the PDF export.
void TFormPrevisuGen::SetNumeroEtat(int Valeur)
{
    // Asking for the current document, or for one outside the list, does nothing; an empty list
    // therefore refuses every index.
    if (Valeur == FNumeroEtat || Valeur < 0 || Valeur >= FListeQuickReports.size())
        return;
    // Kept to know the direction of the move, which decides the page shown at the end.
    const int precedent = FNumeroEtat;
    FNumeroEtat = Valeur;
    FEditDoc->setText(QString::number(Valeur + 1));
    FQuickRepActif = FListeQuickReports.at(Valeur);
    TQuickRep& rapport = *FQuickRepActif;
    // The handler is called before the preparation, so whatever it changes on the report is taken
    // into account in the pages.
    if (SurAvantImprimerEtat)
        SurAvantImprimerEtat(Valeur, rapport);
    PreparerRapport(rapport, QStringLiteral("Préparation de l'état n°%1...").arg(Valeur + 1));
    FNbPages = rapport.NbPages();
    AfficherTotaux();
    FQRPreview->SetQRPrinter(&rapport);
    FQRPreview->SetZoom(100);
    // Going back opens the last page, going forward the first, so the list reads as one long
    // document. From index 2 to index 1 with 7 pages, page 7 is shown; from 1 to 2, page 1.
    AllerPage(Valeur < precedent ? FNbPages : 1);
}

// ---- Navigation --------------------------------------------------------------------

void TFormPrevisuGen::AllerPage(int Page)
{
    // An impossible page is ignored without a message and the view stays put. With FNbPages at 0
    // no page is accepted, not even 1.
    if (Page > FNbPages || Page < 1)
        return;
    FQRPreview->SetPageNumber(Page);
    FEditPage->setText(QString::number(Page));
    FQRPreview->UpdateImage();
}

// Goes back one page; from the first page it steps to the previous document, where SetNumeroEtat
// opens the last page. At the very start it does nothing.
void TFormPrevisuGen::Precedent()
{
    const int page = FQRPreview->PageNumber();
    if (page > 1)
        AllerPage(page - 1);
    else if (!FListeQuickReports.isEmpty() && FNumeroEtat > 0)
        SetNumeroEtat(FNumeroEtat - 1);
}

// The mirror of Precedent: past the last page it opens the next document on page 1, and at the end
// of the last document it does nothing.
void TFormPrevisuGen::Suivant()
{
    const int page = FQRPreview->PageNumber();
    if (page < FNbPages)
        AllerPage(page + 1);
    else if (!FListeQuickReports.isEmpty() && FNumeroEtat < FListeQuickReports.size() - 1)
        SetNumeroEtat(FNumeroEtat + 1);
}

void TFormPrevisuGen::Premier()
{
    if (!FListeQuickReports.isEmpty())
        SetNumeroEtat(0);
    // Still needed after SetNumeroEtat(0): coming from a later document, that call counts as going
    // back and stops on the last page. If document 0 was already active, it did nothing and the
    // page may be any.
    if (FQRPreview->PageNumber() != 1)
        AllerPage(1);
}

void TFormPrevisuGen::Dernier()
{
    if (!FListeQuickReports.isEmpty())
        SetNumeroEtat(int(FListeQuickReports.size()) - 1);
    // SetNumeroEtat opens a document reached by going forward on page 1, so the move to its last
    // page is made here.
    if (FQRPreview->PageNumber() != FNbPages)
        AllerPage(FNbPages);
}

// Applies the number typed in the page field. Text that is not an integer resets the field to 1
// and warns, without moving the view; a number out of range is brought back to the nearest page.
void TFormPrevisuGen::ValiderPage()
{
    bool ok = false;
    int page = FEditPage->text().trimmed().toInt(&ok);
    if (!ok) {
        FEditPage->setText(QStringLiteral("1"));
        QelMessageDlg::Afficher(QStringLiteral("Entier incorrect !"), mtWarning, mbOK);
        return;
    }
    // The upper bound comes first, then the lower. With 5 pages, 12 becomes 5 and 0 becomes 1.
    // With no pages, 3 becomes 0 and then 1, which AllerPage ignores, so the field is filled here
    // and not left to that call.
    if (page > FNbPages)
        page = FNbPages;
    if (page <= 0)
        page = 1;
    FEditPage->setText(QString::number(page));
    AllerPage(page);
}

// Same rules as ValiderPage, for the document field. The number typed counts from 1 and the index
// from 0: typing 3 calls SetNumeroEtat(2). Without a list there is nothing to choose.
void TFormPrevisuGen::ValiderDocument()
{
    if (FListeQuickReports.isEmpty())
        return;
    bool ok = false;
    int numero = FEditDoc->text().trimmed().toInt(&ok);
    if (!ok) {
        FEditDoc->setText(QStringLiteral("1"));
        QelMessageDlg::Afficher(QStringLiteral("Entier incorrect !"), mtWarning, mbOK);
        return;
    }
    if (numero > FListeQuickReports.size())
        numero = int(FListeQuickReports.size());
    if (numero <= 0)
        numero = 1;
    FEditDoc->setText(QString::number(numero));
    SetNumeroEtat(numero - 1);
}

void TFormPrevisuGen::ZoomAutomatique()
{
    FQRPreview->ZoomToWidth();
}

void TFormPrevisuGen::ZoomMinimum()
{
    FQRPreview->SetZoom(ZoomMin);
}

void TFormPrevisuGen::ZoomMaximum()
{
    FQRPreview->SetZoom(ZoomMax);
}

void TFormPrevisuGen::ZoomAvant()
{
    // The last step is shortened so that the zoom stops exactly at ZoomMax; ZoomArriere does the
    // same at ZoomMin.
    if (FQRPreview->Zoom() < ZoomMax)
        FQRPreview->SetZoom(std::min(ZoomMax, FQRPreview->Zoom() + PasZoom));
}

void TFormPrevisuGen::ZoomArriere()
{
    if (FQRPreview->Zoom() > ZoomMin)
        FQRPreview->SetZoom(std::max(ZoomMin, FQRPreview->Zoom() - PasZoom));
}

// A left click enlarges by one step and a right click reduces by one. The current zoom is first
// brought within ZoomMin and ZoomMax, because fitting to the width may have left it outside; any
// other button only applies that correction.
void TFormPrevisuGen::CliquerPage(Qt::MouseButton Bouton)
{
    const int zoom = std::clamp(FQRPreview->Zoom(), ZoomMin, ZoomMax);
    if (Bouton == Qt::LeftButton)
        FQRPreview->SetZoom(zoom + PasZoom);
    else if (Bouton == Qt::RightButton)
        FQRPreview->SetZoom(zoom - PasZoom);
    else
        FQRPreview->SetZoom(zoom);
}

// ---- Keys ------------------------------------------------------------------------

bool TFormPrevisuGen::eventFilter(QObject* Objet, QEvent* Event)
{
    // The wheel goes straight to the view, without passing through the base class filter.
    if (Objet == FQRPreview->viewport() && Event->type() == QEvent::Wheel)
        return false;
    auto* champ = qobject_cast<QLineEdit*>(Objet);
    if (champ == nullptr || (champ != FEditPage && champ != FEditDoc))
        return TFicheMacro::eventFilter(Objet, Event);
    // Entering the field shows the page on display again, which replaces a number typed earlier
    // but not applied.
    if (Event->type() == QEvent::FocusIn && champ == FEditPage && FQRPreview->PageNumber() > 0)
        FEditPage->setText(QString::number(FQRPreview->PageNumber()));
    if (Event->type() == QEvent::KeyPress)
        return ToucheChamp(champ, static_cast<QKeyEvent*>(Event));
    return TFicheMacro::eventFilter(Objet, Event);
}

// Decides what a key does in the page and document fields. Returning true means the key is used up
// and the field never sees it; false lets the field handle it. Arrows, Home and End therefore
// scroll the view and do not move the text cursor.
bool TFormPrevisuGen::ToucheChamp(QLineEdit* Champ, QKeyEvent* Touche)
{
    const bool maj = Touche->modifiers().testFlag(Qt::ShiftModifier);
    switch (Touche->key()) {
    case Qt::Key_PageUp: FQRPreview->Defiler(Qt::Vertical, -4); return true;
    case Qt::Key_PageDown: FQRPreview->Defiler(Qt::Vertical, 4); return true;
    case Qt::Key_Home: FQRPreview->DefilerExtremite(false); return true;
    case Qt::Key_End: FQRPreview->DefilerExtremite(true); return true;
    case Qt::Key_Up: FQRPreview->Defiler(Qt::Vertical, -1); return true;
    case Qt::Key_Down: FQRPreview->Defiler(Qt::Vertical, 1); return true;
    case Qt::Key_Left: FQRPreview->Defiler(Qt::Horizontal, -1); return true;
    case Qt::Key_Right: FQRPreview->Defiler(Qt::Horizontal, 1); return true;
    case Qt::Key_F7: Executer([this, maj] { maj ? Premier() : Precedent(); }); return true;
    case Qt::Key_F8: Executer([this, maj] { maj ? Dernier() : Suivant(); }); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is consumed here, so the field does not also report the end of editing for it
        // and the number is applied once per key press.
        Executer([this, Champ] { Champ == FEditPage ? ValiderPage() : ValiderDocument(); });
        return true;
    case Qt::Key_Escape: FToolButtonFermer->click(); return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return false;
    default: break;
    }
    if (Touche->key() == Qt::Key_P && Touche->modifiers().testFlag(Qt::ControlModifier)) {
        // During loading the button is disabled and nothing is printed, but the key is still
        // consumed.
        if (FToolButtonImprimer->isEnabled())
            FToolButtonImprimer->click();
        return true;
    }
    const QString texte = Touche->text();
    if (texte == QStringLiteral("+")) {
        ZoomAvant();
        return true;
    }
    if (texte == QStringLiteral("-")) {
        ZoomArriere();
        return true;
    }
    // Digits are typed; every other character is dropped.
    return !(texte.size() == 1 && texte.at(0).isDigit());
}

// ---- Printing ----------------------------------------------------------------------

int TFormPrevisuGen::ExecuterChoix()
{
    return FFormChoixImpression->exec();
}

// Asks for the outputs wanted and runs them in turn: printer, mail, PDF, filing. One call may do
// several. An exception in one output stops those that follow.
void TFormPrevisuGen::Imprimer()
{
    if (FEnChargement) {
        QelMessageDlg::Afficher(QStringLiteral("Impression impossible, l'édition est en cours de chargement !"), mtWarning,
                                mbOK);
        return;
    }
    if (!FQuickRepActif)
        return;
    TFormChoixImpression& choix = *FFormChoixImpression;
    choix.SetNomDocument(FQuickRepActif->Titre());
    const QString titre = FQuickRepActif->Titre();
    // The name typed in the dialog becomes the report's title only for these outputs. The guard
    // puts the old one back on every way out, including cancel and exceptions, and the QPointer
    // skips this if the report has been destroyed meanwhile.
    QPointer<TQuickRep> rapport = FQuickRepActif;
    const auto restaurer = qScopeGuard([rapport, titre] {
        if (rapport)
            rapport->SetTitre(titre);
    });
    TDialogueImpression& dialogue = choix.PrintDialog();
    dialogue.PlageChoisie = false;
    // A page range applies only to the first document, as SortieImpression gives it to index 0. It
    // is therefore offered for a lone report or while document 0 is shown, when FNbPages is that
    // document's own count.
    if (!FListeQuickReports.isEmpty() && FNumeroEtat > 0) {
        dialogue.PlageAutorisee = false;
        dialogue.AvertirEcrasement = true;
    } else {
        dialogue.PlageAutorisee = true;
        dialogue.MinPage = 1;
        dialogue.MaxPage = FNbPages;
        dialogue.De = 1;
        dialogue.A = FNbPages;
    }
    ExecuterChoix();
    FQuickRepActif->SetTitre(choix.NomDocument());
    const TChoixUtilImpressions c = choix.ChoixUtilImpression();
    if (c == TChoixUtilImpressions{cuiAucun})
        return;
    if (c.Contient(cuiImprimer)) {
        if (dialogue.PlageChoisie)
            SortieImpression(dialogue.De, dialogue.A);
        else
            SortieImpression(0, 0);
    }
    const bool certifier = choix.Certifier();
    if (c.Contient(cuiEMail))
        SortieEMail(certifier);
    if (c.Contient(cuiPDF))
        SortiePDF(certifier);
    if (c.Contient(cuiGEDAuto) || c.Contient(cuiGEDManuelle) || c.Contient(cuiGEDParam))
        SortieGED(c, certifier);
}

// Prints the whole list, or the active report when there is no list. De and A both at 0 mean that
// no range was chosen.
void TFormPrevisuGen::SortieImpression(int De, int A)
{
    const QPrinter& imprimante = FFormChoixImpression->PrintDialog().Imprimante;
    try {
        if (!FListeQuickReports.isEmpty()) {
            const bool plage = De > 0 && A > 0;
            for (int i = 0; i < FListeQuickReports.size(); ++i) {
                TQuickRep& rapport = *FListeQuickReports.at(i);
                const QString titre = rapport.Titre();
                const auto restaurer = qScopeGuard([&rapport, titre] { rapport.SetTitre(titre); });
                // With several reports, each is numbered for its print job: the second one, titled
                // "Facture", goes out as "Facture (2)". The guard above restores the title at the
                // end of each turn, even on failure.
                if (FListeQuickReports.size() > 1)
                    rapport.SetTitre(QStringLiteral("%1 (%2)").arg(titre).arg(i + 1));
                if (SurAvantImprimerEtat)
                    SurAvantImprimerEtat(i, rapport);
                int de = 0;
                int a = 0;
                if (i == 0 && plage) {
                    de = De;
                    a = A;
                }
                if (!rapport.Prepare())
                    rapport.Preparer();
                QELImpression::TransfererParamImpression(imprimante, rapport);
                rapport.Imprimer(de, a);
                // A range concerns the first document only, so the others are not printed at all.
                if (plage)
                    break;
            }
            return;
        }
        if (!FQuickRepActif)
            return;
        if (!FQuickRepActif->Prepare())
            FQuickRepActif->Preparer();
        QELImpression::TransfererParamImpression(imprimante, *FQuickRepActif);
        FQuickRepActif->Imprimer(De, A);
    } catch (const EAbort&) {
        // A deliberate abort passes through without an error box; Executer then absorbs it
        // silently.
        throw;
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(QStringLiteral("Erreur lors de l'impression : \"%1\"").arg(MessageDe(e)), mtError, mbOK);
        // The message has been shown here with its printing context. The flag tells Executer to
        // log the rethrown error without showing a second box.
        FErreurAffichee = true;
        throw;
    }
}

// ---- PDF, mail, filing ---------------------------------------------------------------

bool TFormPrevisuGen::SortiePDF(bool Certifier)
{
    if (!FQuickRepActif)
        return false;
    const QString motDePasse = FFormChoixImpression->MotDePasse();
    QString fichier;
    // A running macro may name the file itself. In that case there is no question about replacing
    // it and the PDF is not opened afterwards, so the macro is not held up.
    if (MacroEnCours() && LireInstructionMacro(QStringLiteral("IMPRIMERPDF"), fichier) && !fichier.isEmpty()) {
        fichier.replace(QStringLiteral("#TITREETAT"), FQuickRepActif->Titre());
        // Done after the title is inserted, so that its slashes are replaced too: "#TITREETAT.pdf"
        // with the title "Bilan 01/02" gives "Bilan 01-02.pdf". Left in place, they would be read
        // as folders.
        fichier.replace(u'/', u'-');
        return ExportQuickRepFichierPDF(motDePasse, fichier, Certifier, false);
    }
    const QString chemin = Trim(FFormChoixImpression->CheminNomDuPDF());
    // Only the file name has its forbidden characters removed; the folder part is kept as entered,
    // since its separators must survive.
    fichier = IncludeTrailingPathDelimiter(ExtractFileDir(chemin))
        + QELFichier::SupprimerCaracteresInterdit(ExtractFileName(chemin));
    if (FileExists(fichier)
        && QelMessageDlg::Afficher(QStringLiteral("Le fichier \"%1\" existe déjà !\r\nVoulez-vous le remplacer ?").arg(fichier),
                                   mtConfirmation, mbYesNo)
            != mrYes)
        return false;
    return ExportQuickRepFichierPDF(motDePasse, fichier, Certifier, true);
}

// Writes the PDF to the temporary folder, then gives it to the mail handler, or to MAPI if none is
// set. A failed export or seal returns false before any mail is prepared.
bool TFormPrevisuGen::SortieEMail(bool Certifier)
{
    if (!FQuickRepActif)
        return false;
    const QString nom = QELFichier::SupprimerCaracteresInterdit(FQuickRepActif->Titre());
    // A title with nothing left after the cleanup would give a file called only ".pdf", hence the
    // fallback "EMail.pdf".
    const QString fichier = RepertoireTemporaire() + (nom.isEmpty() ? QStringLiteral("EMail") : nom) + QStringLiteral(".pdf");
    if (!ExportQuickRepFichierPDF(FFormChoixImpression->MotDePasse(), fichier, Certifier, false))
        return false;
    if (FSurMailClick) {
        FSurMailClick(*this, FAdresseEMailDest, fichier);
        return true;
    }
    return TQELMail::EnvoyerEditionMAPI(FAdresseEMailDest, fichier);
}

// Writes the PDF under a fixed temporary name and passes it to the filing handler, together with
// the choice, so the handler can tell automatic, manual and configured filing apart.
bool TFormPrevisuGen::SortieGED(TChoixUtilImpressions Choix, bool Certifier)
{
    const QString fichier = RepertoireTemporaire() + QStringLiteral("GED.PDF");
    if (!ExportQuickRepFichierPDF(FFormChoixImpression->MotDePasse(), fichier, Certifier, false))
        return false;
    if (FSurGEDClick)
        FSurGEDClick(*this, fichier, Choix, Certifier);
    return true;
}

// Adds the report's pages to the document, preparing the report first if needed. Calling it again
// with another report continues the same PDF.
void TFormPrevisuGen::EcrirePages(TQuickRep& Rapport, TDocumentPDF& Document)
{
    if (!Rapport.Prepare())
        Rapport.Preparer();
    for (int i = 0; i < Rapport.NbPages(); ++i) {
        const TPageQR& page = Rapport.Page(i);
        // The first page of the document opens it and the others are appended. Each page brings
        // its own layout, so reports of different formats can follow one another.
        QPainter& p = Document.Commence() ? Document.NouvellePage(page.Mise) : Document.Commencer(page.Mise);
        page.Dessiner(p);
    }
}

bool TFormPrevisuGen::ExportQuickRepFichierPDF(const QString& MotDePasse, const QString& Fichier, bool Certifier,
                                               bool GererOuvrirPDF)
{
    // An active report is required even when a list is set, because its title becomes the title of
    // the whole PDF.
    if (!FQuickRepActif)
        return false;
    bool resultat = true;
    // A password of blanks is no password: the file opens as any other.
    const QString motDePasse = MotDePasse.trimmed();
    const QString fichier = PathToNative(Fichier);
    TOptionsPDF options = QELPDF::Options(motDePasse);
    options.Titre = FQuickRepActif->Titre();
    options.Date = QDateTime::currentDateTime();
    {
        // The document lives in its own block so that it is finished and destroyed before the file
        // is sealed or opened below.
        TDocumentPDF document(fichier, options);
        if (!FListeQuickReports.isEmpty()) {
            const int avant = FNumeroEtat;
            for (int i = 0; i < FListeQuickReports.size(); ++i) {
                // Each report is made active in turn, so its SurAvantImprimerEtat handler and its
                // preparation run as they do on screen. The one already active is skipped by
                // SetNumeroEtat and written as it stands.
                SetNumeroEtat(i);
                EcrirePages(*FQuickRepActif, document);
            }
            // Brings the preview back to the document shown before the export. The page is not
            // remembered: SetNumeroEtat picks the first or the last, according to the direction.
            // An earlier value of -1 is ignored.
            SetNumeroEtat(avant);
        } else {
            EcrirePages(*FQuickRepActif, document);
        }
        document.Terminer();
    }
    // Sealing works on the finished file and its outcome becomes the result of the export; without
    // it, reaching this point counts as success.
    if (Certifier)
        resultat = ScellerDocumentPDF(fichier, QELPDF::MotDePasseProprietaire(), motDePasse);
    if (GererOuvrirPDF && FFormChoixImpression->OuvrirPDF())
        QELExecuter::LancePrg(fichier, {}, false);
    return resultat;
}

// ---- Text and picture -----------------------------------------------------------------

void TFormPrevisuGen::ExporterDansFichier(const QString& Fichier)
{
    if (!FQuickRepActif)
        throw EExportTexte(QStringLiteral("Aucun état à exporter"));
    // The filter is local, so it has been destroyed by the time callers read the file back.
    TTexteExportFilter filtre(Fichier);
    FQuickRepActif->Exporter(filtre);
}

// Goes through a temporary file because the report can only write to an export filter. Semicolons
// become tabs, so that a spreadsheet splits the pasted text into cells.
void TFormPrevisuGen::CopierTexte()
{
    const QString fichier = RepertoireTemporaire() + QStringLiteral("export.csv");
    ExporterDansFichier(fichier);
    QString texte = LireAnsi(fichier);
    texte.replace(u';', u'\t');
    QApplication::clipboard()->setText(texte);
}

void TFormPrevisuGen::CopierImagePage()
{
    const QImage image = FQRPreview->ImagePage();
    // A null image, when there is no page to copy, leaves the clipboard as it was.
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
}

// Exports to the chosen file, reads it all back, turns semicolons into tabs and writes it again in
// ANSI.
void TFormPrevisuGen::ExporterTexte(const QString& Fichier)
{
    const QString fichier = PathToNative(Fichier);
    ExporterDansFichier(fichier);
    QString texte = LireAnsi(fichier);
    texte.replace(u';', u'\t');
    // QSaveFile writes beside the target and replaces it only on commit. If a write fails, the
    // file keeps the first export, still with semicolons.
    QSaveFile f(fichier);
    const QByteArray octets = AnsiEncoder(texte);
    // The tests run in order and stop at the first failure, so commit is reached only when every
    // byte was accepted.
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
        throw EExportTexte(QStringLiteral("Impossible d'écrire \"%1\" : %2").arg(fichier, f.errorString()));
    QelMessageDlg::Afficher(QStringLiteral("Export terminé !"), mtInformation, mbOK);
}

// ---- Closing -------------------------------------------------------------------------

void TFormPrevisuGen::Fermer()
{
    // A running macro ends the window through accept(); otherwise close() is used, and closeEvent
    // may still refuse.
    if (MacroEnCours())
        accept();
    else
        close();
    if (FQuickRepActif)
        FQuickRepActif->SetTitre(windowTitle());
}

void TFormPrevisuGen::closeEvent(QCloseEvent* Event)
{
    // The handler is optional; when it answers false the window stays open and the base class does
    // not see the event.
    if (FOnCloseQuery && !FOnCloseQuery()) {
        Event->ignore();
        return;
    }
    TFicheMacro::closeEvent(Event);
}

// Runs an action on behalf of a Qt handler. EAbort ends it quietly; other standard exceptions are
// logged, then shown unless the action has already done so and set FErreurAffichee.
void TFormPrevisuGen::Executer(const std::function<void()>& Action)
{
    // Nothing may leave a Qt handler: a failure is shown here, once.
    FErreurAffichee = false;
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("Prévisualisation : ") + MessageDe(e));
        if (!FErreurAffichee)
            QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
    FErreurAffichee = false;
}

// Exports one report without showing a window: the form on the stack serves only for its export
// code and its print dialog's password. The report stays the caller's. The list is empty, so only
// this report is written, neither sealed nor opened.
bool ExporterQuickRepPDF(TQuickRep& QuickRep, const QString& Fichier)
{
    TFormPrevisuGen fenetre;
    if (!QuickRep.Prepare())
        QuickRep.Preparer();
    fenetre.SetQuickRepActif(&QuickRep);
    return fenetre.ExportQuickRepFichierPDF(fenetre.FormChoixImpression()->MotDePasse(), Fichier, false, false);
}

} // namespace reports
