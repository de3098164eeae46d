/*
 * Generates the slip classes' descriptors, each built on its first call.
 */
#include "dsn/model/familles/Bordereaux.h"

QEL_ENTITES_BORDEREAUX(QEL_DEFINIR_ENTITE)
