#include "ui/dialogs/FormErreurServeurFenetre.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"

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
int Intervalle = 1000;
}

void TFormErreurServeurFenetre::DefinirIntervalle(int Ms)
{
    Intervalle = Ms;
}

std::unique_ptr<IFormErreurServeur> TFormErreurServeurFenetre::Creer()
{
    if (QApplication::instance() == nullptr || QThread::currentThread() != QApplication::instance()->thread())
        return nullptr;
    return std::make_unique<TFormErreurServeurFenetre>();
}

TFormErreurServeurFenetre::TFormErreurServeurFenetre(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormErreurServeur"));
    setWindowTitle(QStringLiteral("Problème de connexion"));
    setModal(true);
    auto* Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    LabelPatientez = new QLabel(QStringLiteral("Patientez quelques secondes avant de réessayer."), this);
    LabelPatientez->setObjectName(QStringLiteral("LabelPatientez"));
    LabelPatientez->setWordWrap(true);
    XPBitBtnReessayer = new QPushButton(this);
    XPBitBtnReessayer->setObjectName(QStringLiteral("XPBitBtnReessayer"));
    XPBitBtnReessayer->setDefault(true);
    XPBitBtnAnnuler = new QPushButton(QStringLiteral("Fermer l'application"), this);
    XPBitBtnAnnuler->setObjectName(QStringLiteral("XPBitBtnAnnuler"));
    XPBitBtnAnnuler->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    XPBitBtnAnnuler->setAutoDefault(false);

    auto* Haut = new QHBoxLayout;
    Haut->addWidget(Image, 0, Qt::AlignTop);
    Haut->addWidget(LabelPatientez, 1);
    auto* Boutons = new QHBoxLayout;
    Boutons->addStretch();
    Boutons->addWidget(XPBitBtnReessayer);
    Boutons->addWidget(XPBitBtnAnnuler);
    auto* Tout = new QVBoxLayout(this);
    Tout->addLayout(Haut);
    Tout->addLayout(Boutons);
    setTabOrder(XPBitBtnReessayer, XPBitBtnAnnuler);
    resize(323, 128);

    Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, &TFormErreurServeurFenetre::TimerTimer);
    connect(XPBitBtnReessayer, &QPushButton::clicked, this, &TFormErreurServeurFenetre::XPBitBtnReessayerClick);
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormErreurServeurFenetre::ShowModal(const QString& Detail)
{
    LabelPatientez->setToolTip(Detail);
    return exec();
}

void TFormErreurServeurFenetre::showEvent(QShowEvent* Event)
{
    setWindowTitle(Format(QStringLiteral("Problème de connexion (%d)"), {FNbEssai}));
    FTempsRestant = TFormErreurServeur::SecondesAvantNouvelEssai;
    XPBitBtnReessayer->setText(Format(QStringLiteral("Réessayer [%d]"), {FTempsRestant}));
    Timer->start(Intervalle);
    AutoriserFermeture = false;
    QDialog::showEvent(Event);
}

void TFormErreurServeurFenetre::TimerTimer()
{
    --FTempsRestant;
    XPBitBtnReessayer->setText(Format(QStringLiteral("Réessayer [%d]"), {FTempsRestant}));
    if (FTempsRestant <= 0)
        XPBitBtnReessayerClick();
}

void TFormErreurServeurFenetre::XPBitBtnReessayerClick()
{
    ++FNbEssai;
    Timer->stop();
    AutoriserFermeture = true;
    done(TFormErreurServeur::ResultatReessayer);
}

bool TFormErreurServeurFenetre::ConfirmerFermeture()
{
    Timer->stop();
    const bool Oui = QelMessageDlg::Afficher(QStringLiteral("Etes-vous sûr de vouloir fermer l'application ?"),
                                             mtConfirmation, mbYesNo)
        == mrYes;
    if (!Oui)
        Timer->start(Intervalle);
    return Oui;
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
    Event->ignore();
    reject();
}
