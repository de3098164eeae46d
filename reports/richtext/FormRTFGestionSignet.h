#pragma once
// "Gestion des signets": the bookmarks of the editor's text, to go to, add
// and delete, and the box that shows or hides their texts in the document.
// Created once through the form factory; the text it works on is handed
// over at each opening, and the box keeps its state between openings.

#include "ui/fiches/FicheBDD.h"

#include <QPointer>

class QCheckBox;
class QListWidget;
class TRichTextEdit;
class TXPBitBtn;

class TFormRTFGestionSignet : public TFicheBDD
{
    Q_OBJECT
public:
    explicit TFormRTFGestionSignet(QWidget* Parent = nullptr);
    // The one dialog of the run, made through the form factory at first use.
    static TFormRTFGestionSignet& Fiche();

    // Fills the list from the text, applies the box to it, shows modally.
    // Answers the modal result (1 after "A&ller au signet").
    int AfficherFeuille(TRichTextEdit* RichText);

    bool SignetVisible() const;
    void SetSignetVisible(bool Visible);

    // The actions of the buttons.
    void AllerAuSignet();
    void Ajouter();
    void Supprimer();

    QListWidget* ListBoxSignet;
    QCheckBox* CheckBoxAffSignet;
    TXPBitBtn* BoutonAjouter;
    TXPBitBtn* BoutonSupprimer;
    TXPBitBtn* BoutonAller;
    TXPBitBtn* BoutonFermer;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;

private:
    void ChargerListe();
    void MajBoutons();
    void AppliquerAffichage();
    void DeplacerCurseur();

    QPointer<TRichTextEdit> FRichText;
};
