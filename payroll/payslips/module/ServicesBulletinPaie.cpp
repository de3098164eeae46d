#include "payroll/payslips/module/ServicesBulletinPaie.h"

#include "console/serveur/QELPaieDatabase.h"
#include "payroll/payslips/virements/ETEBAC.h"

#include <QDate>

#include <cmath>

QString TServicesBulletinPaie::Periode(double DatePeriode)
{
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(DatePeriode)));
    return d.toString(QStringLiteral("yyyyMM"));
}

bool TServicesBulletinPaie::VerifierPresenceBulletins(TQELPaieDossier& BaseDossier, double DatePeriode)
{
    return TETEBAC::VerifierPresenceBulletins(BaseDossier, Periode(DatePeriode));
}

bool TServicesBulletinPaie::VerifierPresenceAcomptes(TQELPaieDossier& BaseDossier, double DatePeriode)
{
    return TETEBAC::VerifierPresenceAcomptes(BaseDossier, Periode(DatePeriode));
}
