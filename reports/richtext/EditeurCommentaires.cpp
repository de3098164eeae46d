/*
 * Passes comment editing on to a registered editor through one pointer shared by the whole
 * program, so that callers need not depend on the editor's window.
 */
#include "reports/richtext/EditeurCommentaires.h"

namespace {

IEditeurCommentaires* Editeur = nullptr;

} // namespace

void EditeurCommentaires::Enregistrer(IEditeurCommentaires* Implementation)
{
    Editeur = Implementation;
}

bool EditeurCommentaires::Disponible()
{
    return Editeur != nullptr;
}

bool EditeurCommentaires::Editer(const QString& Document, const std::optional<TPoliceCommentaire>& Police,
                                 QWidget* Parent)
{
    return Editeur ? Editeur->Editer(Document, Police, Parent) : false;
}
