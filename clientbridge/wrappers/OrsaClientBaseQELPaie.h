#pragma once
// The wrapper over the component's payroll link: selecting a client file,
// creating or updating its payroll base, the firm's payroll parameters, the
// document-store nodes of DSN files and return reports, document models,
// contract documents, and the outside document service's token and
// downloads. It connects by itself when an operation needs it, with the
// connection values the console's subclass supplies, and traces every
// selection and base update. Built without a trace binding.

#include "clientbridge/proxies/QELOrsaClientCOM.h"
#include "clientbridge/records/EnregistrementsOrsaClient.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

#include <QStringList>

class TOrsaClientBaseQELPaie : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TOrsaClientBaseQELPaie");
    // The levels of document models.
    static inline const QString NiveauDossier = QStringLiteral("DOSSIER");
    static inline const QString NiveauCabinet = QStringLiteral("CABINET");

    TOrsaClientBaseQELPaie();
    // Disconnects, then frees the proxy.
    ~TOrsaClientBaseQELPaie() override;

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    QString NomClasse() const override { return Classe; }

    // The connection values, supplied by the console's subclass.
    virtual QString CodeUtil() const = 0;
    virtual QString PassUtil() const = 0;
    virtual QString AdrServeurSQL() const = 0;
    virtual QString NomBaseOrsa() const = 0;
    virtual QString AdrDosCourant() const = 0;

    bool EstConnecte() const { return FEstConnecte; }
    // The client file selected in the component; empty when none.
    const QString& CodeAdresse() const { return FCodeAdresse; }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool Connecter();
    // Always leaves the wrapper disconnected.
    void Deconnecter();

    // With Optimise, the file already selected is not sent again.
    bool SelectionnerDossier(const QString& PCodeAdresse, bool Optimise = true);
    bool SelectionnerDossier() { return SelectionnerDossier(AdrDosCourant(), true); }

    bool CreerOuMajBasePaie(const QString& PCodeAdresse, const QString& PeriodeSurCreation = QString());
    bool CreerOuMajBasePaie() { return CreerOuMajBasePaie(AdrDosCourant()); }
    bool CreerOuMajBasePaieSurPeriode(const QString& Periode) { return CreerOuMajBasePaie(AdrDosCourant(), Periode); }

    // The caller owns the answer; nothing when the connection fails.
    std::unique_ptr<QELPaieParametres> RecupererParametres(const QString& codeCabinet);

    // Node reads: never connect by themselves; true when the component
    // reports no error.
    bool RecupererKemogedidCRMs(QString& Kemogedid);
    bool RecupererKemogedIdDSNADeposer(QString& Kemogedid);
    bool RecupererKemogedIdDSNHistoDepot(QString& Kemogedid);

    void DeplacerFichierDsnDansHistoDepot(int DsnId);
    QString RecupererFichierStructDalBasePaie(const QString& Repertoire, const QString& NomFichier);

    TQELDocument RecupererModeleDossier(const QString& IdentifiantModele);
    TQELDocument RecupererModeleCabinet(int AdrIdDossierLieCabinet, const QString& IdentifiantModele);
    TQELDocument RecupererModeleContrat(const QString& IdentifiantModele, int idContrat);
    void SauverModeleDossier(const QString& IdentifiantModele, const QString& Fichier);
    void SauverModeleCabinet(int AdrIdDossierLieCabinet, const QString& IdentifiantModele, const QString& Fichier);
    void SauverModeleContrat(const QString& IdentifiantModele, const QString& Fichier, int IdContrat);

    QStringList GetDocumentsCritereCTTQELPAIE(QELFiltreCritere& FiltreCritere);
    QStringList GetDocumentDaaIdAvecCritereCTTQELPAIE(QELFiltreCritere& FiltreCritere, int IdContrat);

    bool ValiderTokenAsync(const QString& token);
    QString TelechargerDocumentsEtabQuenby(int idEtab, int planClass);

private:
    bool ConnecterSiBesoin();
    QString LigneAppel(const QString& Membre, const QString& CodeAdresse, bool Resultat) const;
    bool LireNoeud(const QString& Membre, const TMethodeCT<QString()>& Lecture, QString& Kemogedid);
    static QStringList Liste(std::unique_ptr<StringArray> Tableau);

    std::unique_ptr<OrsaQELPaie> FIOrsaQELPaie;
    bool FEstConnecte = false;
    QString FCodeAdresse;
};
