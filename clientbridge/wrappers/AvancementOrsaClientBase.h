#pragma once
// The wrapper over the component's progress tracking, through which the
// console publishes a client file's production counters: connect, choose
// the file, declare families and codes, add values, then apply them all at
// once. The add and delete operations never raise: a failure gives false or
// 3, and the add operations keep a line in ListErreur for the caller.
// Built without a trace binding.

#include "clientbridge/proxies/Avancement.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

#include <QStringList>

class TAvancementOrsaClientBase : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TAvancementOrsaClientBase");
    // The failure value of the integer operations.
    static constexpr int ResultatEchec = 3;

    TAvancementOrsaClientBase();
    // Disconnects and drops pending connections, then frees the proxy.
    ~TAvancementOrsaClientBase() override;

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    // This wrapper never binds a trace file.
    bool ActiverLog(const QString&, bool) override { return true; }
    QString NomClasse() const override { return Classe; }

    // One line per failed add operation, in call order.
    const QStringList& ListErreur() const { return FListErreur; }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool DefinirCodeDossier(const QString& CodeDossier);
    bool AjouterFamille(const QString& Code, const QString& Libelle, int Type_, int SousType);
    bool AjouterCode(const QString& CodeFamille, const QString& CodeProd, const QString& Libelle,
                     const QString& Description, bool NicObligatoire, bool JournalObligatoire);
    // Montant is scaled by 10,000: a value carries its amount when it is not
    // zero, else its count, never both.
    int AjouterValeur(const QString& CodeProd, const QString& AAAAMM, const QString& Nic, const QString& Journal,
                      int NbRealise, const QString& DatePrevue, const QString& DateRealisation,
                      const QString& InfentEnvoi, int EtatEnvoiACS, int EtatEnvoiARS, const QString& DestinataireEnvoi,
                      qint64 Montant);
    bool SupprimerValeur(const QString& CodeProd);
    int SupprimerCode(const QString& CodeFamille, const QString& CodeProd);
    int SupprimerCodeFamille(const QString& CodeFamille);
    int SupprimerValeurs(const QString& CodeFamille, const QString& CodeProd, const QString& Debut, const QString& Fin);
    int ModifierACS(const QString& NumInfent, const QString& Destinataire, int EtatACS, const QString& Information);
    int ModifierARS(const QString& NumInfent, const QString& Destinataire, int EtatARS, const QString& Information);
    bool Applique();

private:
    void AjouterErreur(const QStringList& Textes);

    std::unique_ptr<QELAvancement> FAvancement;
    QStringList FListErreur;
};
