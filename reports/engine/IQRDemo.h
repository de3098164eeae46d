#pragma once
// A fixed-layout report registration for tests and veqtool: the demo
// report titled "Demo" over an in-memory table of as many rows as the
// parameter text says (none: no page). Forty rows a group, each group from
// a new page.

#include "reports/engine/IntegrationQR.h"

#include <memory>

class TQELMemTable;

class TIQRDemo : public TIntegrationQR
{
public:
    static inline const QString NomClasse = QStringLiteral("TIQRDemo");
    static constexpr int NbLignesMax = 100000;
    static constexpr int LignesParGroupe = 40;

    explicit TIQRDemo(const QString& Lib);
    ~TIQRDemo() override;

    QString ClassName() const override { return NomClasse; }
    TQuickRep* QuickRep() override { return FRapport.get(); }
    // A new table and report each time; EConvertError when the parameter
    // is not a number of rows from 0 to NbLignesMax.
    void Preparer() override;
    void Liberer() override;

private:
    std::unique_ptr<TQELMemTable> FTable;
    std::unique_ptr<TQuickRep> FRapport;
};
