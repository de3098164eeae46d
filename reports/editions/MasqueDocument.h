#pragma once
// The title of one generated document, from the title mask of its kind
// (classification plan code) in PLAN_CLASSEMENT: the firm's override in the
// supervisor base first, else the reference row of the common payroll base.
// A mask is text with "[CODE]" placeholders filled from the edition's
// parameters (client file, period, filter ranges) and from the codes a
// caller adds; a placeholder nothing fills stays as written.
//
// Callers pass unrestricted ranges as bounds such as "ZZZZ" or "9999":
// such a bound is emptied when added, so that it never shows in a title.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TParamsEditionGen;

class TMasqueDocument
{
public:
    // ParamsEdition is not owned and must outlive this object.
    explicit TMasqueDocument(const TParamsEditionGen& ParamsEdition);

    // Code is upper-cased, trimmed and bracketed; a later value of the same
    // code replaces the earlier one. An open bound is stored empty.
    void AjouterCodeValeur(const QString& Code, const QString& Valeur);
    // The stored value of a bracketed code, empty when absent.
    QString Valeur(const QString& Code) const;

    // The title of a document of that plan code: the expanded mask, cleaned
    // of the characters forbidden in file names with Corriger; the default
    // name when the code has no mask or the title is blank. Compte does not
    // enter the title. Database errors reach the caller.
    QString AppliquerMasque(const QString& PlanClassCode, const QString& NomDocParDefaut, bool Corriger,
                            const QString& Compte = QString());
    // The mask itself expanded (no lookup, no fallback).
    QString DevelopperMasque(const QString& Masque, const QString& NomDocParDefaut);

    // The mask of that plan code, override first; empty when none.
    QString LireMasque(const QString& PlanClassCode) const;

    // "%s à %s" of two bounds, either of which may be empty.
    static QString Fourchette(const QString& Deb, const QString& Fin);

private:
    void AjouterPlage(const QStringList& Elems, const QStringList& IdsSel, const QString& CodeDeb,
                      const QString& CodeFin);

    const TParamsEditionGen& FParamsEdition;
    // Bracketed code and value, in the order added.
    std::vector<std::pair<QString, QString>> FListeCodeValeur;
};
