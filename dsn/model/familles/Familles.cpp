#include "dsn/model/familles/Familles.h"

#include "dsn/model/familles/Caisses.h"
#include "dsn/model/familles/Contrat.h"
#include "dsn/model/familles/DeclarationContrat.h"
#include "dsn/model/familles/DeclarationsIndividu.h"
#include "dsn/model/familles/DetailsEmploi.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Entreprise.h"
#include "dsn/model/familles/Reference.h"
#include "dsn/model/familles/Salarie.h"

const std::vector<const TDescripteurClasse*>& DescripteursEntites()
{
    static const std::vector<const TDescripteurClasse*> descripteurs{
        QEL_ENTITES_REFERENCE(QEL_ADRESSE_DESCRIPTEUR) QEL_ENTITES_ENTREPRISE(QEL_ADRESSE_DESCRIPTEUR)
            QEL_ENTITES_CAISSES(QEL_ADRESSE_DESCRIPTEUR) QEL_ENTITES_SALARIE(QEL_ADRESSE_DESCRIPTEUR)
                QEL_ENTITES_CONTRAT(QEL_ADRESSE_DESCRIPTEUR) QEL_ENTITES_DETAILSEMPLOI(QEL_ADRESSE_DESCRIPTEUR)
                    QEL_ENTITES_DSNDOSSIER(QEL_ADRESSE_DESCRIPTEUR)
                        QEL_ENTITES_DECLARATIONCONTRAT(QEL_ADRESSE_DESCRIPTEUR)
                            QEL_ENTITES_DECLARATIONSINDIVIDU(QEL_ADRESSE_DESCRIPTEUR)};
    return descripteurs;
}
