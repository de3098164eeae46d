#pragma once
// Filters written as text on a dataset's fields:
//   NOM = 'Dupont' AND (AGE > 30 OR NOT ACTIF) AND VILLE <> NULL
// Operators = <> != < > <= >=, IS [NOT] NULL, AND, OR, NOT, parentheses;
// values in single or double quotes (a doubled quote inside), numbers with a
// point, TRUE, FALSE, NULL; a Boolean field alone is a condition; names may
// be written [in brackets]. Keywords ignore case. A quoted value ending with
// '*' matches the start of a text unless foNoPartialCompare is set.
// The text is parsed once against the dataset's fields; a malformed text or
// an unknown field raises EDatabaseError naming the fault.

#include "data/datasets/DataSet.h"
#include "data/datasets/LigneMem.h"

#include <QString>

#include <memory>

class TFiltreTexte
{
public:
    TFiltreTexte(const QString& Texte, const TDataSet& DataSet, TFilterOptions Options);
    ~TFiltreTexte();
    TFiltreTexte(const TFiltreTexte&) = delete;
    TFiltreTexte& operator=(const TFiltreTexte&) = delete;

    // Whether a record with these stored values (by field index) passes.
    bool Accepter(const TLigneMem& Valeurs) const;

    struct Noeud;

private:
    std::unique_ptr<Noeud> FRacine;
};
