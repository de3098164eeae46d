#pragma once
// The report client of one client file's DSN environment: the three
// document-management callbacks the data service hands to the report
// preview. Automatic filing is offered when the supervisor base's
// classification plan holds a node for the DSN reports ("PDSN") or for the
// annual remuneration reports ("PRAP"), the two codes it files under; a
// report of type 1 goes under "PRAP", any other under "PDSN". Manual filing
// asks the user for a node through the console. A report is filed under the
// client file and the period of the facade's latest call.

#include "dsn/model/service/ServiceQelPaieAbstrait.h"

class TClientEditionDsn : public TClientPrevisualisation
{
public:
    TClientEditionDsn(const QString& CodeDossier, const QString& Periode);

    const QString& CodeDossier() const { return FCodeDossier; }
    const QString& Periode() const { return FPeriode; }
    void SetPeriode(const QString& Periode) { FPeriode = Periode; }

    // Manual filing is always offered.
    void AutoriserGed(bool& Automatique, bool& Manuel) const;
    // The node of the plan code of the report type (empty when the plan has
    // none), or the one the user chooses.
    QString RecupererKemoGedId(qint32 TypeEdition, bool Automatique) const;
    // Files the report (doubled backslashes of its path made single) with
    // the origin "PAIE" and the period's first six characters; a failure
    // raises the console's message. Answers the error text: always empty.
    QString StockerDansGed(const QString& KemoGedId, const QString& Fichier, const QString& NomDocument,
                           bool Certifie, const QString& Criteres) const;

    static inline const QString CodePlanDsn = QStringLiteral("PDSN");
    static inline const QString CodePlanRemunerations = QStringLiteral("PRAP");

private:
    QString FCodeDossier;
    QString FPeriode;
};
