#pragma once
// The contribution-slip rules that are more than a list of rubrics, one
// function per rule (the two rules that cover two codes under the first).

class TCalculBordereauAbstrait;

#define QEL_REGLE(ctp, qualifiant, rubriques)
#define QEL_REGLE_SPECIALE(ctp, qualifiant, fonction) void fonction(TCalculBordereauAbstrait& Calc);
#include "payroll/slips/regles/ReglesBordereau.def"
#undef QEL_REGLE
#undef QEL_REGLE_SPECIALE
