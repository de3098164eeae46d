/*
 * Stores records of texts behind pointers and finds one by the value of a column, either by
 * reading the list in order or by halving a sorted one.
 */
#include "foundation/procedural/ListeEnregistrement.h"

#include "foundation/runtime/SysUtils.h"

int TListeEnregistrement::Ajouter()
{
    // Each record has its own allocation, so a reference from LElements stays valid when the
    // vector grows.
    FEnregistrements.push_back(std::make_unique<QStringList>());
    return Count() - 1;
}

void TListeEnregistrement::Supprimer(int Idx)
{
    FEnregistrements.erase(FEnregistrements.begin() + Idx);
}

void TListeEnregistrement::ToutSupprimer()
{
    while (!FEnregistrements.empty())
        FEnregistrements.pop_back();
}

int RechercherEnregistrement(const TListeEnregistrement& Liste, int Colonne, const QString& Valeur, bool Numerique,
                             bool Trie)
{
    auto valeurDe = [&](int Idx) -> const QString& { return Liste.LElements(Idx).at(Colonne); };
    // Equality is on the exact text, even with Numerique: "07" does not match "7".
    auto egal = [&](int Idx) { return valeurDe(Idx) == Valeur; };
    if (!Trie) {
        for (int i = 0; i < Liste.Count(); ++i)
            if (egal(i))
                return i;
        return -1;
    }
    // An empty list would make haut -1 and egal(0) read past the end.
    if (Liste.Count() == 0)
        return -1;
    auto inferieur = [&](int Idx) {
        if (Numerique)
            return StrToInt(valeurDe(Idx)) < StrToInt(Valeur);
        return QString::compare(valeurDe(Idx), Valeur, Qt::CaseSensitive) < 0;
    };
    int bas = 0;
    int haut = Liste.Count() - 1;
    int trouve = -1;
    for (;;) {
        // One or two records are tested directly: with two left, milieu equals bas and the range
        // could stop shrinking.
        if (haut - bas <= 1) {
            if (egal(bas))
                trouve = bas;
            else if (haut != bas && egal(haut))
                trouve = haut;
            break;
        }
        // Searching 5 in 2, 5, 5, 5, 9 tests index 2 first; the walk back below then returns 1.
        const int milieu = (bas + haut) / 2;
        if (egal(milieu)) {
            trouve = milieu;
            break;
        }
        if (inferieur(milieu))
            bas = milieu;
        else
            haut = milieu;
    }
    // The first of equal records.
    while (trouve > 0 && egal(trouve - 1))
        --trouve;
    return trouve;
}
