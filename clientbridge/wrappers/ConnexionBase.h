#pragma once
// The wrapper over the component's connection service: the collaborator's
// login, the system account, the client files and firms he may see,
// portfolios, environments, parameters, product versions and the bases the
// component makes. Each operation forwards to one proxy member and turns
// what comes back into the component's records; every proxy a returned
// record keeps is the caller's.
//
// Failures come back as false, empty or absent results (then read
// MessageErreur and MessageErreurComplet); a product code outside 1 to 12
// raises ERangeError "Code produit incorrect !" before anything reaches the
// component.

#include "clientbridge/records/EnregistrementsOrsaClient.h"
#include "clientbridge/records/TypeIDossier.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

#include <QStringList>

class TIConnexionBase : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TIConnexionBase");
    static inline const QString TexteCodeProduitIncorrect = QStringLiteral("Code produit incorrect !");

    // Creates the proxy, then binds the trace while tracing is on.
    TIConnexionBase();
    // Closes every kind of pending connection, then frees the proxy.
    ~TIConnexionBase() override;

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    bool ActiverLog(const QString& Fichier, bool Reinitialiser) override;
    QString NomClasse() const override { return Classe; }

    bool BaseOrsaClientNomade() const { return FBaseOrsaClientNomade; }
    void SetBaseOrsaClientNomade(bool Valeur) { FBaseOrsaClientNomade = Valeur; }

    // The code as the component takes it; ERangeError outside 1 to 12.
    static TCodeProduitOrsa ValiderCodeProduit(int CodeProduit);

    // Connection and account.
    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                          const QString& NomBase);
    bool ConnectMaintenance(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse);
    bool ConnectMaintenanceAvecIHM(const QString& Serveur, const QString& TitreFenetre);
    bool ConnectAvecIHM(const QString& Utilisateur, const QString& Serveur, const QString& Base,
                        const QString& TitreFenetre);
    bool CreerUtilisateur(const QString& Utilisateur, const QString& MotDePasse);
    QString GetServeur();
    QString GetDatabase();
    std::unique_ptr<Collaborateur> GetCollab();
    QString RecupererPhotoCollaborateur();
    TQELConnexionSysteme GetCompteQELSys(const QString& authentification);
    bool MySqlAccessible(const QString& AdresseServeurOrsa);
    bool IsMariaDb();
    void ActiverLog(const QString& CheminFichier);

    // Client files.
    TArrayOfIDossier DossiersAutorises();
    TArrayOfIDossier CodesDossiersAutorises();
    TArrayOfIDossier RecupererDossiersFiltre(TQELFiltreDossier* Filtre);
    TArrayOfIDossier RecupererDossiersListeOrsa(int IdListe);
    TArrayOfIDossier ListeDossiersQVZ();
    TArrayOfIDossier DossiersAutorisesProduction(int CodeProduit, const QString& CodeSociete);
    TArrayOfIDossier CodesDossierAutorisesProduction(int CodeProduit, const QString& CodeSociete);
    TArrayOfIDossier PortefeuilleProduction(int CodeProduit, const QString& CodeSociete);
    TArrayOfIDossier PortefeuilleProductionCollaborateur(const QString& CodeSocieteGI, const QString& CodeCollab,
                                                         int NiveauCollab);
    // The collaborator's portfolio as account numbers (CompteDarezeble,
    // with "account firm-name" lines in ListeCptCab when given) or codes.
    void RecupererListeDossierCollaborateurOrsaClientSQL(int TypeCollaborateur, const QString& CodeCollaborateur,
                                                         const QString& Cabinet, QStringList& ListeDossier,
                                                         bool CompteDarezeble, const QString& CabinetRatt,
                                                         QStringList* ListeCptCab);
    TypeIDossier GetDossier(const QString& AdrCode);
    TypeIDossier RecupererDossierParSIRET(const QString& CodeSiret);
    std::unique_ptr<Dossier> RecupererDossierComplet(const QString& AdrCode);
    std::unique_ptr<Dossier> RecupererDossierProduction(const QString& CodeDossierProd, int CodeProduit);
    std::unique_ptr<Dossier> RecupererDossierCabinet(const QString& CodeSociete);
    std::unique_ptr<Societe> GetCabinetParCodeDossier(const QString& codeDossier);
    bool CodeDossierAutorise(const QString& IAdrId);
    bool DossierExiste(const QString& AdrCode);
    bool isConnecterTeledeclaration(const QString& AdrId);
    static void LibererTypeIDossier(TypeIDossier& RecordDossier);
    bool DravoActif(const QString& AdrCode);
    int NbDossiersDRAVO();
    std::unique_ptr<StringArray> DossiersDRAVO();
    void SupprimerAncienParamQELDRAVO();

    // Firms and collaborators.
    TArrayOfQELSociete ListeCabinetsAutorises();
    void RecupererListeSocieteAutorisesCollab(const QString& CodeCollab, QStringList& ListeCodeEtNomARemplir,
                                              QStringList& ListeCodeARemplir);
    void RecupererCabinetsRattacherCollaborateur(const QString& CodeCollab, QStringList& ListeARemplir);
    void RecupererCollaborateursParSocGIEtNiveau(int NiveauCollab, const QString& SocieteGI,
                                                 QStringList& ListeARemplir);
    void RecupererTerminologieCollaborateur(QStringList& ListeARemplir);
    int RecupererListeSocietesProduction(int CodeProduit);
    TQELSociete RecupererSocieteProduction(int Position);
    bool VerifierPresenceCabinet(const QString& CodeSociete);
    TArrayOfActivite RecupererListeActivites();

    // Parameters, versions, environments and bases.
    QString RecupererVersionProduit(int CodeProduit);
    void AjouterVersionProduit(int CodeProduit, const QString& Version);
    QString RecupererParmetres(int CodeProduit, const QString& Entree);
    // The one product operation whose code is not checked.
    void ModifierParametres(int CodeProduit, const QString& Entree, const QString& Valeur);
    QString RecupererParamMemo(const QString& SectionParam, const QString& CleParam);
    void ModifierParamMemo(const QString& SectionParam, const QString& CleParam, const QString& MemoParam);
    bool MajNecessaire(const QString& NomBaseDeDonnees, const QString& FichierDescription);
    bool MettreAJourBaseSQL(const QString& NomBaseDeDonnees, const QString& FichierDescription,
                            const QString& FichierDumpSQL);
    bool CreerBaseDeDonneesSQL(const QString& NomBaseDeDonnees, const QString& FichierDescription,
                               const QString& FichierDumpSQL);
    TQELEnvironnement RecupererEnvironnementParSociete(const QString& CodeSocieteOrsa);
    TQELEnvironnement RecupererEnvironnementParDossier(const QString& CodeDossierProd);
    QString RecupererURLTovela(const QString& Adrcode);

protected:
    std::unique_ptr<QELConnexion> FConnexion;

private:
    // The short read of a cursor: count, then one Dossier per position.
    TArrayOfIDossier LectureCourte(qint32 Nombre, const std::function<std::unique_ptr<Dossier>(qint32)>& Element,
                                   bool AvecNumeroCompte);
    static TArrayOfIDossier ListeDeCodes(std::unique_ptr<StringArray> Codes);
    static TQELEnvironnement LireEnvironnement(std::unique_ptr<QELEnvironnement> Environnement);
    TypeIDossier LireDossier(std::unique_ptr<Dossier> ProxyDossier, bool AvecSociete);

    bool FBaseOrsaClientNomade = false;
};
