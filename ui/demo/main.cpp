// The UI kit's demo program: starts the kit as the console's main does, then
// shows the demo window; the program ends when the window closes.
#include "foundation/process/QELParametre.h"
#include "foundation/files/QelGestionFichier.h"
#include "ui/app/KitUI.h"
#include "ui/demo/FenetreDemo.h"
#include "ui/macro/QELMacro.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QELParametre::Initialiser(app.arguments());
    InitialiserRepertoiresDivers(app.arguments());
    QELKitUI::Demarrer();
    LireFichierMacro();
    int Resultat = 0;
    {
        TFenetreDemo Fenetre;
        QObject::connect(&Fenetre, &QDialog::finished, &app, &QApplication::quit, Qt::QueuedConnection);
        Fenetre.show();
        Resultat = app.exec();
    }
    QELKitUI::Arreter();
    FinaliserRepertoiresDivers();
    QELParametre::Finaliser();
    return Resultat;
}
