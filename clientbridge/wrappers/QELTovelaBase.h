#pragma once
// The wrapper over the component's web-suite session service: logs the
// collaborator in, then opens sessions of the web suite on a client file,
// with the variables that choose the page. Built without a trace binding,
// so that the watchdog's worker thread can build one of its own.

#include "clientbridge/proxies/QELOrsaClientCOM.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

class TQELTovelaBase : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TQELTovelaBase");

    TQELTovelaBase();
    // Disconnects and drops pending connections, then frees the proxy.
    ~TQELTovelaBase() override;

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    bool ActiverLog(const QString& Fichier, bool Reinitialiser) override;
    QString NomClasse() const override { return Classe; }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool SetCodeDossier(const QString& AdrCode);
    QString GenereSessionCollab(const QString& ColCode);
    QString GenereSessionDossier(const QString& AdrCode);
    QString GenereSessionUser(const QString& Email);
    bool AjouteVariableSession(const QString& Variable, const QString& Valeur);
    bool SupprimeVariablesSession();
    void Deconnecter();

private:
    std::unique_ptr<QELTovela> FIQELTovela;
};
