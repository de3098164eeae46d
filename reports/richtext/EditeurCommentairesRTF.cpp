/*
 * Runs the rich-text editor modally on one file and reports whether a change was saved.
 */
#include "reports/richtext/EditeurCommentairesRTF.h"

#include "reports/richtext/FormEditeurRTFEtendu.h"
#include "reports/richtext/RichTextEdit.h"
#include "reports/richtext/TexteRiche.h"

bool TEditeurCommentairesRTF::Editer(const QString& Document, const std::optional<TPoliceCommentaire>& Police,
                                     QWidget* Parent)
{
    TFormEditeurRTFEtendu editeur(Parent);
    editeur.SetSupprimerMenuOutils(false);
    editeur.SetDocument(Document);
    if (Police) {
        // Applied before exec, because showing the window takes the reference text: the font alone
        // does not then count as a modification.
        TTexteRiche::AppliquerPolice(*editeur.RichText()->document(), Police->Nom, Police->Points, Police->Couleur);
        editeur.RichText()->moveCursor(QTextCursor::Start);
    }
    editeur.setWindowState(editeur.windowState() | Qt::WindowMaximized);
    editeur.exec();
    return editeur.DocModifie();
}
