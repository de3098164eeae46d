#pragma once
// The three contribution reports of an establishment over a period for one
// kind of body (the two-digit type code of its declared organisms): totals
// by contribution code, the detail line by line, and the totals by employee.
// Individual contributions (S21.G00.81) count with their employee's
// payment; the slips' aggregated contributions (S21.G00.23) have a section
// of their own in the totals and the detail. Excluded lines count nowhere;
// an entered amount counts instead of the produced one.

#include "dsn/bridge/standin/editions/ServiceEditionDsn.h"

class TEditionsCotisations
{
public:
    TEditionsCotisations() = delete;

    static void Total(TServiceEditionDsn& Service, qint64 EtablissementId, const QString& DateDeb,
                      const QString& DateFin, const QString& Champ, const QString& TypeOps, const QString& Fichier);
    static void Detail(TServiceEditionDsn& Service, qint64 EtablissementId, const QString& DateDeb,
                       const QString& DateFin, const QString& Champ, const QString& TypeOps, const QString& Fichier);
    static void ParSalarie(TServiceEditionDsn& Service, qint64 EtablissementId, const QString& DateDeb,
                           const QString& DateFin, const QString& Champ, const QString& TypeOps, bool TriParNom,
                           const QString& Fichier);
};
