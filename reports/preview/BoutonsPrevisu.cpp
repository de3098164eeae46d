#include "reports/preview/BoutonsPrevisu.h"

#include "ui/theme/DataModuleTheme.h"

#include <QToolButton>

namespace reports {

QToolButton* BoutonOutil(QWidget* Parent, const QString& Nom, const QString& Icone, const QString& Bulle)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Nom);
    if (!Icone.isEmpty())
        b->setIcon(TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection().Icone(Icone));
    b->setToolTip(Bulle);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    return b;
}

} // namespace reports
