#include "ui/grids/ClavierGrille.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

// QWidget::focusNextPrevChild is protected; a pointer to it formed through
// a class of our own may be applied to any widget.
struct TAccesFocus : QWidget
{
    static bool Suivant(QWidget* Controle, bool Avant)
    {
        return (Controle->*(&TAccesFocus::focusNextPrevChild))(Avant);
    }
};

class TClavierGrille : public QObject
{
public:
    TClavierGrille(QAbstractItemView* Grille, TOptionsClavierGrille Options)
        : QObject(Grille), FGrille(Grille), FOptions(Options)
    { }

    bool eventFilter(QObject* Objet, QEvent* Evenement) override
    {
        if (Objet != FGrille || Evenement->type() != QEvent::KeyPress)
            return false;
        auto* touche = static_cast<QKeyEvent*>(Evenement);
        const Qt::KeyboardModifiers mods = touche->modifiers() & ~Qt::KeypadModifier;
        const int cle = touche->key();
        if ((cle == Qt::Key_Tab || cle == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
            ClavierGrille::Quitter(FGrille, cle == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return true;
        }
        const QModelIndex courant = FGrille->currentIndex();
        // The grid itself has the key: no editor is open on it.
        if (FOptions.EntreeOuvre && (cle == Qt::Key_Return || cle == Qt::Key_Enter) && mods == Qt::NoModifier
            && courant.isValid()) {
            emit FGrille->doubleClicked(courant);
            return true;
        }
        // The menu key itself comes from the platform as a context menu
        // event at the current cell already.
        if (cle == Qt::Key_F10 && mods == Qt::ShiftModifier) {
            if (FGrille->contextMenuPolicy() != Qt::CustomContextMenu || !courant.isValid())
                return false;
            FGrille->scrollTo(courant);
            emit FGrille->customContextMenuRequested(FGrille->visualRect(courant).center());
            return true;
        }
        return false;
    }

private:
    QAbstractItemView* FGrille;
    TOptionsClavierGrille FOptions;
};

} // namespace

namespace ClavierGrille {

void Installer(QAbstractItemView* Grille, TOptionsClavierGrille Options)
{
    // Tab walks the cells only in an editor: the delegate's editor moves on
    // by itself whatever this says.
    if (Options.TabQuitte)
        Grille->setTabKeyNavigation(false);
    Grille->installEventFilter(new TClavierGrille(Grille, Options));
}

void Quitter(QAbstractItemView* Grille, bool Suivant)
{
    // Without its Tab navigation the view hands the focus on as any widget.
    const bool navigation = Grille->tabKeyNavigation();
    Grille->setTabKeyNavigation(false);
    TAccesFocus::Suivant(Grille, Suivant);
    Grille->setTabKeyNavigation(navigation);
}

} // namespace ClavierGrille
