#pragma once
// The reports by employee: the annual pay of one employee in one
// establishment (each month's payments and remunerations of the year's
// DSNs), and the income tax withheld at source over a period, by payment.
// Excluded remunerations count nowhere; an entered amount counts instead of
// the produced one.

#include "dsn/bridge/standin/editions/ServiceEditionDsn.h"

class TEditionsSalaries
{
public:
    TEditionsSalaries() = delete;

    static void RemunerationAnnuelle(TServiceEditionDsn& Service, qint64 EtablissementId, qint64 SalarieId,
                                     qint32 Annee, const QString& Fichier);
    static void PrelevementALaSource(TServiceEditionDsn& Service, qint64 EtablissementId, const QString& DateDeb,
                                     const QString& DateFin, const QString& Champ, bool TriParNom,
                                     const QString& Fichier);
};
