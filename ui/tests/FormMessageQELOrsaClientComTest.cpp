/*
 * Checks what the connection error window shows, what its detail button opens, and that it stays
 * away during macro playback. Afficher blocks on a modal window, so LireEtFermer is queued before
 * it and runs inside that window's event loop, filling a TVu and pressing OK to let the call
 * return.
 */
#include "ui/fiches/FormMessageQELOrsaClientCom.h"

#include "ui/forms/CreerFiches.h"
#include "ui/macro/QELMacro.h"
#include "ui/tests/OutilsUI.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

struct TVu
{
    QString Titre;
    QString Entete;
    bool DetailActif = false;
    QString Detail;
    bool Vu = false;
};

// Once the error window is up: what it shows, then Détail, then OK.
void LireEtFermer(TVu& Vu, qeltest::MessagesCaptures& Messages)
{
    // Held by a shared pointer that the lambda also captures, so it can queue itself again after
    // this function has returned. Vu and Messages are held by reference and must outlive the modal
    // call.
    auto lire = std::make_shared<std::function<void()>>();
    *lire = [&Vu, &Messages, lire] {
        auto* f = qobject_cast<TFormMessageQELOrsaClientCom*>(QApplication::activeModalWidget());
        if (f == nullptr) {
            QTimer::singleShot(5, *lire);
            return;
        }
        Vu.Vu = true;
        Vu.Titre = f->windowTitle();
        Vu.Entete = f->StaticTextMessage->text();
        Vu.DetailActif = f->XPBitBtnDetail->isEnabled();
        // Counted before the click, so only a message raised by the detail button is read.
        const qsizetype avant = Messages.Messages.size();
        if (Vu.DetailActif)
            f->XPBitBtnDetail->click();
        if (Messages.Messages.size() > avant) {
            Vu.Detail = Messages.Messages.last();
            EXPECT_EQ(Messages.Details.last().Type, mtError);
            EXPECT_EQ(Messages.Details.last().Boutons, TMsgDlgButtons(mbOK));
        }
        f->XPBitBtnOK->click();
    };
    QTimer::singleShot(0, *lire);
}

TEST(FormMessageQELOrsaClientCom, DetailIsTheFullMessageElseTheShortOne)
{
    DossierProcessus();
    qeltest::MessagesCaptures messages(mrOk);
    // The full text is shown trimmed. If it is blank the short one takes its place, so " court\t"
    // gives "court"; if both are blank the button is disabled and Detail stays empty.
    const struct
    {
        const char* Court;
        const char* Complet;
        bool Actif;
        const char* Detail;
    } cas[] = {
        {"court", "  complet\r\n ligne 2 \r\n", true, "complet\r\n ligne 2"},
        {" court\t", " \t\r\n ", true, "court"},
        {"", "", false, ""},
        {"  ", "", false, ""},
    };
    for (const auto& c : cas) {
        TVu vu;
        LireEtFermer(vu, messages);
        TFormMessageQELOrsaClientCom::Afficher(QStringLiteral("Echec de la connexion"), QString::fromUtf8(c.Court),
                                               QString::fromUtf8(c.Complet));
        ASSERT_TRUE(vu.Vu);
        EXPECT_EQ(vu.Titre, QStringLiteral("Erreur"));
        EXPECT_EQ(vu.Entete, QStringLiteral("Echec de la connexion"));
        EXPECT_EQ(vu.DetailActif, c.Actif) << c.Complet;
        EXPECT_EQ(vu.Detail, QString::fromUtf8(c.Detail));
    }
    // The window goes with the kit, before the application.
    LibererCreateurFiches();
}

TEST(FormMessageQELOrsaClientCom, NothingDuringMacroPlayback)
{
    DossierProcessus();
    EtatMacro().LignesMacro = QStringList{QStringLiteral("#AUTRE")};
    EtatMacro().LigneMacro = 0;
    // Stops here if playback is not on, since the call below would then wait for a user.
    ASSERT_TRUE(MacroEnCours());
    // Would block on a modal window if one were shown.
    TFormMessageQELOrsaClientCom::Afficher(QStringLiteral("Echec"), QStringLiteral("court"), QString());
    // Looks at visibility, as a hidden window left from earlier does no harm.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFormMessageQELOrsaClientCom*>(w) != nullptr && w->isVisible());
    // Ends playback for the tests that follow.
    EtatMacro().LignesMacro.reset();
}

} // namespace
