#pragma once
// The DSN facade: one DSN environment per open client file, keyed by the
// file's address id, made at the first operation that names it and freed
// by FermerDossier (or with the facade). Every operation but FermerDossier
// first reads the values common to every environment once (report folder,
// client-file server, common schema, the firm and the collaborator), makes
// sure the DSN base's structure files in the console's temporary folder are
// those of the latest DSN version of the common base, and makes the file's
// environment when it has none.
//
// The facade holds no password: the system account is asked of the console
// each time an environment connects, and the collaborator handed to the
// data service carries none. The structure files are written again only
// when the DSN version of the common base changed (or the files are gone).
// The report client files under the period of the latest call.
//
// GUI thread only; the long component calls wait inside the data service.

#include "dsn/bridge/facade/EnvironnementDossier.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "dsn/model/familles/DeclarationContrat.h"

#include <map>
#include <memory>

// A declared contract handed to the console, which owns it.
class TDeclarationContratDsn : public IDeclarationContratDsn
{
public:
    explicit TDeclarationContratDsn(std::unique_ptr<TDeclarationContrat> Declaration)
        : FDeclaration(std::move(Declaration))
    { }
    const TDeclarationContrat& Declaration() const { return *FDeclaration; }

private:
    std::unique_ptr<TDeclarationContrat> FDeclaration;
};

class TInternalGestionDsnCom : public TGestionDsnCom
{
public:
    // Fabrique makes each environment's data service; none: the service over
    // the DSN component (TServiceQelPaieCT::CreateMySql).
    explicit TInternalGestionDsnCom(TFabriqueServiceDsn Fabrique = {});
    ~TInternalGestionDsnCom() override;
    TInternalGestionDsnCom(const TInternalGestionDsnCom&) = delete;
    TInternalGestionDsnCom& operator=(const TInternalGestionDsnCom&) = delete;

    void AfficherDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                     qint64 DsnId, const std::function<void()>& SurFermetureFenetre) override;
    void SupprimerDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                      qint64 DsnId) override;
    std::unique_ptr<IDeclarationContratDsn> RecupDeclarationContratParIndex(const QString& Schema,
                                                                            const QString& CodeDossier,
                                                                            const QString& Periode, qint64 ContratId,
                                                                            qint64 AdrId, qint64 DsnId) override;
    void FermerDossier(qint64 AdrId) override;
    void ObtenirResultCtrl(const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                           qint64 DsnId, qint64& NbErreurs, qint64& NbAverts) override;
    void AfficherActivitePartielle(const TListeLigneActivitePartielle& Liste, const QString& NomFichier,
                                   const QString& BddDossierSchema, const QString& CodeDossier,
                                   const QString& Periode, qint64 AdrId) override;
    void AfficherRemunerationAnnuelle(const QString& BddDossierSchema, const QString& CodeDossier,
                                      const QString& Periode, int AdrId, int Annee) override;
    void MajEtatDsn(const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                    qint64 DsnId, int Etat) override;
    bool VerifierSiDsnAtCorrect(TQELDataSet* EnregEvt, qint64 AdrId, qint64 DsnId, const QString& Schema,
                                const QString& CodeDossier, const QString& Periode) override;
    bool CompterDsnAt(const QString& Schema, const QString& CodeDossier, const QString& Periode, int& NbDsnAt,
                      int& NbDsnAtAcc, qint64 AdrId) override;

    // The environment of the address id, nil when it has none.
    TEnvironnementDossier* Environnement(qint64 AdrId) const;
    int NombreEnvironnements() const { return static_cast<int>(FListeEvtDossier.size()); }
    // The firm and the collaborator handed to every data service (nil
    // before the first operation).
    const TCabinet* Cabinet() const { return FCabinet.get(); }
    const TCollaborateur* Collaborateur() const { return FCollaborateur.get(); }

    // The event code of the console's event table for a work-stoppage
    // start motive; another motive raises MessageMotifInconnu.
    static int CodeEvtDepuisMotifArret(int Motif);

    static inline const QString MessageDossierNonInitialise =
        QStringLiteral("Ce dossier n'a pas été correctement initialisé.");
    static inline const QString MessageDsnIntrouvable = QStringLiteral("Aucune DSN trouvée pour l'id %d");
    static inline const QString MessageMotifInconnu =
        QStringLiteral("Le motif de la déclaration arrêt de travail DSN est inconnu.");
    static inline const QString MessageBaseCommuneAbsente =
        QStringLiteral("La base commune de paie n'est pas ouverte : l'environnement DSN ne peut être préparé.");
    static inline const QString MessageAucuneInformation = QStringLiteral("Aucune information à imprimer");
    static inline const QString TitreChoixEtablissement = QStringLiteral("Choix d'un etablissement");

private:
    void InitialiserCommun();
    // The structure files of the latest DSN version, written when that
    // version is not the one written last.
    void MettreAJourStructureDsn(const QString& RepTemp);
    void InitialiserDossier(const QString& Schema, const QString& CodeDossier, const QString& Periode, qint64 AdrId);
    // InitialiserCommun, the structure files and the file's environment;
    // the environment, its report client set to the call's period.
    TEnvironnementDossier& Preambule(const QString& Schema, const QString& CodeDossier, const QString& Periode,
                                     qint64 AdrId);
    TEnvironnementDossier& EnvironnementExistant(qint64 AdrId) const;

    std::map<qint64, std::unique_ptr<TEnvironnementDossier>> FListeEvtDossier;
    std::unique_ptr<TCabinet> FCabinet;
    std::unique_ptr<TCollaborateur> FCollaborateur;
    QString FVeqRepertoire;
    QString FBddServeur;
    QString FBddCommunSchema;
    bool FControleurAutoriserMiseAJour = false;
    bool FCommunInitialise = false;
    // The DSN version whose structure files were written last, -1 before.
    int FVersionStructureDsn = -1;
    QString FIniDossier;
    QString FStructDossier;
    TFabriqueServiceDsn FFabrique;
};
