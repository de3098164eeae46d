/*
 * Builds and runs the pop-up window of the user menu. The constructor lays out four stacked
 * sections once; each showing then decides which are visible, refills them and rebuilds the rows
 * made from the owner's actions. The owning menu makes the window on demand, copies the user's
 * details and the theme hooks into it, has it shown and then moves it, because its position
 * depends on its width. Zoom and theme choices pass through one runner that reports failures and
 * closes the window. Closing frees it, and the owner's guarded pointer then leads to a new one
 * next time.
 */
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/forms/QELZoom.h"
#include "ui/menus/EchelleMenu.h"
#include "ui/menus/QELMenuPopUp.h"
#include "ui/theme/QELUtilsStyle.h"
#include "ui/theme/StyleTheme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* CreerLabel(QWidget* Parent, const char* Nom)
{
    auto* label = new QLabel(Parent);
    label->setObjectName(QString::fromLatin1(Nom));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A clickable icon of the zoom row, bound to a command of its own: its text
// is the hint and what screen readers read.
QToolButton* CreerImage(QWidget* Parent, const char* Nom, const char* Icone, const QString& Texte)
{
    auto* image = new QToolButton(Parent);
    image->setObjectName(QString::fromLatin1(Nom));
    // The icon's name is only stored here. showEvent reads it back and sets the icon on the
    // default action, which the button follows.
    image->setProperty("NomImage", QString::fromLatin1(Icone));
    auto* action = new QAction(Texte, image);
    action->setObjectName(QStringLiteral("Action") + QString::fromLatin1(Nom));
    image->setDefaultAction(action);
    image->setAccessibleName(Texte);
    image->setAutoRaise(true);
    image->setCursor(Qt::PointingHandCursor);
    // Reached with Tab; Space runs it.
    image->setFocusPolicy(Qt::StrongFocus);
    const int cote = MettreAEchelle(Parent, 18);
    image->setIconSize(QSize(cote, cote));
    return image;
}

// A section of the menu: its content over its separator.
QWidget* CreerSection(QWidget* Parent, const char* Nom, QWidget* Contenu, TQELMenuItemSeparateur*& Separateur)
{
    auto* section = new QWidget(Parent);
    section->setObjectName(QString::fromLatin1(Nom));
    auto* couche = new QVBoxLayout(section);
    couche->setContentsMargins(0, 0, 0, 0);
    couche->setSpacing(0);
    // Contenu arrives without a parent; the section takes it over here, so it is hidden with the
    // section and freed with the window.
    Contenu->setParent(section);
    couche->addWidget(Contenu);
    Separateur = new TQELMenuItemSeparateur(section);
    couche->addWidget(Separateur);
    return section;
}

} // namespace

TFormQELMenuPopUpUtilisateur::TFormQELMenuPopUpUtilisateur(QWidget* Parent) : TQELForm(Parent)
{
    // A pop-up closes as soon as the user clicks elsewhere.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setFixedWidth(MettreAEchelle(this, 280));
    auto* principal = new QVBoxLayout(this);
    principal->setObjectName(QStringLiteral("StackPanelPrincipal"));
    principal->setContentsMargins(0, MettreAEchelle(this, 4), 0, MettreAEchelle(this, 4));
    principal->setSpacing(0);
    // The layout holds the window at the size its contents ask for, so hiding a section shortens
    // the window. The width therefore comes from the sections, each fixed at 280 below.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // The user's picture and details.
    auto* infos = new QWidget;
    auto* coucheInfos = new QHBoxLayout(infos);
    coucheInfos->setContentsMargins(MettreAEchelle(this, 4), MettreAEchelle(this, 4), MettreAEchelle(this, 4),
                                    MettreAEchelle(this, 4));
    ImageUtilisateur = CreerLabel(infos, "ImageUtilisateur");
    ImageUtilisateur->setFixedSize(MettreAEchelle(this, 80), MettreAEchelle(this, 80));
    auto* details = new QWidget(infos);
    details->setObjectName(QStringLiteral("StackPanelInfosUtilisateur"));
    auto* coucheDetails = new QVBoxLayout(details);
    coucheDetails->setContentsMargins(0, 0, 0, 0);
    coucheDetails->setSpacing(MettreAEchelle(this, 3));
    LabelNomPrenom = CreerLabel(details, "LabelNomPrenom");
    QFont gras = LabelNomPrenom->font();
    gras.setBold(true);
    LabelNomPrenom->setFont(gras);
    LabelEmail = CreerLabel(details, "LabelEmail");
    LabelTitre = CreerLabel(details, "LabelTitre");
    LabelCodeCollab = CreerLabel(details, "LabelCodeCollab");
    LabelEnvironnement = CreerLabel(details, "LabelEnvironnement");
    LabelEnvironnement->setWordWrap(true);
    for (QLabel* l : {LabelNomPrenom, LabelEmail, LabelTitre, LabelCodeCollab, LabelEnvironnement})
        coucheDetails->addWidget(l);
    // Both sides have fixed widths. At 96 pixels per inch with a layout spacing of 6, the details
    // get 280 - 80 - 8 - 6 - 8 = 178 pixels.
    coucheInfos->addWidget(ImageUtilisateur, 35, Qt::AlignCenter);
    coucheInfos->addWidget(details, 65);
    // What is left of the width beside the picture, for the details.
    details->setFixedWidth(MettreAEchelle(this, 280) - ImageUtilisateur->width() - 2 * MettreAEchelle(this, 4)
                           - coucheInfos->spacing() - MettreAEchelle(this, 8));
    StackPanelInformationsUtilisateur =
        CreerSection(this, "StackPanelInformationsUtilisateur", infos, QELMenuItemSeparateurInfosUtil);

    // Zoom: minus, the level, plus, back to 100 %.
    auto* zoom = new QWidget;
    zoom->setFixedHeight(MettreAEchelle(this, 25));
    auto* coucheZoom = new QHBoxLayout(zoom);
    coucheZoom->setContentsMargins(0, 0, MettreAEchelle(this, 4), 0);
    coucheZoom->setSpacing(0);
    LabelZoom = CreerLabel(zoom, "LabelZoom");
    LabelZoom->setText(QStringLiteral("Zoom"));
    VirtualImageZoomMoins = CreerImage(zoom, "VirtualImageZoomMoins", "Dareze\\DeZoom", QStringLiteral("Zoom arrière"));
    LabelValeurZoom = CreerLabel(zoom, "LabelValeurZoom");
    LabelValeurZoom->setText(QStringLiteral("(100%)"));
    VirtualImageZoomPlus = CreerImage(zoom, "VirtualImageZoomPlus", "Commun\\Zoom", QStringLiteral("Zoom avant"));
    VirtualImageRAZZoom = CreerImage(zoom, "VirtualImageRAZZoom", "Commun\\Rafraichir", QStringLiteral("Zoom à 100 %"));
    auto* fin = new QHBoxLayout;
    fin->setSpacing(0);
    fin->addWidget(VirtualImageZoomPlus);
    fin->addWidget(VirtualImageRAZZoom);
    coucheZoom->addWidget(LabelZoom, 40);
    coucheZoom->addWidget(VirtualImageZoomMoins, 10);
    coucheZoom->addWidget(LabelValeurZoom, 30);
    coucheZoom->addLayout(fin, 20);
    StackPanelZoom = CreerSection(this, "StackPanelZoom", zoom, QELMenuItemSeparateurZoom);
    // The connections are made once, but ParentForm is read at the click, so a command acts on the
    // window given to the latest Afficher. The guarded pointer yields null if that window has gone
    // meanwhile.
    connect(VirtualImageZoomMoins->defaultAction(), &QAction::triggered, this,
            [this] { Choisir([this] { QELZoom::DeZoomer(ParentForm.data()); }); });
    connect(VirtualImageZoomPlus->defaultAction(), &QAction::triggered, this,
            [this] { Choisir([this] { QELZoom::Zoomer(ParentForm.data()); }); });
    connect(VirtualImageRAZZoom->defaultAction(), &QAction::triggered, this,
            [this] { Choisir([this] { QELZoom::Reinitialiser(ParentForm.data()); }); });

    // Light or dark.
    QELMenuItemPanelTheme = new TQELMenuItemPanel;
    QELMenuItemPanelTheme->setObjectName(QStringLiteral("QELMenuItemPanelTheme"));
    // A command like the others: its text is what screen readers read.
    ActionTheme = new QAction(QStringLiteral("Thème sombre"), this);
    ActionTheme->setObjectName(QStringLiteral("ActionTheme"));
    ActionTheme->setProperty("NomImage", QStringLiteral("Commun\\Theme_sombre"));
    connect(ActionTheme, &QAction::triggered, this, [this] { Choisir([this] { ChangerTheme(); }); });
    QELMenuItemPanelTheme->SetAction(ActionTheme);
    StackPanelTheme = CreerSection(this, "StackPanelTheme", QELMenuItemPanelTheme, QELMenuItemSeparateurTheme);

    // This last section has no separator of its own; ConstruireElements fills its layout at each
    // showing.
    StackPanelElements = new QWidget(this);
    StackPanelElements->setObjectName(QStringLiteral("StackPanelElements"));
    FCoucheElements = new QVBoxLayout(StackPanelElements);
    FCoucheElements->setContentsMargins(0, 0, 0, 0);
    FCoucheElements->setSpacing(0);

    for (QWidget* section : {StackPanelInformationsUtilisateur, StackPanelZoom, StackPanelTheme, StackPanelElements}) {
        section->setFixedWidth(MettreAEchelle(this, 280));
        principal->addWidget(section);
    }
}

// FInfosUtilisateur must be set before the call, since the labels and the picture are filled from
// it here. The same window can be shown again: visibility, rows and separators are set anew from
// the arguments.
void TFormQELMenuPopUpUtilisateur::Afficher(bool AfficherInfosUtilisateur, bool AfficherZoom, bool AfficherTheme,
                                            const QList<QAction*>& Elements, QObject* ParentOwner)
{
    ParentForm = qobject_cast<TQELForm*>(ParentOwner);
    StackPanelInformationsUtilisateur->setVisible(AfficherInfosUtilisateur);
    StackPanelZoom->setVisible(AfficherZoom);
    StackPanelTheme->setVisible(AfficherTheme);
    if (AfficherInfosUtilisateur) {
        LabelNomPrenom->setText(FInfosUtilisateur.Prenom + u' ' + FInfosUtilisateur.Nom);
        // An address has no blank to wrap at: cut in its middle, whole in
        // the hint.
        LabelEmail->setText(LabelEmail->fontMetrics().elidedText(FInfosUtilisateur.Email, Qt::ElideMiddle,
                                                                 LabelEmail->parentWidget()->width()));
        LabelEmail->setToolTip(FInfosUtilisateur.Email);
        LabelTitre->setText(FInfosUtilisateur.Titre);
        LabelCodeCollab->setText(FInfosUtilisateur.CodeCollaborateur);
        LabelEnvironnement->setText(FInfosUtilisateur.LibelleConfigEnCours);
        AfficherImageUtilisateur();
    }
    ConstruireElements(Elements);
    LabelValeurZoom->setText(QStringLiteral("(%1 %)").arg(QString::fromUtf16(QELZoom::ObtenirZoomEnCours().Texte)));

    // A separator with nothing under it to set apart is hidden.
    QELMenuItemSeparateurInfosUtil->show();
    QELMenuItemSeparateurZoom->show();
    QELMenuItemSeparateurTheme->show();
    // The three lines were put back first because an earlier call may have hidden one. Each is
    // hidden only when its section is the sole one of the three asked for: theme alone loses its
    // line, zoom with theme keeps both.
    if (AfficherTheme && !AfficherZoom && !AfficherInfosUtilisateur)
        QELMenuItemSeparateurTheme->hide();
    if (AfficherZoom && !AfficherTheme && !AfficherInfosUtilisateur)
        QELMenuItemSeparateurZoom->hide();
    if (AfficherInfosUtilisateur && !AfficherZoom && !AfficherTheme)
        QELMenuItemSeparateurInfosUtil->hide();

    // showEvent runs within show(), so captions and icons are in place before the size is settled.
    // The size must be final on return, as the caller reads width() to place the window.
    show();
    adjustSize();
}

// Uses the user's details when there is an image path or a name, and a generic icon when both are
// empty. The side comes from the label's fixed size, 80 pixels at 96 per inch, so that size must
// be set first.
void TFormQELMenuPopUpUtilisateur::AfficherImageUtilisateur()
{
    const int cote = ImageUtilisateur->width();
    const TStyleTheme* style = TStyleManager::ActiveStyle();
    const TColor fond = style ? style->GetStyleColor(scPanel) : DepuisQColor(palette().color(QPalette::Window));
    QImage image;
    if (!FInfosUtilisateur.CheminImage.isEmpty() || !FInfosUtilisateur.Nom.isEmpty()) {
        TColor initiales = QELUtilsStyle::ExtraireCouleurDeTheme(twMinButtonNormal);
        if (initiales == clDefault)
            initiales = DepuisQColor(palette().color(QPalette::Highlight));
        image = ObtenirThemeDataModule()->ObtenirImageUtilisateur(FInfosUtilisateur, cote, cote, clWhite, initiales,
                                                                  fond, 35);
    } else {
        const TColor texte =
            style ? style->GetStyleFontColor(sfWindowTextNormal) : DepuisQColor(palette().color(QPalette::WindowText));
        // A QImage made from a size has undefined pixels, so it is filled before the icon is drawn
        // over it. The painter ends with this block, before the image becomes a pixmap.
        image = QImage(cote, cote, QImage::Format_ARGB32_Premultiplied);
        image.fill(VersQColor(fond));
        QPainter canvas(&image);
        canvas.drawImage(0, 0,
                         ObtenirThemeDataModule()->SVGIconImageCollection().Image(QStringLiteral("Commun\\Utilisateur"),
                                                                                  cote, cote, texte));
    }
    ImageUtilisateur->setPixmap(QPixmap::fromImage(image));
}

// Makes one row per visible action, or a line for a separator, in the order of the list. The
// actions belong to the caller and are not deleted with the rows.
void TFormQELMenuPopUpUtilisateur::ConstruireElements(const QList<QAction*>& Elements)
{
    // takeAt detaches an item and gives null once the layout is empty, which ends the loop. The
    // layout no longer owns what it gave back, so the widget and its item are both deleted here.
    while (QLayoutItem* item = FCoucheElements->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QAction* action : Elements) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            FCoucheElements->addWidget(new TQELMenuItemSeparateur(StackPanelElements));
            continue;
        }
        auto* ligne = new TQELMenuItemPanel(StackPanelElements);
        ligne->SetAction(action);
        // These rows do not pass through Choisir, so they close the window themselves.
        ligne->SurClic = [this] { close(); };
        FCoucheElements->addWidget(ligne);
    }
    // Separators count too: a list with just a visible separator keeps the section, while one with
    // no visible action hides it.
    StackPanelElements->setVisible(FCoucheElements->count() > 0);
}

// An exception from the first hook or from the switch skips the remaining steps and goes up to
// Choisir. The hooks are optional, and calling an empty std::function would throw, hence the
// tests.
void TFormQELMenuPopUpUtilisateur::ChangerTheme()
{
    if (FSurAvantChangerTheme)
        FSurAvantChangerTheme();
    TDataModuleTheme* theme = ObtenirThemeDataModule();
    theme->AppliquerTheme(theme->AppStyleEnCours(), !theme->EstThemeSombre(), true);
    if (FSurApresChangerTheme)
        FSurApresChangerTheme();
}

void TFormQELMenuPopUpUtilisateur::Choisir(const std::function<void()>& Choix)
{
    // Nothing may leave a click handler: the failure is shown here.
    try {
        Choix();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        // Clauses are tried in order, so EAbort is caught above before the general Exception and
        // ends the choice without a message.
        QelMessageDlg::Afficher(e.Message(), mtError, mbOK);
    }
    // Reached after a success and after a caught failure alike.
    close();
}

// Refreshes what depends on the theme, which can have changed since the constructor ran. The first
// focus is queued, so it is set once control is back in the event loop.
void TFormQELMenuPopUpUtilisateur::showEvent(QShowEvent* Evenement)
{
    TQELForm::showEvent(Evenement);
    // The caption names the theme a click leads to, not the one in force: under the dark theme it
    // reads "Thème clair".
    ActionTheme->setText(ObtenirThemeDataModule()->EstThemeSombre() ? QStringLiteral("Thème clair")
                                                                    : QStringLiteral("Thème sombre"));
    QELMenuItemPanelTheme->SetTexte(ActionTheme->text());
    // Icons in the colours of the theme in force, sharp at any pixel ratio.
    const TColor couleur = DepuisQColor(palette().color(QPalette::WindowText));
    for (QToolButton* image : {VirtualImageZoomMoins, VirtualImageZoomPlus, VirtualImageRAZZoom})
        image->defaultAction()->setIcon(
            ObtenirThemeDataModule()->SVGIconImageCollection().Icone(image->property("NomImage").toString(), couleur));
    // The keyboard starts on the first row that takes it.
    QMetaObject::invokeMethod(
        this, [this] { focusNextPrevChild(true); }, Qt::QueuedConnection);
}

void TFormQELMenuPopUpUtilisateur::keyPressEvent(QKeyEvent* Evenement)
{
    // The arrows walk the rows as in a menu; Escape closes it.
    switch (Evenement->key()) {
    case Qt::Key_Down: focusNextPrevChild(true); return;
    case Qt::Key_Up: focusNextPrevChild(false); return;
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As in a menu, Enter runs the zoom icon under the keyboard too (a
        // tool button answers Space only).
        if (auto* image = qobject_cast<QToolButton*>(focusWidget())) {
            // click() triggers the default action just as the mouse does, so the choice still runs
            // through Choisir and closes the menu.
            image->click();
            return;
        }
        TQELForm::keyPressEvent(Evenement);
        return;
    default: TQELForm::keyPressEvent(Evenement);
    }
}

void TFormQELMenuPopUpUtilisateur::paintEvent(QPaintEvent* Evenement)
{
    TQELForm::paintEvent(Evenement);
    // A thin edge, so that the menu stands out of a window of its colour.
    QPainter canvas(this);
    canvas.setPen(palette().color(QPalette::Mid));
    // With a one-pixel pen, drawRect reaches one pixel past the rectangle's width and height. For
    // a window 280 wide, the reduced rectangle puts the right line at x = 279, the last visible
    // column, instead of 280.
    canvas.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TFormQELMenuPopUpUtilisateur::event(QEvent* Evenement)
{
    // The visibility test keeps a window already hidden from being closed again. The event still
    // goes on to the base class.
    if (Evenement->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return TQELForm::event(Evenement);
}

TQELMenuPopUpUtilisateur::TQELMenuPopUpUtilisateur(QWidget* Parent) : QMenu(Parent)
{ }

// The details are stored before the hook runs, because the one set by TQELMenu reads them back
// through InfosUtilisateur(). A pop-up already open keeps its own copy until the next Afficher.
void TQELMenuPopUpUtilisateur::SetInfosUtilisateur(const TQELInfosUtilisateur& Infos)
{
    FInfosUtilisateur = Infos;
    if (SurChangerInfosUtilisateur)
        SurChangerInfosUtilisateur();
}

void TQELMenuPopUpUtilisateur::Afficher(const QPoint& Position)
{
    // The guarded pointer turns null once the closed window is freed, and a new one is made then;
    // a window not yet freed is filled again.
    if (!FFormQELMenuPopUp) {
        FFormQELMenuPopUp = new TFormQELMenuPopUpUtilisateur(parentWidget());
        FFormQELMenuPopUp->setAttribute(Qt::WA_DeleteOnClose);
    }
    TFormQELMenuPopUpUtilisateur* form = FFormQELMenuPopUp;
    form->FInfosUtilisateur = FInfosUtilisateur;
    form->FSurAvantChangerTheme = SurAvantChangerTheme;
    form->FSurApresChangerTheme = SurApresChangerTheme;
    form->Afficher(FAfficherInfosUtilisateur, FAfficherZoom, FAfficherTheme, actions(), parent());
    // With Position (1000, 40) and a width of 280, the left edge goes to x = 720.
    form->move(Position.x() - form->width(), Position.y());
}
