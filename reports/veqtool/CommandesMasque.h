#pragma once
// veqtool masque MASQUE --periode AAAAMM-AAAAMM [--etabs ID=LIB,...]
//                [--sel ID,...] [--dossier CODE] [--corriger]
//                [--plan CODE --base SUPERVISEUR.db [--base-communs COMMUNS.db]]
//     Prints the title of a document. Without --plan, MASQUE is the mask
//     itself; with --plan, the mask is the plan code's in PLAN_CLASSEMENT
//     of the bases (SQLite files; the supervisor's first, then the common
//     one) and MASQUE is the default name. --etabs lists the
//     establishments in their order, --sel the selected ones.

#include "foundation/dates/QELDateHeure.h"

#include <QStringList>

int TitreMasque(const QStringList& Arguments);

// The --periode of masque and edition, "AAAAMM-AAAAMM": first day of the
// first month, first day of the last one (the parameters stretch it to the
// month's end).
TPeriode LirePeriode(const QString& Texte);
