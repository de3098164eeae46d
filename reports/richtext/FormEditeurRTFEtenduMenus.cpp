// The editor's commands: its actions, main menu, tool bars and context
// menu, and the character, paragraph and insertion commands.
#include "reports/richtext/FormEditeurRTFEtendu.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/richtext/FormRTFAProposEditeur.h"
#include "reports/richtext/FormatRTF.h"
#include "reports/richtext/RichTextEdit.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Block margins, indents and tab stops are held in pixels at 96 to the inch, while the dialogs
// speak in centimetres. One inch is 2.54 cm, so 1 cm is about 37.8 pixels; the code divides by
// this to fill a field and multiplies to read it back.
constexpr double PixelsParCm = 96.0 / 2.54;

// Looks the icon up in the theme's collection at each call, so calling again after the collection
// has changed gives the new drawing.
QIcon Icone(const QString& Nom)
{
    return TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection().Icone(Nom);
}

// A small dialog with OK and Cancel around a form of fields.
class TDialogueChamps : public QDialog
{
public:
    // Builds the frame once: an empty form on top, the buttons below. Callers fill the form
    // afterwards, then call exec() and read their fields while the dialog still exists, since the
    // fields are its children and die with it.
    TDialogueChamps(const QString& Titre, QWidget* Parent) : QDialog(Parent)
    {
        setWindowTitle(Titre);
        auto* colonne = new QVBoxLayout(this);
        Formulaire = new QFormLayout();
        colonne->addLayout(Formulaire);
        auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // The button keeps its Cancel role whatever its label, so it still ends in reject() and
        // Escape behaves the same.
        boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
        connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        colonne->addWidget(boutons);
    }
    // Adds a row holding a length in centimetres and returns its spin box, which the dialog owns.
    // Rows appear in the order of the calls.
    QDoubleSpinBox* Centimetres(const QString& Libelle, double Valeur)
    {
        auto* s = new QDoubleSpinBox(this);
        // The range and the decimals are set before the value because setValue() clamps and rounds
        // to whatever holds at that moment. A length outside 0 to 50 cm is brought to the nearest
        // bound.
        s->setRange(0, 50);
        s->setDecimals(2);
        s->setSingleStep(0.25);
        s->setSuffix(QStringLiteral(" cm"));
        s->setValue(Valeur);
        Formulaire->addRow(Libelle, s);
        return s;
    }
    // Open to callers, which add here the rows that are not plain lengths, such as an alignment or
    // style list.
    QFormLayout* Formulaire;
};

} // namespace

// Creates an action owned by the form. The object name is its key: Action() finds it by that name
// when the menus, bars and state updates need it, so it must be unique among the form's actions.
// An empty icon name gives an action without a picture.
QAction* TFormEditeurRTFEtendu::NouvelleAction(const QString& Nom, const QString& Texte, const QString& NomIcone)
{
    auto* a = new QAction(Texte, this);
    a->setObjectName(Nom);
    if (!NomIcone.isEmpty()) {
        // The icon's name stays on the action so that ChargerIcones() can fetch the picture again
        // without a second table of names.
        a->setProperty("NomIcone", NomIcone);
        a->setIcon(Icone(NomIcone));
    }
    // The shortcut works wherever the focus is in the window.
    addAction(a);
    return a;
}

// Sets again the icon of the form's own actions from the names that NouvelleAction() left on them.
void TFormEditeurRTFEtendu::ChargerIcones()
{
    // Actions are created with the form as parent, so a direct search finds them and leaves out
    // those belonging to child widgets such as the menus.
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString nom = a->property("NomIcone").toString();
        // An action without the property gives an empty string here and keeps the icon it has, if
        // any.
        if (!nom.isEmpty())
            a->setIcon(Icone(nom));
    }
}

// Returns null when no action bears the name. Callers in this file use the result without testing
// it, so a name changed in CreerActions() must be changed in the menu, tool bar and state lists
// too.
QAction* TFormEditeurRTFEtendu::Action(const QString& Nom) const
{
    return findChild<QAction*>(Nom, Qt::FindDirectChildrenOnly);
}

// Creates the actions and ties each command to its handler. It must run before CreerMenus(),
// CreerBarres() and CreerMenuContextuel(), which fetch the actions by name and create none
// themselves.
void TFormEditeurRTFEtendu::CreerActions()
{
    // Takes a member function or a lambda alike. Passing the form as context ends the connection
    // when the form is destroyed, so a captured this is not used after that.
    const auto relier = [this](QAction* A, auto Methode) { connect(A, &QAction::triggered, this, Methode); };
    TRichTextEdit* t = WPRichText;

    // File.
    QAction* a = NouvelleAction(QStringLiteral("MenuItemEnregistrer"), QStringLiteral("Enregistrer..."),
                                QStringLiteral("RTF\\Enregistrer"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    relier(a, &TFormEditeurRTFEtendu::MenuItemEnregistrerClick);
    a = NouvelleAction(QStringLiteral("MenuItemMiseEnPage"), QStringLiteral("Mise en &page..."));
    relier(a, [this] {
        TDialogueChamps d(QStringLiteral("Mise en page"), this);
        // A working copy: only the four margins are replaced before it is handed back, so the
        // other page settings pass through unchanged and Cancel leaves the document as it was.
        FormatRTF::TPageRTF page = WPRichText->Page();
        // RTF measures in twips, 1440 to the inch. A margin of 1134 twips gives 1134 / 1440 *
        // 2.54, shown as 2.00 cm.
        const auto cm = [](int Twips) { return Twips / 1440.0 * 2.54; };
        // The way back rounds to the nearest twip instead of cutting off: 2.00 cm gives 1133.86,
        // hence 1134, where truncation would lose a twip.
        const auto twips = [](double Cm) { return int(std::lround(Cm / 2.54 * 1440.0)); };
        QDoubleSpinBox* gauche = d.Centimetres(QStringLiteral("Marge gauche"), cm(page.MargeGauche));
        QDoubleSpinBox* droite = d.Centimetres(QStringLiteral("Marge droite"), cm(page.MargeDroite));
        QDoubleSpinBox* haut = d.Centimetres(QStringLiteral("Marge haute"), cm(page.MargeHaut));
        QDoubleSpinBox* bas = d.Centimetres(QStringLiteral("Marge basse"), cm(page.MargeBas));
        if (d.exec() != QDialog::Accepted)
            return;
        page.MargeGauche = twips(gauche->value());
        page.MargeDroite = twips(droite->value());
        page.MargeHaut = twips(haut->value());
        page.MargeBas = twips(bas->value());
        WPRichText->SetPage(page);
    });
    relier(NouvelleAction(QStringLiteral("MenuItemApercu"), QStringLiteral("&Aperçu avant impression"),
                          QStringLiteral("Commun\\Apercu")),
           &TFormEditeurRTFEtendu::MenuItemApercuClick);
    a = NouvelleAction(QStringLiteral("MenuItemImprimer"), QStringLiteral("&Imprimer..."),
                       QStringLiteral("Commun\\Imprimer"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    relier(a, &TFormEditeurRTFEtendu::MenuItemImprimerClick);
    a = NouvelleAction(QStringLiteral("MenuItemQuitter"), QStringLiteral("&Quitter"), QStringLiteral("Commun\\Quitter"));
    a->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // Goes through close(), as the window's own close button does, so the form's close event runs
    // in both cases.
    relier(a, [this] { close(); });

    // Editing: the control's own actions.
    const struct
    {
        // Each row holds the action's name, its label, its icon, a standard key and the text
        // control's slot. An empty icon name means none.
        const char* Nom;
        const char* Texte;
        const char* Icone;
        QKeySequence::StandardKey Touche;
        void (QTextEdit::*Methode)();
    } edition[] = {
        {"ActionAnnuler", "Annuler", "RTF\\Annuler", QKeySequence::Undo, &QTextEdit::undo},
        {"ActionCouper", "Couper", "Commun\\Couper", QKeySequence::Cut, &QTextEdit::cut},
        {"ActionCopier", "Copier", "Commun\\Copier", QKeySequence::Copy, &QTextEdit::copy},
        {"ActionColler", "Coller", "Commun\\Coller", QKeySequence::Paste, &QTextEdit::paste},
        {"ActionSelectionnerTout", "Sélectionner tout", "", QKeySequence::SelectAll, &QTextEdit::selectAll},
    };
    for (const auto& e : edition) {
        // Labels are read as UTF-8 because some carry accents; names and icon names are plain
        // ASCII.
        a = NouvelleAction(QString::fromLatin1(e.Nom), QString::fromUtf8(e.Texte), QString::fromLatin1(e.Icone));
        a->setShortcut(e.Touche);
        // Narrows the default window-wide shortcut: these keys act while the focus is in the form
        // or one of its child widgets, and not from a separate window such as the special
        // characters dialog.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Connected straight to the text control, which does the work and keeps its own undo
        // history.
        connect(a, &QAction::triggered, t, e.Methode);
    }

    // Insertion.
    relier(NouvelleAction(QStringLiteral("MenuItemSautDePage"), QStringLiteral("&Saut de page")),
           &TFormEditeurRTFEtendu::InsererSautDePage);
    relier(NouvelleAction(QStringLiteral("MenuItemImage"), QStringLiteral("Image")),
           &TFormEditeurRTFEtendu::InsererImage);
    // The four field commands share InsererChamp() and differ only by the instruction word they
    // pass, which is also what is stored on the inserted text.
    relier(NouvelleAction(QStringLiteral("MenuItemDate"), QStringLiteral("&Date")),
           [this] { InsererChamp(QStringLiteral("DATE")); });
    relier(NouvelleAction(QStringLiteral("MenuItemHeure"), QStringLiteral("&Heure")),
           [this] { InsererChamp(QStringLiteral("TIME")); });
    relier(NouvelleAction(QStringLiteral("MenuItemNumeroPage"), QStringLiteral("Numéro de page")),
           [this] { InsererChamp(QStringLiteral("PAGE")); });
    relier(NouvelleAction(QStringLiteral("MenuItemNombrePages"), QStringLiteral("Nombre de pages")),
           [this] { InsererChamp(QStringLiteral("NUMPAGES")); });
    relier(NouvelleAction(QStringLiteral("MenuItemCaracteres"), QStringLiteral("Caractères s&péciaux")),
           &TFormEditeurRTFEtendu::InsererCaracteres);

    // Format.
    relier(NouvelleAction(QStringLiteral("MenuItemPolice"), QStringLiteral("P&olice...")),
           &TFormEditeurRTFEtendu::ChoisirPolice);
    relier(NouvelleAction(QStringLiteral("MenuItemParagraphe"), QStringLiteral("Pa&ragraphe...")),
           &TFormEditeurRTFEtendu::ChoisirParagraphe);
    relier(NouvelleAction(QStringLiteral("MenuItemPuces"), QStringLiteral("P&uces et numéros...")),
           &TFormEditeurRTFEtendu::ChoisirPuces);
    relier(NouvelleAction(QStringLiteral("MenuItemTabulations"), QStringLiteral("&Tabulations...")),
           &TFormEditeurRTFEtendu::ChoisirTabulations);
    relier(NouvelleAction(QStringLiteral("MenuItemBordures"), QStringLiteral("Bor&dures et trames...")),
           &TFormEditeurRTFEtendu::ChoisirBordures);
    // Makes a two-state character command. Appliquer sets one property on an empty format, which
    // is then merged, so the selection's other properties, such as its font or colour, are left
    // alone. With no selection, the merge affects the text typed next.
    const auto bascule = [this, t](const char* Nom, const char* Texte, const char* NomIcone, QKeySequence Touche,
                                   auto Appliquer) {
        QAction* b = NouvelleAction(QString::fromLatin1(Nom), QString::fromUtf8(Texte), QString::fromLatin1(NomIcone));
        b->setCheckable(true);
        b->setShortcut(Touche);
        // Uses triggered, which comes from a user's action, and not toggled, which setChecked()
        // would also emit. MajFormatsBarre() can therefore move the check marks without formatting
        // any text.
        connect(b, &QAction::triggered, t, [t, Appliquer](bool Coche) {
            QTextCharFormat f;
            Appliquer(f, Coche);
            t->mergeCurrentCharFormat(f);
        });
        return b;
    };
    bascule("ActionGras", "Gras", "RTF\\Gras", QKeySequence(Qt::CTRL | Qt::Key_B),
            [](QTextCharFormat& F, bool C) { F.setFontWeight(C ? QFont::Bold : QFont::Normal); });
    bascule("ActionItalique", "Italique", "RTF\\Italique", QKeySequence(Qt::CTRL | Qt::Key_I),
            [](QTextCharFormat& F, bool C) { F.setFontItalic(C); });
    bascule("ActionSouligne", "Souligné", "RTF\\Souligne", QKeySequence(Qt::CTRL | Qt::Key_U),
            [](QTextCharFormat& F, bool C) { F.setFontUnderline(C); });
    const struct
    {
        const char* Nom;
        const char* Texte;
        const char* Icone;
        Qt::Alignment Alignement;
    } alignements[] = {
        {"ActionAlignerGauche", "Aligner à gauche", "RTF\\Gauche", Qt::AlignLeft},
        {"ActionCentrer", "Centrer", "RTF\\Centre", Qt::AlignHCenter},
        {"ActionAlignerDroite", "Aligner à droite", "RTF\\Droite", Qt::AlignRight},
        {"ActionJustifier", "Justifier", "RTF\\Justifie", Qt::AlignJustify},
    };
    for (const auto& al : alignements) {
        a = NouvelleAction(QString::fromLatin1(al.Nom), QString::fromUtf8(al.Texte), QString::fromLatin1(al.Icone));
        a->setCheckable(true);
        // Copied out of the row so that the lambda holds its own value: the table is a local that
        // is gone by the time the action is triggered.
        const Qt::Alignment alignement = al.Alignement;
        connect(a, &QAction::triggered, t, [t, alignement] { t->setAlignment(alignement); });
    }

    // Tables.
    relier(NouvelleAction(QStringLiteral("MenuItemInsererTableau"), QStringLiteral("&Tableau"),
                          QStringLiteral("RTF\\Tableau")),
           &TFormEditeurRTFEtendu::MenuItemInsererTableauClick);
    relier(NouvelleAction(QStringLiteral("MenuItemInsererColonne"), QStringLiteral("&Colonne")),
           &TFormEditeurRTFEtendu::InsererColonne);
    relier(NouvelleAction(QStringLiteral("MenuItemInsererLigne"), QStringLiteral("Insérer une ligne")),
           &TFormEditeurRTFEtendu::InsererLigne);
    // Several table commands show the same label, since they sit in different submenus. The object
    // name alone tells them apart.
    relier(NouvelleAction(QStringLiteral("MenuItemSupprimerTableau"), QStringLiteral("&Tableau")),
           &TFormEditeurRTFEtendu::SupprimerTableau);
    relier(NouvelleAction(QStringLiteral("MenuItemSupprimerColonne"), QStringLiteral("&Colonne")),
           &TFormEditeurRTFEtendu::SupprimerColonne);
    relier(NouvelleAction(QStringLiteral("MenuItemSupprimerLigne"), QStringLiteral("Supprimer la ligne")),
           &TFormEditeurRTFEtendu::SupprimerLigne);
    relier(NouvelleAction(QStringLiteral("MenuItemSelectionnerTableau"), QStringLiteral("&Tableau")),
           &TFormEditeurRTFEtendu::SelectionnerTableau);
    relier(NouvelleAction(QStringLiteral("MenuItemSelectionnerColonne"), QStringLiteral("Sélectionner la colonne")),
           &TFormEditeurRTFEtendu::SelectionnerColonne);
    relier(NouvelleAction(QStringLiteral("MenuItemSelectionnerLigne"), QStringLiteral("Sélectionner la ligne")),
           &TFormEditeurRTFEtendu::SelectionnerLigne);
    relier(NouvelleAction(QStringLiteral("MenuItemFractionnerTableau"), QStringLiteral("F&ractionner le tableau")),
           &TFormEditeurRTFEtendu::MenuItemFractionnerTableauClick);
    relier(NouvelleAction(QStringLiteral("MenuItemFusionner"), QStringLiteral("Fusionner cellule")),
           &TFormEditeurRTFEtendu::FusionnerCellules);
    relier(NouvelleAction(QStringLiteral("MenuItemFractionnerCellules"), QStringLiteral("Fractionner les cellules")),
           &TFormEditeurRTFEtendu::FractionnerCellules);
    relier(NouvelleAction(QStringLiteral("MenuItemLargeurColonne"), QStringLiteral("L&argeur de colonne...")),
           &TFormEditeurRTFEtendu::MenuItemLargeurColonneClick);
    relier(NouvelleAction(QStringLiteral("MenuItemHauteurLigne"), QStringLiteral("&Hauteur de ligne(s)...")),
           &TFormEditeurRTFEtendu::MenuItemHauteurLigneClick);

    // Bookmarks.
    relier(NouvelleAction(QStringLiteral("MenuItemGestionSignets"), QStringLiteral("&Gestion des signets...")),
           &TFormEditeurRTFEtendu::MenuItemGestionSignetsClick);
    a = NouvelleAction(QStringLiteral("MenuItemCreerSignet"), QStringLiteral("&Créer le signet"));
    a->setToolTip(QStringLiteral("Faire du texte séléctionné un signet"));
    relier(a, &TFormEditeurRTFEtendu::MenuItemCreerSignetClick);
    a = NouvelleAction(QStringLiteral("MenuItemAfficherSignets"), QStringLiteral("&Afficher les signets"));
    // Checkable, so the action itself carries the shown or hidden state.
    a->setCheckable(true);
    relier(a, &TFormEditeurRTFEtendu::MenuItemAfficherSignetsClick);

    // Options.
    a = NouvelleAction(QStringLiteral("MenuItemAfficherRetours"), QStringLiteral("Afficher les &retours chariots"));
    a->setCheckable(true);
    // The checked state that triggered carries becomes the setter's argument: a first click passes
    // true, the next one false.
    connect(a, &QAction::triggered, t, &TRichTextEdit::SetAfficherRetours);
    a = NouvelleAction(QStringLiteral("MenuItemAfficherTabulations"), QStringLiteral("Afficher les ta&bulations"));
    a->setCheckable(true);
    connect(a, &QAction::triggered, t, &TRichTextEdit::SetAfficherTabulations);

    // Help.
    NouvelleAction(QStringLiteral("MenuItemRubriqueAide"), QStringLiteral("Rubrique d'aide"));
    relier(NouvelleAction(QStringLiteral("MenuItemAPropos"), QStringLiteral("A propos de"),
                          QStringLiteral("Commun\\A_propos")),
           &TFormEditeurRTFEtendu::MenuItemAProposClick);
}

// Builds the menu bar from actions that already exist, so an action's check mark, enabled state
// and shortcut are the same here as in the tool bars and the context menu.
void TFormEditeurRTFEtendu::CreerMenus()
{
    FMenu = new QMenuBar(this);
    FMenu->setObjectName(QStringLiteral("MainMenu"));
    // Handing the bar to the layout reserves its place above the content. The form must already
    // have a layout when this runs.
    layout()->setMenuBar(FMenu);
    // Adds the named actions in order; an empty name stands for a separator.
    const auto ajouter = [this](QMenu* M, std::initializer_list<const char*> Noms) {
        for (const char* nom : Noms) {
            if (*nom == 0)
                M->addSeparator();
            else
                M->addAction(Action(QString::fromLatin1(nom)));
        }
    };
    QMenu* fichier = FMenu->addMenu(QStringLiteral("&Fichier"));
    ajouter(fichier, {"MenuItemEnregistrer", "", "MenuItemMiseEnPage", "MenuItemApercu", "MenuItemImprimer", "",
                      "MenuItemQuitter"});
    QMenu* edition = FMenu->addMenu(QStringLiteral("&Edition"));
    ajouter(edition, {"ActionAnnuler", "", "ActionCouper", "ActionCopier", "ActionColler", "", "ActionSelectionnerTout"});
    QMenu* insertion = FMenu->addMenu(QStringLiteral("&Insertion"));
    ajouter(insertion, {"MenuItemSautDePage", "MenuItemImage", "", "MenuItemDate", "MenuItemHeure",
                        "MenuItemNumeroPage", "MenuItemNombrePages", "", "MenuItemCaracteres"});
    QMenu* format = FMenu->addMenu(QStringLiteral("Forma&t"));
    ajouter(format, {"MenuItemPolice", "MenuItemParagraphe", "MenuItemPuces", "MenuItemTabulations", "",
                     "MenuItemBordures"});
    QMenu* tableau = FMenu->addMenu(QStringLiteral("Ta&bleau"));
    QMenu* inserer = tableau->addMenu(QStringLiteral("&Insérer"));
    ajouter(inserer, {"MenuItemInsererTableau", "MenuItemInsererColonne", "MenuItemInsererLigne"});
    QMenu* supprimer = tableau->addMenu(QStringLiteral("&Supprimer"));
    // The submenus get an object name because their titles are not unique: the context menu has
    // its own Supprimer submenu.
    supprimer->setObjectName(QStringLiteral("MenuSupprimerTableau"));
    ajouter(supprimer, {"MenuItemSupprimerTableau", "MenuItemSupprimerColonne", "MenuItemSupprimerLigne"});
    QMenu* selectionner = tableau->addMenu(QStringLiteral("Sélecti&onner"));
    selectionner->setObjectName(QStringLiteral("MenuSelectionnerTableau"));
    ajouter(selectionner, {"MenuItemSelectionnerTableau", "MenuItemSelectionnerColonne", "MenuItemSelectionnerLigne"});
    // The leading empty name draws a line between the three submenus added above and the entries
    // that follow.
    ajouter(tableau, {"", "MenuItemFractionnerTableau", "MenuItemFusionner", "MenuItemFractionnerCellules", "",
                      "MenuItemLargeurColonne", "MenuItemHauteurLigne"});
    QMenu* signets = FMenu->addMenu(QStringLiteral("Signets"));
    ajouter(signets, {"MenuItemGestionSignets", "MenuItemCreerSignet", "MenuItemAfficherSignets"});
    QMenu* options = FMenu->addMenu(QStringLiteral("O&ptions"));
    ajouter(options, {"MenuItemAfficherRetours", "MenuItemAfficherTabulations"});
    QMenu* aide = FMenu->addMenu(QStringLiteral("&?"));
    ajouter(aide, {"MenuItemRubriqueAide", "MenuItemAPropos"});
    // The table and bookmark entries follow the caret when their menus open
    // too, not only the context menu.
    for (QMenu* m : {tableau, signets})
        connect(m, &QMenu::aboutToShow, this, &TFormEditeurRTFEtendu::PopupMenuPopup);
}

// Builds the two bars: the first for file, clipboard and zoom, the second for character and
// paragraph formatting. Their lists and zoom field are kept in members so that later updates can
// reach them.
void TFormEditeurRTFEtendu::CreerBarres()
{
    WPToolbar1 = new QToolBar(this);
    WPToolbar1->setObjectName(QStringLiteral("WPToolbar1"));
    WPToolbar1->setIconSize(QSize(18, 18));
    for (const char* nom : {"MenuItemEnregistrer", "", "MenuItemImprimer", "MenuItemApercu", "", "ActionCouper",
                            "ActionCopier", "ActionColler", "ActionAnnuler", "", "MenuItemInsererTableau"}) {
        if (*nom == 0)
            WPToolbar1->addSeparator();
        else
            WPToolbar1->addAction(Action(QString::fromLatin1(nom)));
    }
    WPToolbar1->addSeparator();
    FComboZoom = new QComboBox(WPToolbar1);
    FComboZoom->setObjectName(QStringLiteral("ComboZoom"));
    // Editable, so a zoom outside the list can be typed.
    FComboZoom->setEditable(true);
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        FComboZoom->addItem(QString::number(z) + u'%');
    // This does not emit textActivated, which answers to the user's choice, so setting the text
    // does not change the zoom.
    FComboZoom->setEditText(QStringLiteral("100%"));
    WPToolbar1->addWidget(FComboZoom);
    connect(FComboZoom, &QComboBox::textActivated, this, [this](const QString& Texte) {
        QString t = Texte;
        // The percent sign is optional: "125%" and " 125 " both give 125. Text that is not a whole
        // number above zero goes to WPRichTextChangeZooming() and the zoom is not set from it.
        t.remove(u'%');
        bool ok = false;
        const int zoom = t.trimmed().toInt(&ok);
        if (ok && zoom > 0)
            WPRichText->SetZoom(zoom);
        else
            WPRichTextChangeZooming();
    });

    WPToolbar2 = new QToolBar(this);
    WPToolbar2->setObjectName(QStringLiteral("WPToolbar2"));
    WPToolbar2->setIconSize(QSize(18, 18));
    FComboPolice = new QFontComboBox(WPToolbar2);
    FComboPolice->setObjectName(QStringLiteral("ComboPolice"));
    WPToolbar2->addWidget(FComboPolice);
    FComboTaille = new QComboBox(WPToolbar2);
    FComboTaille->setObjectName(QStringLiteral("ComboTaille"));
    FComboTaille->setEditable(true);
    for (int t : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        FComboTaille->addItem(QString::number(t));
    WPToolbar2->addWidget(FComboTaille);
    // This signal also fires when the font is changed by code, which is why MajFormatsBarre()
    // blocks it. Without that, moving the caret could write a font into the text.
    connect(FComboPolice, &QFontComboBox::currentFontChanged, this, [this](const QFont& Police) {
        QTextCharFormat f;
        // The format carries the family alone, so the merge keeps the size, weight and colour of
        // the selected text.
        f.setFontFamilies({Police.family()});
        WPRichText->mergeCurrentCharFormat(f);
        // Gives the focus back to the text so that typing goes on there and not in the list.
        WPRichText->setFocus();
    });
    connect(FComboTaille, &QComboBox::textActivated, this, [this](const QString& Texte) {
        bool ok = false;
        // A comma is accepted as the decimal sign: "10,5" becomes 10.5 points. Text that is no
        // number, or not above zero, leaves the document untouched.
        const double taille = QString(Texte).replace(u',', u'.').toDouble(&ok);
        if (!ok || taille <= 0)
            return;
        QTextCharFormat f;
        f.setFontPointSize(taille);
        WPRichText->mergeCurrentCharFormat(f);
        WPRichText->setFocus();
    });
    WPToolbar2->addSeparator();
    for (const char* nom : {"ActionGras", "ActionItalique", "ActionSouligne", "", "ActionAlignerGauche",
                            "ActionCentrer", "ActionAlignerDroite", "ActionJustifier"}) {
        if (*nom == 0)
            WPToolbar2->addSeparator();
        else
            WPToolbar2->addAction(Action(QString::fromLatin1(nom)));
    }
}

// Shares the actions of the main menu but picks its own set, with the table entries grouped around
// two submenus. It needs WPRichText to exist, as it connects to it.
void TFormEditeurRTFEtendu::CreerMenuContextuel()
{
    FMenuContextuel = new QMenu(this);
    FMenuContextuel->setObjectName(QStringLiteral("PopupMenu"));
    FMenuContextuel->addAction(Action(QStringLiteral("ActionCouper")));
    FMenuContextuel->addAction(Action(QStringLiteral("ActionCopier")));
    FMenuContextuel->addAction(Action(QStringLiteral("ActionColler")));
    FMenuContextuel->addSeparator();
    FMenuContextuel->addAction(Action(QStringLiteral("MenuItemPolice")));
    FMenuContextuel->addAction(Action(QStringLiteral("MenuItemParagraphe")));
    FMenuContextuel->addAction(Action(QStringLiteral("MenuItemPuces")));
    FMenuContextuel->addAction(Action(QStringLiteral("MenuItemBordures")));
    FMenuContextuel->addSeparator();
    QMenu* inserer = FMenuContextuel->addMenu(QStringLiteral("&Insérer"));
    inserer->addAction(Action(QStringLiteral("MenuItemInsererTableau")));
    inserer->addAction(Action(QStringLiteral("MenuItemInsererColonne")));
    inserer->addAction(Action(QStringLiteral("MenuItemInsererLigne")));
    QMenu* supprimer = FMenuContextuel->addMenu(QStringLiteral("&Supprimer"));
    supprimer->setObjectName(QStringLiteral("PopupSupprimer"));
    supprimer->addAction(Action(QStringLiteral("MenuItemSupprimerTableau")));
    supprimer->addAction(Action(QStringLiteral("MenuItemSupprimerColonne")));
    supprimer->addAction(Action(QStringLiteral("MenuItemSupprimerLigne")));
    for (const char* nom : {"MenuItemFractionnerTableau", "MenuItemFusionner", "MenuItemFractionnerCellules",
                            "MenuItemLargeurColonne", "MenuItemHauteurLigne"})
        FMenuContextuel->addAction(Action(QString::fromLatin1(nom)));
    FMenuContextuel->addSeparator();
    FMenuContextuel->addAction(Action(QStringLiteral("MenuItemCreerSignet")));
    // Qt emits this signal only when the control's context menu policy is Qt::CustomContextMenu.
    connect(WPRichText, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
        // Refreshed before the menu is shown, so its entries match the caret and clipboard of this
        // very moment.
        PopupMenuPopup();
        // For a scrolling control such as a text edit, the position comes in viewport coordinates,
        // so the viewport does the mapping. Mapping from the control itself would shift the menu
        // by the frame.
        FMenuContextuel->exec(WPRichText->viewport()->mapToGlobal(Position));
    });
}

// Sets which commands are available from the selection, the clipboard and the caret. The state
// belongs to the shared actions, so it shows in the menus and tool bars alike, and a disabled
// action no longer answers its shortcut.
void TFormEditeurRTFEtendu::PopupMenuPopup()
{
    const bool selection = WPRichText->textCursor().hasSelection();
    Action(QStringLiteral("ActionCouper"))->setEnabled(selection);
    Action(QStringLiteral("ActionCopier"))->setEnabled(selection);
    const QMimeData* presse = QApplication::clipboard()->mimeData();
    // The clipboard may have no data to offer, hence the null test before asking for its kind.
    Action(QStringLiteral("ActionColler"))->setEnabled(presse && (presse->hasText() || presse->hasImage()));
    const bool dansTableau = WPRichText->TableCurseur() != nullptr;
    // These need a table under the caret. Inserting a table is left out of the list because it
    // makes sense anywhere in the text.
    for (const char* nom : {"MenuItemInsererColonne", "MenuItemInsererLigne", "MenuItemSupprimerTableau",
                            "MenuItemSupprimerColonne", "MenuItemSupprimerLigne", "MenuItemSelectionnerTableau",
                            "MenuItemSelectionnerColonne", "MenuItemSelectionnerLigne", "MenuItemFusionner",
                            "MenuItemFractionnerCellules", "MenuItemLargeurColonne", "MenuItemFractionnerTableau",
                            "MenuItemHauteurLigne"})
        Action(QString::fromLatin1(nom))->setEnabled(dansTableau);
    Action(QStringLiteral("MenuItemCreerSignet"))->setEnabled(WPRichText->SelectionUtilisable());
}

// Brings the second tool bar in line with the format at the caret. It goes the opposite way to the
// bar's commands and must not set them off, hence setChecked() and the blocked signals.
void TFormEditeurRTFEtendu::MajFormatsBarre()
{
    const QTextCharFormat f = WPRichText->currentCharFormat();
    // Any weight from DemiBold up counts as bold, so semi-bold text shows the button pressed
    // although the command itself sets Bold.
    Action(QStringLiteral("ActionGras"))->setChecked(f.fontWeight() >= QFont::DemiBold);
    Action(QStringLiteral("ActionItalique"))->setChecked(f.fontItalic());
    Action(QStringLiteral("ActionSouligne"))->setChecked(f.fontUnderline());
    // The alignment may also hold vertical flags; without the mask the equality tests below could
    // fail.
    const Qt::Alignment a = WPRichText->alignment() & Qt::AlignHorizontal_Mask;
    Action(QStringLiteral("ActionAlignerGauche"))->setChecked(a == Qt::AlignLeft || a == Qt::AlignLeading);
    Action(QStringLiteral("ActionCentrer"))->setChecked(a == Qt::AlignHCenter);
    Action(QStringLiteral("ActionAlignerDroite"))->setChecked(a == Qt::AlignRight || a == Qt::AlignTrailing);
    Action(QStringLiteral("ActionJustifier"))->setChecked(a == Qt::AlignJustify);
    // Both blockers last until the method returns, so they cover the two updates below.
    const QSignalBlocker b1(FComboPolice);
    const QSignalBlocker b2(FComboTaille);
    // A format with no explicit family or point size leaves the matching list as it was, instead
    // of showing an empty or zero value.
    if (!f.fontFamilies().toStringList().isEmpty())
        FComboPolice->setCurrentFont(QFont(f.fontFamilies().toStringList().first()));
    if (f.fontPointSize() > 0)
        FComboTaille->setEditText(QString::number(f.fontPointSize()));
}

// ---- Characters and paragraphs -----------------------------------------------------------------

void TFormEditeurRTFEtendu::ChoisirPolice()
{
    bool ok = false;
    const QFont police = QFontDialog::getFont(&ok, WPRichText->currentFont(), this, QStringLiteral("Police"));
    if (!ok)
        return;
    QTextCharFormat f;
    // Takes only the properties the chosen font sets explicitly. Together with the merge, this
    // leaves the text's colour and other character properties alone.
    f.setFont(police, QTextCharFormat::FontPropertiesSpecifiedOnly);
    WPRichText->mergeCurrentCharFormat(f);
}

// Shows the paragraph format at the caret, then merges six properties into the paragraphs of the
// selection, or into the caret's own if nothing is selected. Their tab stops, list and page break
// are not among the six and are kept.
void TFormEditeurRTFEtendu::ChoisirParagraphe()
{
    QTextCursor c = WPRichText->textCursor();
    const QTextBlockFormat actuel = c.blockFormat();
    TDialogueChamps d(QStringLiteral("Paragraphe"), this);
    auto* alignement = new QComboBox(&d);
    alignement->addItems({QStringLiteral("Gauche"), QStringLiteral("Centré"), QStringLiteral("Droite"),
                          QStringLiteral("Justifié")});
    // Runs in the same order as the list entries above, since the chosen index picks the value
    // here. An entry added to one must be added to the other.
    const Qt::Alignment alignements[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    // If no alignment matches, the list stays on its first entry, Gauche.
    for (int i = 0; i < 4; ++i)
        if ((actuel.alignment() & Qt::AlignHorizontal_Mask) == alignements[i])
            alignement->setCurrentIndex(i);
    d.Formulaire->addRow(QStringLiteral("Alignement"), alignement);
    QDoubleSpinBox* gauche = d.Centimetres(QStringLiteral("Retrait gauche"), actuel.leftMargin() / PixelsParCm);
    QDoubleSpinBox* droite = d.Centimetres(QStringLiteral("Retrait droit"), actuel.rightMargin() / PixelsParCm);
    QDoubleSpinBox* premiere =
        d.Centimetres(QStringLiteral("Première ligne"), actuel.textIndent() / PixelsParCm);
    QDoubleSpinBox* avant = d.Centimetres(QStringLiteral("Espace avant"), actuel.topMargin() / PixelsParCm);
    QDoubleSpinBox* apres = d.Centimetres(QStringLiteral("Espace après"), actuel.bottomMargin() / PixelsParCm);
    if (d.exec() != QDialog::Accepted)
        return;
    // Starts empty so that the merge carries nothing but what the dialog asked for. Lengths go
    // back to pixels: 1.25 cm becomes about 47.2.
    QTextBlockFormat f;
    f.setAlignment(alignements[alignement->currentIndex()]);
    f.setLeftMargin(gauche->value() * PixelsParCm);
    f.setRightMargin(droite->value() * PixelsParCm);
    f.setTextIndent(premiere->value() * PixelsParCm);
    f.setTopMargin(avant->value() * PixelsParCm);
    f.setBottomMargin(apres->value() * PixelsParCm);
    // The cursor is a copy, but it edits the same document, so there is no need to hand it back to
    // the control.
    c.mergeBlockFormat(f);
}

// Either takes the selected paragraphs out of the list at the caret or gathers them into a new
// list of the chosen style.
void TFormEditeurRTFEtendu::ChoisirPuces()
{
    TDialogueChamps d(QStringLiteral("Puces et numéros"), this);
    auto* style = new QComboBox(&d);
    // The position in this table is the position in the combo box. The undefined style stands for
    // no list at all and never reaches createList().
    const std::pair<const char*, QTextListFormat::Style> styles[] = {
        {"Aucun", QTextListFormat::ListStyleUndefined},     {"Puces", QTextListFormat::ListDisc},
        {"Carrés", QTextListFormat::ListSquare},            {"Numéros", QTextListFormat::ListDecimal},
        {"Lettres", QTextListFormat::ListLowerAlpha},       {"Chiffres romains", QTextListFormat::ListUpperRoman},
    };
    for (const auto& s : styles)
        style->addItem(QString::fromUtf8(s.first));
    d.Formulaire->addRow(QStringLiteral("Style"), style);
    if (d.exec() != QDialog::Accepted)
        return;
    QTextCursor c = WPRichText->textCursor();
    const QTextListFormat::Style choisi = styles[style->currentIndex()].second;
    if (choisi == QTextListFormat::ListStyleUndefined) {
        // Without a list at the caret there is nothing to remove, and the paragraph keeps its
        // indent.
        if (QTextList* liste = c.currentList()) {
            // Goes through each paragraph the selection touches, the last one included. With a
            // selection from 10 to 25 and paragraphs starting at 0, 12 and 25, all three are
            // taken; with no selection, only the caret's paragraph is.
            for (QTextBlock b = c.document()->findBlock(c.selectionStart());
                 b.isValid() && b.position() <= c.selectionEnd(); b = b.next())
                liste->remove(b);
            // Read after the removal on purpose: a format taken earlier would still refer to the
            // list and put the paragraph back into it. Leaving a list adds its indent to the
            // paragraph, hence the reset to 0.
            QTextBlockFormat f = c.blockFormat();
            f.setIndent(0);
            c.setBlockFormat(f);
        }
        return;
    }
    QTextListFormat f;
    f.setStyle(choisi);
    c.createList(f);
}

// Edits the tab stops as one line of text. The stops found at the caret fill the field, and the
// list that is entered replaces them as a whole.
void TFormEditeurRTFEtendu::ChoisirTabulations()
{
    QTextCursor c = WPRichText->textCursor();
    QStringList positions;
    // Shown with a decimal comma, which is why a semicolon separates the positions.
    for (const QTextOption::Tab& t : c.blockFormat().tabPositions())
        positions << QString::number(t.position / PixelsParCm, 'f', 2).replace(u'.', u',');
    TDialogueChamps d(QStringLiteral("Tabulations"), this);
    auto* liste = new QLineEdit(positions.join(QStringLiteral(" ; ")), &d);
    liste->setMinimumWidth(260);
    d.Formulaire->addRow(QStringLiteral("Positions (cm, séparées par ;)"), liste);
    if (d.exec() != QDialog::Accepted)
        return;
    QList<QTextOption::Tab> tabs;
    // Empty, unreadable, zero or negative entries are dropped without a message. From "2,5 ; 1,25
    // ; x" come 94.5 and 47.2 pixels, and each stop kept is a left tab.
    for (const QString& p : liste->text().split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double cm = QString(p).replace(u',', u'.').trimmed().toDouble(&ok);
        if (ok && cm > 0)
            tabs << QTextOption::Tab(cm * PixelsParCm, QTextOption::LeftTab);
    }
    // Puts the stops in ascending order, whatever order they were typed in.
    std::sort(tabs.begin(), tabs.end(), [](const auto& A, const auto& B) { return A.position < B.position; });
    QTextBlockFormat f;
    // Clearing the field gives an empty list, which is merged too and so removes the custom stops.
    f.setTabPositions(tabs);
    c.mergeBlockFormat(f);
}

// The borders and shading of the table at the caret.
void TFormEditeurRTFEtendu::ChoisirBordures()
{
    // The settings belong to a whole table, so the command stops with a message when the caret is
    // in none.
    QTextTable* table = WPRichText->TableCurseur();
    if (!table) {
        QelMessageDlg::Afficher(QStringLiteral("Placez le curseur dans un tableau pour en modifier les bordures."),
                                mtInformation, mbOK, 0, 0, this);
        return;
    }
    // A copy of the full format: the dialog changes its border and background, and the other table
    // settings return unchanged with setFormat().
    QTextTableFormat format = table->format();
    TDialogueChamps d(QStringLiteral("Bordures et trames"), this);
    auto* epaisseur = new QDoubleSpinBox(&d);
    epaisseur->setRange(0, 10);
    epaisseur->setDecimals(1);
    epaisseur->setSuffix(QStringLiteral(" pt"));
    // Borders are stored in pixels and shown in points; at 96 pixels to the inch, one pixel is
    // 0.75 point, so 2 pixels read 1.5 pt. A table whose style is none shows 0 whatever its stored
    // width.
    epaisseur->setValue(format.borderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : format.border() * 0.75);
    d.Formulaire->addRow(QStringLiteral("Epaisseur des bordures"), epaisseur);
    // White stands for no shading, both here and when the choice is written back.
    QColor fond = format.background().style() == Qt::NoBrush ? QColor(Qt::white) : format.background().color();
    auto* trame = new QPushButton(QStringLiteral("Couleur de trame..."), &d);
    // Otherwise Enter in the dialog could open the colour picker instead of confirming.
    trame->setAutoDefault(false);
    // The colour is captured by reference, which holds because the button can only be clicked
    // during exec(), while the variable is still alive. An invalid colour means the picker was
    // cancelled, and the earlier choice stays.
    connect(trame, &QPushButton::clicked, &d, [&fond, &d] {
        const QColor c = QColorDialog::getColor(fond, &d, QStringLiteral("Trame"));
        if (c.isValid())
            fond = c;
    });
    d.Formulaire->addRow(QStringLiteral("Trame"), trame);
    if (d.exec() != QDialog::Accepted)
        return;
    format.setBorder(epaisseur->value() / 0.75);
    // A thickness of 0 also switches the style to none, which is what the field tests when the
    // dialog is opened again.
    format.setBorderStyle(epaisseur->value() > 0 ? QTextFrameFormat::BorderStyle_Solid
                                                 : QTextFrameFormat::BorderStyle_None);
    if (fond != QColor(Qt::white))
        format.setBackground(fond);
    else
        format.clearBackground();
    table->setFormat(format);
}

// ---- Insertion ---------------------------------------------------------------------------------

void TFormEditeurRTFEtendu::InsererSautDePage()
{
    QTextCursor c = WPRichText->textCursor();
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(f);
    // textCursor() gave a copy, so the visible caret has to be moved explicitly to the new
    // paragraph.
    WPRichText->setTextCursor(c);
}

// Reads and decodes the chosen file, registers the picture with the document, then inserts a
// reference to it at the caret. Nothing is inserted if a step fails.
void TFormEditeurRTFEtendu::InsererImage()
{
    const QString fichier = QFileDialog::getOpenFileName(this, QStringLiteral("Image"), QString(),
                                                         QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    if (fichier.isEmpty())
        return;
    QFile f(fichier);
    // A picture of a document model: a few megabytes at most.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 16 * 1024 * 1024) {
        QelMessageDlg::Afficher(QStringLiteral("Impossible de lire l'image \"%1\".").arg(fichier), mtWarning, mbOK, 0,
                                0, this);
        return;
    }
    const QByteArray octets = f.readAll();
    QImage image;
    // The format is recognised from the bytes themselves, so a file with the wrong one of the
    // listed extensions can still load.
    if (!image.loadFromData(octets)) {
        QelMessageDlg::Afficher(QStringLiteral("Impossible de lire l'image \"%1\".").arg(fichier), mtWarning, mbOK, 0,
                                0, this);
        return;
    }
    // The name comes from a hash of the contents, written in hexadecimal, so inserting the same
    // picture twice leads to the same resource name.
    const QUrl nom(QStringLiteral("image-%1").arg(qHash(octets), 0, 16));
    // Registered before the insertion, because the text holds only the name and the layout looks
    // the picture up by it.
    WPRichText->document()->addResource(QTextDocument::ImageResource, nom, image);
    QTextImageFormat format;
    format.setName(nom.toString());
    format.setWidth(image.width());
    format.setHeight(image.height());
    // The bytes as read from the file go along with the format: encoding the decoded image again
    // would not give back the same PNG or JPEG data.
    format.setProperty(FormatRTF::ProprieteOctetsImage, octets);
    WPRichText->textCursor().insertImage(format);
}

// Inserts a field as ordinary text showing its present result, with the instruction attached as a
// character property. That property is what sets a field apart from typed text.
void TFormEditeurRTFEtendu::InsererChamp(const QString& Instruction)
{
    QString resultat;
    if (Instruction == u"DATE")
        resultat = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    else if (Instruction == u"TIME")
        resultat = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    else
        resultat = QStringLiteral("1");
    QTextCursor c = WPRichText->textCursor();
    QTextCharFormat f = c.charFormat();
    f.setProperty(FormatRTF::ProprieteInstructionChamp, Instruction);
    c.insertText(resultat, f);
    // Without this, what is typed next would inherit the instruction and become part of the field.
    f.clearProperty(FormatRTF::ProprieteInstructionChamp);
    WPRichText->setCurrentCharFormat(f);
}

void TFormEditeurRTFEtendu::InsererCaracteres()
{
    // Non-modal, as the symbol table is: several characters in a row.
    auto* d = new QDialog(this);
    // The dialog outlives this method, so it deletes itself when closed or confirmed; the form, as
    // its parent, removes it otherwise.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QStringLiteral("Caractères spéciaux"));
    auto* colonne = new QVBoxLayout(d);
    auto* grille = new QGridLayout();
    // Characters are taken one UTF-16 unit at a time, so a symbol beyond the basic plane would be
    // cut in two and does not fit this string.
    const QString caracteres = QStringLiteral("€£¥©®™§¶°±×÷¼½¾«»‹›“”‘’–—…•·¹²³µ¿¡àâäçéèêëîïôöùûüÿæœÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸÆŒ");
    for (int i = 0; i < caracteres.size(); ++i) {
        auto* b = new QPushButton(QString(caracteres.at(i)), d);
        b->setFixedSize(30, 30);
        // Keeps Enter from inserting a character by way of whichever button has the focus.
        b->setAutoDefault(false);
        const QChar c = caracteres.at(i);
        // The character is captured by value, one for each button. The dialog stays open after a
        // click, and the insertion goes to wherever the caret is then.
        connect(b, &QPushButton::clicked, this, [this, c] { WPRichText->insertPlainText(QString(c)); });
        // Twelve to a row: the character at index 13 falls in row 1, column 1, counting from 0.
        grille->addWidget(b, i / 12, i % 12);
    }
    colonne->addLayout(grille);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, d);
    connect(ok, &QDialogButtonBox::accepted, d, &QDialog::accept);
    colonne->addWidget(ok);
    d->show();
}

void TFormEditeurRTFEtendu::MenuItemAProposClick()
{
    // Held by reference, so the dialog is not owned or deleted here.
    TFormRTFAProposEditeur& apropos = TFormRTFAProposEditeur::Fiche();
    // Set before exec(), which does not return until the dialog is closed.
    apropos.SetNomProduit(QStringLiteral("Éditeur de Texte"));
    apropos.exec();
}
