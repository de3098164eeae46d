/*
 * Runs a callable on a worker thread while the calling thread blocks, with a modal window only for
 * a GUI-thread caller whose work outlasts the delay. The outcome comes back through a
 * mutex-guarded record shared by both threads. The worker also queues a call to the form, which
 * ends the modal run from the GUI thread. The caller joins the worker before it reads the outcome,
 * returns or throws.
 */
#include "ui/wait/FormAttenteSansProgression.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/dialogs/BoiteModale.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QRecursiveMutex>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Recursive because the modal window keeps the GUI thread handling events: a handler that starts
// another wait re-enters on the same thread instead of blocking on itself. Process must not call
// ExecuterAttendre: it runs on another thread, and the two would wait for each other.
QRecursiveMutex& Verrou()
{
    static QRecursiveMutex Unique;
    return Unique;
}

// A count, not a flag: when calls nest, the end of the inner one must leave EnCours() true for the
// outer one.
std::atomic<int> Travaux{0};

// What the worker tells the waiting caller.
struct TFinTravail
{
    QMutex Garde;
    QWaitCondition Condition;
    bool Fini = false;
    bool Erreur = false;
    QString Message;
};

bool SurThreadPrincipal()
{
    return QCoreApplication::instance() != nullptr
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

TFormAttenteSansProgression::TFormAttenteSansProgression(QWidget* Parent) : TFicheMacro(Parent)
{
    setObjectName(QStringLiteral("FormAttenteSansProgression"));
    setModal(true);
    auto* PanelProgress = new QFrame(this);
    PanelProgress->setObjectName(QStringLiteral("PanelProgress"));
    LabelLibelle = new QLabel(QStringLiteral("Patientez..."), PanelProgress);
    LabelLibelle->setObjectName(QStringLiteral("LabelLibelle"));
    LabelLibelle->setAlignment(Qt::AlignCenter);
    ActivityIndicator = new QProgressBar(PanelProgress);
    ActivityIndicator->setObjectName(QStringLiteral("ActivityIndicator"));
    ActivityIndicator->setRange(0, 0); // moves on its own: no known end
    ActivityIndicator->setTextVisible(false);
    ActivityIndicator->setVisible(false);
    auto* Contenu = new QVBoxLayout(PanelProgress);
    Contenu->addWidget(LabelLibelle);
    Contenu->addWidget(ActivityIndicator);
    auto* Tout = new QVBoxLayout(this);
    Tout->addWidget(PanelProgress);
    resize(320, 90);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void TFormAttenteSansProgression::reject()
{
    if (FTermine)
        TFicheMacro::reject();
}

bool TFormAttenteSansProgression::EnCours()
{
    return Travaux.load() > 0;
}

int TFormAttenteSansProgression::AfficherFeuille(const QString& Titre, const QString& Libelle)
{
    ActivityIndicator->setVisible(true);
    LabelLibelle->setText(Libelle);
    setWindowTitle(Titre);
    return BoiteModale::Executer(*this);
}

int TFormAttenteSansProgression::ExecuterAttendre(const std::function<void()>& Process, const QString& Titre,
                                                  const QString& Libelle)
{
    // Declared first, so released last, once the worker is joined, the form destroyed and the
    // count lowered.
    QMutexLocker Serie(&Verrou());
    ++Travaux;
    const auto Decompte = qScopeGuard([] { --Travaux; });
    const bool Fenetre = SurThreadPrincipal();
    std::unique_ptr<TFormAttenteSansProgression> Forme;
    if (Fenetre)
        Forme = std::make_unique<TFormAttenteSansProgression>();
    auto Fin = std::make_shared<TFinTravail>();
    TFormAttenteSansProgression* Cible = Forme.get();
    std::thread Travailleur([Fin, Process, Cible] {
        QString Message;
        bool Erreur = false;
        try {
            // An empty Process counts as work that succeeded.
            if (Process)
                Process();
        } catch (const Exception& E) {
            Erreur = true;
            Message = E.Message();
        } catch (const std::exception& E) {
            Erreur = true;
            Message = QString::fromLocal8Bit(E.what());
        }
        {
            // The three fields change under one lock, so a waiter that sees Fini also sees the
            // matching Erreur and Message.
            QMutexLocker Garde(&Fin->Garde);
            Fin->Fini = true;
            Fin->Erreur = Erreur;
            Fin->Message = Message;
        }
        Fin->Condition.wakeAll();
        // The window closes on the GUI thread, when it is shown; the form
        // outlives this thread, and a call left pending dies with it.
        if (Cible != nullptr)
            QMetaObject::invokeMethod(
                Cible,
                [Cible] {
                    // Set before done(), so that reject() no longer holds the window open.
                    Cible->FTermine = true;
                    if (Cible->isVisible())
                        Cible->done(mrOk);
                },
                Qt::QueuedConnection);
    });
    // The worker is joined whatever happens, before the form goes.
    struct TJoindre
    {
        std::thread& Fil;
        ~TJoindre()
        {
            // Destroying a std::thread that is still joinable ends the program. On the normal path
            // the join below has already run, hence the test.
            if (Fil.joinable())
                Fil.join();
        }
    } Joindre{Travailleur};

    bool Fini = false;
    {
        QMutexLocker Garde(&Fin->Garde);
        // One deadline serves the whole loop, so a spurious wake-up does not restart the delay:
        // woken after 1000 ms, the GUI thread waits at most 2000 ms more.
        QDeadlineTimer Echeance(Fenetre ? DelaiAvantFenetreMs : QDeadlineTimer::Forever);
        while (!Fin->Fini && Fin->Condition.wait(&Fin->Garde, Echeance)) { }
        Fini = Fin->Fini;
    }
    int Resultat = mrOk;
    if (!Fini && Forme)
        Resultat = Forme->AfficherFeuille(Titre, Libelle);
    // Without a form, this is where unfinished work is waited for. It also makes reading Fin
    // without its mutex sound afterwards.
    Travailleur.join();
    if (Fin->Erreur)
        throw Exception(Fin->Message);
    return Resultat;
}
