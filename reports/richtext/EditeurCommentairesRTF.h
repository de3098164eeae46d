#pragma once
// The preview's comment editor: the rich-text editor on the comment file,
// its tools menu kept, maximised, the style file's font over the whole text
// when the state has one. Registered by main (EditeurCommentaires).

#include "reports/richtext/EditeurCommentaires.h"

class TEditeurCommentairesRTF : public IEditeurCommentaires
{
public:
    bool Editer(const QString& Document, const std::optional<TPoliceCommentaire>& Police, QWidget* Parent) override;
};
