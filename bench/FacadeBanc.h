#pragma once
// The client-management component as the benchmarks' windows need it: the
// private server's account, the firm CAB1 and its files, a collaborator C1,
// from memory: the directory is not what the benchmarks measure.

#include "console/fenetres/OrsaClientCabinet.h"
#include "console/serveur/OrsaClientServeur.h"
#include "console/serveur/ServeurQELPaie.h"
#include "testsupport/MariaDbTestServer.h"

#include <memory>

class TFacadeBanc : public IOrsaClientServeur, public IOrsaClientCabinet
{
public:
    bool EstConnecte() const override { return true; }
    bool Connecter(const QString&, const QString&, const QString&, const QString&) override { return true; }
    bool ConnecterAvecIHM(const QString&, const QString&, const QString&) override { return true; }
    QString AdresseServeurDossiers() override { return Adresse; }
    QString AdresseServeurCommuns() override { return Adresse; }
    QString LoginQelSys() const override { return Login; }
    QString PasswordQelSys() const override { return Password; }

    QString CodeCabinetEnCours() const override { return QStringLiteral("CAB1"); }
    TListeDossiersCabinet GetDossiersAutorises() override { return Dossiers; }
    TListeDossiersCabinet RecupererPortefeuilleProduction() override { return Dossiers; }
    bool DossierExiste(const QString&) override { return Existe; }
    TCollaborateurConnecte Collaborateur() const override { return {QStringLiteral("C1"), {}, {}}; }
    QString MotDePasse() const override { return {}; }
    QString GetAdresseOrsa() const override { return {}; }
    QString GetBaseOrsa() const override { return {}; }
    QString GetURLDossier(const QString&) override { return {}; }
    QString GetUrlAssist() override { return {}; }
    QString VersionTovela() override { return {}; }
    QString VersionService() override { return {}; }
    QString VersionParam() override { return {}; }
    bool ValiderTokenAsync(const QString&) override { return false; }

    QString Adresse, Login, Password;
    // What DossierExiste answers for every code.
    bool Existe = false;
    TListeDossiersCabinet Dossiers;
};

// The server singleton on the bases under Prefixe, through a facade of the
// private server's account that knows Dossiers.
inline void InstallerFacadeBanc(const qeltest::MariaDbServer& Serveur, const QString& Prefixe,
                                const TListeDossiersCabinet& Dossiers, bool Existe = false)
{
    auto facade = std::make_unique<TFacadeBanc>();
    facade->Adresse = Serveur.Host + u':' + QString::number(Serveur.Port);
    facade->Login = Serveur.User;
    facade->Password = Serveur.Password;
    facade->Existe = Existe;
    facade->Dossiers = Dossiers;
    ObtenirServeurQELPaie().SetPrefixeBases(Prefixe);
    ObtenirServeurQELPaie().SetDllOrsa(std::move(facade));
}
