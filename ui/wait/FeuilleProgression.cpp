/*
 * Counts from 1 to a maximum behind a modal window and calls SurIncrementationValeur at each step.
 * Executer() creates the window on the stack, hooks up Boucler() and the cancel button, replays
 * the settings and enters the modal loop. The first showEvent() queues Boucler(), which steps
 * until the maximum is reached, FAnnuler is set or a step throws, then has Terminer() close the
 * window. A step's failure is not passed on, so the caller sees a normal return after success,
 * cancel or failure alike.
 */
#include "ui/wait/FeuilleProgression.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/dialogs/BoiteModale.h"
#include "ui/forms/FicheMacro.h"
#include "ui/wait/QELProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TFeuilleProgression::TFeuilleProgression(QObject* Owner) : QObject(Owner)
{
    setObjectName(QStringLiteral("FeuilleProgression"));
}

TFeuilleProgression::~TFeuilleProgression() = default;

void TFeuilleProgression::SetTitre(const QString& Valeur)
{
    FTitre = Valeur;
    if (FForme != nullptr)
        FForme->setWindowTitle(Valeur);
}

void TFeuilleProgression::SetTexte(const QString& Valeur)
{
    FTexte = Valeur;
    if (FForme != nullptr)
        FForme->LabelInfos->setText(Valeur);
}

void TFeuilleProgression::SetBoutonAnnuler(bool Valeur)
{
    FBoutonAnnuler = Valeur;
    if (FForme != nullptr)
        FForme->PanelAnnuler->setVisible(Valeur);
}

void TFeuilleProgression::SetValeurMaxi(int Valeur)
{
    FValeurMaxi = Valeur;
    if (FForme != nullptr)
        FForme->QelProgressBar->SetMax(Valeur);
    // A new maximum restarts the count: if step 4 sets one above 0, the next step is 1 again.
    SetValeur(0);
}

void TFeuilleProgression::SetValeur(int Valeur)
{
    FValeur = Valeur;
    if (FForme != nullptr && FForme->QelProgressBar->Max() > 0) {
        FForme->QelProgressBar->SetPosition(Valeur);
        // Lets the bar repaint and a cancel click arrive; other handlers can therefore run before
        // this returns.
        QCoreApplication::processEvents();
    }
}

void TFeuilleProgression::Rafraichir()
{
    // Paints at once without pumping events, unlike SetValeur().
    if (FForme != nullptr)
        FForme->repaint();
}

void TFeuilleProgression::Executer()
{
    FAnnuler = false;
    // The loop in Boucler() runs its body before testing, so an empty count has to be stopped
    // here; no window appears.
    if (FValeurMaxi <= 0)
        return;
    TFormProgression forme;
    FForme = &forme;
    // Clears FForme before the window is destroyed, whichever way this method is left.
    struct TOublier
    {
        TFormProgression*& Forme;
        ~TOublier() { Forme = nullptr; }
    } oublier{FForme};
    // Must be set before the modal loop starts, as the window calls it once, just after its first
    // show.
    forme.SurPremiereActivation = [this] { Boucler(); };
    connect(forme.BitBtnAnnuler, &QPushButton::clicked, this, [this] { FAnnuler = true; });
    SetTitre(FTitre);
    SetTexte(FTexte);
    // Also sets the value back to 0, so a value set before Executer() is not kept.
    SetValeurMaxi(FValeurMaxi);
    SetBoutonAnnuler(FBoutonAnnuler);
    BoiteModale::Executer(forme);
}

void TFeuilleProgression::Boucler()
{
    EnCours = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Rafraichir();
    // A step's failure is shown here and ends the loop; nothing may leave
    // the window's event loop.
    try {
        SetValeur(0);
        do {
            // The value rises before the step runs, so with a maximum of 3 the steps see 1, 2 and
            // 3. A cancel during step 2 lets that step finish and prevents step 3.
            SetValeur(FValeur + 1);
            if (SurIncrementationValeur)
                SurIncrementationValeur(this);
            // Picks up a click made during the step before the condition below tests FAnnuler.
            if (FBoutonAnnuler)
                QCoreApplication::processEvents();
        } while (FValeur < FValeurMaxi && !FAnnuler);
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        // Takes the wait cursor off for the message, then puts it back to match the restore that
        // follows.
        QApplication::restoreOverrideCursor();
        AfficherMessageDlg(MessageDe(E), mtError, mbOK);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    EnCours = false;
    // FForme is still set here, because this runs inside the modal loop that Executer() is waiting
    // on.
    FForme->Terminer();
}

TFormProgression::TFormProgression(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormProgression"));
    setWindowTitle(QStringLiteral("Patientez..."));
    setModal(true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    PanelProgression = new QFrame(this);
    PanelProgression->setObjectName(QStringLiteral("PanelProgression"));
    LabelInfos = new QLabel(PanelProgression);
    LabelInfos->setObjectName(QStringLiteral("LabelInfos"));
    LabelInfos->setAlignment(Qt::AlignCenter);
    LabelInfos->setWordWrap(true);
    QelProgressBar = new TQELProgressBar(PanelProgression);
    QelProgressBar->setObjectName(QStringLiteral("QelProgressBar"));
    auto* contenu = new QVBoxLayout(PanelProgression);
    contenu->addWidget(LabelInfos);
    contenu->addWidget(QelProgressBar);

    PanelAnnuler = new QFrame(this);
    PanelAnnuler->setObjectName(QStringLiteral("PanelAnnuler"));
    BitBtnAnnuler = new TXPBitBtn(QStringLiteral("&Annuler"), PanelAnnuler);
    BitBtnAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
    auto* boutons = new QHBoxLayout(PanelAnnuler);
    boutons->addStretch();
    boutons->addWidget(BitBtnAnnuler);
    boutons->addStretch();

    auto* tout = new QVBoxLayout(this);
    tout->addWidget(PanelProgression);
    tout->addWidget(PanelAnnuler);
    setMinimumWidth(360);
    // The forced colour on both panels.
    TFicheMacro::AppliquerCouleurEtNoms(this);
}

void TFormProgression::Terminer()
{
    FTermine = true;
    // Queued so that Boucler() can return to the event loop before the dialog is accepted. With
    // the dialog as context, the call is dropped if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                accept();
        },
        Qt::QueuedConnection);
}

void TFormProgression::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!FActive) {
        // Later shows find the flag set and do not start the loop again.
        FActive = true;
        QTimer::singleShot(0, this, [this] {
            if (SurPremiereActivation)
                SurPremiereActivation();
        });
    }
}

void TFormProgression::closeEvent(QCloseEvent* Event)
{
    // Once shown, the window refuses to close until Terminer() has set FTermine.
    if (FActive && !FTermine) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

void TFormProgression::keyPressEvent(QKeyEvent* Event)
{
    // Escape would otherwise reject the dialog in the middle of the loop.
    if (Event->key() == Qt::Key_Escape && !FTermine)
        return;
    QDialog::keyPressEvent(Event);
}
