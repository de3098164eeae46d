#pragma once
// How the preview opens a state's comment document in the rich-text
// editor. The editor registers its implementation at start-up; until one
// is registered the preview's comment button stays disabled and Editer
// answers "not modified" without showing anything. Nothing registers
// itself.

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

// The font a style file gives the comment zones: the whole text takes it.
struct TPoliceCommentaire
{
    QString Nom;
    double Points = 0;
    QColor Couleur;
};

class IEditeurCommentaires
{
public:
    virtual ~IEditeurCommentaires() = default;
    // Shows the document modally, tools menu kept, the caret at the start;
    // true when the user saved a modification. Failures are raised.
    virtual bool Editer(const QString& Document, const std::optional<TPoliceCommentaire>& Police, QWidget* Parent) = 0;
};

class EditeurCommentaires
{
public:
    EditeurCommentaires() = delete;

    // The editor's implementation (nullptr removes it); the caller stays
    // its owner.
    static void Enregistrer(IEditeurCommentaires* Implementation);
    static bool Disponible();
    // False, nothing shown, without an implementation.
    static bool Editer(const QString& Document, const std::optional<TPoliceCommentaire>& Police, QWidget* Parent);
};
