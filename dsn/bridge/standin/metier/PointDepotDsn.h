#pragma once
// The default deposit point of an establishment for a month: the one its
// latest DSN of that month or before names, else "01" (the declaration
// portal), the deposit point of a first declaration.

#include "dsn/bridge/standin/metier/ServiceMetierDsn.h"

class TPointDepotDsn
{
public:
    TPointDepotDsn() = delete;

    static inline const QString PointDepotPortail = QStringLiteral("01");

    // DateMois: "YYYYMMDD" (any day of the month) or empty for no month:
    // then the latest DSN of the establishment counts.
    static QString ParDefaut(TServiceMetierDsn& Service, qint64 EtablissementId, const QString& DateMois);
};
