#pragma once
// The wrapper over the component's support service: logs the collaborator
// in, then asks for the address of the pre-filled support request form.

#include "clientbridge/proxies/QELOrsaClientCOM.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

class TQELZendeskBase : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TQELZendeskBase");

    // Creates the proxy, then binds the trace while tracing is on.
    TQELZendeskBase();
    // Disconnects, then frees the proxy.
    ~TQELZendeskBase() override;

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    bool ActiverLog(const QString& Fichier, bool Reinitialiser) override;
    QString NomClasse() const override { return Classe; }

    QELZendesk* Zendesk() const { return FZendesk.get(); }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    // Empty on failure.
    QString RecupererUrlFormulaire(int Logiciel, const QString& Version, const QString& Sujet,
                                   const QString& Description);

private:
    std::unique_ptr<QELZendesk> FZendesk;
};
