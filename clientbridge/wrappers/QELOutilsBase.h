#pragma once
// The wrapper over the component's SQL maintenance service, used by the
// backup and the restore of a client file: a maintenance login on the
// client files' server, then test, dump, load and drop of its payroll
// bases. A refused login is shown at once through the shared message
// dialog; a refused dump, load or drop leaves a log line with the
// component's full message. Built without a trace binding.

#include "clientbridge/proxies/Production.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

class TQELOutilsBase : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TQELOutilsBase");

    TQELOutilsBase();
    ~TQELOutilsBase() override;

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    bool ActiverLog(const QString& Fichier, bool Reinitialiser) override;
    QString NomClasse() const override { return Classe; }

    QELOutilsSql* OutilsSql() const { return FOutilsSql.get(); }

    bool ConnectMaintenance(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse);
    bool BaseExiste(const QString& NomBase);
    // The component writes the gzip dump NomFichier + ".gz" in Repertoire.
    bool SauvegarderBase(const QString& NomBase, const QString& Repertoire, const QString& NomFichier);
    bool RestaurerBase(const QString& Nomfichier, const QString& NomBase);
    // Lets the component's exceptions pass.
    bool SupprimerBase(const QString& NomBase);

private:
    std::unique_ptr<QELOutilsSql> FOutilsSql;
};
