#include "ui/app/KitUI.h"

namespace QELKitUI {

void Demarrer()
{
}

void Arreter()
{
}

} // namespace QELKitUI
