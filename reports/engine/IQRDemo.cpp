/*
 * Builds a demo report over generated rows and hands it out through QuickRep(). Preparer() reads
 * the row count from the parameter text, fills the table and only then binds the report to it. The
 * report holds a plain pointer to the table, so it is released first wherever both go.
 */
#include "reports/engine/IQRDemo.h"

#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/Exception.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/quickrep/RapportDemoQR.h"

TIQRDemo::TIQRDemo(const QString& Lib) : TIntegrationQR(Lib)
{ }

TIQRDemo::~TIQRDemo()
{
    // The report reads the table: it goes first.
    FRapport.reset();
    FTable.reset();
}

void TIQRDemo::Preparer()
{
    const QString texte = Param().trimmed();
    bool ok = true;
    const int nbLignes = texte.isEmpty() ? 0 : texte.toInt(&ok);
    if (!ok || nbLignes < 0 || nbLignes > NbLignesMax)
        throw EConvertError(QStringLiteral("TIQRDemo : nombre de lignes incorrect \"%1\" !").arg(Param()));
    FRapport.reset();
    FTable = std::make_unique<TQELMemTable>();
    FTable->FieldDefs().Add(QStringLiteral("GROUPE"), ftString, 20);
    FTable->FieldDefs().Add(QStringLiteral("MONTANT"), ftFloat);
    FTable->Open();
    // Rows 0 to 39 get G0001, row 40 starts G0002. Row 1 gets 104729 % 100000 / 100 = 47.29; the
    // product is taken in 64 bits because it passes the 32-bit range well before NbLignesMax.
    for (int i = 0; i < nbLignes; ++i)
        FTable->AppendRecord({QStringLiteral("G%1").arg(i / LignesParGroupe + 1, 4, 10, QChar(u'0')),
                              static_cast<double>((static_cast<qint64>(i) * 104729) % 100000) / 100.0});
    FTable->First();
    FRapport = std::make_unique<TQuickRep>();
    FRapport->SetDataSet(FTable.get());
    ConstruireRapportDemo(*FRapport, QStringLiteral("DEMO"), QStringLiteral("GROUPE"), QStringLiteral("MONTANT"));
    FRapport->SetTitre(QStringLiteral("Demo"));
    FRapport->ImprimerSiVide = false;
}

void TIQRDemo::Liberer()
{
    FRapport.reset();
    FTable.reset();
    TIntegrationQR::Liberer();
}
