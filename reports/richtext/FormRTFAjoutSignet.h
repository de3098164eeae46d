#pragma once
// "Ajout d'un signet": a bookmark name typed in capitals, digits and "_" (a
// blank becomes "_", a to z their capitals), at most 68 characters; "&OK"
// only when the name is not empty. Created once through the form factory.

#include "ui/fiches/FicheBDD.h"

class QLineEdit;
class TXPBitBtn;

class TFormRTFAjoutSignet : public TFicheBDD
{
    Q_OBJECT
public:
    static constexpr int LongueurMax = 68;

    explicit TFormRTFAjoutSignet(QWidget* Parent = nullptr);
    // The one dialog of the run, made through the form factory at first use.
    static TFormRTFAjoutSignet& Fiche();

    // The field trimmed.
    QString Signet() const;
    // Capitals (a to z), trimmed of blanks and control characters; not
    // filtered otherwise.
    void SetSignet(const QString& Nom);
    // Shown modally; true when closed by "&OK".
    bool AfficherFeuille();

    QLineEdit* EditValeur;
    TXPBitBtn* BoutonOK;
    TXPBitBtn* BoutonAnnuler;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;
};
