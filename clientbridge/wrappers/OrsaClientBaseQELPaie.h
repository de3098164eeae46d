#pragma once
// The wrapper over the component's payroll link: it connects by itself with
// the values its subclass supplies (collaborator, password, directory server
// and base, current client file), selects a client file before an operation
// on it (once while the same file stays selected) and reads a firm's payroll
// parameters. Every selection is traced in the log; a failure goes to the
// error log.

#include "clientbridge/proxies/QELOrsaClientCOM.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

class TOrsaClientBaseQELPaie : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TOrsaClientBaseQELPaie");

    // Creates the proxy only: the payroll link binds no trace file.
    TOrsaClientBaseQELPaie();
    // Disconnects, then frees the proxy.
    ~TOrsaClientBaseQELPaie() override;

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    QString NomClasse() const override { return Classe; }

    // The connection values, supplied by the subclass.
    virtual QString CodeUtil() const = 0;
    virtual QString PassUtil() const = 0;
    virtual QString AdrServeurSQL() const = 0;
    virtual QString NomBaseOrsa() const = 0;
    virtual QString AdrDosCourant() const = 0;

    bool EstConnecte() const { return FEstConnecte; }
    const QString& CodeAdresse() const { return FCodeAdresse; }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    // With the subclass's values.
    bool Connecter();
    // Always leaves the wrapper disconnected.
    void Deconnecter();

    // With Optimise, a file already selected is not sent again.
    bool SelectionnerDossier(const QString& PCodeAdresse, bool Optimise = true);
    bool SelectionnerDossier();

    // The firm's payroll parameters (the caller's), or none.
    std::unique_ptr<QELPaieParametres> RecupererParametres(const QString& codeCabinet);

protected:
    OrsaQELPaie* Proxy() const { return FIOrsaQELPaie.get(); }
    // "FIOrsaQELPaie.<Membre>(<Argument>) = Vrai|Faux (errMsg/errMsgComplet)".
    QString LigneTrace(const QString& Membre, const QString& Argument, bool Resultat) const;
    // The address code as the log writes it: quoted, inner quotes doubled.
    static QString Citer(const QString& Texte);

private:
    std::unique_ptr<OrsaQELPaie> FIOrsaQELPaie;
    bool FEstConnecte = false;
    QString FCodeAdresse;
};
