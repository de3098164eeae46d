#pragma once
// Several charge and general-reduction reports of a client file printed in
// one run: the three forms of the charges table and the two forms of the
// general reduction report, ticked in two groups, their parameters asked
// once by the edition engine, then run by it.
//
// A group's master box follows its boxes (checked while one of them is) and
// sets them all when clicked; "&Valider" is enabled while a master box is
// checked. Boxes set from code never run their own click handler.

#include "console/fenetres/MoteurEdition.h"
#include "ui/forms/QELFormAbstraite.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TQELPaieDatabase;
class TQELPaieDossier;

class TFormEditionGroupee : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormEditionGroupee(QWidget* Parent = nullptr);
    ~TFormEditionGroupee() override;

    // New parameters for the file or one establishment (IdEtabCourant 0:
    // the whole file) and the period, then the dialog shown modally; True
    // when it closed with OK.
    bool AfficherFeuille(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const TPeriode& Periode,
                         int IdEtabCourant);
    // The same without showing it (tests, and AfficherFeuille): every box
    // unticked, the buttons enabled again.
    void Preparer(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const TPeriode& Periode, int IdEtabCourant);

    // The editions of the ticked boxes, in the engine's order.
    TMoteurEditions::TEditions EditionsCochees() const;
    // The parameters, the run when they were confirmed; then the dialog
    // closes with OK (also when the parameters were cancelled).
    void ButtonValiderClick();
    void CocherTout(bool Coche);

    const TParamsEditionConsole* Params() const { return FParams.get(); }
    QCheckBox* CheckBoxTabCharges() const { return FMaitreCharges; }
    QCheckBox* CheckBoxReducGene() const { return FMaitreReduc; }
    QCheckBox* CheckBoxChargesDetaille() const { return FChargesDetaille; }
    QCheckBox* CheckBoxChargesGlobal() const { return FChargesGlobal; }
    QCheckBox* CheckBoxChargesBordereau() const { return FChargesBordereau; }
    QCheckBox* CheckBoxReducDetaille() const { return FReducDetaille; }
    QCheckBox* CheckBoxReducGlobal() const { return FReducGlobal; }
    QPushButton* ButtonToutCocher() const { return FToutCocher; }
    QPushButton* ButtonToutDecocher() const { return FToutDecocher; }
    QPushButton* ButtonValider() const { return FValider; }
    QPushButton* ButtonAnnuler() const { return FAnnuler; }

private:
    // A group: its master box over its boxes, indented.
    QGroupBox* CreerGroupe(QCheckBox* Maitre, const QList<QCheckBox*>& Boites);
    void MaitreClick(QCheckBox* Maitre);
    void BoiteClick(QCheckBox* Maitre);
    void MajValider();
    void ActiverControles(bool Actifs);
    QList<QCheckBox*> BoitesDe(QCheckBox* Maitre) const;

    std::unique_ptr<TParamsEditionConsole> FParams;
    QGroupBox* FGroupeCharges = nullptr;
    QGroupBox* FGroupeReduc = nullptr;
    QCheckBox* FMaitreCharges = nullptr;
    QCheckBox* FMaitreReduc = nullptr;
    QCheckBox* FChargesDetaille = nullptr;
    QCheckBox* FChargesGlobal = nullptr;
    QCheckBox* FChargesBordereau = nullptr;
    QCheckBox* FReducDetaille = nullptr;
    QCheckBox* FReducGlobal = nullptr;
    QPushButton* FToutCocher = nullptr;
    QPushButton* FToutDecocher = nullptr;
    QPushButton* FValider = nullptr;
    QPushButton* FAnnuler = nullptr;
};
