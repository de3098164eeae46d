#include "reports/preview/BoutonsPrevisu.h"

#include "ui/theme/DataModuleTheme.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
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
    // A bar's button is clicked, never tabbed to: with the focus the first
    // one would show a frame that reads as pressed.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(22, 22));
    return b;
}

namespace {

class TLegendesBarre : public QObject
{
public:
    TLegendesBarre(QWidget* Barre, const QList<QToolButton*>& Boutons) : QObject(Barre), FBarre(Barre)
    {
        for (QToolButton* b : Boutons)
            FBoutons.append(b);
        Barre->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override
    {
        if (Objet == FBarre && Evenement->type() == QEvent::Resize && !FAdaptation)
            Adapter();
        return false;
    }

private:
    void Styler(Qt::ToolButtonStyle Style)
    {
        for (QToolButton* b : FBoutons)
            if (b)
                b->setToolButtonStyle(Style);
    }

    void Adapter()
    {
        // The width the captions need is measured with them shown: the
        // advanced buttons come and go, so it is not a constant.
        FAdaptation = true;
        Styler(Qt::ToolButtonTextUnderIcon);
        const int necessaire = FBarre->layout() ? FBarre->layout()->sizeHint().width() : 0;
        if (FBarre->width() < necessaire) {
            for (QToolButton* b : FBoutons)
                if (b && b->toolTip().isEmpty())
                    b->setToolTip(b->text().remove(u'&'));
            Styler(Qt::ToolButtonIconOnly);
        }
        FAdaptation = false;
    }

    QWidget* FBarre;
    QList<QPointer<QToolButton>> FBoutons;
    bool FAdaptation = false;
};

} // namespace

void LegendesAdaptables(QWidget* Barre, const QList<QToolButton*>& Boutons)
{
    new TLegendesBarre(Barre, Boutons);
}

} // namespace reports
