#include "ui/forms/MultiEcrans.h"

#include "ui/forms/InfosFenetre.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

QWidget* TQelMultiEcrans::FenetrePrincipale()
{
    for (QWidget* W : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(W) != nullptr && W->isVisible())
            return W;
    return nullptr;
}

TFormMultiEcrans TQelMultiEcrans::GererAffichageMultiEcrans(QWidget* Form)
{
    TFormMultiEcrans Resultat;
    if (Form == nullptr)
        return Resultat;
    QScreen* Ecran = nullptr;
    TDefaultMonitor Choix = dmPrimary;
    if (QWidget* Active = QApplication::activeWindow(); Active != nullptr && Active->screen() != nullptr) {
        Ecran = Active->screen();
        Choix = dmActiveForm;
    } else if (QWidget* Principale = FenetrePrincipale(); Principale != nullptr && Principale->screen() != nullptr) {
        Ecran = Principale->screen();
        Choix = dmMainForm;
    } else
        Ecran = QGuiApplication::primaryScreen();
    if (Ecran != nullptr) {
        const QRect G = Ecran->geometry();
        Form->setGeometry(G.x(), G.y(), G.width(), G.height() - QELInfosFenetre::ObtenirHauteurBarreDeTache());
        Resultat.DefaultMonitor = Choix;
    }
    Resultat.Valorise = true;
    Resultat.Left = Form->geometry().x();
    Resultat.Top = Form->geometry().y();
    Resultat.Width = Form->width();
    Resultat.Height = Form->height();
    return Resultat;
}
