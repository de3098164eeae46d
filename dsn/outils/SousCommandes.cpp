#include "dsn/outils/SousCommandes.h"

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/familles/Familles.h"
#include "dsn/model/service/ServiceQelPaieAbstrait.h"
#include "dsn/tables/BaseDsn.h"
#include "dsn/tables/TablesOperations.h"
#include "dsn/tables/TablesProxies.h"

namespace {

const char* NomAcces(TAcces Acces)
{
    return Acces == TAcces::Lecture ? "read-only" : "read-write";
}

const char* NomEcriture(TEcriture Ecriture)
{
    switch (Ecriture) {
    case TEcriture::Regle: return "setter rule";
    case TEcriture::Direct: return "written straight";
    case TEcriture::Vue: return "view";
    case TEcriture::Triple: return "produced/entered rule";
    case TEcriture::Prod: return "produced-line rule";
    }
    return "";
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

// class, .NET type, property, bridge type, access, entity class, entity
// property, conversion: one row per property of every entity proxy.
void ImprimerProxies(QTextStream& Sortie)
{
    Sortie << "class\tnet type\tproperty\tbridge type\taccess\tentity\tentity property\tconversion\n";
    for (const TClasseProxyDsn& classe : TablesProxiesDsn::Classes())
        for (const TProprieteProxyDsn& p : classe.Proprietes)
            Sortie << classe.Nom << '\t' << classe.NomTypeNet << '\t' << p.Nom() << '\t'
                   << TablesProxiesDsn::NomType(p.Type) << '\t' << TablesProxiesDsn::NomAcces(p.Acces) << '\t'
                   << classe.Entite << '\t' << p.ProprieteEntite << '\t'
                   << TablesProxiesDsn::NomConversion(p.Conversion) << '\n';
}

// service, .NET type, operation, parameters, result, signature id, called:
// one row per operation of the three services, then their properties.
void ImprimerOperations(QTextStream& Sortie)
{
    Sortie << "service\tnet type\toperation\tparameters\tresult\tsignature id\tcalled\n";
    for (const TServiceDsn& service : TablesOperationsDsn::Services()) {
        for (const TOperationServiceDsn& o : service.Operations) {
            QStringList parametres;
            const QStringList noms = o.Noms();
            const QStringList types = o.Types();
            for (qsizetype i = 0; i < noms.size(); ++i)
                parametres << noms.at(i) + u": " + TOperationServiceDsn::Genre(types.value(i));
            Sortie << service.Nom << '\t' << service.NomTypeNet << '\t' << o.NomNet << '\t' << parametres.join(u", ")
                   << '\t' << TOperationServiceDsn::Genre(QString::fromLatin1(o.Resultat)) << '\t' << o.Id << '\t'
                   << (o.Appelee ? "yes" : "never") << '\n';
        }
    }
    Sortie << "\nservice\tproperty\ttype\n";
    for (const TProprieteServiceDsn& p : TablesOperationsDsn::Proprietes())
        Sortie << p.Service << '\t' << p.Nom << '\t' << TOperationServiceDsn::Genre(QString::fromLatin1(p.Type))
               << '\n';
}

// slot, operation, parameters, result: the operations of the payroll/DSN
// data-service contract in the order of their slots (from 1).
void ImprimerContrat(QTextStream& Sortie)
{
    Sortie << "slot\toperation\tparameters\tresult\n";
    int slot = 0;
    for (const TOperationContratService& o : TServiceQelPaieAbstrait::OperationsContrat())
        Sortie << ++slot << '\t' << o.Nom << '\t' << (o.Qualificatif.isEmpty() ? QString() : o.Qualificatif + u' ')
               << o.Parametres << '\t' << o.Resultat << '\n';
}

// level, property, element class, loaded by: the lists of the session cache
// (shared reference level, client-file level) and of the per-DSN cache.
void ImprimerCaches(QTextStream& Sortie)
{
    Sortie << "level\tproperty\telement class\tloaded by\n";
    for (const TCacheQelPaie::TLigneCache& l : TCacheQelPaie::LignesCaches())
        Sortie << l.Niveau << '\t' << l.Propriete << '\t' << l.Classe << '\t' << l.Operation << '\n';
}

// The client file's DSN base as its structure file (console/base/DSN.STRUCT
// is this output).
void ImprimerStructure(QTextStream& Sortie)
{
    for (const QString& l : TablesBaseDsn::LignesStructureDossier(TablesBaseDsn::VersionStructureDossier))
        Sortie << l << '\n';
}

} // namespace

const std::vector<TSousCommande>& SousCommandes()
{
    static const std::vector<TSousCommande> sousCommandes{
        {"entites", "les propriétés des entités (classe, propriété, genre, accès, rubrique, écriture)",
         &ImprimerEntites},
        {"classes", "les classes d'entités et leur parent", &ImprimerClasses},
        {"proxies",
         "les propriétés des proxies d'entités (classe, type .NET, propriété, type du pont, accès, entité, "
         "propriété de l'entité, conversion)",
         &ImprimerProxies},
        {"operations",
         "les opérations des trois services (service, type .NET, opération, paramètres, résultat, identifiant de "
         "signature, appelée)",
         &ImprimerOperations},
        {"contrat",
         "les opérations du contrat du service de données paie/DSN (emplacement, opération, paramètres, "
         "résultat)",
         &ImprimerContrat},
        {"caches", "les listes des caches (niveau, propriété, classe des éléments, opération de chargement)",
         &ImprimerCaches},
        {"structure", "le fichier de structure de la base DSN d'un dossier (DSN.STRUCT)", &ImprimerStructure},
    };
    return sousCommandes;
}
