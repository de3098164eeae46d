/*
 * Shows a list copied from the editor's bookmarks and sends each action to the editor, which
 * remains the reference: after an addition or a deletion ChargerListe reads the names again.
 * AfficherFeuille must supply the editor before anything else can act. The editor is not owned and
 * is held by a QPointer, which turns null if it is destroyed, hence the tests in the methods.
 * Changing the check box, by hand or by code, shows or hides the bookmarks at once through its
 * toggled signal.
 */
#include "reports/richtext/FormRTFGestionSignet.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/richtext/FormRTFAjoutSignet.h"
#include "reports/richtext/RichTextEdit.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/CreerFiches.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

TFormRTFGestionSignet::TFormRTFGestionSignet(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormRTFGestionSignet"));
    setWindowTitle(QStringLiteral("Gestion des signets"));
    auto* ligne = new QHBoxLayout(this);
    auto* groupe = new QGroupBox(QStringLiteral("Liste des signets"), this);
    auto* gauche = new QVBoxLayout(groupe);
    ListBoxSignet = new QListWidget(groupe);
    ListBoxSignet->setObjectName(QStringLiteral("ListBoxSignet"));
    // The filter lets the space bar go to the bookmark instead of acting on the list's selection.
    ListBoxSignet->installEventFilter(this);
    gauche->addWidget(ListBoxSignet);
    CheckBoxAffSignet = new QCheckBox(QStringLiteral("Afficher les signets"), groupe);
    CheckBoxAffSignet->setObjectName(QStringLiteral("CheckBoxAffSignet"));
    CheckBoxAffSignet->setChecked(true);
    gauche->addWidget(CheckBoxAffSignet);
    ligne->addWidget(groupe, 1);
    auto* droite = new QVBoxLayout();
    const auto bouton = [this, droite](const QString& Texte, const char* Nom) {
        auto* b = new TXPBitBtn(Texte, this);
        b->setObjectName(QString::fromLatin1(Nom));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of these.
        b->setAutoDefault(false);
        droite->addWidget(b);
        return b;
    };
    BoutonAjouter = bouton(QStringLiteral("&Ajouter"), "BoutonAjouter");
    BoutonSupprimer = bouton(QStringLiteral("&Supprimer"), "BoutonSupprimer");
    BoutonAller = bouton(QStringLiteral("A&ller au signet"), "BoutonAller");
    droite->addStretch();
    BoutonFermer = bouton(QStringLiteral("&Fermer"), "BoutonFermer");
    ligne->addLayout(droite);

    connect(BoutonAjouter, &QPushButton::clicked, this, &TFormRTFGestionSignet::Ajouter);
    connect(BoutonSupprimer, &QPushButton::clicked, this, &TFormRTFGestionSignet::Supprimer);
    connect(BoutonAller, &QPushButton::clicked, this, &TFormRTFGestionSignet::AllerAuSignet);
    connect(BoutonFermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // A click moves the editor's caret while the dialog stays open; moving through the list with
    // the arrow keys does not.
    connect(ListBoxSignet, &QListWidget::itemClicked, this, [this] { DeplacerCurseur(); });
    connect(CheckBoxAffSignet, &QCheckBox::toggled, this, [this] { AppliquerAffichage(); });
}

bool TFormRTFGestionSignet::SignetVisible() const
{
    return CheckBoxAffSignet->isChecked();
}

void TFormRTFGestionSignet::SetSignetVisible(bool Visible)
{
    // A change of state also reaches the editor of the previous opening, if it still exists,
    // through toggled.
    CheckBoxAffSignet->setChecked(Visible);
}

int TFormRTFGestionSignet::AfficherFeuille(TRichTextEdit* RichText)
{
    // Stored first, because both calls below read it. The display is then applied explicitly:
    // toggled stays silent when the box has not changed, and the editor may be a different one.
    FRichText = RichText;
    ChargerListe();
    AppliquerAffichage();
    return exec();
}

void TFormRTFGestionSignet::showEvent(QShowEvent* Event)
{
    TFicheBDD::showEvent(Event);
    // Setting the row by code emits no itemClicked, so opening the dialog leaves the editor's
    // caret where it was.
    if (ListBoxSignet->count() > 0)
        ListBoxSignet->setCurrentRow(0);
}

void TFormRTFGestionSignet::ChargerListe()
{
    ListBoxSignet->clear();
    if (FRichText)
        ListBoxSignet->addItems(FRichText->Signets());
    // Called after the filling, as the buttons depend on the number of names. Without an editor
    // the list is empty and both are disabled.
    MajBoutons();
}

void TFormRTFGestionSignet::MajBoutons()
{
    // The test is on the count, not on a current row, so the actions check for a current item
    // themselves.
    BoutonSupprimer->setEnabled(ListBoxSignet->count() > 0);
    BoutonAller->setEnabled(BoutonSupprimer->isEnabled());
}

void TFormRTFGestionSignet::AppliquerAffichage()
{
    if (FRichText)
        FRichText->SetSignetsVisibles(CheckBoxAffSignet->isChecked());
}

void TFormRTFGestionSignet::DeplacerCurseur()
{
    if (!FRichText || !ListBoxSignet->currentItem())
        return;
    FRichText->AllerAuSignet(ListBoxSignet->currentItem()->text());
}

void TFormRTFGestionSignet::AllerAuSignet()
{
    if (!ListBoxSignet->currentItem())
        return;
    // The caret is moved before the dialog closes with mrOk, the result that tells the caller a
    // bookmark was chosen.
    DeplacerCurseur();
    done(mrOk);
}

void TFormRTFGestionSignet::Ajouter()
{
    if (!FRichText)
        return;
    const QString propose = FRichText->NomSignetSelection();
    TFormRTFAjoutSignet& ajout = TFormRTFAjoutSignet::Fiche();
    ajout.SetSignet(propose);
    if (!ajout.AfficherFeuille())
        return;
    FRichText->CreerSignet(ajout.Signet());
    // The new bookmark is given the display state of the box, which has not changed and so sends
    // no signal.
    FRichText->SetSignetsVisibles(CheckBoxAffSignet->isChecked());
    ChargerListe();
    ListBoxSignet->setCurrentRow(ListBoxSignet->count() - 1);
}

void TFormRTFGestionSignet::Supprimer()
{
    QListWidgetItem* choisi = ListBoxSignet->currentItem();
    if (!FRichText || !choisi)
        return;
    // The name is copied because ChargerListe clears the list and destroys the item it came from.
    const QString nom = choisi->text();
    if (QelMessageDlg::AfficherFMT(QStringLiteral("Etes-vous sûr de vouloir supprimer le signet \"%s\" ?"), {nom},
                                   mtConfirmation, mbYesNo, 0, 0, this)
        != mrYes)
        return;
    const bool visible = CheckBoxAffSignet->isChecked();
    const int position = ListBoxSignet->currentRow();
    // Unchecking the box hides the bookmarks in the editor through toggled while the deletion
    // runs. The state is saved beforehand and put back at the end; if they were already hidden,
    // neither call signals anything.
    CheckBoxAffSignet->setChecked(false);
    FRichText->AllerAuSignet(nom);
    FRichText->SupprimerSignet(nom);
    ChargerListe();
    // The row number now designates the following bookmark. Of three, deleting row 1 selects the
    // new row 1; deleting row 2 leaves two, so row 1 is taken. An empty list gets no current row.
    if (position < ListBoxSignet->count())
        ListBoxSignet->setCurrentRow(position);
    else if (ListBoxSignet->count() > 0)
        ListBoxSignet->setCurrentRow(ListBoxSignet->count() - 1);
    CheckBoxAffSignet->setChecked(visible);
}

bool TFormRTFGestionSignet::eventFilter(QObject* Objet, QEvent* Event)
{
    if (Objet == ListBoxSignet && Event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space) {
        AllerAuSignet();
        // Returning true keeps the space from the list itself.
        return true;
    }
    return TFicheBDD::eventFilter(Objet, Event);
}

TFormRTFGestionSignet& TFormRTFGestionSignet::Fiche()
{
    static TFormRTFGestionSignet* fiche = nullptr;
    ObtenirCreateurFiches()->CreerFiche(fiche);
    return *fiche;
}
