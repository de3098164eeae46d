#pragma once
// The reports of one DSN: its control results (only those the filter names
// when it names any), its synthesis by the sections chosen, its payment
// notices to social-protection bodies, and its fees.
//
// The filter of the control results is "Segment=CibleId;" repeated, as the
// declaration window builds it from the results it shows.

#include "dsn/bridge/standin/editions/ServiceEditionDsn.h"

#include <array>

class TEditionsDsn
{
public:
    TEditionsDsn() = delete;

    static void Erreurs(TServiceEditionDsn& Service, qint64 DsnId, const QString& Fichier, const QString& Filtres);
    // Sections: the fifteen flags in the order of EditionSynthese.
    static void Synthese(TServiceEditionDsn& Service, qint64 DsnId, const QString& Fichier,
                         const std::array<bool, 15>& Sections);
    static void Paiements(TServiceEditionDsn& Service, qint64 DsnId, const QString& Fichier);
    static void Honoraires(TServiceEditionDsn& Service, qint64 DsnId, const QString& Fichier);
};
