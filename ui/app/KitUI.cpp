#include "ui/app/KitUI.h"

#include "data/engines/web/FormErreurServeur.h"
#include "foundation/log/QelMessageDlg.h"
#include "ui/dialogs/FormErreurServeurFenetre.h"
#include "ui/dialogs/MessageDlgFenetre.h"
#include "ui/forms/CreerFiches.h"

namespace {
TMessageDlgFenetre MessageDlg;
}

namespace QELKitUI {

void Demarrer()
{
    QelMessageDlg::EnregistrerImplementation(&MessageDlg);
    TFormErreurServeur::EnregistrerFabrique(&TFormErreurServeurFenetre::Creer);
}

void Arreter()
{
    // The windows the factory made go first, while the dialogs they may
    // still use are there.
    LibererCreateurFiches();
    TFormErreurServeur::EnregistrerFabrique({});
    QelMessageDlg::EnregistrerImplementation(nullptr);
}

} // namespace QELKitUI
