/*
 * Keeps a template's components as raw pointers in a chosen order, beside a map that finds data
 * fields by code. The band list builds on it: it stacks its bands down the page and assigns each
 * component to the band under its top-left corner. That assignment is a snapshot of the current
 * positions, so TrouverComposantsEnfants must run again after bands or components move. Emptying a
 * list leaves its components alive, while DetruireComposants deletes them.
 */
#include "reports/engine/ListeComposants.h"

#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"

TListeComposants::~TListeComposants()
{
    ToutEffacer();
}

void TListeComposants::Indexer(TCComposant* C)
{
    auto* champ = dynamic_cast<TCChampDynamique*>(C);
    if (!champ || champ->Code().isEmpty())
        return;
    const QString cle = champ->Code().toUpper();
    if (!FIndexChamp.contains(cle))
        FIndexChamp.insert(cle, champ);
}

void TListeComposants::Ajoute(TCComposant* C)
{
    FListe.append(C);
    Indexer(C);
}

void TListeComposants::Insere(int Position, TCComposant* C)
{
    // Position NbComposants() + 1 is accepted and appends.
    FListe.insert(Position - 1, C);
    Indexer(C);
}

TCComposant* TListeComposants::Supprime(int Position)
{
    TCComposant* c = FListe.at(Position - 1);
    if (auto* champ = dynamic_cast<TCChampDynamique*>(c))
        FIndexChamp.remove(champ->Code().toUpper());
    FListe.removeAt(Position - 1);
    return c;
}

void TListeComposants::Echange(int Position1, int Position2)
{
    // The index needs no update, as it maps codes to components and not to positions.
    FListe.swapItemsAt(Position1 - 1, Position2 - 1);
}

int TListeComposants::RechercherComposant(const TCComposant* C) const
{
    const qsizetype i = FListe.indexOf(C);
    return i < 0 ? -1 : static_cast<int>(i) + 1;
}

void TListeComposants::ToutEffacer()
{
    FIndexChamp.clear();
    FListe.clear();
}

void TListeComposants::DetruireComposants()
{
    // Works on a copy so that the list and index are already empty while destructors run, and no
    // freed pointer can be reached through them.
    const QList<TCComposant*> liste = FListe;
    ToutEffacer();
    qDeleteAll(liste);
}

TCChampDynamique* TListeComposants::Champ(const QString& Code)
{
    const QString code = Code.left(128);
    if (TCChampDynamique* c = FIndexChamp.value(code.toUpper()))
        return c;
    // Reached when the index lacks the code. With fields "Ref" and "REF" sharing one key, removing
    // either drops that key; Champ("REF") then finds the remaining "REF" here and indexes it
    // again.
    for (TCComposant* c : FListe) {
        auto* champ = dynamic_cast<TCChampDynamique*>(c);
        if (champ && champ->Code() == code) {
            FIndexChamp.insert(code.toUpper(), champ);
            return champ;
        }
    }
    return nullptr;
}

void TListeComposants::InvaliderChampsdeCalcul()
{
    for (TCComposant* c : FListe)
        if (auto* calcul = dynamic_cast<TCCalcul*>(c))
            calcul->InvaliderResultat();
}

TCBande* TListeBandes::LComposant(int Position) const
{
    // The unchecked cast relies on the list holding bands alone, which the Ajoute and Insere of
    // this class ensure by their parameter type.
    return static_cast<TCBande*>(TListeComposants::LComposant(Position));
}

int TListeBandes::DebutX() const
{
    return FListe.isEmpty() ? 20 : FListe.first()->Left();
}

int TListeBandes::DebutY() const
{
    return FListe.isEmpty() ? 20 : FListe.first()->Top();
}

void TListeBandes::Ajoute(TCBande* B, bool Recalculer)
{
    TListeComposants::Ajoute(B);
    // Passing false lets a caller add several bands and lay them out once at the end.
    if (Recalculer)
        RecalculerHauteurBandes();
}

void TListeBandes::Insere(int Position, TCBande* B, bool Recalculer)
{
    TListeComposants::Insere(Position, B);
    if (Recalculer)
        RecalculerHauteurBandes();
}

TCBande* TListeBandes::Supprime(int Position, bool Recalculer)
{
    auto* b = static_cast<TCBande*>(TListeComposants::Supprime(Position));
    if (Recalculer)
        RecalculerHauteurBandes();
    return b;
}

void TListeBandes::RecalculerHauteurBandes()
{
    // (The design surface paints bands first, so they stay under the
    // components without being sent back.)
    const TCBande* avant = nullptr;
    // The first band keeps its place and the others follow from it: at top 20 with height 100, it
    // puts a second band of height 50 at 120 and a third at 170.
    for (int i = 1; i <= NbComposants(); ++i) {
        TCBande* b = LComposant(i);
        if (!avant)
            b->SetBounds(DebutX(), DebutY(), b->Width(), b->Height());
        else
            b->SetBounds(avant->Left(), avant->Top() + avant->Height(), avant->Width(), b->Height());
        avant = b;
    }
}

TCBande* TListeBandes::TrouverBandeMere(const TCComposant* C) const
{
    for (int i = 1; i <= NbComposants(); ++i) {
        TCBande* b = LComposant(i);
        if (b->BoundsRect().contains(C->Left(), C->Top()))
            return b;
    }
    return nullptr;
}

void TListeBandes::TrouverComposantsEnfants(const TListeComposants& L)
{
    // Children are appended below, so without this clearing a second run would list them twice.
    for (int i = 1; i <= NbComposants(); ++i)
        LComposant(i)->ComposantsEnfants().ToutEffacer();
    for (int i = 1; i <= L.NbComposants(); ++i) {
        TCComposant* c = L.LComposant(i);
        TCBande* mere = TrouverBandeMere(c);
        // An anchored component off every band goes to the first band, when
        // there is one.
        if (!mere && c->AncreStyle() != esAucun && NbComposants() > 0)
            mere = LComposant(1);
        // Also set when no band was found, so a component moved off the bands loses its former
        // one.
        c->SetBandeMere(mere);
        if (mere)
            mere->ComposantsEnfants().Ajoute(c);
    }
}

int TListeBandes::RechercherBande(TTypeBande Type, int Debut) const
{
    // To visit every band of a type, pass the last position found plus one; a start below 1 counts
    // as 1.
    for (int i = std::max(Debut, 1); i <= NbComposants(); ++i)
        if (LComposant(i)->TypeBande() == Type)
            return i;
    return -1;
}

TCBande* TListeBandes::TrouverBande(const QString& Nom) const
{
    for (int i = 1; i <= NbComposants(); ++i)
        if (LComposant(i)->Nom() == Nom)
            return LComposant(i);
    return nullptr;
}

void TListeBandes::DetruireComposants()
{
    // The children go first because their lists belong to the bands. Another list still holding
    // these components must afterwards be emptied with ToutEffacer, since destroying them again
    // would free them twice.
    for (int i = 1; i <= NbComposants(); ++i)
        LComposant(i)->ComposantsEnfants().DetruireComposants();
    TListeComposants::DetruireComposants();
}
