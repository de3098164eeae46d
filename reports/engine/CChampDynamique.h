#pragma once
// The data fields of a template: labels whose text is a value obtained when
// the page is printed. A merge field reads a column of a dataset (on the
// current record or on the record of its key) and can write it back; a host
// field is valued by the program printing the state; a system field shows
// the date, the time or a page number.
//
// In the designer a field shows its code in brackets; once valued its
// caption is the formatted value. The raw value (Valeur) is what records
// carry and what numbers are read from, always through the program's fixed
// French settings.

#include "foundation/runtime/SysUtils.h"
#include "reports/engine/CLabel.h"

#include <functional>

class TDataSet;
class TCChampDynamique;

// A hook called with the field itself.
using TComposantEvnt = std::function<void(TCChampDynamique&)>;

class TCChampDynamique : public TCLabel
{
public:
    TCChampDynamique();

    TTypeEnreg TypeEnreg() const override { return teDyna; }
    // The caption stored is the bracketed code in the designer, else the
    // raw value (never the formatted text).
    TEnregVEQ Copier() const override;
    // A caption not in brackets is taken as the raw value.
    void Coller(const TEnregVEQ& Enreg) override;
    // Then the format as read becomes the original format.
    void LireEnreg(const TEnregVEQ& Enreg) override;

    // At most 128 characters; the caption becomes "[" + code + "]".
    QString Code() const { return FCode; }
    void SetCode(const QString& C);
    TTypeChamp TypeChamp() const { return FTypeChamp; }
    void SetTypeChamp(TTypeChamp T) { FTypeChamp = T; }
    TTypeChamp TypeChampOrg() const { return FTypeChampOrg; }
    TNiveauTab NiveauTab() const { return FNiveauTab; }
    void SetNiveauTab(TNiveauTab N) { FNiveauTab = N; }
    // At most 32 characters: a display mask, or "@BASE;TABLE;FIELD", the
    // table of possible values of a choice-list field.
    QString FormatPerso() const { return FFormatPerso; }
    void SetFormatPerso(const QString& F) { FFormatPerso = F.left(32); }
    // A custom format whose mask names the base, table and field of the
    // possible values ("@" and items separated by ";"): the value shows as
    // it stands. A display mask never names items, and the formatter would
    // read one such as "@etats;villes;nom" as a date mask.
    bool EstListeChoix() const;
    QString Valeur() const { return FValeur; }

    // The raw value; writing it shows the formatted one.
    QString EnChaine() const { return FValeur; }
    void SetEnChaine(const QString& S);
    // The raw value as a number. "#DPZ" raises EZeroDivide "Divisé par zéro !",
    // any other text that is no number EConvertError.
    double EnDecimal() const;
    void SetEnDecimal(double D);
    // The value as displayed by its format; "#VALEUR" when it cannot be.
    QString EnChaineFormatee() const;

    TComposantEvnt SurAvantImpression;
    TComposantEvnt SurApresImpression;

    // In the designer, the code without brackets in a small font.
    void Imprime(TDestinationImpression D, QRect& R) override;

    // Computes the field's value for the page being printed.
    virtual void Evaluer() = 0;

    // The format of a record read from an older file, renumbered.
    static TTypeChamp ConvertirDonnees(int Version, TTypeChamp T);

private:
    QString FCode;
    TTypeChamp FTypeChamp = tcNumerique;
    TTypeChamp FTypeChampOrg = tcNumerique;
    TNiveauTab FNiveauTab = ntDispo;
    QString FFormatPerso;
    QString FValeur;
};

// A merge field: Code is the dataset's column, or column + ";" + key.
class TCRubrique : public TCChampDynamique
{
public:
    // The colour of editable fields on a data-entry page (0x00BBGGRR).
    static constexpr qint32 CouleurEditable = 12571565;

    TCRubrique();

    TTypeEnreg TypeEnreg() const override { return teRubrique; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    // Views of Code, at most 64 characters each.
    QString ChampDeFusion() const;
    void SetChampDeFusion(const QString& C);
    QString CleDeFusion() const;
    void SetCleDeFusion(const QString& C);

    quint8 TailleChamp() const { return FTailleChamp; }
    void SetTailleChamp(quint8 T) { FTailleChamp = T; }
    // Borrowed.
    TDataSet* Donnees() const { return FDonnees; }
    void SetDonnees(TDataSet* D) { FDonnees = D; }
    bool Modifie() const { return FModifie; }
    // Set: the mother band is marked modified too; with a CouleurModif the
    // field takes it, and the editable colour when cleared.
    void SetModifie(bool M);
    // 0x00BBGGRR, -1 for none.
    qint32 CouleurModif() const { return FCouleurModif; }
    void SetCouleurModif(qint32 C) { FCouleurModif = C; }

    void Evaluer() override { Fusion(); }
    // Reads the value; on any failure logs one line and shows "#CHAMP",
    // the value kept.
    void Fusion();
    // Writes the value back when it differs from the dataset's. A key not
    // found raises "Clé de fusion non trouvée !"; a failed write is
    // cancelled and logged, not raised.
    void MAJDonnees();
    // Clears the entry: "0" for an integer, else empty; the band stays
    // marked modified, the field not.
    void AnnulerSaisie();

private:
    TDataSet* FDonnees = nullptr;
    quint8 FTailleChamp = 0;
    bool FModifie = false;
    qint32 FCouleurModif = -1;
};

// A field the host values through SurEvaluer (by its code).
class TCDyna : public TCChampDynamique
{
public:
    TComposantEvnt SurEvaluer;
    // Without a hook the field keeps its value.
    void Evaluer() override;
};

// "DATE", "HEURE", "PAGE(L)" or "PAGE(G)" (exactly; any other code is left
// alone).
class TCSysteme : public TCChampDynamique
{
public:
    TCSysteme();

    TTypeEnreg TypeEnreg() const override { return teSysteme; }
    // Pages of the states printed before this one in the same document.
    int NbPagesAvant() const { return FNbPagesAvant; }
    void SetNbPagesAvant(int N) { FNbPagesAvant = N; }
    // The clock read for "DATE" and "HEURE" (the system's by default).
    void SetHorloge(std::function<TDateTime()> H) { FHorloge = std::move(H); }

    void Evaluer() override;

private:
    int FNbPagesAvant = 0;
    std::function<TDateTime()> FHorloge;
};

// Part 0 of a code is the text before its first ";" (all of it without
// one), part 1 the text after it (empty without one).
QString ExtrairePartieCode(const QString& Code, int Partie);
// Champ + ";" + Cle, or Champ alone when Cle is empty.
QString ComposerCode(const QString& Champ, const QString& Cle);
// Moves the dataset to the record whose key in its current index is Cle;
// whether found. A dataset of no known class raises EDatabaseError
// "Objet d'accès aux données non reconnu".
bool TrouverCleFusion(TDataSet* Donnees, const QString& Cle);
// Donnees on the record of Cle (the current one when Cle is empty); raises
// EDatabaseError "Clé de fusion non trouvée !" when it has none, and for
// no dataset at all.
void PositionnerDonnees(TDataSet* Donnees, const QString& Cle);
// Writes Valeur into the column Champ of the record of Cle when it holds
// another text; a failed write is cancelled and logged with Code, not
// raised.
void MAJChampDonnees(TDataSet* Donnees, const QString& Cle, const QString& Champ, const QString& Valeur,
                     const QString& Code);
