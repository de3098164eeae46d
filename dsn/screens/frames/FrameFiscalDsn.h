#pragma once
// The employer's tax liabilities of a monthly declaration (block
// S21.G00.44): some produced by the payroll, others entered. A produced row
// is excluded or included rather than deleted, and its amount cell carries
// the entered-value marker when the amount shown is not the produced one.

#include "dsn/screens/frames/FrameBlocDsn.h"

class QMenu;

class TFrameFiscalDsn : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString RubriqueCode = QStringLiteral("S21.G00.44.001");
    static inline const QString RubriqueMotif = QStringLiteral("S21.G00.44.004");
    // The grid's columns; the marker column stands where the produced
    // amount would (it never shows a text).
    enum
    {
        ColCode,
        ColMontant,
        ColMillesime,
        ColMotif,
        ColMarque,
        NbColonnesEditables = ColMarque
    };

    explicit TFrameFiscalDsn(QWidget* Parent = nullptr);

    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn);
    void MajBoutons() override;

    void AjouterAssujettissement();
    void SupprimerAssujettissement();

    // Row (0 for the first data row) shows the entered-value marker: an
    // editable declaration, a produced row not excluded whose amount and
    // produced amount differ.
    bool MarqueSaisie(int Ligne) const;
    // Whether the cell (grid coordinates) takes an edit.
    bool CelluleModifiable(int ACol, int ARow) const;

    TQELLiveGrid* Grille() const { return FGrille; }
    TAdaptateurListeEntites* Adaptateur() const { return FAdaptateur; }
    QMenu* Menu() const { return FMenu; }
    QAction* ActionAjout() const { return FActionAjout; }
    QAction* ActionSupprimer() const { return FActionSupprimer; }

private:
    void SauverAssujettissement();

    QWidget* FPanelBoutons;
    TQELLiveGrid* FGrille;
    TAdaptateurListeEntites* FAdaptateur = nullptr;
    QMenu* FMenu;
    QAction* FActionAjout;
    QAction* FActionSupprimer;
};
