#include "dsn/model/familles/DeclarationsIndividu.h"

#include "dsn/model/familles/Libelles.h"

QEL_ENTITES_DECLARATIONSINDIVIDU(QEL_DEFINIR_ENTITE)

QString TDeclarationSalarie::LibAffichage() const
{
    return LibelleIndividu(Code(), NomUsage(), NomFam(), Prenom());
}

QString TDeclarationArretTravail::LibAffichage() const
{
    return LibellePeriode(QStringLiteral("Arrêt du "), DateDjtp(), DateFin(), TFinPeriode::SiPositive);
}
