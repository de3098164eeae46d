#pragma once
// The value lists the declaration window's combos offer, by DSN rubric, for
// phases 2 and 3: one table, which each block frame's demo extends with the
// rubrics its combos bind. A rubric the common base defines keeps its data
// type; another is defined with the default one ("DSN_" and the rubric with
// "_" for ".").

#include "dsn/bridge/standin/donnees/ConstructeurDossierDsn.h"

#include <utility>
#include <vector>

class TQELConnexionMySQL;

struct TListeEcranDsnDemo
{
    const char* Rubrique;
    const char* Libelle;
    std::vector<std::pair<const char*, const char*>> Valeurs;
};

class TListesEcransDsnDemo
{
public:
    TListesEcransDsnDemo() = delete;

    static const std::vector<TListeEcranDsnDemo>& Listes();
    // The rubrics and values to store in the common base Commune.
    static TReferencesDsn References(TQELConnexionMySQL& Cnx, const QString& Commune);
};
