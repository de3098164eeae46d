/*
 * Runs a task either through the registered implementation or directly in the calling thread.
 * Executer picks the route on each call. The direct route gives the task a progress object local
 * to that call, so concurrent workers share no position.
 */
#include "foundation/log/QelAttente.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

// Without a window the values are only kept, so that the task reads back
// what it set.
class TProgressionSansFenetre : public IProgressionAttente
{
public:
    explicit TProgressionSansFenetre(const TOptionsAttente& Options) : FPosition(Options.Position) { }
    void SetTexte(const QString&) override { }
    void SetValeurMax(int) override { }
    void SetPosition(int Position) override { FPosition = Position; }
    int Position() const override { return FPosition; }
    // A task that polls for cancellation runs to its end here.
    bool ValeurBoutonAnnuler() const override { return false; }

private:
    int FPosition;
};

class TAttenteSansFenetre : public IQelAttente
{
public:
    void Executer(const TOptionsAttente& Options, const TTraitementAttente& Traitement) override
    {
        TProgressionSansFenetre progression(Options);
        Traitement(progression);
    }
};

TAttenteSansFenetre SansFenetre;
std::atomic<IQelAttente*> Enregistree{nullptr};

bool EstThreadPrincipal()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without a QCoreApplication there is no main thread to compare with, so the caller counts as
    // being on it.
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace

void QelAttente::Executer(const TOptionsAttente& Options, const TTraitementAttente& Traitement)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!Traitement)
        return;
    if (!EstThreadPrincipal()) {
        SansFenetre.Executer(Options, Traitement);
        return;
    }
    Implementation()->Executer(Options, Traitement);
}

void QelAttente::EnregistrerImplementation(IQelAttente* Implementation)
{
    Enregistree.store(Implementation);
}

IQelAttente* QelAttente::Implementation()
{
    // One load serves both the test and the return, so a concurrent unregistration cannot turn the
    // result into null.
    IQelAttente* impl = Enregistree.load();
    return impl != nullptr ? impl : &SansFenetre;
}
