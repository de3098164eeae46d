/*
 * Defines the employee entity from its table and leaves its display text to LibelleIndividu.
 */
#include "dsn/model/familles/Salarie.h"

#include "dsn/model/familles/Libelles.h"

QEL_ENTITES_SALARIE(QEL_DEFINIR_ENTITE)

QString TSalarie::LibAffichage() const
{
    return LibelleIndividu(Code(), NomUsage(), NomFam(), Prenom());
}
