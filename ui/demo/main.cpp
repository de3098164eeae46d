// The UI kit's demo program: starts as the console's main does, then shows
// the demo window; the program ends when the window closes. "/QUITTER" ends
// it right after start-up (to check start-up alone).
#include "foundation/process/QELParametre.h"
#include "ui/app/Demarrage.h"
#include "ui/app/KitUI.h"
#include "ui/demo/FenetreDemo.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int Resultat = QELDemarrage::DemarrerApplication(app.arguments());
    if (Resultat == 0 && !QELParametre::Existe(QStringLiteral("/QUITTER"))) {
        QELKitUI::Demarrer();
        {
            TFenetreDemo Fenetre;
            QObject::connect(&Fenetre, &QDialog::finished, &app, &QApplication::quit, Qt::QueuedConnection);
            Fenetre.show();
            Resultat = app.exec();
        }
        QELKitUI::Arreter();
    }
    QELDemarrage::TerminerApplication();
    return Resultat;
}
