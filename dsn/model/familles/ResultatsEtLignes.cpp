/*
 * Defines the result and line entities from their table, and builds the service line's text from
 * its number and period.
 */
#include "dsn/model/familles/ResultatsEtLignes.h"

#include "dsn/model/familles/Libelles.h"

QEL_ENTITES_RESULTATSETLIGNES(QEL_DEFINIR_ENTITE)

qint32 TResultatCtrl::TypeMsgInt() const
{
    return static_cast<qint32>(TypeMsg());
}

QString TLigneService::LibAffichage() const
{
    return Numero() % QStringLiteral(" (") % DateLibelle(DateDebut(), false) % QStringLiteral(" - ")
        % DateLibelle(DateFin(), false) % u')';
}
