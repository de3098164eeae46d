#pragma once
// The functions of the classification plans as the editor shows them: one
// line per reference row of the common payroll base, with the firm's
// override (mask, node and its path) from the supervisor base. Closing the
// editor writes back only what differs from the reference: a line equal to
// its reference with no node loses its override row, the others get one.

#include <QString>

#include <vector>

class TQELDataBase;

struct TLigneFonction
{
    QString Code;
    QString Libelle;
    QString Masque;
    // The reference mask, against which the line's is compared.
    QString MasqueReference;
    // -1: no node.
    qint64 KemogedId = -1;
    QString Plan;

    bool AvecPlan() const { return !Plan.isEmpty(); }
};

class TPlansClassementFonctions
{
public:
    enum class TAffichage
    {
        afToutes,
        afAvecPlan,
        afSansPlan
    };

    // Database errors reach the caller.
    void Charger(TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud);
    void Enregistrer(TQELDataBase* BaseZovivivazud) const;

    std::vector<TLigneFonction>& Lignes() { return FLignes; }
    const std::vector<TLigneFonction>& Lignes() const { return FLignes; }

    // A non-empty search keeps the lines whose code or label match it (the
    // grids' literal search, blanks meaning anything in between, case
    // ignored); the display choice keeps those with or without a plan.
    static bool Visible(const TLigneFonction& Ligne, const QString& Recherche, TAffichage Affichage);

    // The reference mask of a code; empty when the base or the row is absent.
    static QString MasqueReference(TQELDataBase* BaseCPaie, const QString& Code);

private:
    std::vector<TLigneFonction> FLignes;
};
