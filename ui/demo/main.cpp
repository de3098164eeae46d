// The UI kit's demo program: starts the kit as the console's main does, then
// shows the demo window; the program ends when the window closes.
#include "ui/app/KitUI.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QELKitUI::Demarrer();
    int Resultat = 0;
    {
        QDialog Fenetre;
        Fenetre.setWindowTitle(QStringLiteral("Démonstration du kit"));
        Fenetre.show();
        Resultat = app.exec();
    }
    QELKitUI::Arreter();
    return Resultat;
}
