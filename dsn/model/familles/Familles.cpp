/*
 * Gathers the descriptors of the entity classes of all the listed families into one vector for
 * generic code to walk. QEL_FAMILLES names the families, each name selects that family's entity
 * table, and each entity of the table gives the address of its descriptor. To join the list, a
 * family needs its header included above, a QEL_ENTITES_ macro and a row in QEL_FAMILLES.
 */
#include "dsn/model/familles/Familles.h"

#include "dsn/model/familles/BasesAssujetties.h"
#include "dsn/model/familles/Bordereaux.h"
#include "dsn/model/familles/Caisses.h"
#include "dsn/model/familles/Contrat.h"
#include "dsn/model/familles/DeclarationContrat.h"
#include "dsn/model/familles/DeclarationsIndividu.h"
#include "dsn/model/familles/DetailsEmploi.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Entreprise.h"
#include "dsn/model/familles/HonorairesTitres.h"
#include "dsn/model/familles/Reference.h"
#include "dsn/model/familles/ResultatsEtLignes.h"
#include "dsn/model/familles/Salarie.h"
#include "dsn/model/familles/Versements.h"
#include "dsn/model/familles/VersementsOps.h"

// The families in the order of the tables.
#define QEL_FAMILLES(F)                                                                                                \
    F(REFERENCE)                                                                                                       \
    F(ENTREPRISE)                                                                                                      \
    F(CAISSES)                                                                                                         \
    F(SALARIE)                                                                                                         \
    F(CONTRAT)                                                                                                         \
    F(DETAILSEMPLOI)                                                                                                   \
    F(DSNDOSSIER)                                                                                                      \
    F(DECLARATIONCONTRAT)                                                                                              \
    F(DECLARATIONSINDIVIDU)                                                                                            \
    F(VERSEMENTS)                                                                                                      \
    F(BASESASSUJETTIES)                                                                                                \
    F(BORDEREAUX)                                                                                                      \
    F(VERSEMENTSOPS)                                                                                                   \
    F(HONORAIRESTITRES)                                                                                                \
    F(RESULTATSETLIGNES)
// Pastes the family name onto the prefix: F(CAISSES) becomes
// QEL_ENTITES_CAISSES(QEL_ADRESSE_DESCRIPTEUR). QEL_FAMILLES puts nothing between two families, so
// the commas of the list have to come from these expansions.
#define QEL_DESCRIPTEURS_FAMILLE(F) QEL_ENTITES_##F(QEL_ADRESSE_DESCRIPTEUR)

const std::vector<const TDescripteurClasse*>& DescripteursEntites()
{
    // Built on the first call and kept until the program ends; callers share this one vector and
    // may hold the reference. Its order is that of the rows of QEL_FAMILLES, then of the entities
    // in each table, so moving a row changes the order in which callers meet the classes.
    static const std::vector<const TDescripteurClasse*> descripteurs{QEL_FAMILLES(QEL_DESCRIPTEURS_FAMILLE)};
    return descripteurs;
}
