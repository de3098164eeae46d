/*
 * Defines the contract entities held per DSN and fills a snapshot from a master contract or from
 * another snapshot. Both constructors write between Initialiser(true) and Initialiser(false), so
 * that filling does not leave the object marked as modified.
 */
#include "dsn/model/familles/DeclarationContrat.h"

#include "dsn/model/familles/Libelles.h"

#include "foundation/runtime/Exception.h"

QEL_ENTITES_DECLARATIONCONTRAT(QEL_DEFINIR_ENTITE)

QString TDeclarationContrat::LibAffichage() const
{
    QString libelle = QStringLiteral("Contrat du ") % DateLibelle(DateDeb(), true);
    if (DateFin() != 0)
        libelle += QStringLiteral(" au ") % DateLibelle(DateFin(), true);
    return libelle;
}

// A row N becomes FN = Source->FN: the stored form moves unconverted. It needs a local named
// Source, and a field of that name in both classes.
#define QEL_COPIER_DE_SOURCE(N) F##N = Source->F##N;

TDeclarationContrat::TDeclarationContrat(const TContrat* Ct, const TDsnDossier* Dsn)
{
    if (!Ct || !Dsn)
        throw EArgumentNilException(
            QStringLiteral("Un contrat déclaré se fait d'un contrat et d'une DSN, tous deux donnés."));
    Initialiser(true);
    SetId(0);
    SetDsnId(Dsn->Id());
    SetContratId(Ct->Id());
    const TContrat* Source = Ct;
    QEL_COPIES_CONTRAT_VERS_DECLARATION(QEL_COPIER_DE_SOURCE)
    SetInclure(true);
    Initialiser(false);
}

TDeclarationContrat::TDeclarationContrat(const TDeclarationContrat* ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    const TDeclarationContrat* Source = ACopier;
    FDsnId = Source->FDsnId;
    FContratId = Source->FContratId;
    QEL_COPIES_COPIE_DECLARATION(QEL_COPIER_DE_SOURCE)
    SetInclure(true);
    Initialiser(false);
}
