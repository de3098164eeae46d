#pragma once
// Start-up and shutdown of the desktop UI kit, called in this order by main:
// Demarrer registers the kit's Qt implementations behind the interfaces the
// lower layers declare (message dialog, retry form, wait form...); Arreter
// removes them, so that nothing the kit owns is called after it is gone.

namespace QELKitUI {

void Demarrer();
void Arreter();

} // namespace QELKitUI
