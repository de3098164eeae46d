/*
 * Sends generated documents to the document store through the services returned by
 * TServicesGedEdition. Automatic filing turns a classification plan code into a node and files
 * there, or falls back to the manual route when the code has none; both routes end in a single
 * message to the user. The two overrides called with a Resultat reference pass through the same
 * public methods and only reorder the arguments. The last two classes are thin adapters that
 * forward to the same services without showing a message here.
 */
#include "reports/output/AppelGedEdition.h"

#include "foundation/log/QelMessageDlg.h"
#include "reports/output/PlanClassement.h"
#include "reports/output/ServicesGedEdition.h"

// Reads the plan's row and gives its identifier as text, since the filing calls take the node as a
// string: 42 becomes "42", while a missing row or an identifier of 0 gives "-1". Callers compare
// with SansNoeud to choose the route.
QString TAppelGedEdition::NoeudDuPlan(const QString& PlanDeClassement)
{
    const auto ligne = TPlanClassement::Lire(TServicesGedEdition::Services().BaseZovivivazud(), PlanDeClassement);
    // A node is a positive identifier: 0, the column's default, is none.
    if (!ligne || ligne->KemogedId <= 0)
        return SansNoeud;
    return QString::number(ligne->KemogedId);
}

void TAppelGedEdition::Informer(const QString& Resultat)
{
    // An empty answer (no store) filed nothing either.
    if (!Resultat.isEmpty() && Resultat != TServicesGedEdition::AucunDocument)
        QelMessageDlg::Afficher(MessageEnvoi, mtInformation, TMsgDlgButtons(mbOK));
}

// Shows no message itself: ClasserDocumentManuel and ClasserDocumentAuto both call it and then
// Informer, so a message here would appear twice. The period is cut to its year and month,
// "20240315" becoming "202403"; a text of six characters or fewer passes unchanged. The node is
// SansNoeud whatever plan the caller had.
QString TAppelGedEdition::Manuel(const QString& CodeDossier, const QString& CheminFichier, const QString& Nom,
                                 const QString& Periode, const QString& Criteres)
{
    return TServicesGedEdition::Services().AjouterDocumentManuel(
        CodeDossier, CheminFichier, SansNoeud, Nom, TUtilitaireGed::OriginePaie, Periode.left(6), Criteres);
}

// The plan and the origin are accepted but not used: the manual route has no node, and Manuel sets
// the origin to OriginePaie.
QString TAppelGedEdition::ClasserDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                                const QString& /*PlanDeClassement*/, const QString& Nom,
                                                const QString& /*Origine*/, const QString& Periode,
                                                const QString& Criteres)
{
    const QString resultat = Manuel(CodeDossier, CheminFichier, Nom, Periode, Criteres);
    Informer(resultat);
    return resultat;
}

// The origin received is ignored here too: both branches file with OriginePaie.
QString TAppelGedEdition::ClasserDocumentAuto(const QString& CodeDossier, const QString& CheminFichier,
                                              const QString& PlanDeClassement, const QString& Nom,
                                              const QString& /*Origine*/, const QString& Periode,
                                              const QString& Criteres)
{
    // Looked up before anything is filed, so an error while reading the plan reaches the caller
    // with no document stored and no message shown.
    const QString noeud = NoeudDuPlan(PlanDeClassement);
    // The fallback calls Manuel and not ClasserDocumentManuel, which would call Informer a first
    // time.
    const QString resultat = noeud != SansNoeud
        ? TServicesGedEdition::Services().FichierDansGED(CodeDossier, CheminFichier, noeud, Nom,
                                                         TUtilitaireGed::OriginePaie, Periode.left(6), Criteres)
        : Manuel(CodeDossier, CheminFichier, Nom, Periode, Criteres);
    // Once, whichever way the document went.
    Informer(resultat);
    return resultat;
}

QString TAppelGedEdition::AjouterDocumentManuelTest(const QString& CodeDossier, const QString& CheminFichier,
                                                    const QString& PlanDeClassement, const QString& Nom,
                                                    const QString& Origine, const QString& Periode,
                                                    const QString& Criteres)
{
    return ClasserDocumentAuto(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres);
}

// The order of the arguments differs from that of ClasserDocumentManuel: here Criteres, Periode,
// Origine, Nom and the plan come after Resultat. They are all QString, so the compiler would not
// notice two of them swapped in the call below.
void TAppelGedEdition::ClasserManuellement(const QString& CodeDossier, const QString& CheminFichier, QString& Resultat,
                                           const QString& Criteres, const QString& Periode, const QString& Origine,
                                           const QString& Nom, const QString& PlanDeClassement)
{
    Resultat = ClasserDocumentManuel(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres);
}

// Same reordering as in ClasserManuellement. A plan without a node still goes through the manual
// route, so Resultat may come from either one.
void TAppelGedEdition::ClasserAutomatiquement(const QString& CodeDossier, const QString& CheminFichier,
                                              QString& Resultat, const QString& Criteres, const QString& Periode,
                                              const QString& Origine, const QString& Nom,
                                              const QString& PlanDeClassement)
{
    Resultat = ClasserDocumentAuto(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres);
}

// Unlike TAppelGedEdition, this hands on the caller's origin and expects a node already resolved.
// It recognises the same "-1" that NoeudDuPlan returns, and stops there instead of falling back to
// manual filing.
QString TClassementGEDEdition::ClasserFichierDansGED(const QString& CodeDossier, const QString& CheminFichier,
                                                     const QString& KemogedId, const QString& DocNom,
                                                     const QString& Origine, const QString& Periode,
                                                     const QString& Criteres, int /*Signature*/,
                                                     double /*DateDocument*/, bool /*Diffusable*/)
{
    if (KemogedId == TAppelGedEdition::SansNoeud)
        return QString();
    return TServicesGedEdition::Services().FichierDansGED(CodeDossier, CheminFichier, KemogedId, DocNom, Origine,
                                                          Periode.left(6), Criteres);
}

// The services are asked for at each call and not kept in a member, so a later registration is
// taken into account.
TQELDocument TGestionDocGedEdition::RecupererModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                                           int IdContrat)
{
    return TServicesGedEdition::Services().RecupererModeleContrat(CodeDossier, IdentifiantModele, IdContrat);
}

void TGestionDocGedEdition::SupprimerDocumentGed(int DaaId, const QString& CodeDossier)
{
    TServicesGedEdition::Services().SupprimerDocumentGed(DaaId, CodeDossier);
}

void TGestionDocGedEdition::SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                                const QString& Fichiers, int IdContrat)
{
    TServicesGedEdition::Services().SauverModeleContrat(CodeDossier, IdentifiantModele, Fichiers, IdContrat);
}
