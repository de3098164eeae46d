#include "dsn/model/familles/DeclarationContrat.h"

#include "dsn/model/familles/Libelles.h"

QEL_ENTITES_DECLARATIONCONTRAT(QEL_DEFINIR_ENTITE)

QString TDeclarationContrat::LibAffichage() const
{
    QString libelle = QStringLiteral("Contrat du ") % DateLibelle(DateDeb(), true);
    if (DateFin() != 0)
        libelle += QStringLiteral(" au ") % DateLibelle(DateFin(), true);
    return libelle;
}
