#pragma once
// The marks (column SPECIAL of GED_NOEUD) of the nodes of a firm's
// classification plan that the payroll link names: where DSN files wait to
// be deposited, their deposit history, and the DSN return reports.

#include <QString>

namespace NoeudsGed {
inline const QString DsnADeposer = QStringLiteral("DSN_A_DEPOSER");
inline const QString DsnHistoDepot = QStringLiteral("DSN_HISTO_DEPOT");
inline const QString RetoursCrm = QStringLiteral("RETOURS_CRM");
} // namespace NoeudsGed
