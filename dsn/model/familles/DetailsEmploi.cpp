/*
 * Defines the employment detail entities and labels a stoppage by its period.
 */
#include "dsn/model/familles/DetailsEmploi.h"

#include "dsn/model/familles/Libelles.h"

QEL_ENTITES_DETAILSEMPLOI(QEL_DEFINIR_ENTITE)

QString TArretTravail::LibAffichage() const
{
    return LibellePeriode(QStringLiteral("Arrêt du "), DateDjtp(), DateFin(), TFinPeriode::SiPositive);
}
