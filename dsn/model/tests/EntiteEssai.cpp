/*
 * Hands the definition macro the test entity's class and its base, TEntiteQelPaie.
 */
#include "dsn/model/tests/EntiteEssai.h"

QEL_DEFINIR_ENTITE(TEntiteEssai, TEntiteQelPaie)
