#pragma once
// "Masque": edits one title mask of a function, with a picker of the codes
// a mask may hold, inserted at the caret. Created once per run through the
// form factory and shown again for each mask.

#include "ui/fiches/FicheBDD.h"

#include <QString>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TChoixEnreg;
class TDataSource;
class TQELMemTable;

struct TEnregCodeMasque
{
    const char* Code;
    const char* Libelle;
};

class TFormChoixMasqueDocument : public TFicheBDD
{
    Q_OBJECT
public:
    // The codes offered, in the picker's order.
    static const std::array<TEnregCodeMasque, 18> CodesMasque;

    explicit TFormChoixMasqueDocument(QWidget* Parent = nullptr);
    ~TFormChoixMasqueDocument() override;

    // Shown modally on that function's mask; the mask as typed on OK, empty
    // when cancelled.
    QString AfficherFeuille(const QString& CodeFonc, const QString& MasquePlan);

    // The field trimmed.
    QString Masque() const;
    void SetMasque(const QString& Valeur);
    void SetFctCode(const QString& Valeur);
    const QString& Resultat() const { return FResultat; }

    // "...": the picker on the codes; the chosen code goes in at the caret.
    void ChoisirCode();
    // Called with the picker before it shows (tests).
    std::function<void(TChoixEnreg&)> SurChoixCode;

    QLabel* LabelFctCode;
    QLineEdit* EditMasque;
    QPushButton* BoutonCodes;
    QPushButton* BoutonOK;
    QPushButton* BoutonAnnuler;
    TQELMemTable* TableCodes() const { return FTableCodes.get(); }

private:
    void RemplirCodes();

    QString FResultat;
    std::unique_ptr<TQELMemTable> FTableCodes;
    std::unique_ptr<TDataSource> FSourceCodes;
    std::unique_ptr<TChoixEnreg> FChoixCode;
};
