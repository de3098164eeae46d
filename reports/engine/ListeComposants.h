#pragma once
// The lists of a template's components, counted from 1: all components
// with an index of the data fields by code, and the bands from the top of
// the page down, which lay themselves out and know which band each
// component lies on.

#include "reports/engine/EnregistrementsVEQ.h"

#include <QList>
#include <QMap>
#include <QString>

class TCBande;
class TCChampDynamique;
class TCComposant;

class TListeComposants
{
public:
    TListeComposants() = default;
    // Empties the list; the components are not freed.
    virtual ~TListeComposants();
    TListeComposants(const TListeComposants&) = delete;
    TListeComposants& operator=(const TListeComposants&) = delete;

    int NbComposants() const { return static_cast<int>(FListe.size()); }
    TCComposant* LComposant(int Position) const { return FListe.at(Position - 1); }
    // A data field with a code is indexed under it (the first of two codes
    // differing by case only is kept).
    void Ajoute(TCComposant* C);
    void Insere(int Position, TCComposant* C);
    // Takes the component out (not freed).
    TCComposant* Supprime(int Position);
    void Echange(int Position1, int Position2);
    // Its position, or -1.
    int RechercherComposant(const TCComposant* C) const;
    // Empties the list and the index without freeing.
    void ToutEffacer();
    // Frees every component, then empties the list.
    virtual void DetruireComposants();
    // The data field of that code: the index (case-insensitive), else the
    // first field of exactly that code in the list, then indexed.
    TCChampDynamique* Champ(const QString& Code);
    // Every calculation of the list computes again at its next evaluation.
    void InvaliderChampsdeCalcul();

protected:
    QList<TCComposant*> FListe;

private:
    void Indexer(TCComposant* C);
    QMap<QString, TCChampDynamique*> FIndexChamp; // upper-cased codes
};

class TListeBandes : public TListeComposants
{
public:
    TCBande* LComposant(int Position) const;
    // The first band's corner, (20, 20) without bands.
    int DebutX() const;
    int DebutY() const;
    void Ajoute(TCBande* B, bool Recalculer);
    void Insere(int Position, TCBande* B, bool Recalculer);
    TCBande* Supprime(int Position, bool Recalculer);
    // Stacks the bands without gap from the first one, all as wide and as
    // far left as it.
    void RecalculerHauteurBandes();
    // The first band whose rectangle holds the component's corner (right
    // and bottom edges outside).
    TCBande* TrouverBandeMere(const TCComposant* C) const;
    // Rebuilds each band's components and each component's band.
    void TrouverComposantsEnfants(const TListeComposants& L);
    // The first band of that type from the position on, or -1.
    int RechercherBande(TTypeBande Type, int Debut) const;
    TCBande* TrouverBande(const QString& Nom) const;
    // Frees the components on the bands, then the bands.
    void DetruireComposants() override;
};
