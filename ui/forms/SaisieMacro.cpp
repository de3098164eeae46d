#include "ui/forms/SaisieMacro.h"

#include "data/datasets/Field.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/DBComboBox.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBEditMonnaie.h"
#include "ui/controls/DBMemo.h"
#include "ui/controls/EditDate.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/grids/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Edit mode of a data-bound control: the dataset starts editing unless it
// already edits or inserts; nothing without a dataset.
void ModeEdition(TDataSource* Source)
{
    TDataSet* donnees = Source != nullptr ? Source->DataSet() : nullptr;
    if (donnees != nullptr && donnees->State() != dsEdit && donnees->State() != dsInsert)
        donnees->Edit();
}

// A data grid: the first word is the column to select (among the shown
// ones), the rest the text of that column's field in the current record.
void SaisirGrille(TDBGrid& Grille, const QString& Valeur)
{
    const QString colonne = Valeur.section(u' ', 0, 0);
    const QString texte = Valeur.section(u' ', 1);
    bool entier = false;
    const int index = colonne.toInt(&entier);
    if (!entier)
        throw EConvertError(Format(QStringLiteral("'%s' n'est pas une valeur entière correcte"), {colonne}));
    if (index < 0 || index >= Grille.model()->columnCount())
        throw EConvertError(Format(QStringLiteral("Macro->Colonne %d hors de la grille"), {index}));
    const int ligne = std::max(0, Grille.currentIndex().row());
    Grille.setCurrentIndex(Grille.model()->index(ligne, index));
    TField* champ = Grille.Modele()->Champ(index);
    if (champ == nullptr)
        return;
    ModeEdition(Grille.DataSource());
    champ->SetText(texte);
}

// "SAISIR" goes through what the control stores, not only what it shows:
// an amount edit takes the amount, a data-bound control writes its field.
} // namespace

void SaisirMacro(QObject* Composant, const QString& Valeur)
{
    auto nouveau = [&](const QString& Ancien) {
        return Valeur.startsWith(u'+') ? Ancien + Valeur.mid(1).left(255) : Valeur;
    };
    if (auto* monnaie = qobject_cast<TEditMonnaie*>(Composant))
        monnaie->SetMontant(StrToCurr(Valeur));
    else if (auto* dbMonnaie = qobject_cast<TDBEditMonnaie*>(Composant)) {
        ModeEdition(dbMonnaie->DataSource());
        if (TField* champ = dbMonnaie->Field())
            champ->SetText(Valeur);
    } else if (auto* dbEdit = qobject_cast<TDBEdit*>(Composant)) {
        const QString texte = nouveau(dbEdit->text());
        TField* champ = dbEdit->Field();
        if (champ == nullptr) {
            dbEdit->setText(texte);
            return;
        }
        ModeEdition(dbEdit->DataSource());
        champ->SetText(texte);
    } else if (auto* dbMemo = qobject_cast<TDBMemo*>(Composant))
        dbMemo->EcrireTexte(nouveau(dbMemo->toPlainText()));
    else if (auto* date = qobject_cast<TEditDate*>(Composant))
        date->SetText(nouveau(date->Text()));
    else if (auto* ligne = qobject_cast<QLineEdit*>(Composant))
        ligne->setText(nouveau(ligne->text()));
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(Composant))
        memo->setPlainText(nouveau(memo->toPlainText()));
    else if (auto* texte = qobject_cast<QTextEdit*>(Composant))
        texte->setPlainText(nouveau(texte->toPlainText()));
    else if (auto* grille = qobject_cast<TDBGrid*>(Composant))
        SaisirGrille(*grille, Valeur);
    else if (auto* dbCombo = qobject_cast<TDBComboBox*>(Composant))
        dbCombo->EcrireTexte(Valeur);
    else if (auto* combo = qobject_cast<QComboBox*>(Composant); combo != nullptr && combo->isEditable())
        combo->setEditText(nouveau(combo->currentText()));
}

