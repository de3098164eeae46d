/*
 * Fits a caller's handlers, icons and hints onto the preview window's five spare buttons, matching
 * each by rank.
 */
#include "reports/preview/GestionBoutonPrevGen.h"

#include "foundation/runtime/SysUtils.h"
#include "reports/preview/FormPrevisuGen.h"

#include <QToolButton>

namespace reports {

void TGestionBoutonPrevGen::AffilierPrev(TFormPrevisuGen& FormPrevisu) const
{
    for (int i = 1; i <= 5; ++i) {
        const size_t n = size_t(i - 1);
        FormPrevisu.EBoutons(i, bool(SurClickBouton[n]));
        QToolButton* bouton = FormPrevisu.ToolButtonUtil(i);
        // Earlier click connections are dropped first, so affiliating the same window again does
        // not run a handler twice per click.
        QObject::disconnect(bouton, &QToolButton::clicked, nullptr, nullptr);
        if (SurClickBouton[n])
            QObject::connect(bouton, &QToolButton::clicked, bouton, [f = SurClickBouton[n]] { f(); });
        if (n < size_t(Images.size()))
            bouton->setIcon(Images.at(qsizetype(n)));
        bouton->setToolTip(Trim(HintBouton[n]).isEmpty() ? QString() : HintBouton[n]);
    }
}

} // namespace reports
