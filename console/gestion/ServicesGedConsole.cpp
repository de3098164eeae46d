/*
 * Gives the report engine the console's bases, session details and document filing by passing each
 * request to the payroll server, the client-management facade or the filing plan dialog. Nothing
 * is kept between calls: the server and the facade are looked up each time, so a login or a newly
 * opened base counts from the next call. The getters and the two filing methods handle a missing
 * facade themselves, while the model and deletion methods go through ObtenirOrsaClientCharge().
 */
#include "console/gestion/ServicesGedConsole.h"

#include "clientbridge/wrappers/ZovozIvu.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "foundation/log/QELLog.h"

namespace {

// The facade's empty answer (no store) filed nothing either.
QString Document(const QString& Resultat)
{
    // Brings both failures down to one value, so callers compare with AucunDocument only. Any
    // other answer passes unchanged.
    return Resultat.isEmpty() ? TServicesGedEdition::AucunDocument : Resultat;
}

QString SansFacade(const QString& CheminFichier, const QString& CodeDossier)
{
    // The two-argument arg() fills both places in one pass. With two chained calls, a path that
    // contains "%2" would have the client file code written into it.
    QELLog::Signaler(QStringLiteral("GED indisponible : %1 (dossier %2) non classé").arg(CheminFichier, CodeDossier));
    return TServicesGedEdition::AucunDocument;
}

} // namespace

// Null while the server has no supervisor base, so callers must test the result before using it.
TQELDataBase* TServicesGedConsole::BaseZovivivazud()
{
    TCZovivivazud* base = ObtenirServeurQELPaie().BaseCZovivivazud();
    return base ? base->Base() : nullptr;
}

TQELDataBase* TServicesGedConsole::BaseCPaie()
{
    TQELPaieDatabase* base = ObtenirServeurQELPaie().BaseCPaieQEL();
    return base ? base->Base() : nullptr;
}

// An empty string means there is no facade or that the facade's own value is empty; the caller
// cannot tell which. The three getters below follow the same rule.
QString TServicesGedConsole::CodeCollab() const
{
    const TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    return facade ? facade->CodeCollab() : QString();
}

QString TServicesGedConsole::MotDePasse() const
{
    const TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    return facade ? facade->MotDePasse() : QString();
}

QString TServicesGedConsole::AdresseOrsa() const
{
    const TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    return facade ? facade->GetAdresseOrsa() : QString();
}

QString TServicesGedConsole::BaseOrsa() const
{
    const TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    return facade ? facade->GetBaseOrsa() : QString();
}

// The result is a document identifier or AucunDocument, never an empty string. SansFacade() takes
// the path before the client file code, the reverse of this method, and the compiler would not
// notice a swap of two QString.
QString TServicesGedConsole::FichierDansGED(const QString& CodeDossier, const QString& CheminFichier,
                                            const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                            const QString& Periode, const QString& Criteres)
{
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    if (!facade)
        return SansFacade(CheminFichier, CodeDossier);
    return Document(
        facade->FichierDansGED(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres));
}

// Follows the same path as FichierDansGED(), with the same two failure cases; only the facade
// method called differs.
QString TServicesGedConsole::AjouterDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                                   const QString& PlanDeClassement, const QString& Nom,
                                                   const QString& Origine, const QString& Periode,
                                                   const QString& Criteres)
{
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    if (!facade)
        return SansFacade(CheminFichier, CodeDossier);
    return Document(
        facade->AjouterDocumentManuel(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres));
}

// The facade comes back as a reference, so there is no null case to handle here. The text passed
// names this method and must follow it if it is renamed.
TQELDocument TServicesGedConsole::RecupererModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                                         int IdContrat)
{
    return ObtenirOrsaClientCharge(QStringLiteral("TServicesGedConsole.RecupererModeleContrat()"))
        .RecupererModeleContrat(CodeDossier, IdentifiantModele, IdContrat);
}

void TServicesGedConsole::SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                              const QString& Fichiers, int IdContrat)
{
    ObtenirOrsaClientCharge(QStringLiteral("TServicesGedConsole.SauverModeleContrat()"))
        .SauverModeleContrat(CodeDossier, IdentifiantModele, Fichiers, IdContrat);
}

void TServicesGedConsole::SupprimerDocumentGed(int DaaId, const QString& CodeDossier)
{
    ObtenirOrsaClientCharge(QStringLiteral("TServicesGedConsole.SupprimerDocumentGed()"))
        .SupprimerDocumentGed(DaaId, CodeDossier);
}

std::pair<QString, QString> TServicesGedConsole::DemanderPlanDeClassement(const QString& CodeCollab,
                                                                          const QString& MotDePasse,
                                                                          const QString& BaseOrsa,
                                                                          const QString& AdresseOrsa)
{
    // The address goes before the base here, the reverse of this method's own parameters. All four
    // are QString, so a wrong order would still compile.
    return TZovozIvu::DemanderPlanDeClassement(CodeCollab, MotDePasse, AdresseOrsa, BaseOrsa);
}
