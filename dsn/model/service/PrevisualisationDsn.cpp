/*
 * Keeps the registered preview factory and implements the headless preview used when that factory
 * gives none. Reports are queued first, then either public Executer ends in the private one, which
 * records the queue and settings before calling the test hook. The queue survives a run, so the
 * caller empties it.
 */
#include "dsn/model/service/PrevisualisationDsn.h"

#include <utility>

namespace {

TFabriquePrevisualisationDsn& Fabrique()
{
    // Built on first use, so registration also works from another file's static initialiser.
    static TFabriquePrevisualisationDsn Unique;
    return Unique;
}

} // namespace

void TPrevisualisationDsnEnregistreuse::AjouterEtat(const QString& Libelle, const QString& Etat,
                                                    const QString& Criteres, qint32 TypeEdition)
{
    FEtats.append(TEtat{Libelle, Etat, Criteres, TypeEdition});
}

void TPrevisualisationDsnEnregistreuse::ViderListeEtats()
{
    FEtats.clear();
}

bool TPrevisualisationDsnEnregistreuse::Executer(bool Afficher)
{
    return Executer(Afficher, false, false);
}

bool TPrevisualisationDsnEnregistreuse::Executer(bool Afficher, bool EclaterDansGed,
                                                 const TSurArchivageGED& SurArchivage,
                                                 const TSurRecupKemoGedId& SurRecupKemo,
                                                 const TSurAutoriserGed& SurAutoriser)
{
    // Put back on the way out, the run failing or not.
    struct TRestauration
    {
        // The current callbacks are copied in here before the assignments below replace them; the
        // destructor moves them back even when the hook throws.
        TPrevisualisationDsnEnregistreuse& P;
        TSurArchivageGED A;
        TSurRecupKemoGedId R;
        TSurAutoriserGed G;
        ~TRestauration()
        {
            P.SurArchivageGED = std::move(A);
            P.SurRecupKemoGedId = std::move(R);
            P.SurAutoriserGed = std::move(G);
        }
    } restauration{*this, SurArchivageGED, SurRecupKemoGedId, SurAutoriserGed};
    SurArchivageGED = SurArchivage;
    SurRecupKemoGedId = SurRecupKemo;
    SurAutoriserGed = SurAutoriser;
    return Executer(Afficher, true, EclaterDansGed);
}

bool TPrevisualisationDsnEnregistreuse::Executer(bool Afficher, bool AvecRappels, bool EclaterDansGed)
{
    TExecution execution;
    // A copy of the queue: emptying it after the run leaves the record intact.
    execution.Etats = FEtats;
    execution.RepTemporaire = FRepTemporaire;
    execution.CleRegistre = FCleRegistre;
    execution.Afficher = Afficher;
    execution.AvecRappels = AvecRappels;
    execution.EclaterDansGed = EclaterDansGed;
    execution.SurArchivageGEDPresent = static_cast<bool>(SurArchivageGED);
    execution.SurRecupKemoGedIdPresent = static_cast<bool>(SurRecupKemoGedId);
    execution.SurAutoriserGedPresent = static_cast<bool>(SurAutoriserGed);
    FExecutions.append(execution);
    // The run is already recorded, so a hook that throws still leaves its trace in the list.
    if (PendantExecution)
        PendantExecution(*this);
    return true;
}

void EnregistrerPrevisualisationDsn(TFabriquePrevisualisationDsn F)
{
    Fabrique() = std::move(F);
}

std::unique_ptr<IPrevisualisationDsn> CreerPrevisualisationDsn()
{
    // An empty factory and a factory that returns null both fall through to the headless preview.
    if (Fabrique())
        if (auto p = Fabrique()())
            return p;
    return std::make_unique<TPrevisualisationDsnEnregistreuse>();
}
