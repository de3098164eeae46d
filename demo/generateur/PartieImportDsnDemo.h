#pragma once
// DSN files to import, added after the DSN parts: the monthly declarations
// of DOS001's two last periods (the latest of each establishment and
// month), written by the stand-in DSN component's own generation into the
// folder "dsn-import" beside the document store's folder. "Import
// signalétique DSN" in another client file (ticking DOS001's
// establishments) or in DOS001 itself (an update) then shows real rows.
// Nothing is written without a document store's folder.

#include "demo/generateur/GenerateurDemo.h"

class TPartieImportDsnDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("import-dsn"); }
    void Generer(TContexteDemo& Contexte) override;

    // The folder of the files for a document store's folder.
    static QString Dossier(const QString& DossierGed);
};
