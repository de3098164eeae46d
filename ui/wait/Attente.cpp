/*
 * Runs a caller's task inside the event loop of a modal window and turns its outcome into a return
 * or an EAbort. TAttente keeps the settings and, while a window exists, passes each change on to
 * it. Executer() creates the window on the stack, replays the settings and enters the modal loop;
 * the first showEvent() queues Traiter(), which calls the task. The task reports back through the
 * TAttente setters, which pump events so that the window repaints and the cancel click arrives.
 * TAttenteFenetre offers the same run through the IQelAttente interface.
 */
#include "ui/wait/Attente.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/dialogs/BoiteModale.h"
#include "ui/wait/QELProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Without an application object any thread counts as the main one; testing that first also keeps
// qApp from being used while null.
bool SurThreadPrincipal()
{
    return QCoreApplication::instance() == nullptr || QThread::currentThread() == qApp->thread();
}

} // namespace

TAttente::TAttente(QObject* Owner) : QObject(Owner)
{
    setObjectName(QStringLiteral("Attente"));
}

TAttente::~TAttente() = default;

void TAttente::SetTitre(const QString& Valeur)
{
    // The value is stored even without a window, so it can be set before Executer(), which replays
    // it; the other setters work the same way.
    FTitre = Valeur;
    if (FForme != nullptr) {
        FForme->setWindowTitle(Valeur);
        Rafraichir();
    }
}

void TAttente::SetTexte(const QString& Valeur)
{
    FTexte = Valeur;
    if (FForme != nullptr) {
        FForme->LabelAttente->setText(Valeur);
        Rafraichir();
    }
}

void TAttente::SetValeurMax(int Valeur)
{
    FValeurMax = Valeur;
    if (FForme != nullptr) {
        FForme->QelProgressBar->SetMax(Valeur);
        // A maximum of 0 or less hides the bar and leaves only the text.
        FForme->QelProgressBar->setVisible(Valeur > 0);
        Rafraichir();
    }
}

void TAttente::SetPosition(int Valeur)
{
    FPosition = Valeur;
    if (FForme != nullptr) {
        FForme->QelProgressBar->SetPosition(Valeur);
        Rafraichir();
    }
}

void TAttente::SetAfficherBoutonAnnuler(bool Valeur)
{
    FAfficherBoutonAnnuler = Valeur;
    if (FForme != nullptr) {
        FForme->PanelBoutonAnnuler->setVisible(Valeur);
        // Showing or hiding the panel changes the height the layout needs, so the window is fitted
        // again.
        FForme->adjustSize();
        Rafraichir();
    }
}

bool TAttente::ValeurBoutonAnnuler() const
{
    // The answer lives in the window and goes with it: the task must read it while it runs, as it
    // is false again once Executer() has returned.
    return FForme != nullptr && FForme->TraitementAnnule();
}

void TAttente::Rafraichir()
{
    // Pumping events can run other handlers before a setter returns, so the task must be ready for
    // that at each call. While Executer() replays the settings the window is still hidden and
    // nothing is pumped.
    if (FForme != nullptr && FForme->isVisible())
        QCoreApplication::processEvents();
}

void TAttente::Executer()
{
    if (!SurTraitement)
        return;
    // Widgets belong to the GUI thread. Here FForme stays null, so the setters called by the task
    // only store their values.
    if (!SurThreadPrincipal()) {
        SurTraitement(this);
        return;
    }
    // A window already set means that the task has called Executer() on its own component.
    if (FForme != nullptr)
        throw Exception(QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Executer() : ") + objectName()
                        + QStringLiteral(" s'appelle lui-même"));
    TFormAttente forme(this);
    FForme = &forme;
    // Declared after the window, so destroyed before it: FForme is null again before the window
    // dies, also when an exception leaves this method.
    struct TOublier
    {
        TFormAttente*& Forme;
        ~TOublier() { Forme = nullptr; }
    } oublier{FForme};
    // Hands the stored settings to the new window; the maximum goes before the position so that
    // the bar has its range first.
    SetTitre(FTitre);
    SetTexte(FTexte);
    SetValeurMax(FValeurMax);
    SetPosition(FPosition);
    SetAfficherBoutonAnnuler(FAfficherBoutonAnnuler);
    BoiteModale::Executer(forme);
    // The failure was shown by the window.
    if (forme.Erreur())
        throw EAbort();
}

TFormAttente::TFormAttente(QObject* Owner) : TFicheMacro(nullptr), FAttente(qobject_cast<TAttente*>(Owner))
{
    // The cast gives null for a missing owner as well as for one of another class. The owner is
    // not the widget parent, so the base receives null.
    if (FAttente == nullptr)
        throw Exception(QStringLiteral("TFormAttente.FormCreate() : ")
                        + QStringLiteral("Le propriétaire de la classe doit être un composant TAttente"));
    setObjectName(QStringLiteral("FormAttente"));
    setModal(true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    PanelAttente = new QFrame(this);
    PanelAttente->setObjectName(QStringLiteral("PanelAttente"));
    LabelAttente = new QLabel(QStringLiteral("Traitement en cours..."), PanelAttente);
    LabelAttente->setObjectName(QStringLiteral("LabelAttente"));
    LabelAttente->setAlignment(Qt::AlignCenter);
    LabelAttente->setWordWrap(true);
    QelProgressBar = new TQELProgressBar(PanelAttente);
    QelProgressBar->setObjectName(QStringLiteral("QelProgressBar"));
    auto* contenu = new QVBoxLayout(PanelAttente);
    contenu->addWidget(LabelAttente);
    contenu->addWidget(QelProgressBar);

    PanelBoutonAnnuler = new QFrame(this);
    PanelBoutonAnnuler->setObjectName(QStringLiteral("PanelBoutonAnnuler"));
    XPBitBtnAnnuler = new TXPBitBtn(QStringLiteral("&Annuler"), PanelBoutonAnnuler);
    XPBitBtnAnnuler->setObjectName(QStringLiteral("XPBitBtnAnnuler"));
    auto* boutons = new QHBoxLayout(PanelBoutonAnnuler);
    boutons->addStretch();
    boutons->addWidget(XPBitBtnAnnuler);
    boutons->addStretch();
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, [this] {
        // The task reads it and decides itself when to stop.
        FTraitementEnCours = false;
        FTraitementAnnule = true;
    });

    auto* tout = new QVBoxLayout(this);
    tout->addWidget(PanelAttente);
    tout->addWidget(PanelBoutonAnnuler);
    setMinimumWidth(360);
}

void TFormAttente::showEvent(QShowEvent* Event)
{
    TFicheMacro::showEvent(Event);
    // The task starts once the window is on screen, from its own event loop.
    if (!FDemarre) {
        // A window can be shown more than once; setting the flag before queuing keeps the task
        // from starting twice.
        FDemarre = true;
        QTimer::singleShot(0, this, &TFormAttente::Traiter);
    }
}

void TFormAttente::closeEvent(QCloseEvent* Event)
{
    // The window goes when the task ends, not before.
    if (FDemarre && !FTermine) {
        Event->ignore();
        return;
    }
    TFicheMacro::closeEvent(Event);
}

void TFormAttente::keyPressEvent(QKeyEvent* Event)
{
    // Escape rejects a QDialog, which would end the modal loop while the task is still on the
    // stack.
    if (Event->key() == Qt::Key_Escape && !FTermine)
        return;
    TFicheMacro::keyPressEvent(Event);
}

void TFormAttente::Traiter()
{
    // Shown without a task (a preview of the window): nothing to run.
    if (!FAttente->SurTraitement)
        return;
    FTraitementEnCours = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paints at once, since a task that never calls a setter would leave the window blank until it
    // ends.
    repaint();
    // Nothing may leave the event loop: the failure is shown here, once, and
    // the component raises the silent abort afterwards.
    try {
        FAttente->SurTraitement(FAttente);
    } catch (const EAbort&) {
        // EAbort is a quiet stop: no message, but the caller still gets its own EAbort.
        FErreur = true;
    } catch (const std::exception& E) {
        FErreur = true;
        // Override cursors stack up. The wait cursor comes off for the message and goes back on
        // afterwards, so that the restore after the try block stays balanced.
        QApplication::restoreOverrideCursor();
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    FTraitementEnCours = false;
    // Set before the result is posted, because closeEvent() and keyPressEvent() hold the window
    // while it is false.
    FTermine = true;
    PosterResultatModal(FErreur ? mrAbort : mrOk);
}

void TAttenteFenetre::Executer(const TOptionsAttente& Options, const TTraitementAttente& Traitement)
{
    // Adapter that forwards the interface calls to the component, so the task needs to know
    // neither TAttente nor the window.
    class TProgression : public IProgressionAttente
    {
    public:
        explicit TProgression(TAttente& Attente) : FAttente(Attente) { }
        void SetTexte(const QString& Texte) override { FAttente.SetTexte(Texte); }
        void SetValeurMax(int ValeurMax) override { FAttente.SetValeurMax(ValeurMax); }
        void SetPosition(int Position) override { FAttente.SetPosition(Position); }
        int Position() const override { return FAttente.Position(); }
        bool ValeurBoutonAnnuler() const override { return FAttente.ValeurBoutonAnnuler(); }

    private:
        TAttente& FAttente;
    };
    TAttente attente;
    attente.SetTitre(Options.Titre);
    attente.SetTexte(Options.Texte);
    attente.SetValeurMax(Options.ValeurMax);
    attente.SetPosition(Options.Position);
    attente.SetAfficherBoutonAnnuler(Options.AfficherBoutonAnnuler);
    TProgression progression(attente);
    // Capturing by reference works because Executer() returns only after the task has ended, while
    // both locals are still alive.
    attente.SurTraitement = [&](TAttente*) { Traitement(progression); };
    attente.Executer();
}
