/*
 * Defines the payment, component and validation entities from their table.
 */
#include "dsn/model/familles/VersementsOps.h"

QEL_ENTITES_VERSEMENTSOPS(QEL_DEFINIR_ENTITE)
