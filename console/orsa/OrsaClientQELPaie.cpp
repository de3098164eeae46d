/*
 * Keeps its own copies of four login values, handed out by the accessors the header overrides.
 */
#include "console/orsa/OrsaClientQELPaie.h"

TOrsaClientQELPaie::TOrsaClientQELPaie(const QString& Util, const QString& Pass, const QString& AdrServeurSQL,
                                       const QString& NomBaseOrsa)
    : FCodeUtilCourant(Util), FPassUtilCourant(Pass), FAdrServeurSQL(AdrServeurSQL), FNomBaseOrsa(NomBaseOrsa)
{ }
