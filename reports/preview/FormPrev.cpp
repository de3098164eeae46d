// The preview window: its controls, options, showing and placement, and the
// keys it sees before its controls.
#include "reports/preview/FormPrev.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/Preview.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/BoutonsPrevisu.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/preview/FormChoixTampon.h"
#include "reports/preview/GrilleEtiquettes.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/wait/QELProgressBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using reports::BoutonOutil;
using reports::LegendesAdaptables;

// The build order matters: FFormChoixEtats is created first, Construire creates the widgets, and
// Connecter then dereferences them. If FFormChoixEtats fails, its error is rethrown with a printer
// message. The constructor then ends by exception, so the destructor body does not run.
TFormPrev::TFormPrev(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormPrev"));
    setWindowTitle(QStringLiteral("Prévisualisation"));
    setWindowFlags(Qt::Window);
    // AppliquerPlacement also reads this minimum: a recorded placement narrower than 670 or lower
    // than 420 is ignored.
    setMinimumSize(670, 420);
    FFeuilleProgression.SetTitre(QStringLiteral("Patientez..."));
    FFeuilleProgression.SetBoutonAnnuler(true);
    try {
        FFormChoixEtats = new TFormChoixEtats(this);
    } catch (const std::exception& E) {
        throw Exception(QStringLiteral("Erreur lors de l'initialisation de l'imprimante (%1) !").arg(MessageDe(E)));
    }
    Construire();
    Connecter();
    resize(1000, 760);
    // The callback captures this, so it must not be called after the window is gone. Without a
    // base in FBaseTampons it answers false and ChoisirTampon is not reached.
    FFormChoixEtats->SurChoisirTampon = [this](QString& Code) {
        return FBaseTampons != nullptr && ChoisirTampon(*FBaseTampons, Code, this);
    };
    MettreAJourFiligranes();
}

// The output runs' private folders go with their QTemporaryDir.
TFormPrev::~TFormPrev()
{
    // This body runs before the members and child widgets are destroyed, so the list is emptied
    // while both still exist.
    FListeImpressionVEQ.ToutSupprimer(true);
}

// ---- Controls --------------------------------------------------------------------

void TFormPrev::Construire()
{
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    FPanelOutils = ConstruireBarre();
    principal->addWidget(FPanelOutils);
    principal->addWidget(ConstruireBarreEtats());

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    // Neither side can be dragged down to nothing; on the left, the minimum width set in
    // ConstruirePanelGauche is the limit.
    FSplitter->setChildrenCollapsible(false);
    FSplitter->addWidget(ConstruirePanelGauche());
    FPanelPrevu = new QWidget(FSplitter);
    FPanelPrevu->setObjectName(QStringLiteral("PanelPrevu"));
    // The panel takes the keyboard focus on behalf of FPreview, which is set to NoFocus below.
    // eventFilter gives the focus to this panel when the mouse moves over the preview.
    FPanelPrevu->setFocusPolicy(Qt::StrongFocus);
    auto* prevu = new QVBoxLayout(FPanelPrevu);
    prevu->setContentsMargins(0, 0, 0, 0);
    FPreview = new TPreview(FPanelPrevu);
    FPreview->setObjectName(QStringLiteral("Preview"));
    FPreview->setCursor(Qt::PointingHandCursor);
    FPreview->setFocusPolicy(Qt::NoFocus);
    FPreview->SetZoom(ZoomInitial);
    prevu->addWidget(FPreview);
    FSplitter->addWidget(FPanelPrevu);
    // Index 1 is FPanelPrevu, the second widget added. It takes the extra width when the window
    // grows, while the left panel keeps its own; adding the widgets in another order would reverse
    // this.
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({LargeurPanelGauche, 800});
    principal->addWidget(FSplitter, 1);
    // This must come after FPreview is created, because SetCouleurDeFond writes the palette of the
    // preview, its viewport and its inner widget.
    SetCouleurDeFond(FCouleurDeFond);

    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->setSizeGripEnabled(false);
    FPanelStatut = new QLabel(FStatusBar);
    FPanelStatut->setObjectName(QStringLiteral("PanelStatut"));
    FPanelStatut->setFixedWidth(256);
    FQelProgressBar = new TQELProgressBar(FStatusBar);
    FQelProgressBar->setObjectName(QStringLiteral("QelProgressBar"));
    FQelProgressBar->hide();
    FStatusBar->addWidget(FPanelStatut);
    FStatusBar->addWidget(FQelProgressBar, 1);
    principal->addWidget(FStatusBar);
}

QWidget* TFormPrev::ConstruireBarre()
{
    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("PanelOutils"));
    auto* outils = new QHBoxLayout(barre);
    outils->setContentsMargins(4, 2, 4, 2);
    outils->setSpacing(2);
    // Returns the button it was given, so that creating it, captioning it and storing it in its
    // member fit in one expression.
    const auto avecTexte = [](QToolButton* b, const QString& Texte) {
        b->setText(Texte);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return b;
    };
    FToolButtonAjuster =
        avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonAjuster"), QStringLiteral("Commun\\Zoom"), QString()),
                  QStringLiteral("Ajustement"));
    auto* menuAjuster = new QMenu(FToolButtonAjuster);
    menuAjuster->addAction(QStringLiteral("&Automatique"), this, [this] { Action([this] { ZoomAjuster(); }); });
    menuAjuster->addAction(QStringLiteral("&Minimum"), this, [this] { Action([this] { ZoomMinimum(); }); });
    menuAjuster->addAction(QStringLiteral("&Maximum"), this, [this] { Action([this] { ZoomMaximum(); }); });
    FToolButtonAjuster->setMenu(menuAjuster);
    // With MenuButtonPopup only the arrow opens the menu. A click on the button itself emits
    // clicked, which Connecter ties to the menu's first entry: ZoomAjuster here, ZoomAvant for the
    // zoom button and ChoisirFiligrane for the watermark button.
    FToolButtonAjuster->setPopupMode(QToolButton::MenuButtonPopup);
    FToolButtonZoom =
        avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonZoom"), QStringLiteral("Commun\\Zoom"), QString()),
                  QStringLiteral("Zoom"));
    auto* menuZoom = new QMenu(FToolButtonZoom);
    menuZoom->addAction(QStringLiteral("Zoom a&vant"), this, [this] { Action([this] { ZoomAvant(); }); });
    menuZoom->addAction(QStringLiteral("Zoom a&rrière"), this, [this] { Action([this] { ZoomArriere(); }); });
    FToolButtonZoom->setMenu(menuZoom);
    FToolButtonZoom->setPopupMode(QToolButton::MenuButtonPopup);
    FToolButtonImprimer =
        avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonImprimer"), QStringLiteral("Commun\\Imprimer"),
                              QStringLiteral("Imprimer (Ctrl+P)")),
                  QStringLiteral("Imprimer"));
    FToolButtonInteraction =
        avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonInteraction"), QStringLiteral("Commun\\Saisie"),
                              QStringLiteral("Interaction (F2)")),
                  QStringLiteral("Interaction"));
    FToolButtonCommentaires =
        avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonCommentaires"), QStringLiteral("Commun\\Modifier"),
                              QStringLiteral("Commentaires (F3)")),
                  QStringLiteral("Commentaire"));
    FToolButtonTampon = avecTexte(
        BoutonOutil(barre, QStringLiteral("ToolButtonTampon"), QStringLiteral("Commun\\Inserer_champ"), QString()),
        QStringLiteral("Filigranes"));
    auto* menuTampon = new QMenu(FToolButtonTampon);
    menuTampon->addAction(QStringLiteral("Filigrane..."), this, [this] { Action([this] { ChoisirFiligrane(); }); });
    menuTampon->addAction(QStringLiteral("Retirer filigranes"), this,
                          [this] { Action([this] { RetirerFiligranes(); }); });
    menuTampon->addAction(QStringLiteral("Paramétrage..."), this,
                          [this] { Action([this] { ParametrerFiligranes(); }); });
    FToolButtonTampon->setMenu(menuTampon);
    FToolButtonTampon->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {FToolButtonAjuster, FToolButtonZoom, FToolButtonImprimer, FToolButtonInteraction,
                           FToolButtonCommentaires, FToolButtonTampon})
        outils->addWidget(b);
    outils->addSpacing(12);

    FToolButtonPremier =
        avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonPremier"), QStringLiteral("Commun\\Premier"),
                              QStringLiteral("Premier (Shift + F7)")),
                  QStringLiteral("Premier"));
    FToolButtonPrecedent = avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonPrecedent"),
                                                 QStringLiteral("Commun\\Precedent"), QStringLiteral("Précédent (F7)")),
                                     QStringLiteral("Précédent"));
    FToolButtonSuivant = avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonSuivant"),
                                               QStringLiteral("Commun\\Suivant"), QStringLiteral("Suivant (F8)")),
                                   QStringLiteral("Suivant"));
    FToolButtonDernier =
        avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonDernier"), QStringLiteral("Commun\\Dernier"),
                              QStringLiteral("Dernier (Shift + F8)")),
                  QStringLiteral("Dernier"));
    for (QToolButton* b : {FToolButtonPremier, FToolButtonPrecedent, FToolButtonSuivant, FToolButtonDernier})
        outils->addWidget(b);
    outils->addSpacing(12);

    FPanelAvance = new QWidget(barre);
    FPanelAvance->setObjectName(QStringLiteral("PanelAvance"));
    auto* avance = new QHBoxLayout(FPanelAvance);
    avance->setContentsMargins(4, 0, 4, 0);
    // Object names count from 1 and the array from 0: i = 0 gives BitBtn1, the button that
    // BitBtnAvance(1) returns. Each one is hidden explicitly because MettreAJourPanelAvance reads
    // that flag to decide whether the panel is worth showing.
    for (size_t i = 0; i < FBitBtn.size(); ++i) {
        FBitBtn[i] = new TXPBitBtn(FPanelAvance);
        FBitBtn[i]->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        FBitBtn[i]->hide();
        avance->addWidget(FBitBtn[i]);
    }
    FPanelAvance->hide();
    outils->addWidget(FPanelAvance);
    outils->addStretch(1);
    FToolButtonFermer =
        avecTexte(BoutonOutil(barre, QStringLiteral("ToolButtonFermer"), QStringLiteral("Commun\\Quitter"), QString()),
                  QStringLiteral("Fermer"));
    outils->addWidget(FToolButtonFermer);
    LegendesAdaptables(barre,
                       {FToolButtonAjuster, FToolButtonZoom, FToolButtonImprimer, FToolButtonInteraction,
                        FToolButtonCommentaires, FToolButtonTampon, FToolButtonPremier, FToolButtonPrecedent,
                        FToolButtonSuivant, FToolButtonDernier, FToolButtonFermer});
    return barre;
}

QWidget* TFormPrev::ConstruireBarreEtats()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelEtats"));
    auto* ligne = new QHBoxLayout(panel);
    ligne->setContentsMargins(6, 2, 6, 2);
    auto* labelModele = new QLabel(QStringLiteral("Modèle"), panel);
    labelModele->setObjectName(QStringLiteral("LabelModele"));
    ligne->addWidget(labelModele);
    FComboBoxDoc = new QComboBox(panel);
    FComboBoxDoc->setObjectName(QStringLiteral("ComboBoxDoc"));
    // The width does not follow the longest report name, so a long name cannot widen the window.
    // The stretch factor 1 on the next line gives the box the spare width of the row instead.
    FComboBoxDoc->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ligne->addWidget(FComboBoxDoc, 1);
    ligne->addSpacing(8);
    // Makes the two number fields alike. Four characters cap the entry at 9999; the filtering of
    // typed keys is done in ToucheChampNumerique.
    const auto champ = [panel](const QString& Nom) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(Nom);
        e->setMaxLength(4);
        e->setFixedWidth(44);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto* labelDocument = new QLabel(QStringLiteral("Document"), panel);
    labelDocument->setObjectName(QStringLiteral("LabelDocument"));
    ligne->addWidget(labelDocument);
    FEditNbDoc = champ(QStringLiteral("EditNbDoc"));
    ligne->addWidget(FEditNbDoc);
    FStaticTextNbDoc = new QLabel(QStringLiteral("/ 0"), panel);
    FStaticTextNbDoc->setObjectName(QStringLiteral("StaticTextNbDoc"));
    ligne->addWidget(FStaticTextNbDoc);
    ligne->addSpacing(8);
    ligne->addWidget(new QLabel(QStringLiteral("Page"), panel));
    FEditPage = champ(QStringLiteral("EditPage"));
    ligne->addWidget(FEditPage);
    FStaticTextNbPages = new QLabel(QStringLiteral("/ 0"), panel);
    FStaticTextNbPages->setObjectName(QStringLiteral("StaticTextNbPages"));
    ligne->addWidget(FStaticTextNbPages);
    ligne->addSpacing(8);
    FCheckBoxConserver = new QCheckBox(QStringLiteral("Imprimer"), panel);
    FCheckBoxConserver->setObjectName(QStringLiteral("CheckBoxConserver"));
    ligne->addWidget(FCheckBoxConserver);

    FPanelDernierEtat = new QWidget(panel);
    FPanelDernierEtat->setObjectName(QStringLiteral("PanelDernierEtat"));
    FPanelDernierEtat->setCursor(Qt::PointingHandCursor);
    auto* dernier = new QHBoxLayout(FPanelDernierEtat);
    dernier->setContentsMargins(8, 0, 0, 0);
    auto* labelRetour = new QLabel(QStringLiteral("Revenir à la page :"), FPanelDernierEtat);
    labelRetour->setObjectName(QStringLiteral("LabelRetourPage"));
    FLabelNomDerEtat = new QLabel(FPanelDernierEtat);
    FLabelNomDerEtat->setObjectName(QStringLiteral("LabelNomDerEtat"));
    // The font is only underlined, which together with the hand cursor makes the report name look
    // like a link.
    QFont gras = FLabelNomDerEtat->font();
    gras.setUnderline(true);
    FLabelNomDerEtat->setFont(gras);
    dernier->addWidget(labelRetour);
    dernier->addWidget(FLabelNomDerEtat);
    FPanelDernierEtat->hide();
    // A plain QWidget has no clicked signal, so the click is caught in eventFilter as a mouse
    // release on this panel. The two labels inside ignore mouse events, which then pass up to the
    // panel.
    FPanelDernierEtat->installEventFilter(this);
    ligne->addWidget(FPanelDernierEtat);
    return panel;
}

QWidget* TFormPrev::ConstruirePanelGauche()
{
    FPanelGauche = new QWidget(this);
    FPanelGauche->setObjectName(QStringLiteral("PanelGauche"));
    FPanelGauche->setMinimumWidth(MinimumSplitter);
    auto* gauche = new QVBoxLayout(FPanelGauche);
    gauche->setContentsMargins(0, 0, 0, 0);
    FPageControlDocuments = new QTabWidget(FPanelGauche);
    FPageControlDocuments->setObjectName(QStringLiteral("PageControlDocuments"));
    FPageControlDocuments->setTabPosition(QTabWidget::West);
    FDrawGridEtiquette = new TGrilleEtiquettes(FPageControlDocuments);
    auto* menu = new QMenu(FDrawGridEtiquette);
    menu->addAction(QStringLiteral("Copier page en cours..."), this,
                    [this] { Action([] { TPrinterPrevu::Visible().CopierPageDansClipBoard(); }); });
    // For a scroll area the requested position is in viewport coordinates, which is why the
    // viewport, and not the grid, maps it to the screen. Mapping from the grid itself would shift
    // the menu by the frame and any headers.
    FDrawGridEtiquette->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FDrawGridEtiquette, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& Ou) { menu->popup(FDrawGridEtiquette->viewport()->mapToGlobal(Ou)); });
    FPageControlDocuments->addTab(FDrawGridEtiquette, QStringLiteral("Documents"));
    gauche->addWidget(FPageControlDocuments);
    // Stays hidden until showEvent finds FPaginationEffectuee set.
    FPanelGauche->hide();
    return FPanelGauche;
}

void TFormPrev::Connecter()
{
    // Ties a button to a method without parameters. The lambda drops the checked flag that clicked
    // carries and runs the method through Action, so an exception ends in a message box and does
    // not escape into Qt's event loop.
    const auto relier = [this](QToolButton* Bouton, void (TFormPrev::*Methode)()) {
        connect(Bouton, &QToolButton::clicked, this,
                [this, Methode] { Action([this, Methode] { (this->*Methode)(); }); });
    };
    relier(FToolButtonAjuster, &TFormPrev::ZoomAjuster);
    relier(FToolButtonZoom, &TFormPrev::ZoomAvant);
    relier(FToolButtonImprimer, &TFormPrev::CliquerImprimer);
    relier(FToolButtonInteraction, &TFormPrev::Interaction);
    relier(FToolButtonCommentaires, &TFormPrev::Commentaires);
    relier(FToolButtonTampon, &TFormPrev::ChoisirFiligrane);
    relier(FToolButtonPremier, &TFormPrev::Premier);
    relier(FToolButtonPrecedent, &TFormPrev::Precedent);
    relier(FToolButtonSuivant, &TFormPrev::Suivant);
    relier(FToolButtonDernier, &TFormPrev::Dernier);
    // Goes through close(), as Escape does in ToucheFenetre, so the window's close handling runs.
    // The first advanced button calls done() instead and ends the window with the result mrAbort.
    connect(FToolButtonFermer, &QToolButton::clicked, this, &QWidget::close);
    connect(FBitBtn[0], &QPushButton::clicked, this, [this] { done(mrAbort); });
    connect(FCheckBoxConserver, &QCheckBox::toggled, this, [this](bool Coche) {
        Action([this, Coche] {
            // toggled is also emitted when code changes the box, for example to show the state of
            // another report. Comparing with the stored value stops such a change from being
            // written back and announced through SurSelectionEtat. The index test comes first:
            // with no report, 0 >= 0 returns before the list is read.
            if (FNumeroEtat >= NbEtats() || FListeImpressionVEQ.ImprimerEtat(FNumeroEtat) == Coche)
                return;
            FListeImpressionVEQ.SetImprimerEtat(FNumeroEtat, Coche);
            if (SurSelectionEtat)
                SurSelectionEtat(*this, FNumeroEtat);
        });
    });
    // activated is emitted only when the user picks an entry, so setting the current index from
    // code does not call ChoisirEtat again.
    connect(FComboBoxDoc, &QComboBox::activated, this,
            [this](int Index) { Action([this, Index] { ChoisirEtat(Index); }); });
    // These connections serve the moment a field loses the focus. A Return taken by
    // ToucheChampNumerique never reaches the field, so it does not validate a second time through
    // editingFinished.
    connect(FEditPage, &QLineEdit::editingFinished, this, [this] { Action([this] { ValiderPage(); }); });
    connect(FEditNbDoc, &QLineEdit::editingFinished, this, [this] { Action([this] { ValiderNumeroEtat(); }); });
    FDrawGridEtiquette->SurClicCellule = [this](int Ligne, int Colonne) {
        Action([this, Ligne, Colonne] { CliquerVignette(Ligne, Colonne); });
    };
    // Hovering gives the grid the focus, as moving over the preview does for FPanelPrevu in
    // eventFilter. Both leave the focus alone while FEstEnRevision is set.
    FDrawGridEtiquette->SurSurvol = [this] {
        if (!FEstEnRevision)
            FDrawGridEtiquette->setFocus();
    };
    connect(FPageControlDocuments->tabBar(), &QTabBar::tabBarClicked, this, [this](int Onglet) {
        if (Onglet == 0)
            Action([this] { CliquerOngletVignettes(); });
    });
    FDrawGridEtiquette->SurRedimensionner = [this] { DisposerVignettes(false); };
    FPreview->SetOnMouseDown([this](QMouseEvent* Evenement) {
        if (Evenement->button() == Qt::LeftButton)
            Action([this] { ZoomAvant(); });
        else if (Evenement->button() == Qt::RightButton)
            Action([this] { ZoomArriere(); });
    });
    // Without tracking, a widget receives mouse moves only while a button is held, and hovering
    // would not bring the focus back. These three widgets are the ones eventFilter compares with;
    // a widget added here must be added there too.
    for (QWidget* w : {static_cast<QWidget*>(FPreview->viewport()), FPreview->widget(),
                       static_cast<QWidget*>(&FPreview->PageZoom())}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// The common guard for user actions. EAbort ends the action silently, and a standard exception is
// shown in an error box; neither reaches the caller. The EAbort handler must stay first because
// C++ takes the first handler that matches. Code after a call to Action therefore runs even when
// the body failed.
void TFormPrev::Action(const std::function<void()>& Corps)
{
    try {
        Corps();
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
}

// ---- Options --------------------------------------------------------------------------

TImpressionVEQ& TFormPrev::Moteur(int NumEtat) const
{
    // Dereferences the engine without a test: NumEtat must be a valid report index and its element
    // must already have an engine.
    return *FListeImpressionVEQ.Elements(NumEtat).IVEQ;
}

void TFormPrev::SetCouleurDeFond(TColor Valeur)
{
    FCouleurDeFond = Valeur;
    QPalette p = FPreview->palette();
    p.setColor(QPalette::Dark, VersQColor(Valeur));
    p.setColor(QPalette::Window, VersQColor(Valeur));
    FPreview->setPalette(p);
    FPreview->viewport()->setPalette(p);
    FPreview->widget()->setPalette(p);
    // A plain widget does not paint its own background by default; without this the new Window
    // colour would not fill the inner widget.
    FPreview->widget()->setAutoFillBackground(true);
}

bool TFormPrev::PanneauCommandesVisible() const
{
    // isHidden() reads the panel's own flag, so the answer is right before the window is shown,
    // when isVisible() would still be false.
    return !FPanelOutils->isHidden();
}

void TFormPrev::SetPanneauCommandesVisible(bool Visible)
{
    FPanelOutils->setVisible(Visible);
}

bool TFormPrev::Impression() const
{
    // The button is the only store for this option. The Ctrl+P branch of ToucheFenetre tests the
    // same state, so disabling the button blocks the shortcut as well.
    return FToolButtonImprimer->isEnabled();
}

void TFormPrev::SetImpression(bool Valeur)
{
    FToolButtonImprimer->setEnabled(Valeur);
}

void TFormPrev::SetSurAppelGED(TPrevAppelGEDEvnt Valeur)
{
    FSurAppelGED = std::move(Valeur);
    // The test reads the member and not Valeur, which has just been moved from. An empty callback
    // turns the GED choice off in the dialog.
    FFormChoixEtats->SetGEDDisponible(bool(FSurAppelGED));
}

bool TFormPrev::PaginerSelection() const
{
    return FFormChoixEtats->PaginerSelection();
}

// Compares names without regard to case and falls back to 0. With the reports "Liste" and
// "Detail", the default "detail" gives 1, while an unknown name or none gives 0. A result of 0
// thus means either the first report or no match, and showEvent then leaves the return panel
// hidden.
int TFormPrev::IndexEtatParDefaut() const
{
    if (FNomEtatParDefaut.isEmpty())
        return 0;
    for (int i = 0; i < FNomEtats.size(); ++i)
        if (FNomEtats.at(i).compare(FNomEtatParDefaut, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

QString TFormPrev::TitreDocument() const
{
    // A title made only of spaces counts as empty; any other title is returned as it stands,
    // untrimmed.
    return FTitreEtat.trimmed().isEmpty() ? QGuiApplication::applicationDisplayName() : FTitreEtat;
}

TXPBitBtn* TFormPrev::BitBtnAvance(int Index) const
{
    // Index counts from 1: 3 returns FBitBtn[2], and 0 throws. The test follows the array size but
    // the message has its range written out, so the two must be changed together.
    if (Index < 1 || Index > static_cast<int>(FBitBtn.size()))
        throw ERangeError(QStringLiteral("Bouton %1 hors de 1..8").arg(Index));
    return FBitBtn[static_cast<size_t>(Index - 1)];
}

QString TFormPrev::TexteStatut() const
{
    return FPanelStatut->text();
}

void TFormPrev::SetTexteStatut(const QString& Texte)
{
    FPanelStatut->setText(Texte);
    // repaint() draws at once, whereas update() waits for the event loop. The text therefore
    // appears even when a long operation follows on the same thread.
    FStatusBar->repaint();
}

void TFormPrev::MettreAJourPanelAvance()
{
    bool visible = false;
    for (const TXPBitBtn* b : FBitBtn)
        visible = visible || !b->isHidden();
    FPanelAvance->setVisible(visible);
}

void TFormPrev::AfficherNbEtats()
{
    FStaticTextNbDoc->setText(QStringLiteral("/ %1").arg(NbEtats()));
}

void TFormPrev::RemplirComboEtats()
{
    // Clearing and filling change the current index, which would notify listeners halfway through.
    // Signals are held until the function returns. An empty list selects -1, meaning no entry.
    const QSignalBlocker bloque(FComboBoxDoc);
    FComboBoxDoc->clear();
    FComboBoxDoc->addItems(FNomEtats);
    FComboBoxDoc->setCurrentIndex(FNomEtats.isEmpty() ? -1 : 0);
}

// ---- Showing ------------------------------------------------------------------------------

void TFormPrev::showEvent(QShowEvent* Event)
{
    TFicheBDD::showEvent(Event);
    MettreAJourPanelAvance();
    // The width is set only when the panel goes from hidden to shown, so a width the user has
    // dragged survives a later show event. The thumbnails are applied after this, once the panel
    // is in its final state.
    if (FPaginationEffectuee && FPanelGauche->isHidden()) {
        FPanelGauche->show();
        SetLargeurPanelGauche(LargeurPanelGauche);
    } else if (!FPaginationEffectuee) {
        FPanelGauche->hide();
    }
    if (FPaginationEffectuee)
        AppliquerVignettes();
    FLabelNomDerEtat->setText(FNomEtatParDefaut);
    // With automatic positioning the default report is displayed. Otherwise the current one stays
    // and the link back is offered, unless the default is report 0. Action keeps a failing display
    // from stopping the rest of the showing.
    Action([this] {
        if (FPositionnementAutomatique)
            AfficherEtat(IndexEtatParDefaut(), true);
        else
            FPanelDernierEtat->setVisible(IndexEtatParDefaut() != 0);
    });
    FQelProgressBar->SetMax(0);
    // The placement is only recorded here; AppliquerPlacement uses it when the window becomes
    // active.
    FFormMultiEcrans = TQelMultiEcrans::GererAffichageMultiEcrans(this);
}

void TFormPrev::changeEvent(QEvent* Event)
{
    TFicheBDD::changeEvent(Event);
    // The event is sent on losing activation as well as on gaining it, hence the second test.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        AppliquerPlacement();
}

void TFormPrev::AppliquerPlacement()
{
    const TFormMultiEcrans& m = FFormMultiEcrans;
    // A placement is used only if it was filled in and respects the minimum size: 640 x 480 is
    // ignored because 640 is below 670. The window then keeps its present geometry.
    if (!m.Valorise || m.Width < minimumWidth() || m.Height < minimumHeight())
        return;
    const QRect voulu(m.Left, m.Top, m.Width, m.Height);
    // A maximized window stays so, and an unchanged rectangle causes no new layout.
    if (geometry() != voulu && !isMaximized())
        setGeometry(voulu);
}

// ---- Keys ------------------------------------------------------------------------------------

bool TFormPrev::eventFilter(QObject* Objet, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    // Moving over the preview takes the focus back from a field or the grid, so the keys scroll
    // the page again. A number field losing the focus this way can emit editingFinished and so
    // validate its entry. The move itself is not consumed.
    if (type == QEvent::MouseMove && !FEstEnRevision && Objet != FPanelDernierEtat) {
        if (auto* w = qobject_cast<QWidget*>(Objet); w && w->window() == this && !FPanelPrevu->hasFocus()
            && (Objet == FPreview->viewport() || Objet == FPreview->widget() || Objet == &FPreview->PageZoom()))
            FPanelPrevu->setFocus();
    }
    if (type == QEvent::MouseButtonRelease && Objet == FPanelDernierEtat) {
        Action([this] { RevenirEtatParDefaut(); });
        return true;
    }
    if (type == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(Objet);
        // Once, for the control that has the focus (or for the window when
        // the key reaches it), before the control itself.
        const bool pourMoi = w != nullptr && w->window() == this && (w == QApplication::focusWidget() || w == this);
        if (pourMoi) {
            auto* touche = static_cast<QKeyEvent*>(Event);
            // Window keys win over the number fields: in FEditPage, Left, Right, Home and End
            // scroll the preview and do not move the caret. A digit is refused here, then let
            // through by ToucheChampNumerique, and reaches the field.
            if (ToucheFenetre(touche))
                return true;
            if ((w == FEditPage || w == FEditNbDoc) && ToucheChampNumerique(touche))
                return true;
        }
    }
    return TFicheBDD::eventFilter(Objet, Event);
}

// Returns true when the key is used up and must not reach the control. Modifiers are compared for
// equality, so Ctrl+Shift+P is not taken as Ctrl+P.
bool TFormPrev::ToucheFenetre(QKeyEvent* Touche)
{
    const int cle = Touche->key();
    // The keypad flag is removed so that arrows and paging keys from the keypad match the
    // unmodified cases. It is kept apart in pave because plus and minus zoom only from the keypad.
    const Qt::KeyboardModifiers mod = Touche->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    const bool pave = Touche->modifiers().testFlag(Qt::KeypadModifier);
    QScrollBar* vertical = FPreview->verticalScrollBar();
    QScrollBar* horizontal = FPreview->horizontalScrollBar();
    // Moves by Pas single steps, and setValue keeps the result in range. With a step of 20 and a
    // value of 100, Page Down asks for 180; if the maximum is 150, the bar stops there.
    const auto defiler = [](QScrollBar* Barre, int Pas) {
        Barre->setValue(Barre->value() + Pas * Barre->singleStep());
    };
    if (mod == Qt::NoModifier) {
        switch (cle) {
        case Qt::Key_Escape: close(); return true;
        case Qt::Key_PageUp: defiler(vertical, -4); return true;
        case Qt::Key_PageDown: defiler(vertical, 4); return true;
        case Qt::Key_Home: vertical->setValue(vertical->minimum()); return true;
        case Qt::Key_End: vertical->setValue(vertical->maximum()); return true;
        case Qt::Key_Up: defiler(vertical, -1); return true;
        case Qt::Key_Down: defiler(vertical, 1); return true;
        case Qt::Key_Left: defiler(horizontal, -1); return true;
        case Qt::Key_Right: defiler(horizontal, 1); return true;
        // The key bypasses the button, so its enabled state is tested here. When disabled, F2 does
        // nothing but is still consumed; F3 follows the same rule.
        case Qt::Key_F2:
            if (FToolButtonInteraction->isEnabled())
                Action([this] { Interaction(); });
            return true;
        case Qt::Key_F3:
            if (FToolButtonCommentaires->isEnabled())
                Action([this] { Commentaires(); });
            return true;
        case Qt::Key_F7: Action([this] { Precedent(); }); return true;
        case Qt::Key_F8: Action([this] { Suivant(); }); return true;
        case Qt::Key_Plus:
            // A plus from the main keyboard is left to the control that has the focus.
            if (!pave)
                return false;
            Action([this] { ZoomAvant(); });
            return true;
        case Qt::Key_Minus:
            if (!pave)
                return false;
            Action([this] { ZoomArriere(); });
            return true;
        default: return false;
        }
    }
    if (mod == Qt::ShiftModifier && (cle == Qt::Key_F7 || cle == Qt::Key_F8)) {
        Action([this, cle] { cle == Qt::Key_F7 ? Premier() : Dernier(); });
        return true;
    }
    if (mod == Qt::ControlModifier && cle == Qt::Key_P) {
        if (FToolButtonImprimer->isEnabled())
            Action([this] { CliquerImprimer(); });
        return true;
    }
    return false;
}

// Returns true to swallow the key. It is called only for FEditPage or FEditNbDoc holding the
// focus, so the focus widget read below is one of those two.
bool TFormPrev::ToucheChampNumerique(QKeyEvent* Touche)
{
    const int cle = Touche->key();
    if (cle == Qt::Key_Return || cle == Qt::Key_Enter) {
        auto* champ = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        Action([this, champ] { champ == FEditPage ? ValiderPage() : ValiderNumeroEtat(); });
        return true;
    }
    // These keys carry a control character as their text, not a digit, so the last test would
    // swallow them; they are let through first to keep deletion and tabbing working.
    if (cle == Qt::Key_Backspace || cle == Qt::Key_Tab || cle == Qt::Key_Backtab || cle == Qt::Key_Delete)
        return false;
    // Only digits are typed; the other keys that write are swallowed.
    const QString texte = Touche->text();
    // Keys without text, such as Shift alone, and Ctrl combinations such as copy and paste go on
    // to the field.
    if (texte.isEmpty() || Touche->modifiers().testFlag(Qt::ControlModifier))
        return false;
    // "7" gives false and is typed; "a" or "-" gives true and is dropped.
    return !(texte.size() == 1 && texte.at(0).isDigit());
}
