/*
 * Runs a modal dialog that asks for one whole number. A caller sets the title, label and starting
 * value, calls Executer, and reads Valeur once it returns true. Keys are filtered one by one in
 * eventFilter, and Valider checks the whole text before closing with mrOk. Fiche hands out a
 * shared instance, so a title, label or value set for one use stays until it is set again.
 */
#include "reports/richtext/FormRTFSelectionValeur.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/richtext/BoutonsOKAnnuler.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/CreerFiches.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormRTFSelectionValeur::TFormRTFSelectionValeur(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormRTFSelectionValeur"));
    setWindowTitle(QStringLiteral("Largeur de colonne"));
    auto* colonne = new QVBoxLayout(this);
    StaticTextLibelle = new QLabel(QStringLiteral("Largeur de colonne :"), this);
    StaticTextLibelle->setObjectName(QStringLiteral("StaticTextLibelle"));
    colonne->addWidget(StaticTextLibelle);
    EditValeur = new QLineEdit(this);
    EditValeur->setObjectName(QStringLiteral("EditValeur"));
    // Lets eventFilter see the field's key presses before the field does.
    EditValeur->installEventFilter(this);
    colonne->addWidget(EditValeur);
    const TBoutonsOKAnnuler boutons = TBoutonsOKAnnuler::Ajouter(*this, *colonne);
    BoutonOK = boutons.OK;
    BoutonAnnuler = boutons.Annuler;
    connect(BoutonOK, &QPushButton::clicked, this, &TFormRTFSelectionValeur::Valider);
}

int TFormRTFSelectionValeur::Valeur() const
{
    return StrToIntDef(EditValeur->text(), 0);
}

void TFormRTFSelectionValeur::SetValeur(int Valeur)
{
    EditValeur->setText(QString::number(Valeur));
}

void TFormRTFSelectionValeur::SetLibelle(const QString& Libelle)
{
    StaticTextLibelle->setText(Libelle);
}

void TFormRTFSelectionValeur::SetTitre(const QString& Titre)
{
    setWindowTitle(Titre);
}

bool TFormRTFSelectionValeur::Executer()
{
    return exec() == mrOk;
}

void TFormRTFSelectionValeur::showEvent(QShowEvent* Event)
{
    TFicheBDD::showEvent(Event);
    EditValeur->setFocus();
    // The old value is selected, so the first digit typed replaces it.
    EditValeur->selectAll();
}

bool TFormRTFSelectionValeur::eventFilter(QObject* Objet, QEvent* Event)
{
    if (Objet == EditValeur && Event->type() == QEvent::KeyPress) {
        const auto* touche = static_cast<QKeyEvent*>(Event);
        const QString texte = touche->text();
        // Characters other than digits never reach the field; keys without
        // a character (arrows, Ctrl+V...) do.
        const bool caractere = texte.size() == 1 && texte.at(0).isPrint()
                               && !(touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A minus sign is refused like a letter; returning true ends the key press here. Backspace
        // gives no printable character and goes through.
        if (caractere && !(texte.at(0) >= u'0' && texte.at(0) <= u'9'))
            return true;
    }
    return TFicheBDD::eventFilter(Objet, Event);
}

void TFormRTFSelectionValeur::Valider()
{
    int valeur = 0;
    if (!TryStrToInt(EditValeur->text(), valeur)) {
        QelMessageDlg::Afficher(QStringLiteral("La valeur saisie est incorrecte!"), mtWarning, mbOK, 0, 0, this);
        EditValeur->setFocus();
        return;
    }
    // Executer compares the result of exec with this code.
    done(mrOk);
}

TFormRTFSelectionValeur& TFormRTFSelectionValeur::Fiche()
{
    static TFormRTFSelectionValeur* fiche = nullptr;
    // Called at each use; the pointer is dereferenced right after, so it must be set by then.
    ObtenirCreateurFiches()->CreerFiche(fiche);
    return *fiche;
}
