// The UI kit's demo program: starts as the console's main does, then shows
// the demo window; the program ends when the window closes. "/QUITTER" ends
// it right after start-up (to check start-up alone).
#include "foundation/process/QELParametre.h"
#include "ui/app/Demarrage.h"
#include "ui/app/KitUI.h"
#include "ui/demo/FenetreDemo.h"
#include "ui/demo/Galerie.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int resultat = QELDemarrage::DemarrerApplication(app.arguments());
    if (resultat == 0 && !QELParametre::Existe(QStringLiteral("/QUITTER"))) {
        QELKitUI::Demarrer();
        // "--galerie <dossier>": the kit's gallery, light and dark, as PNG
        // files in that folder (scripts/screenshots).
        const QStringList arguments = QCoreApplication::arguments();
        const qsizetype galerie = arguments.indexOf(QStringLiteral("--galerie"));
        if (galerie > 0 && galerie + 1 < arguments.size()) {
            TGalerie::AjouterPagesDuKit();
            resultat = TGalerie::Rendre(arguments[galerie + 1]).isEmpty() ? 1 : 0;
        } else {
            TFenetreDemo fenetre;
            QObject::connect(&fenetre, &QDialog::finished, &app, &QApplication::quit, Qt::QueuedConnection);
            fenetre.show();
            // Macro playback starts on activation, which no window manager
            // gives on a bare X server.
            fenetre.activateWindow();
            resultat = app.exec();
        }
        QELKitUI::Arreter();
    }
    QELDemarrage::TerminerApplication();
    return resultat;
}
