#include "dsn/model/familles/Familles.h"

#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Reference.h"

const std::vector<const TDescripteurClasse*>& DescripteursEntites()
{
    static const std::vector<const TDescripteurClasse*> descripteurs{
        QEL_ENTITES_REFERENCE(QEL_ADRESSE_DESCRIPTEUR) QEL_ENTITES_DSNDOSSIER(QEL_ADRESSE_DESCRIPTEUR)};
    return descripteurs;
}
