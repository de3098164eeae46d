#pragma once
// What the firm's and a client file's document settings share: a tab a
// document family (final pay, work certificates, contracts, resumption
// letter, payslip), a radio group a rich-text kind with its "&Modifier" and
// delete buttons, the payslip template (radio buttons, the report folder's
// templates in a combo, its own buttons) and the payslip kind filed in
// document management. Opening reads every stored choice, every way of
// closing writes them all back; model edits and deletions reach document
// management at once (TPersonnalisationDocuments).
//
// Rich-text models open in the rich-text editor, payslip templates in the
// designer, each made for one edit and freed after it.

#include "reports/modeles/PersonnalisationDocuments.h"
#include "ui/fiches/FicheBDD.h"

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QRadioButton;
class QTabWidget;
class TGroupeRadio;
class TXPBitBtn;

class TFormOutilPersonnalisationDocuments : public TFicheBDD
{
    Q_OBJECT
public:
    ~TFormOutilPersonnalisationDocuments() override;

    // One rich-text kind's controls.
    struct TControlesModele
    {
        TGroupeRadio* Groupe = nullptr;
        TXPBitBtn* Modifier = nullptr;
        TXPBitBtn* Supprimer = nullptr;
    };
    const TControlesModele& Controles(TTypeModele Type) const { return FControles.at(size_t(Type)); }

    // The rich-text editor on the model, modal; true when it changed the
    // file.
    static bool OuvrirEditeurRTF(const QString& Chemin);
    // The designer on the template, modal until it closes; true when the
    // template was saved.
    static bool DemarrageEditeurVEQ(const QString& Chemin);

    // Each closing writes the choices, whatever closes the window.
    void done(int Resultat) override;

    // ---- Events ------------------------------------------------------------------
    void RadioGroupClick(TTypeModele Type);
    void ModifierClick(TTypeModele Type);
    void SupprimerClick(TTypeModele Type);
    void RadioButtonBullClick();
    void XPBitBtnModifierModeleBullClick();
    void XPBitBtnSupprModeleBullClick();

    QTabWidget* PageControl = nullptr;
    QRadioButton* RadioButtonModeleCabinetBull = nullptr; // client file only
    QRadioButton* RadioButtonModeleDefautBull = nullptr;
    QRadioButton* RadioButtonModelePersoBull = nullptr;
    QComboBox* ComboBoxModeleBull = nullptr;
    TXPBitBtn* XPBitBtnModifierModeleBull = nullptr;
    TXPBitBtn* XPBitBtnSupprModeleBull = nullptr;
    TGroupeRadio* RadioGroupTypeBulletin = nullptr;
    TXPBitBtn* XPBitBtnFermer = nullptr;

protected:
    // The items of the kinds' groups and of the payslip kind, the caption
    // of the contracts tab.
    struct TLibelles
    {
        QStringList Choix;
        QStringList ChoixCddTempsPartiel;
        QStringList TypesBulletin;
        QString Contrats;
        QString Titre;
    };
    TFormOutilPersonnalisationDocuments(QWidget* Parent, const TLibelles& Libelles, bool Cabinet);

    // Reads the stored choices, then shows the window modally. Errors are
    // shown, and the window stays closed.
    void Afficher();
    TPersonnalisationDocuments& Personnalisation() { return *FPersonnalisation; }

    void showEvent(QShowEvent* Event) override;

private:
    QWidget* CreerPageModeles(const QList<TTypeModele>& Types, const TLibelles& Libelles);
    QWidget* CreerPageBulletin(const TLibelles& Libelles, bool Cabinet);
    void AppliquerEtatModele(TTypeModele Type);
    void AppliquerEtatBulletin();
    TChoixDocuments ChoixAffiches() const;
    // Runs an action of a button; its error is shown.
    void Proteger(const std::function<void()>& Action);

    std::unique_ptr<TPersonnalisationDocuments> FPersonnalisation;
    std::array<TControlesModele, NombreTypesModele> FControles;
    TChoixDocuments FChoix;
    bool FOuvert = false;
};
