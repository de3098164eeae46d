/*
 * Holds the documents of one contract and ties them to its id, which the preview frame needs to
 * find the contract's model. Each adding method builds one kind of document, hands its ownership
 * to the base group and returns it under its exact type, so the caller can go on setting it up.
 */
#pragma once
// One contract's group in the payslip preview: its payslips, its exit
// documents and its return-to-work letter, in the order added.

#include "payroll/payslips/documents/EditionsBulletin.h"
#include "reports/editions/Edition.h"

class TGroupeBulletin : public TGroupeEdition<TEditionDocContrat>
{
public:
    // The id may stay 0 at first: the preview window has the group made from its label alone, then
    // calls SetContratId.
    explicit TGroupeBulletin(const QString& Libelle, int ContratId = 0)
        : TGroupeEdition<TEditionDocContrat>(Libelle), FContratId(ContratId)
    { }

    int ContratId() const { return FContratId; }
    void SetContratId(int ContratId) { FContratId = ContratId; }

    TEditionBulletin& Ajouter(const QString& Libelle, const QString& Fichier, int BulId, bool Clarifie,
                              const QString& Periode)
    {
        // The cast down is sound because the object was made as a TEditionBulletin in this same
        // statement; the two methods below rely on the same fact.
        return static_cast<TEditionBulletin&>(
            AjouterEdition(std::make_unique<TEditionBulletin>(Libelle, Fichier, BulId, Clarifie, Periode)));
    }
    TDocumentsSorties& AjouterDocumentsSorties(const QString& Libelle, const QString& FichierVEQ,
                                               const QString& FichierCMT, const QString& Periode)
    {
        return static_cast<TDocumentsSorties&>(
            AjouterEdition(std::make_unique<TDocumentsSorties>(Libelle, FichierVEQ, FichierCMT, Periode)));
    }
    TCourrierReprise& AjouterCourrierReprise(const QString& Libelle, const QString& FichierVEQ,
                                             const QString& FichierCMT, const QString& Periode)
    {
        return static_cast<TCourrierReprise&>(
            AjouterEdition(std::make_unique<TCourrierReprise>(Libelle, FichierVEQ, FichierCMT, Periode)));
    }

private:
    int FContratId = 0;
};
