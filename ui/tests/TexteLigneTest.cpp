/*
 * Checks that DefinirTexteLigne cannot be told apart from QLineEdit::setText by its result. Two
 * edits are brought to the same state, one receives the text through the helper and the other
 * through setText, and snapshots of both are compared.
 */
#include "ui/controls/TexteLigne.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What setText leaves behind, as a user and the program see it.
struct TEtat
{
    QString Texte;
    bool Modifie;
    bool Annulable;
    bool Retablissable;
    bool Selection;
    int Curseur;
    bool operator==(const TEtat&) const = default;
};

// Records only whether a selection exists, not its range.
TEtat Etat(const QLineEdit& E)
{
    return {E.text(), E.isModified(), E.isUndoAvailable(), E.isRedoAvailable(), E.hasSelectedText(),
            E.cursorPosition()};
}

// Whatever state the edit is in, setting a text through the helper leaves
// the edit as setText does.
TEST(TexteLigne, LeavesTheEditAsSetTextDoes)
{
    struct TCas
    {
        const char* Nom;
        std::function<void(QLineEdit&)> Preparer;
        const char* Texte;
    };
    const TCas cas[] = {
        {"même texte", [](QLineEdit&) {}, "abc"},
        {"autre texte", [](QLineEdit&) {}, "abd"},
        {"texte vidé", [](QLineEdit&) {}, ""},
        {"modifié", [](QLineEdit& E) { E.setModified(true); }, "abc"},
        {"sélection", [](QLineEdit& E) { E.setSelection(0, 2); }, "abc"},
        {"curseur au début", [](QLineEdit& E) { E.setCursorPosition(0); }, "abc"},
        {"frappe annulable",
         [](QLineEdit& E) {
             // Typing and erasing a letter leaves "abc" with undo steps behind it. Clearing the
             // modified flag then makes that history the only difference from an untouched edit.
             E.insert(QStringLiteral("d"));
             E.backspace();
             E.setModified(false);
         },
         "abc"},
        {"frappe annulée",
         [](QLineEdit& E) {
             // Here the undone letter leaves a redo step instead.
             E.insert(QStringLiteral("d"));
             E.undo();
             E.setModified(false);
         },
         "abc"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QLineEdit aide, temoin;
        for (QLineEdit* e : {&aide, &temoin}) {
            e->setText(QStringLiteral("abc"));
            c.Preparer(*e);
        }
        // Unequal starting states would make the comparison below meaningless, so the test stops
        // here.
        ASSERT_EQ(Etat(aide), Etat(temoin));
        DefinirTexteLigne(aide, QString::fromUtf8(c.Texte));
        temoin.setText(QString::fromUtf8(c.Texte));
        EXPECT_EQ(Etat(aide), Etat(temoin));
        EXPECT_EQ(aide.text(), QString::fromUtf8(c.Texte));
        // Checked on its own because setText clears the undo history, even when the text is
        // unchanged.
        EXPECT_FALSE(aide.isUndoAvailable());
    }
}

} // namespace
