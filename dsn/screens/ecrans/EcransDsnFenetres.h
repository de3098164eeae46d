#pragma once
// The DSN screens as the console asks for them (IEcransDsn): the DSN file
// import dialog, made on first use and shown again for each client file;
// the return reports' kinds and states from the readers' tables, and their
// window for one DSN tracking row.
// Registered by the console at start-up, released before the application.

#include "console/orsa/EcransDsn.h"

#include <memory>

class TFormImportDSN;

class TEcransDsnFenetres : public IEcransDsn
{
public:
    TEcransDsnFenetres();
    ~TEcransDsnFenetres() override;

    TEtatEnvoiDeclaration RecupererEtatEnvoi(const QString& Cle) override;
    TTypeCR RecupererTypeCRNature(const QString& Nature) override;
    void AfficherLectureCRMs(QWidget* Proprietaire, const QString& CodeDossier, qint64 IdDsd,
                             const QString& LibDetailDsn) override;
    // The dialog on the client file's payroll base.
    int AfficherImportDSN(qint64 AdrId, TQELPaieDossier* Dossier, const QString& Periode, const QString& SiegeNic,
                          const QString& SiegeCode, const QString& SiegeRs) override;

    // The import dialog (made on first use).
    TFormImportDSN& FormImportDSN();

private:
    std::unique_ptr<TFormImportDSN> FFormImportDSN;
};
