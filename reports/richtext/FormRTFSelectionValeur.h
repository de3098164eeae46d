#pragma once
// "Largeur de colonne": a whole number for the editor's column width and
// row height. Only digits and backspace can be typed; a pasted text that is
// not a number is refused at "&OK". Created once through the form factory.

#include "ui/fiches/FicheBDD.h"

class QLabel;
class QLineEdit;
class TXPBitBtn;

class TFormRTFSelectionValeur : public TFicheBDD
{
    Q_OBJECT
public:
    explicit TFormRTFSelectionValeur(QWidget* Parent = nullptr);
    // The one dialog of the run, made through the form factory at first use.
    static TFormRTFSelectionValeur& Fiche();

    // The field as an integer; 0 when it holds none.
    int Valeur() const;
    void SetValeur(int Valeur);
    void SetLibelle(const QString& Libelle);
    void SetTitre(const QString& Titre);
    // Shown modally; true when closed by "&OK".
    bool Executer();

    QLineEdit* EditValeur;
    QLabel* StaticTextLibelle;
    TXPBitBtn* BoutonOK;
    TXPBitBtn* BoutonAnnuler;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;

private:
    void Valider();
};
