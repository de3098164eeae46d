#pragma once
// The DSN environment of one open client file: its data service over the
// DSN component (owned by the session cache), the session cache, the report
// client the service hands to the preview, the DSN headers already handed
// out (so two operations on one DSN share one header) and the
// short-time-work rows being edited. It lives from the facade's first call
// for the file until the file's tab closes.

#include "dsn/bridge/facade/ClientEditionDsn.h"
#include "dsn/bridge/facade/LigneActivitePartielle.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Reference.h"

#include <functional>
#include <memory>
#include <vector>

class TCacheQelPaie;
class TServiceQelPaieAbstrait;

// What a client file's data service is made with. The system password is
// only here while the service connects.
struct TConnexionServiceDsn
{
    QString RepVEQ;
    bool AutoriserMajControleDsn = false;
    bool GenererUnFichierParDecl = false;
    QString SrvMySql;
    QString NomSchemaCommun;
    QString NomSchemaDossier;
    QString UtilisateurMySql;
    QString MdpMySql;
    QString IniDossier;
    QString StructDossier;
    const TCabinet* Cabinet = nullptr;
    const TCollaborateur* Collaborateur = nullptr;
    // The address id in decimal, set by the environment.
    QString CodeDossier;
};

// Makes and connects a client file's data service; the report client is
// kept by the service, not owned. A failure raises.
using TFabriqueServiceDsn = std::function<std::unique_ptr<TServiceQelPaieAbstrait>(
    const TConnexionServiceDsn& Connexion, const TClientPrevisualisation* ClientEdition)>;

class TEnvironnementDossier
{
public:
    // The report client for the file and the period, then the data service
    // (its client-file code the address id in decimal), then the cache that
    // owns it. A failure of the service raises and leaves nothing.
    TEnvironnementDossier(qint64 AdrId, const QString& CodeDossier, const QString& Periode,
                          const TFabriqueServiceDsn& Fabrique, const TConnexionServiceDsn& Connexion);
    // The cache (and with it the service and its connections) first, then
    // the report client, the headers and the rows.
    ~TEnvironnementDossier();
    TEnvironnementDossier(const TEnvironnementDossier&) = delete;
    TEnvironnementDossier& operator=(const TEnvironnementDossier&) = delete;

    qint64 AdrId() const { return FAdrId; }
    bool OwnsCache() const { return FOwnsCache; }
    TCacheQelPaie& Cache() const { return *FCache; }
    TServiceQelPaieAbstrait& Service() const;
    TClientEditionDsn& ClientEdition() const { return *FClientEdition; }
    TListeLigneActivitePartielle& ActPartListe() { return FActPartListe; }

    // The header of DsnId handed out earlier, else the one the service reads
    // (which raises "Aucune dsn existant avec l'id %d" when there is none),
    // kept for the next calls.
    TDsnDossier& TrouverDsn(qint64 DsnId);
    // The headers handed out so far.
    const std::vector<std::unique_ptr<TDsnDossier>>& ListeDsns() const { return FListeDsns; }

private:
    TListeLigneActivitePartielle FActPartListe;
    bool FOwnsCache = true;
    qint64 FAdrId = 0;
    std::vector<std::unique_ptr<TDsnDossier>> FListeDsns;
    std::unique_ptr<TClientEditionDsn> FClientEdition;
    std::unique_ptr<TCacheQelPaie> FCache;
};
