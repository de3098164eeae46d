#pragma once
// One demo run: the client files drawn from the seed, then each part of the
// demo in the order it was added (the directory of the client-management
// component, the payroll data...), all on one server connection. A part
// draws its chance from the run's seed through its own derived sequences,
// so that adding a part never changes what another one writes.

#include "demo/generateur/DossiersDemo.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TQELConnexionMySQL;

struct TContexteDemo
{
    const TOptionsDemo& Options;
    TQELConnexionMySQL& Connexion;
    std::vector<TDossierDemo> Dossiers;
    std::vector<QString> Periodes;
    // Progress lines for the user (may be empty).
    std::function<void(const QString&)> Journal;
};

class TPartieDemo
{
public:
    virtual ~TPartieDemo() = default;
    virtual QString Nom() const = 0;
    virtual void Generer(TContexteDemo& Contexte) = 0;
};

class TGenerateurDemo
{
public:
    explicit TGenerateurDemo(TOptionsDemo Options);

    void Ajouter(std::unique_ptr<TPartieDemo> Partie);
    // Checks the options (EQELException with a French message), then runs
    // every part.
    void Executer(TQELConnexionMySQL& Connexion, const std::function<void(const QString&)>& Journal = {});

    const TOptionsDemo& Options() const { return FOptions; }

private:
    TOptionsDemo FOptions;
    std::vector<std::unique_ptr<TPartieDemo>> FParties;
};
