#pragma once
// The dated address of an establishment (block S21.G00.11) in its
// controls, inside the establishment frame: ChargerFrame copies it in,
// Valider copies the controls back and stores it when that changed it. The
// postcode belongs to a French address, the foreign distribution code to
// another: the one that does not apply is hidden and emptied. Without an
// address the fields are empty, disabled, and nothing is stored.

#include "dsn/screens/frames/FrameBlocDsn.h"

class QLabel;
class QLineEdit;
class TQELEditChoixListe;

class TFrameEtablissementAdresse : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString RubriquePays = QStringLiteral("S21.G00.11.015");

    explicit TFrameEtablissementAdresse(QWidget* Parent = nullptr);

    // Adresse: nil for an establishment without any address.
    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn, TEtablissementAdresse* Adresse);
    void Valider() override;

    // Postcode for an empty or French country, foreign distribution code
    // otherwise; the hidden one emptied.
    void RegleDuPays();

    TEtablissementAdresse* Adresse() const { return FAdresse; }
    QLineEdit* EditVoie() const { return FEditVoie; }
    QLineEdit* EditCP() const { return FEditCP; }
    QLabel* LabelCP() const { return FLabelCP; }
    QLineEdit* EditVille() const { return FEditVille; }
    QLineEdit* EditDistributionEtranger() const { return FEditDistributionEtranger; }
    TQELEditChoixListe* Pays() const { return FPays; }

private:
    QLineEdit* Edit(const QString& Nom, int Longueur);

    TEtablissementAdresse* FAdresse = nullptr;
    QLineEdit* FEditVoie;
    QLineEdit* FEditCplt;
    QLineEdit* FEditDistrib;
    QLabel* FLabelCP;
    QLineEdit* FEditCP;
    QLineEdit* FEditVille;
    QLabel* FLabelDistributionEtranger;
    QLineEdit* FEditDistributionEtranger;
    TQELEditChoixListe* FPays;
};
