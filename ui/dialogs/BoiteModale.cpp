/*
 * Runs a dialog modally, lending it a window as parent for the length of the call.
 */
#include "ui/dialogs/BoiteModale.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

namespace BoiteModale {

QWidget* FenetreActive()
{
    if (QWidget* modale = QApplication::activeModalWidget())
        return modale;
    return QApplication::activeWindow();
}

int Executer(QDialog& Boite, QWidget* Parent)
{
    QWidget* parent = Parent != nullptr ? Parent->window() : FenetreActive();
    const bool adopte = Boite.parentWidget() == nullptr && parent != nullptr && parent != &Boite;
    // setParent resets the flags, so they are passed again; without Qt::Dialog the box would be
    // drawn inside its parent.
    if (adopte)
        Boite.setParent(parent, Boite.windowFlags() | Qt::Dialog);
    if (Boite.parentWidget() != nullptr)
        Boite.setWindowModality(Qt::WindowModal);
    // The box may be destroyed while it runs; the guard then leaves it alone.
    QPointer<QDialog> boite(&Boite);
    const auto rendre = qScopeGuard([&] {
        if (adopte && boite)
            boite->setParent(nullptr, boite->windowFlags() | Qt::Dialog);
    });
    return Boite.exec();
}

} // namespace BoiteModale
