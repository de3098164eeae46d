#pragma once
// The explanation of one payslip beside its preview: the printed pay lines
// with their base, rates and amounts, the net-pay rows, the month's and the
// year's totals and the paid-leave counters, as three grids show them. Read
// from the client file's payroll base (the lines, the contract's state, the
// payslip's supervision state) and the common payroll base (which rubrics
// print, which in bold); every value is bound, never written into the SQL.
//
// Amounts are the stored fixed-point values; their texts use the program's
// fixed French format. A zero shows blank except on the withholding-tax and
// net-pay rows, where "0,00" tells that the amount really is zero.

#include "foundation/runtime/SysUtils.h"

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

class TQELPaieDatabase;

// The amount columns of a line row, in grid order.
enum TColonneMontant
{
    cmBase,
    cmTauxSalarial,
    cmMontantSalarial,
    cmTauxPatronal,
    cmMontantPatronal,
    NombreColonnesMontant
};

struct TRangeeRubrique
{
    int RubId = 0;
    QString Libelle;
    bool Forfait = false;
    bool Csg = false;
    QString Excedent;
    std::array<std::optional<Currency>, NombreColonnesMontant> Montants;
    QString Explication;
    bool Gras = false;

    // The text of an amount column, blank for a zero outside the tax and net rows.
    QString Texte(TColonneMontant Colonne) const;
    bool EstNegatif(TColonneMontant Colonne) const;
};

class TExplicationBulletin
{
public:
    // Whether a rubric of the common base prints, and in bold.
    struct TImpressionRubrique
    {
        bool Imprimer = false;
        bool Gras = false;
    };
    using TRubriquesImprimees = std::map<int, TImpressionRubrique>;

    static constexpr int RubriqueBrut = 2000;
    static constexpr int RubriquePas = 5105;
    static constexpr int RubriqueNet = 9950;
    static constexpr int RubriqueCumul = 9951;
    static constexpr int RubriqueNetSocial = 9952;
    // Rows added after the lines, whether used or not.
    static constexpr int RangeesNet = 4;

    static inline const QString LibelleNetAvantPas = QStringLiteral("NET A PAYER AVANT PAS");
    static inline const QString LibelleNetApresPas = QStringLiteral("NET A PAYER APRES PAS");
    static inline const QString LibelleNetSocial = QStringLiteral("NET SOCIAL");

    // Rows "MOIS" and "CUMUL", columns hours to employer contributions.
    static constexpr int ColonnesCumul = 6;
    // Rows "En cours", "N", "N-1"; columns acquired, acquired (agreement),
    // taken, taken (agreement), balance, balance (agreement), counted days.
    static constexpr int RangeesCP = 3;
    static constexpr int ColonnesCP = 7;
    static constexpr int ColonneDecomptes = 6;

    // The payslip BulId of the client file's base Dossier; Commun: the common
    // payroll base, whose rubrics are read for the payslip's lines unless
    // Rubriques gives them (a window reads them once).
    static TExplicationBulletin Charger(const TQELPaieDatabase& Dossier, const TQELPaieDatabase& Commun, int BulId,
                                        const TRubriquesImprimees* Rubriques = nullptr);
    // Every rubric of the common base.
    static TRubriquesImprimees LireRubriques(const TQELPaieDatabase& Commun);

    int BulId = 0;
    int ContratId = 0;
    // CONTRAT.CTT_I_ETAT of the payslip's contract, DSB_I_BUL_ETAT of the payslip.
    int EtatContrat = 0;
    int EtatBulletin = 0;
    bool TaxeSalVisible = false;
    // The line rows, then RangeesNet rows (empty when unused).
    std::vector<TRangeeRubrique> Rubriques;
    // The row the net block's rule is drawn over, -1 when none.
    int RangeeFiletNet = -1;
    std::array<std::array<std::optional<Currency>, ColonnesCumul>, 2> Cumuls;
    std::array<std::array<QString, ColonnesCP>, RangeesCP> CP;

    // Valider is shown from this contract state on, and enabled unless the
    // payslip is validated.
    static constexpr int EtatContratValidable = 40;
    static constexpr int EtatBulletinValide = 5;
    bool ValiderVisible() const { return EtatContrat >= EtatContratValidable; }
    bool ValiderActif() const { return EtatBulletin != EtatBulletinValide; }

    static QString TexteMontant(Currency Valeur);
    static QString TexteTaux(Currency Valeur);
    static QString TexteJours(Currency Valeur);
};
