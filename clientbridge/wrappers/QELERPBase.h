#pragma once
// The wrapper over the component's connection-string service: decodes the
// encrypted launch string another program of the suite hands over, and
// builds one. It needs no connection. A string the component cannot decode
// gives the empty record; MessageErreur then says why.

#include "clientbridge/records/EnregistrementsOrsaClient.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

class TQELERPBase : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TQELERPBase");

    // Creates the proxy, then binds the trace while tracing is on.
    TQELERPBase();

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    bool ActiverLog(const QString& Fichier, bool Reinitialiser) override;
    QString NomClasse() const override { return Classe; }

    TQELChaineCnxAES128 DecrypterChaineConnexion(const QString& ChaineCryptee, const QString& CleCryptage);
    // With the component's own key.
    TQELChaineCnxAES128 DecrypterChaineConnexionSansCle(const QString& ChaineCryptee);
    // MotDePasse comes scrambled as stored (the key of the setting
    // CleChaineConnexion, by default the launch key) and reaches the
    // component in clear.
    QString CrypterChaineConnexion(const QString& Login, const QString& MotDePasse, const QString& Serveur,
                                   const QString& BDD, const QString& CodeDossier);

private:
    static TQELChaineCnxAES128 Lire(std::unique_ptr<QELChaineCnxAES128> Chaine);

    std::unique_ptr<QELERP> FIQELERP;
};
