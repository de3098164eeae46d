#include "dsn/outils/SousCommandes.h"

#include "dsn/model/familles/Familles.h"

namespace {

const char* NomAcces(TAcces Acces)
{
    return Acces == TAcces::Lecture ? "read-only" : "read-write";
}

const char* NomEcriture(TEcriture Ecriture)
{
    return Ecriture == TEcriture::Regle ? "setter rule" : "written straight";
}

// class, property, kind, access, rubric, write: one row per property of
// every entity class, in declaration order.
void ImprimerEntites(QTextStream& Sortie)
{
    Sortie << "class\tproperty\tkind\taccess\trubric\twrite\n";
    for (const TDescripteurClasse* classe : DescripteursEntites())
        for (const TDescripteurPropriete& p : classe->Proprietes)
            Sortie << classe->Nom << '\t' << p.Nom << '\t' << p.NomGenre << '\t' << NomAcces(p.Acces) << '\t'
                   << p.Rubrique << '\t' << NomEcriture(p.Ecriture) << '\n';
}

// class, parent: the entity classes and what each derives from.
void ImprimerClasses(QTextStream& Sortie)
{
    Sortie << "class\tparent\n";
    for (const TDescripteurClasse* classe : DescripteursEntites())
        Sortie << classe->Nom << '\t' << (classe->Parent ? classe->Parent->Nom : "") << '\n';
}

} // namespace

const std::vector<TSousCommande>& SousCommandes()
{
    static const std::vector<TSousCommande> sousCommandes{
        {"entites", "les propriétés des entités (classe, propriété, genre, accès, rubrique, écriture)",
         &ImprimerEntites},
        {"classes", "les classes d'entités et leur parent", &ImprimerClasses},
    };
    return sousCommandes;
}
