#pragma once
// Contract chains: each contract of an employee may name the contract it
// continues (CTT_I_ACT_PREC). A chain list holds identifiers in decimal
// text: the direct successors of the starting contract (the newest first),
// the starting contract, then its predecessors from the newest to the
// oldest. Identifiers are checked as whole numbers before they reach SQL
// (EConvertError otherwise).

#include <QString>
#include <QStringList>

// The chain of one contract.
QStringList ListeContratsChaines(const QString& CodeDossier, int IdContrat);
// The chain of one identifier, or the chains of a comma-separated list
// appended one after the other; an empty list for an empty text or an
// identifier the base does not hold.
QStringList ChainerContrats(const QString& CodeDossier, const QString& ListeIds);
// The entry date of the chain's oldest contract and the exit date of its
// newest; a contract the base does not hold raises an EQELException.
QString DateEntreeChaineContrats(const QString& CodeDossier, int IdContrat);
QString DateSortieChaineContrats(const QString& CodeDossier, int IdContrat);
// Both dates from one reading of the chain.
struct TDatesChaine
{
    QString Entree, Sortie;
};
TDatesChaine DatesChaineContrats(const QString& CodeDossier, int IdContrat);
