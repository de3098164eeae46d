#pragma once
// Records of texts: each record holds the values of its columns, in order,
// as a memory table's rows were copied into it (TransfererDataSetMem), and
// can be searched on one column.

#include <QStringList>

#include <memory>
#include <vector>

class TListeEnregistrement
{
public:
    int Count() const { return static_cast<int>(FEnregistrements.size()); }
    // A new empty record at the end; its index.
    int Ajouter();
    void Supprimer(int Idx);
    void ToutSupprimer();
    QStringList& LElements(int Idx) { return *FEnregistrements.at(Idx); }
    const QStringList& LElements(int Idx) const { return *FEnregistrements.at(Idx); }

private:
    std::vector<std::unique_ptr<QStringList>> FEnregistrements;
};

// The index of the first record whose line Colonne equals Valeur, -1 when
// none. Trie: the records are sorted ascending on that column (as integers
// when Numerique, else by ordinal text), and the search halves the list.
// With Numerique, a value of the column that is no integer raises
// EConvertError.
int RechercherEnregistrement(const TListeEnregistrement& Liste, int Colonne, const QString& Valeur, bool Numerique,
                             bool Trie);
