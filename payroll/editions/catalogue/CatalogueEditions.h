#pragma once
// The catalogue of the payroll editions: for each member of the edition
// engine's two enumerations, in their order, the generator class, the
// title it prints, its document-management plan code and the factory the
// engine's registry receives. An edition whose report is not built yet has
// no factory: the engine then says it has no class.
//
// main calls Enregistrer once in its start-up and Retirer at the end;
// nothing registers itself. Each edition built in this library adds its
// factory to its row here (the charges tables register from the slips
// library, above this one).

#include "reports/editions/MoteurEditions.h"

#include <QString>

#include <vector>

struct TEntreeCatalogueEdition
{
    TMoteurEditions::TEdition Edition;
    QString Generateur;
    QString Nom;
    QString PlanClassCode;
    TMoteurEditions::TFabriqueGenerateur Fabrique;
};

struct TEntreeCatalogueEditionCp
{
    TMoteurEditions::TEditionCp Edition;
    QString Generateur;
    QString Nom;
    QString PlanClassCode;
    TMoteurEditions::TFabriqueGenerateur Fabrique;
};

class TCatalogueEditions
{
public:
    TCatalogueEditions() = delete;

    // Every member of the enumerations, in their order.
    static const std::vector<TEntreeCatalogueEdition>& Editions();
    static const std::vector<TEntreeCatalogueEditionCp>& EditionsCp();

    // The factories of the built editions into the engine's registries.
    static void Enregistrer();
    // Every registry entry emptied.
    static void Retirer();
};
