/*
 * Decrypts the firm's TOKEN_QUENBY parameter on each call, keeping no copy.
 */
#include "console/gestion/ParamQuenbyCabinet.h"

#include "console/gestion/BasesGestion.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"

QString TParamQuenbyCabinet::TokenEnregistre()
{
    auto requete = qelgestion::Superviseur().CreerQuery(
        QStringLiteral("SELECT * FROM param_cabinet where PC_CLE = \"TOKEN_QUENBY\";"));
    // Duplicate rows count as no token: a null string returns and nothing is decrypted.
    if (requete->RecordCount() != 1)
        return QString();
    requete->First();
    return ReglagesComposantClient::DecrypterTokenQuenby(requete->FieldByName(QStringLiteral("PC_VALEUR"))->AsString());
}
