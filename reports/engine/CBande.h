#pragma once
// A band of the template: a coloured strip of the page holding the
// components that lie on it. Its type fixes its default height; a white
// band prints nothing.

#include "reports/engine/CShape.h"

#include <memory>

class TListeComposants;

class TCBande : public TCShape
{
public:
    TCBande();
    ~TCBande() override;

    TTypeEnreg TypeEnreg() const override { return teBande; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    // The components lying on the band (not owned by the list).
    TListeComposants& ComposantsEnfants() const { return *FComposantsEnfants; }
    TTypeBande TypeBande() const { return FTypeBande; }
    // Sets the height of the type (complementary and child bands keep theirs).
    void SetTypeBande(TTypeBande T);
    bool Grille() const { return FGrille; }
    void SetGrille(bool G) { FGrille = G; }
    bool Active() const { return FActive; }
    // Ignored for the page background band.
    void SetActive(bool A);
    bool Modifie() const { return FModifie; }
    void SetModifie(bool M) { FModifie = M; }
    bool Masquer() const { return FMasquer; }
    void SetMasquer(bool M) { FMasquer = M; }
    int NbCC() const { return FNbCC; }
    void SetNbCC(int N) { FNbCC = N; }
    int NumeroCC() const { return FNumeroCC; }
    void SetNumeroCC(int N) { FNumeroCC = N; }
    int CodeEnreg() const { return FCodeEnreg; }
    void SetCodeEnreg(int C) { FCodeEnreg = C; }
    QString Nom() const { return FNom; }
    void SetNom(const QString& N) { FNom = N; }
    // The break field's name shown in a break band's title.
    virtual QString NomChampRupture() const { return {}; }

    void Imprime(TDestinationImpression D, QRect& R) override;
    // The printing on a painter given, R as mapped.
    void ImprimerSur(QPainter& C, const QRect& R, TDestinationImpression D);
    void Paint(QPainter& P) const override;
    // The band's title in the designer ("Détail", ...).
    QString Titre() const;

private:
    std::unique_ptr<TListeComposants> FComposantsEnfants;
    TTypeBande FTypeBande = tbFDP;
    bool FActive = false;
    bool FGrille = false;
    bool FModifie = false;
    bool FMasquer = false;
    int FNbCC = 0;
    int FNumeroCC = 0;
    int FCodeEnreg = 0;
    QString FNom;
};
