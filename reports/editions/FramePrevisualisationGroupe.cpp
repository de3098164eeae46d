/*
 * Builds the controls of the group preview in three layers: a bar for groups, zoom and output, a
 * bar for edition tabs and pages, and a panel left empty for the preview. The constructor stacks
 * them, and the two construction methods fill the frame's public widget pointers as they go. Only
 * the close button is connected here; what the other controls do is left to the code that holds
 * the frame.
 */
#include "reports/editions/FramePrevisualisationGroupe.h"

#include "reports/preview/BoutonsPrevisu.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// The four navigation buttons of a bar, with their captions and hints.
void BoutonsNavigation(QWidget* Barre, QHBoxLayout* Disposition, const QString& Suffixe,
                       const std::array<QToolButton**, 4>& Boutons)
{
    // The three arrays and Boutons share one order, so an entry moved in one must move in all.
    // These names stay unaccented because they are read as Latin-1 to form object names and icon
    // keys, while the captions and hints are decoded from UTF-8.
    static const char* const noms[] = {"Premier", "Precedent", "Suivant", "Dernier"};
    static const char* const legendes[] = {"Premier", "Précédent", "Suivant", "Dernier"};
    static const char* const bulles[] = {"Premier (Shift + F7)", "Précédent (F7)", "Suivant (F8)",
                                         "Dernier (Shift + F8)"};
    for (size_t i = 0; i < Boutons.size(); ++i) {
        // With i = 1 and the suffix "Groupe", this makes "ToolButtonPrecedentGroupe" with the icon
        // "Commun\Precedent" and the hint "Précédent (F7)". Any other suffix gets the plain
        // caption as its hint. The hint only mentions the keys: no shortcut is set here.
        QToolButton* b = reports::BoutonOutil(Barre, QStringLiteral("ToolButton") + QLatin1String(noms[i]) + Suffixe,
                                              QStringLiteral("Commun\\") + QLatin1String(noms[i]),
                                              Suffixe == QLatin1String("Groupe") ? QString::fromUtf8(bulles[i])
                                                                                 : QString::fromUtf8(legendes[i]));
        b->setText(QString::fromUtf8(legendes[i]));
        *Boutons[i] = b;
        Disposition->addWidget(b);
    }
}

QLineEdit* ChampNumero(QWidget* Parent, const QString& Nom)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Nom);
    e->setFixedWidth(48);
    // Right-aligned so that the number sits against the "/" label placed after the field, as in "3
    // / 12".
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLabel* Etiquette(QWidget* Parent, const QString& Nom, const QString& Texte)
{
    auto* l = new QLabel(Texte, Parent);
    l->setObjectName(Nom);
    return l;
}

} // namespace

TFramePrevisualisationGroupe::TFramePrevisualisationGroupe(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FramePrevisualisationGroupe"));
    auto* principal = new QVBoxLayout(this);
    // No margins or spacing here, so the bars and the preview touch; each bar sets its own
    // margins.
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(ConstruireHaut());
    principal->addWidget(ConstruireEditions());
    PanelEdition = new QWidget(this);
    PanelEdition->setObjectName(QStringLiteral("PanelEdition"));
    auto* edition = new QVBoxLayout(PanelEdition);
    edition->setContentsMargins(0, 0, 0, 0);
    // The only row with a stretch factor, so extra window height goes to the preview and the bars
    // keep theirs.
    principal->addWidget(PanelEdition, 1);
    // window() returns the frame itself when it has no enclosing window; the test then leaves it
    // open. Otherwise the window gets an ordinary close, which its close event can still handle.
    connect(ToolButtonFermer, &QToolButton::clicked, this, [this] {
        if (QWidget* fenetre = window(); fenetre && fenetre != this)
            fenetre->close();
    });
}

QWidget* TFramePrevisualisationGroupe::ConstruireHaut()
{
    PanelHaut = new QWidget(this);
    PanelHaut->setObjectName(QStringLiteral("PanelHaut"));
    auto* barre = new QHBoxLayout(PanelHaut);
    barre->setContentsMargins(4, 2, 4, 2);
    barre->setSpacing(2);
    // The helper receives the addresses of the members and fills them. The loop below copies their
    // values, so it has to come after this call.
    BoutonsNavigation(
        PanelHaut, barre, QStringLiteral("Groupe"),
        {&ToolButtonPremierGroupe, &ToolButtonPrecedentGroupe, &ToolButtonSuivantGroupe, &ToolButtonDernierGroupe});
    for (QToolButton* b :
         {ToolButtonPremierGroupe, ToolButtonPrecedentGroupe, ToolButtonSuivantGroupe, ToolButtonDernierGroupe})
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barre->addSpacing(8);
    LabelGroupe = Etiquette(PanelHaut, QStringLiteral("LabelGroupe"), QStringLiteral("Groupe"));
    EditGroupe = ChampNumero(PanelHaut, QStringLiteral("EditGroupe"));
    LabelSepGroupe = Etiquette(PanelHaut, QStringLiteral("LabelSepGroupe"), QStringLiteral("/"));
    // Starts at "0" because the frame is built before it knows of any group.
    StaticTextNbGroupe = Etiquette(PanelHaut, QStringLiteral("StaticTextNbGroupe"), QStringLiteral("0"));
    // The element type is spelled out because labels and a line edit have different pointer types,
    // from which a plain braced list could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelGroupe, EditGroupe, LabelSepGroupe, StaticTextNbGroupe})
        barre->addWidget(w);
    barre->addSpacing(8);
    ComboBoxGroupe = new QComboBox(PanelHaut);
    ComboBoxGroupe->setObjectName(QStringLiteral("ComboBoxGroupe"));
    ComboBoxGroupe->setMinimumWidth(260);
    // The width follows the longest label as groups are added, and never drops below the minimum
    // set above.
    ComboBoxGroupe->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    barre->addWidget(ComboBoxGroupe);
    barre->addSpacing(12);

    ToolButtonAjustement = reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonAjustement"),
                                                QStringLiteral("Commun\\Zoom"), QString());
    ToolButtonAjustement->setText(QStringLiteral("Ajustement"));
    // setMenu does not take ownership, so the button is made the parent to have the menu deleted
    // with it. The menu has no entries yet.
    MenuAjustement = new QMenu(ToolButtonAjustement);
    ToolButtonAjustement->setMenu(MenuAjustement);
    // Only the arrow opens the menu; a click on the button itself still emits clicked, leaving
    // room for a direct action.
    ToolButtonAjustement->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButtonZoom =
        reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonZoom"), QStringLiteral("Commun\\Zoom"), QString());
    ToolButtonZoom->setText(QStringLiteral("Zoom"));
    MenuZoom = new QMenu(ToolButtonZoom);
    ToolButtonZoom->setMenu(MenuZoom);
    ToolButtonZoom->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButtonImprimer = reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonImprimer"),
                                              QStringLiteral("Commun\\Imprimer"), QStringLiteral("Imprimer (Ctrl+P)"));
    ToolButtonImprimer->setText(QStringLiteral("Imprimer"));
    ToolButtonFermer = reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonFermer"),
                                            QStringLiteral("Commun\\Quitter"), QStringLiteral("Fermer"));
    ToolButtonFermer->setText(QStringLiteral("Fermer"));
    // Built after the four buttons exist, since the list copies their pointers. Its order is their
    // order in the bar.
    const QList<QToolButton*> actions = {ToolButtonAjustement, ToolButtonZoom, ToolButtonImprimer, ToolButtonFermer};
    for (QToolButton* b : actions) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        barre->addWidget(b);
    }
    // Takes the leftover width, keeping the controls packed to the left.
    barre->addStretch(1);
    return PanelHaut;
}

QWidget* TFramePrevisualisationGroupe::ConstruireEditions()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelEditions"));
    auto* barre = new QHBoxLayout(panel);
    // The bottom margin is zero so that the tabs rest directly on the panel below.
    barre->setContentsMargins(4, 2, 4, 0);
    barre->setSpacing(2);
    // A bare tab bar, not a tab widget: the tabs hold no pages of their own, and the single
    // PanelEdition below serves them all.
    TabControlEditions = new QTabBar(panel);
    TabControlEditions->setObjectName(QStringLiteral("TabControlEditions"));
    // Tabs keep their natural width even when few, and scroll buttons appear when they do not all
    // fit.
    TabControlEditions->setExpanding(false);
    TabControlEditions->setUsesScrollButtons(true);
    // The stretch gives the tabs the free width and pushes the page controls to the right.
    barre->addWidget(TabControlEditions, 1);
    // Object names come from the helper's own list, so the first button is named
    // "ToolButtonPremierPage" although its member is ToolButtonPremierePage. A lookup by name must
    // use the former.
    BoutonsNavigation(
        panel, barre, QStringLiteral("Page"),
        {&ToolButtonPremierePage, &ToolButtonPrecedentePage, &ToolButtonSuivantePage, &ToolButtonDernierePage});
    barre->addSpacing(8);
    LabelPage = Etiquette(panel, QStringLiteral("LabelPage"), QStringLiteral("Page"));
    EditPage = ChampNumero(panel, QStringLiteral("EditPage"));
    LabelSepPage = Etiquette(panel, QStringLiteral("LabelSepPage"), QStringLiteral("/"));
    StaticTextNbPage = Etiquette(panel, QStringLiteral("StaticTextNbPage"), QStringLiteral("0"));
    for (QWidget* w : std::initializer_list<QWidget*>{LabelPage, EditPage, LabelSepPage, StaticTextNbPage})
        barre->addWidget(w);
    return panel;
}
