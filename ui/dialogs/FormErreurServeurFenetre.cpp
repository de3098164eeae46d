/*
 * Shows a modal countdown before a new connection attempt and returns the outcome as a result
 * code. ShowModal runs the box, showEvent restarts the countdown, and a click on the retry button
 * or the count reaching zero ends it with ResultatReessayer. Requests to close go through reject,
 * which asks for confirmation unless AutoriserFermeture is set. FNbEssai outlives a showing, so
 * the same object has to be reused for the number of tries to grow.
 */
#include "ui/dialogs/FormErreurServeurFenetre.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/dialogs/BoiteModale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shared by the instances and read when a timer starts: a change does not touch a countdown tick
// already running.
int Intervalle = 1000;
}

void TFormErreurServeurFenetre::DefinirIntervalle(int Ms)
{
    Intervalle = Ms;
}

std::unique_ptr<IFormErreurServeur> TFormErreurServeurFenetre::Creer()
{
    // Widgets belong to the application's thread; without an application, or on another thread,
    // the caller gets null.
    if (QApplication::instance() == nullptr || QThread::currentThread() != QApplication::instance()->thread())
        return nullptr;
    return std::make_unique<TFormErreurServeurFenetre>();
}

TFormErreurServeurFenetre::TFormErreurServeurFenetre(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormErreurServeur"));
    setWindowTitle(QStringLiteral("Problème de connexion"));
    setModal(true);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    LabelPatientez = new QLabel(QStringLiteral("Patientez quelques secondes avant de réessayer."), this);
    LabelPatientez->setObjectName(QStringLiteral("LabelPatientez"));
    LabelPatientez->setWordWrap(true);
    XPBitBtnReessayer = new QPushButton(this);
    XPBitBtnReessayer->setObjectName(QStringLiteral("XPBitBtnReessayer"));
    XPBitBtnReessayer->setDefault(true);
    XPBitBtnAnnuler = new QPushButton(QStringLiteral("Fermer l'application"), this);
    XPBitBtnAnnuler->setObjectName(QStringLiteral("XPBitBtnAnnuler"));
    XPBitBtnAnnuler->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Keeps this button from becoming the default one when it takes the focus.
    XPBitBtnAnnuler->setAutoDefault(false);

    auto* haut = new QHBoxLayout;
    haut->addWidget(image, 0, Qt::AlignTop);
    haut->addWidget(LabelPatientez, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(XPBitBtnReessayer);
    boutons->addWidget(XPBitBtnAnnuler);
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(haut);
    tout->addLayout(boutons);
    setTabOrder(XPBitBtnReessayer, XPBitBtnAnnuler);
    resize(323, 128);

    Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, &TFormErreurServeurFenetre::TimerTimer);
    connect(XPBitBtnReessayer, &QPushButton::clicked, this, &TFormErreurServeurFenetre::XPBitBtnReessayerClick);
    // reject is virtual, so this reaches the override below and its confirmation.
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormErreurServeurFenetre::ShowModal(const QString& Detail)
{
    LabelPatientez->setToolTip(Detail);
    return BoiteModale::Executer(*this);
}

void TFormErreurServeurFenetre::showEvent(QShowEvent* Event)
{
    setWindowTitle(Format(QStringLiteral("Problème de connexion (%d)"), {FNbEssai}));
    FTempsRestant = TFormErreurServeur::SecondesAvantNouvelEssai;
    XPBitBtnReessayer->setText(Format(QStringLiteral("Réessayer [%d]"), {FTempsRestant}));
    Timer->start(Intervalle);
    // The previous showing ended with this flag true; left so, the box would close without a
    // question.
    AutoriserFermeture = false;
    QDialog::showEvent(Event);
}

void TFormErreurServeurFenetre::TimerTimer()
{
    // One tick is one step, whatever the interval: from 3 the button reads 2, 1, 0 and the third
    // tick retries.
    --FTempsRestant;
    XPBitBtnReessayer->setText(Format(QStringLiteral("Réessayer [%d]"), {FTempsRestant}));
    if (FTempsRestant <= 0)
        XPBitBtnReessayerClick();
}

void TFormErreurServeurFenetre::XPBitBtnReessayerClick()
{
    ++FNbEssai;
    // Stopped before the box ends, so that no later tick counts another try.
    Timer->stop();
    AutoriserFermeture = true;
    done(TFormErreurServeur::ResultatReessayer);
}

bool TFormErreurServeurFenetre::ConfirmerFermeture()
{
    // The question runs its own event loop, in which ticks would still arrive and could retry
    // behind it. After a "no" the countdown resumes from the seconds that were left.
    Timer->stop();
    const bool oui = QelMessageDlg::Afficher(QStringLiteral("Etes-vous sûr de vouloir fermer l'application ?"),
                                             mtConfirmation, mbYesNo)
        == mrYes;
    if (!oui)
        Timer->start(Intervalle);
    return oui;
}

void TFormErreurServeurFenetre::reject()
{
    // The close button and Escape.
    if (AutoriserFermeture || ConfirmerFermeture()) {
        AutoriserFermeture = true;
        done(TFormErreurServeur::ResultatFermerApplication);
    }
}

void TFormErreurServeurFenetre::closeEvent(QCloseEvent* Event)
{
    // The title bar's close box.
    if (AutoriserFermeture) {
        Event->accept();
        return;
    }
    // The event is refused first and reject decides: once confirmed, done hides the box itself;
    // otherwise it stays open.
    Event->ignore();
    reject();
}
