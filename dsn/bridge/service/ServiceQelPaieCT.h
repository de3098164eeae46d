#pragma once
// The payroll/DSN data service over the DSN component: one object per open
// client file, owning the component's three services (data access, DSN
// business, reports), connected to the common payroll base and to the client
// file's DSN base on the MySQL server. Every entity crosses the bridge through
// TConvertirClasseCT; a component object lives only inside one operation.
//
// Built only by CreateMySql, whose set-up (assemblies, services, connections)
// runs on the wait dialog's worker while the caller waits; the service is then
// used from the GUI thread and from later wait-dialog workers, never from two
// threads at once.
//
// The entity grid's operations are generic bodies over the grid and its
// component names (GrilleComposantCT.def): a list opens the component's set,
// counts it and converts each element in order; a read by Id raises the
// grid's text when the component finds nothing (nil when the grid has none);
// a save stores a new component object and reads nothing back; an add copies
// the stored object back into the entity (its new Id); a deletion passes the
// Id. The two list stores raise at the first element that cannot be stored,
// as the contract says, instead of showing a message box.
//
// The DSN work goes to the business service (controls, deletion and
// generation under their waits, the generation's failure raised once its
// wait is over, the files written before it left in place; an output folder
// holding ";" is refused, since the answer separates the files with it) and
// the reports to the report service, each at the temporary path of its name
// parts, which it answers.

#include "dsn/bridge/proxies/ServicesDsn.h"
#include "dsn/model/service/ServiceQelPaieAbstrait.h"

#include <memory>

#define QEL_CT_DECLARER_ParId(C, ParId, ...) std::unique_ptr<C> ParId(qint64 Id) override;
#define QEL_CT_DECLARER_Fichier(C, ParId, Fichier, ...) std::unique_ptr<TListeEntiteQelPaie<C>> Fichier() override;
#define QEL_CT_DECLARER_ParDsn(C, ParId, Fichier, ParDsn, ...)                                                         \
    std::unique_ptr<TListeEntiteQelPaie<C>> ParDsn(qint64 DsnId) override;
#define QEL_CT_DECLARER_Sauver(C, ParId, Fichier, ParDsn, Sauver, QS, PS, ...) void Sauver(const C& PS) override;
#define QEL_CT_DECLARER_Ajouter(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, ...)                       \
    void Ajouter(C& PA) override;
#define QEL_CT_DECLARER_Supprimer(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, Supprimer, QR, PR, ...)  \
    void Supprimer(const C& PR) override;
#define QEL_CT_DECLARER_G(C, Colonne) QEL_GRILLE_##C(QEL_CT_DECLARER_##Colonne)
#define QEL_CT_DECLARER_M(Resultat, Nom, Parametres, TexteParametres, TexteResultat) Resultat Nom Parametres override;

class TCabinet;
class TCollaborateur;

class TServiceQelPaieCT : public TServiceQelPaieAbstrait
{
public:
    // The title of the connection's wait.
    static inline const QString TitreConnexion = QStringLiteral("Connexion en cours");

    // Registers the component's assemblies (once per process), creates the
    // three services, gives the data-access service the firm, collaborator
    // and client file, connects it to both bases (the DSN base made or
    // completed from StructDossier), ties the business service to it and
    // sets up the report service; all of it under the wait "Connexion en
    // cours". A failure raises the component's or the bridge's message; what
    // was built is released. Cabinet, Collaborateur and the report client
    // are not kept beyond what the component copies (the client is kept,
    // not owned).
    static std::unique_ptr<TServiceQelPaieCT> CreateMySql(
        const QString& RepVEQ, bool AutoriserMajControleDsn, bool GenererUnFichierParDecl, const QString& SrvMySql,
        const QString& NomSchemaCommun, const QString& NomSchemaDossier, const QString& UtilisateurMySql,
        const QString& MdpMySql, const QString& IniDossier, const QString& StructDossier, const TCabinet& Cabinet,
        const TCollaborateur& Collaborateur, const QString& CodeDossier,
        const TClientPrevisualisation* ClientPrevisualisation);

    // Disconnects the data-access service and releases the three services
    // (those that exist when the set-up failed part-way).
    ~TServiceQelPaieCT() override;

    bool AutoriserMajControleDsn() const { return FAutoriserMajControleDsn; }
    bool GenererUnFichierParDecl() const { return FGenererUnFichierParDecl; }

    QEL_OPERATIONS_SERVICE(QEL_CT_DECLARER_G, QEL_CT_DECLARER_M)

private:
    TServiceQelPaieCT(const TClientPrevisualisation* ClientPrevisualisation, bool AutoriserMajControleDsn,
                      bool GenererUnFichierParDecl);

    std::unique_ptr<NetQelDsn::MetierPaieAccesDonneesCT> FAcces;
    std::unique_ptr<NetQelDsn::MetierDSNCT> FMetier;
    std::unique_ptr<NetQelDsn::MetierEditionPaieCT> FEdition;
    bool FAutoriserMajControleDsn = false;
    bool FGenererUnFichierParDecl = false;
};

#undef QEL_CT_DECLARER_ParId
#undef QEL_CT_DECLARER_Fichier
#undef QEL_CT_DECLARER_ParDsn
#undef QEL_CT_DECLARER_Sauver
#undef QEL_CT_DECLARER_Ajouter
#undef QEL_CT_DECLARER_Supprimer
#undef QEL_CT_DECLARER_G
#undef QEL_CT_DECLARER_M
