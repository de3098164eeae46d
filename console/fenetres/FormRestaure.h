#pragma once
// "Restauration": the collaborator picks a backup archive and the client
// file of the firm it goes into (fixed when opened from the file's tab);
// OK takes the file's restore lock, restores under it (TRestaure) and gives
// it back, whatever happened. A lock held by another restore is refused
// with its holder's name; one left by a process of this computer that no
// longer runs may be cleared after a question.

#include "clientbridge/records/TypeIDossier.h"
#include "console/gestion/Restaure.h"
#include "ui/forms/QELFormAbstraite.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFormRestaure : public TQELForm
{
    Q_OBJECT
public:
    static inline const QString CleRegistre = QStringLiteral("Software\\Telmaro\\Sauvegarde");
    static inline const QString ValeurChemin = QStringLiteral("Chemin");
    static inline const QString AideContexte =
        QStringLiteral("Le dossier sera bloqué dans Veronde et le tableau de bord lors de la restauration.\r\nLes "
                       "données actuelles de paie et de DSN seront écrasées par celles dans la sauvegarde.");

    explicit TFormRestaure(QWidget* Parent = nullptr);

    // AdresseDossier: the address id of the calling tab's file, empty from
    // the firm window. The form's result (Accepted after a restore).
    int AfficherFeuille(const QString& AdresseDossier);
    // The same without showing the form (tests, and AfficherFeuille).
    void Preparer(const QString& AdresseDossier);

    void ButtonOkClick();
    void ButtonChoixCheminClick();
    void ComboBoxChoixDossierChange(int Index);
    void EditCheminFichierSauvegardeChange(const QString& Texte);

    // Called with the file's code once its bases were replaced (or their
    // replacement failed): open views of the file reload.
    std::function<void(const QString& CodeDossier)> SurBasesRemplacees;

    QLineEdit* EditCheminFichierSauvegarde() const { return FEditChemin; }
    QComboBox* ComboBoxChoixDossier() const { return FCombo; }
    QPushButton* ButtonOk() const { return FButtonOk; }
    QProgressBar* AdvProgressBar() const { return FBarre; }
    const QString& AdresseIdDossier() const { return FAdresseIdDossier; }

private:
    QString CodeChoisi() const;
    void Restaurer(const QString& Code, const QString& Archive);
    // The lock taken for Code: false, with the refusal shown, when another
    // restore holds it.
    bool PrendreVerrou(const QString& Code);

    TArrayOfIDossier FTableauDossier;
    bool FDossierOuvert = false;
    QString FNomFichier;
    QString FAdresseIdDossier;
    TRestaure Restauration;

    QProgressBar* FBarre = nullptr;
    QGroupBox* FGroupeChemin = nullptr;
    QLineEdit* FEditChemin = nullptr;
    QPushButton* FButtonChoixChemin = nullptr;
    QComboBox* FCombo = nullptr;
    QPushButton* FButtonOk = nullptr;
    QPushButton* FButtonFermer = nullptr;
};
