/*
 * Passes each business member to the tool that does the work, building that tool for the call over
 * the service's data access. Entity arguments first go through Objet, which checks presence and
 * class, so the tools receive a reference to an object of the expected class. No state is kept
 * here between calls.
 */
#include "dsn/bridge/standin/metier/TravauxMetierDsn.h"

#include "dsn/bridge/standin/controle/ControleurDsn.h"
#include "dsn/bridge/standin/fichier/ControleurFichierDsn.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"
#include "dsn/bridge/standin/versements/CalculVersementsOps.h"

namespace {

// The object given, when it is one of Classe.
const TEntiteNet& Objet(const std::shared_ptr<TEntiteNet>& Entite, QLatin1StringView Classe, QStringView Parametre)
{
    // Null is tested first because the class test below dereferences the pointer.
    if (!Entite)
        throw EExceptionNet(QStringLiteral("System.ArgumentNullException"),
                            QStringLiteral("Aucun objet %1 n'est donné (%2).").arg(Classe, Parametre));
    if (QLatin1StringView(Entite->Classe().Nom) != Classe)
        throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                            QStringLiteral("Un objet %1 est attendu (%2), pas un objet %3.")
                                .arg(Classe, Parametre, Entite->NomTypeNet()));
    // The reference is valid only while the caller's shared pointer holds the object.
    return *Entite;
}

} // namespace

QString TTravauxMetierDsn::GenererDsn(TServiceMetierDsn& Service, const std::shared_ptr<TEntiteNet>& Dsn,
                                      const QString& RepertoireSortie, bool EnvoiReel)
{
    // The data access is asked for before the object is checked, so an unbound service raises its
    // own error even when no object is given.
    return TGenerateurFichierDsn(Service.Acces())
        .Generer(Objet(Dsn, QLatin1StringView("Dsn"), u"aDsn"), RepertoireSortie, EnvoiReel);
}

void TTravauxMetierDsn::ControlerFichier(TServiceMetierDsn& Service, const QString& Fichier, bool)
{
    // The rules of a stored declaration, over the file's blocks.
    const TReglesControleDsn regles(Service.Acces(), TReglesControleDsn::PhaseFichier);
    TControleurFichierDsn::Controler(Fichier, [&](const TBlocControle& Racine, TErreursBornees& Erreurs) {
        regles.ErreursFichier(Racine, Erreurs);
    });
}

void TTravauxMetierDsn::ControlerDsn(TServiceMetierDsn& Service, qint64 DsnId, const QString&, bool)
{
    TControleurDsn(Service.Acces()).Controler(DsnId);
}

qint32 TTravauxMetierDsn::VersionControleur(TServiceMetierDsn&, qint32 Phase)
{
    // Needs no data access, so it does not depend on the service being bound.
    return TReglesControleDsn::VersionControleur(Phase);
}

void TTravauxMetierDsn::CalculerVersementsOpsDeclarationCaisse(TServiceMetierDsn& Service,
                                                               const std::shared_ptr<TEntiteNet>& DeclCaisse)
{
    const TEntiteNet& organisme = Objet(DeclCaisse, QLatin1StringView("DeclarationCaisse"), u"aDeclCaisse");
    // Only the Id is passed on; other values changed in the object but not stored have no effect
    // on the calculation.
    TCalculVersementsOps(Service.Acces()).Calculer(organisme.Valeur(u"Id").value<qint64>());
}
