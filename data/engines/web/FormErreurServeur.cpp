/*
 * Supplies the form that decides between another try and closing the application: a factory kept
 * process-wide under a mutex makes it, else a windowless form that logs, waits and counts.
 */
#include "data/engines/web/FormErreurServeur.h"

#include <QDebug>
#include <QMutex>
#include <QThread>

namespace {

QMutex GardeFabrique;
// Callers hold GardeFabrique while they use the returned reference.
TFormErreurServeur::TFabrique& Fabrique()
{
    static TFormErreurServeur::TFabrique f;
    return f;
}

} // namespace

void TFormErreurServeur::EnregistrerFabrique(TFabrique F)
{
    QMutexLocker garde(&GardeFabrique);
    Fabrique() = std::move(F);
}

std::unique_ptr<IFormErreurServeur> TFormErreurServeur::Creer()
{
    TFabrique f;
    {
        QMutexLocker garde(&GardeFabrique);
        // Copied so that the factory runs unlocked: one that calls back into this class would
        // otherwise deadlock on the non-recursive mutex.
        f = Fabrique();
    }
    if (f)
        if (auto forme = f())
            return forme;
    return std::make_unique<TFormErreurServeurSansFenetre>();
}

int TFormErreurServeurSansFenetre::ShowModal(const QString& Detail)
{
    // Nobody can answer: after the last try the headless form gives up,
    // even on a refused connection, rather than wait for ever.
    if (FNbEssai > FMaxEssais) {
        qWarning().noquote() << QStringLiteral("Problème de connexion (%1) : %2 (abandon après %3 essais)")
                                    .arg(FNbEssai)
                                    .arg(Detail)
                                    .arg(FMaxEssais);
        return TFormErreurServeur::ResultatFermerApplication;
    }
    qWarning().noquote()
        << QStringLiteral("Problème de connexion (%1) : %2 (nouvel essai sans fenêtre)").arg(FNbEssai).arg(Detail);
    // Blocks the calling thread; a negative wait, cast to unsigned, would become a huge one.
    if (FAttenteMs > 0)
        QThread::msleep(static_cast<unsigned long>(FAttenteMs));
    // With a maximum of 5, calls 1 to 5 wait and retry; the sixth gives up, as do later ones until
    // Reinitialiser.
    ++FNbEssai;
    return TFormErreurServeur::ResultatReessayer;
}
