/*
 * Builds the documents of the payslip preview and makes each print call the generator's handler
 * first.
 */
#include "payroll/payslips/documents/EditionsBulletin.h"

TEditionDocContrat::TEditionDocContrat(const QString& Libelle, const QString& Fichier, const QString& Periode)
    : TEdition(Libelle, Fichier), FPeriode(Periode)
{ }

void TEditionDocContrat::Afficher()
{
    // The handler has to run before the base class prints, as it supplies the data. With no
    // handler set, printing goes straight on.
    if (SurAvantImprimer)
        SurAvantImprimer(*this);
    TEdition::Afficher();
}

TEditionBulletin::TEditionBulletin(const QString& Libelle, const QString& Fichier, int BulId, bool Clarifie,
                                   const QString& Periode)
    : TEditionDocContrat(Libelle, Fichier, Periode), FBulId(BulId), FClarifie(Clarifie)
{ }

TEditionCMT::TEditionCMT(const QString& Libelle, const QString& FichierVEQ, const QString& NomCMT,
                         const QString& Periode)
    : TEditionDocContrat(Libelle, FichierVEQ, Periode)
{
    SetFichierCMT(NomCMT);
}
