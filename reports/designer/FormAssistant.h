#pragma once
// The pattern every wizard of the designer follows: a dialog made once and
// kept for the process, opened on the component the designer gives it (or
// on the template as a whole), filled from it when shown, and written back
// only by "&Ok" (default button) through the component's own setters, so a
// saved template differs only in what the user changed. "&Annuler" changes
// nothing. The text wizards are the exception: modeless, they edit their
// label while the user types and restore a snapshot on "&Annuler".

#include <QDialog>

class QBoxLayout;
class QFormLayout;
class QPushButton;
class TCComposant;
class TFormEdition;

class TFormAssistant : public QDialog
{
    Q_OBJECT

public:
    TFormAssistant(QWidget* Parent, const QString& Titre);

    TCComposant* Composant() const { return FComposant; }
    void SetComposant(TCComposant* C) { FComposant = C; }
    TFormEdition& Fenetre() const { return *FFenetre; }

    // Modal: filled, shown, and true when "&Ok" wrote its values.
    bool Executer(TFormEdition& F, TCComposant* C);

    QPushButton* BoutonOk() const { return FOk; }
    QPushButton* BoutonAnnuler() const { return FAnnuler; }

protected:
    // Fills the fields from the component or the template.
    virtual void Montrer() { }
    // The work of "&Ok"; an exception keeps the dialog open and changes
    // nothing more.
    virtual void Valider() = 0;
    // After either button.
    virtual void Fermer() { }
    // "&Annuler".
    virtual void Abandonner() { reject(); }

    // Rows "caption: field" above the buttons.
    QFormLayout* Formulaire();
    QBoxLayout* Corps() const { return FCorps; }
    void Prendre(TFormEdition& F, TCComposant* C);
    // Every component on the sheet repainted, the template marked modified.
    void Modifie();
    // The template's saved state as it was when the wizard was shown.
    void RetablirEnregistre();

private:
    void CliquerOk();

    TFormEdition* FFenetre = nullptr;
    TCComposant* FComposant = nullptr;
    bool FEnregistreAvant = true;
    QBoxLayout* FCorps = nullptr;
    QFormLayout* FFormulaire = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FAnnuler = nullptr;
};
