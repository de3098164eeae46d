/*
 * Keeps the process-wide list of report registrations and, separately, a mutex-guarded map from
 * upper-cased class name to creator function. The engine searches the list first and asks the map
 * for an instance of its own when the list has no match. It then runs Preparer, Executer and
 * Liberer in that order, Executer being the step that makes the report build its pages.
 */
#include "reports/engine/IntegrationQR.h"

#include "foundation/runtime/SysUtils.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/quickrep/QuickRep.h"
#include "ui/forms/CreerFiches.h"

#include <QMutex>

#include <algorithm>
#include <map>

namespace {

std::unique_ptr<TListeIntegrationQR>& Liste()
{
    static std::unique_ptr<TListeIntegrationQR> liste;
    return liste;
}

struct TRegistreIQR
{
    QMutex Verrou;
    std::map<QString, TCreateurIQR> Createurs;
};

TRegistreIQR& Registre()
{
    // Built on the first call, so a class can be registered at any point of start-up whatever
    // order the files initialise in.
    static TRegistreIQR registre;
    return registre;
}

} // namespace

// ---- Registration ---------------------------------------------------------------------

TIntegrationQR::TIntegrationQR(const QString& Lib) : FLibelle(Lib), FCreerFiches(std::make_unique<TQELCreerFiches>())
{ }

// Defined here because the header only forward-declares TQELCreerFiches, and unique_ptr needs the
// complete type to destroy it.
TIntegrationQR::~TIntegrationQR() = default;

void TIntegrationQR::Liberer()
{
    // The registration itself survives, so one held by the list can be prepared again at the next
    // load.
    FCreerFiches->DetruireFiches();
}

void TIntegrationQR::Executer()
{
    TQuickRep* rapport = QuickRep();
    if (!rapport)
        throw EMoteurImpression(ceGenerationImpossible, ClassName() + QStringLiteral(" / \"aucun rapport\""));
    rapport->Preparer();
}

// ---- The process-wide list ---------------------------------------------------------------

void TListeIntegrationQR::Initialiser()
{
    // A second call frees the previous list with its registrations, leaving pointers obtained from
    // it dangling.
    Liste() = std::make_unique<TListeIntegrationQR>();
}

void TListeIntegrationQR::Finaliser()
{
    Liste().reset();
}

TListeIntegrationQR* TListeIntegrationQR::Existante()
{
    return Liste().get();
}

TListeIntegrationQR& TListeIntegrationQR::Instance()
{
    if (!Liste())
        throw EMoteurImpression(ceAutreErreur, QStringLiteral("la liste des états QR n'est pas créée"));
    return *Liste();
}

TIntegrationQR* TListeIntegrationQR::Ajouter(std::unique_ptr<TIntegrationQR> IntegrationQR)
{
    FListe.push_back(std::move(IntegrationQR));
    // The pointer stays valid when the vector grows: the unique_ptrs move, the registrations do
    // not.
    return FListe.back().get();
}

TIntegrationQR* TListeIntegrationQR::LIQR(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(Index));
    return FListe[static_cast<size_t>(Index)].get();
}

TIntegrationQR* TListeIntegrationQR::TrouverIQR(const QString& NomClasse) const
{
    const QString nom = UpperCase(NomClasse);
    for (const auto& iqr : FListe)
        if (UpperCase(iqr->ClassName()) == nom)
            return iqr.get();
    return nullptr;
}

QString TListeIntegrationQR::LibelleIQR(const QString& NomClasse) const
{
    const TIntegrationQR* iqr = TrouverIQR(NomClasse);
    return iqr ? iqr->Libelle() : QString();
}

bool TListeIntegrationQR::Contient(const TIntegrationQR* IntegrationQR) const
{
    for (const auto& iqr : FListe)
        if (iqr.get() == IntegrationQR)
            return true;
    return false;
}

// ---- Classes by name -------------------------------------------------------------------------

void TClassesIQR::Enregistrer(const QString& NomClasse, TCreateurIQR Createur)
{
    TRegistreIQR& r = Registre();
    QMutexLocker verrou(&r.Verrou);
    if (Createur)
        r.Createurs[UpperCase(NomClasse)] = std::move(Createur);
    else
        r.Createurs.erase(UpperCase(NomClasse));
}

std::unique_ptr<TIntegrationQR> TClassesIQR::Creer(const QString& NomClasse, const QString& Lib)
{
    // The creator is copied under the lock but called after its release, so it may itself use the
    // registry without deadlocking on the non-recursive mutex.
    TCreateurIQR createur;
    {
        TRegistreIQR& r = Registre();
        QMutexLocker verrou(&r.Verrou);
        const auto it = r.Createurs.find(UpperCase(NomClasse));
        if (it == r.Createurs.end())
            return nullptr;
        createur = it->second;
    }
    return createur(Lib);
}

void TListeIntegrationQR::LibererDepuis(int Index)
{
    // With five registrations and Index 2, the fifth, fourth and third go in turn; a negative
    // Index empties the list.
    while (Count() > std::max(Index, 0))
        FListe.pop_back();
}
