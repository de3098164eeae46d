/*
 * Fills the per-DSN copies of an employee and a work stoppage from the master record and the DSN,
 * or from an earlier copy; a suspension is filled only from a copy. The copying runs between
 * Initialiser(true) and Initialiser(false), with the Id put to 0 and the table fields taken in
 * their stored form.
 */
#include "dsn/model/familles/DeclarationsIndividu.h"

#include "dsn/model/familles/Libelles.h"

#include "foundation/runtime/Exception.h"

QEL_ENTITES_DECLARATIONSINDIVIDU(QEL_DEFINIR_ENTITE)

QString TDeclarationSalarie::LibAffichage() const
{
    return LibelleIndividu(Code(), NomUsage(), NomFam(), Prenom());
}

QString TDeclarationArretTravail::LibAffichage() const
{
    return LibellePeriode(QStringLiteral("Arrêt du "), DateDjtp(), DateFin(), TFinPeriode::SiPositive);
}

#define QEL_COPIER_DE_SOURCE(N) F##N = Source->F##N;
// Adapts the property tables, whose rows have six arguments, to the copy macro, which needs just
// the name N. A property added to such a table is therefore copied with no change here.
#define QEL_COPIER_LIGNE(C, N, G, A, R, E) QEL_COPIER_DE_SOURCE(N)

namespace {

// Called before Initialiser and the copies, which dereference both pointers.
void ExigerSourceEtDsn(bool Donnees)
{
    if (!Donnees)
        throw EArgumentNilException(
            QStringLiteral("Une déclaration se fait d'une fiche et d'une DSN, toutes deux données."));
}

} // namespace

TDeclarationSalarie::TDeclarationSalarie(const TSalarie* Sal, const TDsnDossier* Dsn)
{
    ExigerSourceEtDsn(Sal && Dsn);
    Initialiser(true);
    SetId(0);
    const TSalarie* Source = Sal;
    QEL_COPIES_SALARIE_VERS_DECLARATION(QEL_COPIER_DE_SOURCE)
    SetSalarieId(Sal->Id());
    SetDsnId(Dsn->Id());
    Initialiser(false);
}

TDeclarationSalarie::TDeclarationSalarie(const TDeclarationSalarie* ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    const TDeclarationSalarie* Source = ACopier;
    QEL_PROPRIETES_TDeclarationSalarie(QEL_COPIER_LIGNE) Initialiser(false);
}

TDeclarationArretTravail::TDeclarationArretTravail(const TArretTravail* At, const TDsnDossier* Dsn)
{
    ExigerSourceEtDsn(At && Dsn);
    Initialiser(true);
    SetId(0);
    const TArretTravail* Source = At;
    QEL_COPIES_ARRET_VERS_DECLARATION(QEL_COPIER_DE_SOURCE)
    SetDsnId(Dsn->Id());
    SetArretTravailId(At->Id());
    Initialiser(false);
}

TDeclarationArretTravail::TDeclarationArretTravail(const TDeclarationArretTravail* ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    const TDeclarationArretTravail* Source = ACopier;
    // Every row is copied first and the exceptions are emptied afterwards; in the other order the
    // copy would fill them again. A new property is thus carried over unless it is also named in
    // QEL_NON_COPIES_COPIE_DECLARATION_ARRET.
    QEL_PROPRIETES_TDeclarationArretTravail(QEL_COPIER_LIGNE)
    // Left at their defaults.
#define QEL_VIDER(N) F##N = {};
        QEL_NON_COPIES_COPIE_DECLARATION_ARRET(QEL_VIDER)
#undef QEL_VIDER
            Initialiser(false);
}

TDeclarationSuspensionTravail::TDeclarationSuspensionTravail(const TDeclarationSuspensionTravail* ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    const TDeclarationSuspensionTravail* Source = ACopier;
    QEL_PROPRIETES_TDeclarationSuspensionTravail(QEL_COPIER_LIGNE) Initialiser(false);
}
