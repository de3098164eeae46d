#pragma once
// What the payroll tools window reads from a client file: the document ids
// its payslips point at. No window: the tools window asks the document
// store about each.

#include <QStringList>

class TQELPaieDossier;

class TOutilsQELPaie
{
public:
    TOutilsQELPaie() = delete;

    // For each payslip, its document (DAA_ID) then its clarified document
    // (BUL_DAA_ID_BUL_CLARIFIE), trimmed; an id empty or 0 (a document never
    // filed) is left out.
    static QStringList DocumentsBulletins(const TQELPaieDossier& Dossier);
    static bool EstClasse(const QString& Id);
};
