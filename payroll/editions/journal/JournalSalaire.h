#pragma once
// The salary journal ("Journal des salaires", plan "PEJS"): landscape, one
// page run per establishment, one block per contract paid in the period
// with four lines of thirteen cells (pay elements, contribution bases,
// employee deductions, employer contributions), then the establishment's
// cumulated cells and its men and women. A contract cell of zero stays
// blank; a cumul of zero shows "0,00".
//
// The report runs over the payslips of the period (one row each, what the
// CSV export writes); everything the blocks print is loaded with them, by
// TDonneesJournalSalaire, so that laying the pages out reads no base.

#include "payroll/editions/journal/DonneesJournalSalaire.h"
#include "reports/editions/FormQRBase.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

#include <array>

class TFormJournalSalaire : public TFormQRBase
{
public:
    static QString GetNom() { return QStringLiteral("Journal des salaires"); }
    QString ClassName() const override { return QStringLiteral("TFormJournalSalaire"); }
    static inline const QString TitreRapport = QStringLiteral("Journal des salaires - Détail");

    TFormJournalSalaire();
    ~TFormJournalSalaire() override;

    // The declared columns (the loaded payslips bring their own).
    static const std::vector<TDefChamp>& DefTable();
    // The heads of the page header's grid, line 1 to 4, column 1 to 13.
    static QString EnteteColonne(int Ligne, int Colonne);
    // ERienAImprimerException without any payslip in the period.
    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

    // A contract's cell: its text (blank for zero) and its share of the
    // establishment's cumul, whose text shows zero too.
    void SetCellule(int Ligne, int Colonne, Currency Montant);
    const QString& TexteCellule(int Ligne, int Colonne) const;
    const QString& TexteCumul(int Ligne, int Colonne) const;
    const TCellulesJournal& Cumuls() const { return FCumuls; }
    // The establishment's cumuls back to zero.
    void ViderCumuls();

    const TDonneesJournalSalaire& Donnees() const { return *FDonnees; }
    const QString& LibellePeriode() const { return FLibellePeriode; }

    // The left edge of a cell column (1 to 13) in the report's bands.
    qreal XColonne(int Colonne) const;

private:
    using TTextes = std::array<std::array<QString, TCellulesJournal::NbColonnes>, TCellulesJournal::NbLignes>;

    void ConstruireRapport();
    void ConstruireEntetePage(qreal Largeur);
    void ConstruireBlocContrat(TQRBande& Bande);
    void ConstruireTotalEtablissement(TQRBande& Bande, qreal Largeur);
    void AjouterCellules(TQRBande& Bande, qreal Haut, const TTextes& Textes, bool Gras);
    void AjouterPiedPage(qreal Largeur);
    int EtabCourant();
    int ContratCourant();

    std::unique_ptr<TDonneesJournalSalaire> FDonnees;
    QString FLibellePeriode;
    QString FLibelleDossier;
    TCellulesJournal FCumuls;
    TTextes FTextes;
    TTextes FTextesCumuls;
    // The establishment of the last page header (-1 before the first).
    int FEtablissementEnCours = -1;
    bool FSuite = false;
    qreal FLargeurIdentite = 0;
    qreal FLargeurCellule = 0;
};

class TIQRJournalSalaire : public TIntegQRBase<TFormJournalSalaire>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQRJournalSalaire"); }
};

class TGenererEditionJournalSalaire : public TGenererEditionQRBase<TFormJournalSalaire, TIQRJournalSalaire>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PEJS"); }
};
