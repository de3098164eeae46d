#include "dsn/model/familles/DetailsEmploi.h"

#include "dsn/model/familles/Libelles.h"

QEL_ENTITES_DETAILSEMPLOI(QEL_DEFINIR_ENTITE)

QString TArretTravail::LibAffichage() const
{
    return LibellePeriode(QStringLiteral("Arrêt du "), DateDjtp(), DateFin(), TFinPeriode::SiPositive);
}

// A produced line: a produced amount other than 0 (a NaN counts as other).
bool TTempsPartielThera::OrigineProd() const
{
    return MontantCalc() != 0;
}
