#pragma once
// The validation of a DSN file's payments to social-protection bodies: one
// ValidationVersementOps record per payment block S21.G00.20 of the file, in
// file order, kept as the business service's result set until the next
// validation. Nothing is stored: the program stores the records it keeps
// (AjouterValidationVersementOps).
//
// What a record takes from the file: the declaration's type, fraction, order
// number, main month, scope and nature (S20.G00.05.002, .003, .004, .005,
// .008, .001 as Metier), the software version (S10.G00.00.003), the
// company's SIREN and the establishment's NIC above the payment
// (S21.G00.06.001, S21.G00.11.001), and the payment's body, entity, BIC,
// IBAN, amount, method and date (S21.G00.20.001, .002, .003, .004, .005,
// .010, .011). Dates DDMMYYYY become "YYYYMMDD" ("YYYYMM" for the month).
// Who validated and where: the collaborator of the data-access service and
// this computer's name; when: now; Automatique: the flag given.
//
// The file is read as another program wrote it (FichierDsnLu).

#include "dsn/bridge/standin/metier/ServiceMetierDsn.h"

class TValidationFichierDsn
{
public:
    TValidationFichierDsn() = delete;

    static inline const QString Ensemble = QStringLiteral("ValiderFichierDsn");

    static void Valider(TServiceMetierDsn& Service, const QString& NomFichier, bool Automatique);
    static qint32 Compter(TServiceMetierDsn& Service);
    static std::shared_ptr<TEntiteNet> Element(TServiceMetierDsn& Service, qint32 Index);

    // The records of a file's lines (for the tests and Valider).
    static TServiceMetierDsn::TEnsemble Lire(const QStringList& Lignes, const QString& Collaborateur, bool Automatique);
};
