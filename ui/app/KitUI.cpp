#include "ui/app/KitUI.h"

#include "data/engines/web/FormErreurServeur.h"
#include "foundation/log/QelAttente.h"
#include "foundation/log/QelMessageDlg.h"
#include "ui/dialogs/FormErreurServeurFenetre.h"
#include "ui/dialogs/MessageDlgFenetre.h"
#include "ui/forms/CreerFiches.h"
#include "ui/wait/Attente.h"

namespace {
TMessageDlgFenetre MessageDlg;
TAttenteFenetre Attente;
}

namespace QELKitUI {

void Demarrer()
{
    QelMessageDlg::EnregistrerImplementation(&MessageDlg);
    TFormErreurServeur::EnregistrerFabrique(&TFormErreurServeurFenetre::Creer);
    QelAttente::EnregistrerImplementation(&Attente);
}

void Arreter()
{
    // The windows the factory made go first, while the dialogs they may
    // still use are there.
    LibererCreateurFiches();
    QelAttente::EnregistrerImplementation(nullptr);
    TFormErreurServeur::EnregistrerFabrique({});
    QelMessageDlg::EnregistrerImplementation(nullptr);
}

} // namespace QELKitUI
