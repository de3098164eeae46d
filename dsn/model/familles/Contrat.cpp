/*
 * Defines the contract entity from its table and labels a contract by its period.
 */
#include "dsn/model/familles/Contrat.h"

#include "dsn/model/familles/Libelles.h"

QEL_ENTITES_CONTRAT(QEL_DEFINIR_ENTITE)

QString TContrat::LibAffichage() const
{
    return LibellePeriode(QStringLiteral("Contrat du "), DateDeb(), DateFin(), TFinPeriode::SiNonNulle);
}
