#pragma once
// The staff register: an export-only edition, one CSV file listing every
// contract of the client file active at some point of the period (identity,
// nationality, job, dates, nature, working time, foreign worker's permit),
// an empty line, then the trainees with their tutors. Codes are shown by
// their DSN value-list labels; an unknown code stops the export.

#include "reports/editions/GenererEditionGen.h"

#include <memory>

class TQELMemTable;

class TGenererEditionRegistreUniquePers : public TGenererEdition
{
public:
    static inline const QString MessageSansApercu =
        QStringLiteral("Cette édition ne possède pas d'aperçu pour impression mais uniquement un export");

    TGenererEditionRegistreUniquePers();
    ~TGenererEditionRegistreUniquePers() override;

    TDataSet* GetSourceDonnees() override;
    QString GetNomFicExport() const override;
    QString GetNom() const override { return QStringLiteral("Registre unique du personnel"); }
    QString GetPlanClassCode() const override { return QStringLiteral("PRUP"); }

    void ChargerParam(TParamsEdition* Params, const TBanqueEditions& Banques, TQELMemTable* KbmMemTable) override;
    // Raises: this edition only exports.
    [[noreturn]] void AjouterEditionDansPrevisu(TCustomPrevisualisation& Prev) override;
    // The contracts, an empty line, the trainees: one file, one writer.
    void ObtenirLignesCSV(QList<QStringList>& Lignes) override;

    // "01" a visa, "02" a residence card, empty nothing; any other code
    // raises, naming the code and the employee.
    static QString ObtenirLibTypeTitreSejour(const QString& Code, const QString& Matricule);

    TQELMemTable& TableContrats() { return *FTableCG; }
    TQELMemTable& TableStagiaires() { return *FTableStag; }

private:
    std::unique_ptr<TQELMemTable> FTableCG;
    std::unique_ptr<TQELMemTable> FTableStag;
};
