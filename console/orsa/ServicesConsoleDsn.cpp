/*
 * Forwards each request to the console's configuration, server singleton or client-management
 * objects, and keeps no state of its own between calls. An absent source is handled in two ways.
 * The collaborator code, the common schema and the two databases come back as an empty string or
 * null, which callers have to test for. The folder server address and the system account go
 * through Composant, which raises instead.
 */
#include "console/orsa/ServicesConsoleDsn.h"

#include "clientbridge/wrappers/ZovozIvu.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "foundation/runtime/QELException.h"

namespace {

const QString Source = QStringLiteral("TServicesConsoleDsn");

IOrsaClientServeur& Composant()
{
    IOrsaClientServeur* c = ObtenirServeurQELPaie().DllOrsa();
    if (!c)
        throw EQELException(Source, QStringLiteral("Le composant de gestion des clients n'est pas chargé."));
    return *c;
}

} // namespace

QString TServicesConsoleDsn::RepertoireEtats()
{
    return ObtenirConfigZovivivazud().RepEtat();
}

QString TServicesConsoleDsn::RepertoireTemporaire()
{
    return TConfigZovivivazud::RepertoireTempQELPaie();
}

QString TServicesConsoleDsn::AdresseServeurDossiers()
{
    return Composant().AdresseServeurDossiers();
}

TCompteSystemeDsn TServicesConsoleDsn::CompteSysteme()
{
    const IOrsaClientServeur& c = Composant();
    return {c.LoginQelSys(), c.PasswordQelSys()};
}

QString TServicesConsoleDsn::CodeCollaborateur()
{
    const TOrsaClientZovivivazud* c = ObtenirOrsaClient();
    return c ? c->CodeCollab() : QString();
}

QString TServicesConsoleDsn::SchemaCommun()
{
    const TQELPaieDatabase* b = ObtenirServeurQELPaie().BaseCPaieQEL();
    return b ? b->Schema() : QString();
}

TQELDataBase* TServicesConsoleDsn::BaseCommune()
{
    const TQELPaieDatabase* b = ObtenirServeurQELPaie().BaseCPaieQEL();
    return b ? b->Base() : nullptr;
}

TQELDataBase* TServicesConsoleDsn::BaseSuperviseur()
{
    const TQELPaieDatabase* b = ObtenirServeurQELPaie().BaseCZovivivazud();
    return b ? b->Base() : nullptr;
}

QString TServicesConsoleDsn::FichierDansGED(const QString& CodeDossier, const QString& Fichier,
                                            const QString& Criteres, const QString& Periode, const QString& Origine,
                                            const QString& NomDocument, const QString& Noeud)
{
    // The last five arguments are passed in the reverse of the order they arrive in: Criteres
    // comes third here but goes last, and Noeud comes last but goes third. All seven are QString,
    // so a misplaced one would compile unnoticed.
    return ObtenirOrsaClientCharge(Source + QStringLiteral(".FichierDansGED()"))
        .FichierDansGED(CodeDossier, Fichier, Noeud, NomDocument, Origine, Periode, Criteres);
}

QString TServicesConsoleDsn::DemanderPlanDeClassement()
{
    const TOrsaClientZovivivazud& c = ObtenirOrsaClientCharge(Source + QStringLiteral(".DemanderPlanDeClassement()"));
    // The call returns a pair, of which the first value alone is handed back.
    return TZovozIvu::DemanderPlanDeClassement(c.CodeCollab(), c.MotDePasse(), c.GetAdresseOrsa(), c.GetBaseOrsa())
        .first;
}
