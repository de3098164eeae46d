#pragma once
// Calculated fields: a formula of the program's evaluator over numbers and
// the values of other data fields of the page, named in brackets ([BRUT]).
// A plain calculation shows the formula's result; an accumulating one adds
// (or subtracts) it at every detail record printed and is reset once
// printed. The last result is kept in ten-thousandths until invalidated.
// A dynamic calculation reads its formula from a column of the state's data
// and writes its result back to another.

#include "reports/engine/CChampDynamique.h"

#include <limits>
#include <memory>

class TEvaluateur;
class TListeComposants;

// Values an operand the formula does not know.
using TSurErreurConversionEvnt = std::function<double(const QString& Valeur)>;

class TCCalcul : public TCChampDynamique
{
public:
    // ResultatCalcul of a result not computed yet.
    static constexpr qint64 NonCalcule = std::numeric_limits<qint64>::max();

    TCCalcul();
    ~TCCalcul() override;

    TTypeEnreg TypeEnreg() const override { return teCalcul; }
    // A formula of more than 512 characters raises EMoteurImpression
    // "Formule mathématique trop longue [code]".
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;
    // A calculation without a list reads the fields of its band.
    void SetBandeMere(TCBande* B) override;

    // Stored upper case.
    QString Regle() const;
    void SetRegle(const QString& R);
    TTypeCalcul TypeCalcul() const { return FTypeCalcul; }
    void SetTypeCalcul(TTypeCalcul T) { FTypeCalcul = T; }
    // Where bracketed operands are looked up (borrowed).
    TListeComposants* ListeComposants() const { return FListeComposants; }
    void SetListeComposants(TListeComposants* L) { FListeComposants = L; }
    // A bracketed name that names no field: an error, else 0.
    bool OperandeObligatoire() const { return FOperandeObligatoire; }
    void SetOperandeObligatoire(bool O) { FOperandeObligatoire = O; }
    qint64 ResultatCalcul() const { return FResultatCalcul; }

    TSurErreurConversionEvnt SurRefNonTrouvee;
    TComposantEvnt SurCalculer;

    void InvaliderResultat() { FResultatCalcul = NonCalcule; }
    // The cached result, else the formula evaluated (and accumulated);
    // "#DPZ" for a division by zero, "#CALCUL" for any other error.
    void Calculer(bool Forcer);
    void Evaluer() override { Calculer(false); }

    // The evaluator's answer for an operand it does not know.
    double ResoudreOperande(const QString& Operande);
    // The value of the field of that code.
    double ValeurOperande(const QString& Nom);

private:
    std::unique_ptr<TEvaluateur> FCalculateur;
    TTypeCalcul FTypeCalcul = tcAucun;
    TListeComposants* FListeComposants = nullptr;
    bool FOperandeObligatoire = true;
    qint64 FResultatCalcul = NonCalcule;
};

// Code is the answer column, or answer column + ";" + key.
class TCCalculDyna : public TCCalcul
{
public:
    TCCalculDyna();

    TTypeEnreg TypeEnreg() const override { return teCalculDyna; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;
    // In the designer, a red frame inside the bounds.
    void Paint(QPainter& P) const override;

    TDataSet* Donnees() const { return FDonnees; }
    void SetDonnees(TDataSet* D) { FDonnees = D; }
    // The column holding the formula (at most 64 characters).
    QString ChampDeFusion() const { return FChampDeFusion; }
    void SetChampDeFusion(const QString& C) { FChampDeFusion = C.left(64); }
    QString ChampDeReponse() const;
    QString CleDeFusion() const;

    // Loads the formula from the data: "#CHAMP_DESTINATION" takes the
    // answer column's own text; on any failure the formula is empty and
    // "#CHAMP" shown.
    void Fusion();
    // Writes the value to the answer column when it differs (as a merge
    // field does).
    void MAJDonnees();
    void Evaluer() override;

private:
    TDataSet* FDonnees = nullptr;
    QString FChampDeFusion;
};
