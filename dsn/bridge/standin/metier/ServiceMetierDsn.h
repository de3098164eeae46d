#pragma once
// The stand-in's DSN business service MetierDSNCT as its members see it: the
// data access it works over once InitialiserMetierDSN has bound it to the
// data-access service object (kept alive as long as the business service),
// and the result sets a member fills for the next ones to read
// (ValiderFichierDsn, then CompterValiderFichierDsn and
// RecupValiderFichierDsnParIndex).
//
// The program calls one member at a time (on the GUI thread or on the wait
// dialog's worker); the data access takes its own lock.

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"
#include "dsn/bridge/standin/objets/ServiceNetDsn.h"

#include <map>
#include <memory>
#include <vector>

class TServiceMetierDsn : public TServiceNetDsn
{
public:
    using TEnsemble = std::vector<std::shared_ptr<TEntiteNet>>;

    explicit TServiceMetierDsn(QString Type) : TServiceNetDsn(std::move(Type)) { }

    // ServiceAcces: the data-access service object; Acces: its data access.
    void Lier(std::shared_ptr<TObjetNet> ServiceAcces, TAccesDonneesDsn& Acces);
    // Raises System.InvalidOperationException before InitialiserMetierDSN.
    TAccesDonneesDsn& Acces() const;
    // The data-access service object (its firm, collaborator and client
    // file), null before InitialiserMetierDSN.
    const TServiceNetDsn* ServiceAcces() const;

    void Remplir(const QString& Ensemble, TEnsemble Elements);
    qint32 Compter(const QString& Ensemble) const;
    // Raises System.ArgumentOutOfRangeException outside the set.
    std::shared_ptr<TEntiteNet> Element(const QString& Ensemble, qint32 Index) const;

private:
    std::shared_ptr<TObjetNet> FServiceAcces;
    TAccesDonneesDsn* FAcces = nullptr;
    std::map<QString, TEnsemble> FEnsembles;
};
