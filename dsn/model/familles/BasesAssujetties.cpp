/*
 * Expands the table's class rows into each entity class's Descripteur().
 */
#include "dsn/model/familles/BasesAssujetties.h"

QEL_ENTITES_BASESASSUJETTIES(QEL_DEFINIR_ENTITE)
