/*
 * Picks a monitor, stretches a window over it and reports the placement obtained, using the
 * taskbar height measured by QELInfosFenetre.
 */
#include "ui/forms/MultiEcrans.h"

#include "ui/forms/InfosFenetre.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

QWidget* TQelMultiEcrans::FenetrePrincipale()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) != nullptr && w->isVisible())
            return w;
    return nullptr;
}

TFormMultiEcrans TQelMultiEcrans::GererAffichageMultiEcrans(QWidget* Form)
{
    TFormMultiEcrans resultat;
    if (Form == nullptr)
        return resultat;
    // The search stops at the first window that has a screen; choix records which step succeeded.
    QScreen* ecran = nullptr;
    TDefaultMonitor choix = dmPrimary;
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->screen() != nullptr) {
        ecran = active->screen();
        choix = dmActiveForm;
    } else if (QWidget* principale = FenetrePrincipale(); principale != nullptr && principale->screen() != nullptr) {
        ecran = principale->screen();
        choix = dmMainForm;
    } else
        ecran = QGuiApplication::primaryScreen();
    // Without any screen, Form keeps its geometry and DefaultMonitor stays dmDesktop, yet the
    // placement is still reported as set.
    if (ecran != nullptr) {
        const QRect g = ecran->geometry();
        Form->setGeometry(g.x(), g.y(), g.width(), g.height() - QELInfosFenetre::ObtenirHauteurBarreDeTache());
        resultat.DefaultMonitor = choix;
    }
    resultat.Valorise = true;
    // Read back from Form, since its minimum and maximum sizes can limit what setGeometry was
    // asked for.
    resultat.Left = Form->geometry().x();
    resultat.Top = Form->geometry().y();
    resultat.Width = Form->width();
    resultat.Height = Form->height();
    return resultat;
}
