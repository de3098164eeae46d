/*
 * Checks the wait window, the step-by-step progress window and the progress bar they both display.
 * The two window components run a task supplied as a callback inside Executer(), and their window
 * exists only during that call, so the window is inspected from within the callback and its
 * absence is checked afterwards. Cancelling relies on clicks queued by the task and handled when
 * the component lets the window process events. Failures differ: the wait component shows the
 * message and raises EAbort to its caller, while the progress component shows it and returns
 * normally. The bar is also tested alone, for its arithmetic and for the colours it paints.
 */
#include "foundation/log/QelAttente.h"
#include "foundation/runtime/Exception.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/tests/OutilsUI.h"
#include "ui/wait/Attente.h"
#include "ui/wait/FeuilleProgression.h"
#include "ui/wait/QELProgressBar.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <gtest/gtest.h>

#include <thread>

using namespace qeltest;

namespace {

// A click as the user makes it: queued, seen when the window processes its
// events.
void CliquerPlusTard(QAbstractButton* Bouton)
{
    QMetaObject::invokeMethod(Bouton, &QAbstractButton::click, Qt::QueuedConnection);
}

// inherits() compares class names along the whole inheritance chain, so derived windows count too.
// A window that still exists but is hidden doesn't count as open.
bool FenetreOuverte(const char* Classe)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(Classe) && w->isVisible())
            return true;
    return false;
}

TEST(Attente, WithoutATaskNothingShows)
{
    TAttente attente;
    attente.Executer();
    EXPECT_EQ(attente.Forme(), nullptr);
    EXPECT_FALSE(attente.ValeurBoutonAnnuler());
    EXPECT_FALSE(FenetreOuverte("TFormAttente"));
}

TEST(Attente, TheTaskRunsBehindTheWindowWithItsTexts)
{
    struct TCas
    {
        int ValeurMax;
        bool Annuler;
    };
    // The two cases are opposites: a maximum of 0 means no bar and here no cancel button, while
    // 100 comes with both.
    for (const TCas c : {TCas{0, false}, TCas{100, true}}) {
        SCOPED_TRACE(c.ValeurMax);
        TAttente attente;
        attente.SetTitre(QStringLiteral("Copie des bulletins"));
        attente.SetTexte(QStringLiteral("Copie en cours..."));
        attente.SetValeurMax(c.ValeurMax);
        attente.SetAfficherBoutonAnnuler(c.Annuler);
        // Proves that the callback ran and saw a visible window. Without it, a task that is never
        // called would skip every check inside it and the test would still pass.
        bool vu = false;
        attente.SurTraitement = [&](TAttente* Sender) {
            TFormAttente* forme = Sender->Forme();
            // In a lambda, a failed ASSERT leaves only the lambda; vu then stays false and the
            // check after Executer() reports it as well.
            ASSERT_NE(forme, nullptr);
            vu = forme->isVisible();
            EXPECT_EQ(forme->windowTitle(), QStringLiteral("Copie des bulletins"));
            EXPECT_EQ(forme->LabelAttente->text(), QStringLiteral("Copie en cours..."));
            EXPECT_EQ(forme->QelProgressBar->isVisible(), c.ValeurMax > 0);
            EXPECT_EQ(forme->PanelBoutonAnnuler->isVisible(), c.Annuler);
            // Changes made during the task must reach the open window at once, not just the next
            // run.
            Sender->SetTexte(QStringLiteral("Presque fini"));
            EXPECT_EQ(forme->LabelAttente->text(), QStringLiteral("Presque fini"));
            Sender->SetValeurMax(0);
            EXPECT_FALSE(forme->QelProgressBar->isVisible());
        };
        attente.Executer();
        EXPECT_TRUE(vu);
        EXPECT_EQ(attente.Forme(), nullptr);
        EXPECT_FALSE(FenetreOuverte("TFormAttente"));
    }
}

TEST(Attente, AFailingTaskIsShownOnceThenRaisesTheSilentAbort)
{
    qeltest::MessagesCaptures messages(mrOk);
    TAttente attente;
    attente.SurTraitement = [](TAttente*) { throw EConvertError(QStringLiteral("Montant \"x\" incorrect")); };
    // The caller doesn't get the conversion error itself: it has already been shown, so the silent
    // EAbort stops the caller without a second message.
    EXPECT_THROW(attente.Executer(), EAbort);
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Montant \"x\" incorrect"));
    EXPECT_EQ(messages.Details[0].Type, mtError);
    EXPECT_EQ(messages.Details[0].Boutons, TMsgDlgButtons(mbOK));
    EXPECT_FALSE(FenetreOuverte("TFormAttente"));

    // A silent abort in the task is not shown, and still stops the caller.
    attente.SurTraitement = [](TAttente*) { throw EAbort(); };
    // The same component is run again after a failure, so the first exception must not leave it in
    // a state that blocks the next run. The message count stays at 1 from the first part.
    EXPECT_THROW(attente.Executer(), EAbort);
    EXPECT_EQ(messages.Messages.size(), 1);
}

TEST(Attente, ATaskCallingItsOwnComponentIsRefused)
{
    qeltest::MessagesCaptures messages(mrOk);
    TAttente attente;
    attente.setObjectName(QStringLiteral("AttenteCopie"));
    QString refus;
    attente.SurTraitement = [&](TAttente* Sender) {
        // The refusal is caught inside the task, so the outer run ends normally and no message is
        // shown. Left uncaught, it would be handled like any other failure of the task.
        try {
            Sender->Executer();
        } catch (const Exception& E) {
            refus = E.Message();
        }
    };
    attente.Executer();
    EXPECT_EQ(refus, QStringLiteral("TAttente.Executer() : AttenteCopie s'appelle lui-même"));
    EXPECT_TRUE(messages.Messages.isEmpty());
}

TEST(Attente, TheTaskSeesTheCancelButtonAndStopsItself)
{
    TAttente attente;
    attente.SetValeurMax(1000);
    attente.SetAfficherBoutonAnnuler(true);
    int dernier = 0;
    attente.SurTraitement = [&](TAttente* Sender) {
        // The bound of 1000 ends the loop even if cancelling stops working; dernier would then be
        // 1000 instead of 2.
        for (int i = 1; i <= 1000 && !Sender->ValeurBoutonAnnuler(); ++i) {
            dernier = i;
            // The click is queued during step 2 and handled by SetPosition(2) just below. The loop
            // condition then sees the cancel before step 3 starts, so dernier stays at 2.
            if (i == 2)
                CliquerPlusTard(Sender->Forme()->XPBitBtnAnnuler);
            Sender->SetPosition(i); // lets the window see the click
        }
    };
    attente.Executer();
    EXPECT_EQ(dernier, 2);
    EXPECT_FALSE(attente.ValeurBoutonAnnuler()); // no window any more
}

TEST(Attente, LowerLayersReachTheWindowThroughTheirInterface)
{
    TAttenteFenetre fenetre;
    // The registration is global while fenetre is local to this test. The previous implementation
    // is put back at the end so that later callers don't reach a destroyed object.
    IQelAttente* precedente = QelAttente::Implementation();
    QelAttente::EnregistrerImplementation(&fenetre);
    qeltest::MessagesCaptures messages(mrOk);
    QString titre;
    int maximum = -1;
    QelAttente::Executer({.Titre = QStringLiteral("Copie"), .ValeurMax = 3}, [&](IProgressionAttente& p) {
        // The progress interface gives no access to the window, so it is looked up among the
        // top-level widgets while the task runs.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFormAttente*>(w); f != nullptr && f->isVisible()) {
                titre = f->windowTitle();
                maximum = f->QelProgressBar->Max();
            }
        p.Avancer();
        EXPECT_EQ(p.Position(), 1);
    });
    EXPECT_EQ(titre, QStringLiteral("Copie"));
    EXPECT_EQ(maximum, 3);
    EXPECT_THROW(QelAttente::Executer({}, [](IProgressionAttente&) { throw Exception(QStringLiteral("Échec")); }),
                 EAbort);
    EXPECT_EQ(messages.Messages.size(), 1);

    // A worker thread gets no window and the failure as it was raised.
    bool fenetreSurFil = true;
    bool convertError = false;
    std::thread fil([&] {
        try {
            QelAttente::Executer({}, [&](IProgressionAttente&) {
                fenetreSurFil = FenetreOuverte("TFormAttente");
                throw EConvertError(QStringLiteral("x"));
            });
        } catch (const EConvertError&) {
            // The exception has to be caught inside the thread: one that leaves a thread function
            // ends the whole program.
            convertError = true;
        }
    });
    // The flags belong to this function and are read only after the join, when the worker can no
    // longer write them.
    fil.join();
    EXPECT_FALSE(fenetreSurFil);
    EXPECT_TRUE(convertError);
    QelAttente::EnregistrerImplementation(precedente);
}

TEST(FeuilleProgression, CountsToItsMaximumOrStopsOnCancel)
{
    struct TCas
    {
        const char* Nom;
        // Steps are numbered from 1, so 0 never equals the current value and switches the cancel
        // or the failure off.
        int AnnulerApres; // 0: never
        int EchecA;       // 0: never
        int Pas;
        int Messages;
    };
    const TCas cas[] = {
        {"to the end", 0, 0, 5, 0},
        {"cancelled after the second step", 2, 0, 2, 0},
        {"failing third step", 0, 3, 3, 1},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        qeltest::MessagesCaptures messages(mrOk);
        TFeuilleProgression feuille;
        feuille.SetValeurMaxi(5);
        feuille.SetBoutonAnnuler(true);
        feuille.SetTexte(QStringLiteral("Calcul des bulletins"));
        QList<int> valeurs;
        // The value is recorded before anything can go wrong, so a failing step is counted: the
        // third case gives 1, 2, 3 and one message. In the second case the click queued in step 2
        // is seen before step 3, which gives 1, 2 and no message.
        feuille.SurIncrementationValeur = [&](TFeuilleProgression* Sender) {
            valeurs << Sender->Valeur();
            EXPECT_EQ(Sender->Forme()->QelProgressBar->Position(), Sender->Valeur());
            EXPECT_EQ(Sender->Forme()->LabelInfos->text(), QStringLiteral("Calcul des bulletins"));
            if (Sender->Valeur() == c.AnnulerApres)
                CliquerPlusTard(Sender->Forme()->BitBtnAnnuler);
            if (Sender->Valeur() == c.EchecA)
                throw Exception(QStringLiteral("Bulletin 3 introuvable"));
        };
        feuille.Executer();
        EXPECT_EQ(valeurs.size(), c.Pas);
        // value(0) returns 0 for an empty list, so a run without steps fails here cleanly instead
        // of reading out of range.
        EXPECT_EQ(valeurs.value(0), 1);
        // Only the button sets this: a run stopped by a failing step is not reported as cancelled.
        EXPECT_EQ(feuille.Annule(), c.AnnulerApres != 0);
        EXPECT_EQ(messages.Messages.size(), c.Messages);
        EXPECT_EQ(feuille.Forme(), nullptr);
        EXPECT_FALSE(FenetreOuverte("TFormProgression"));
    }

    // No maximum: no window, no step.
    TFeuilleProgression vide;
    int pas = 0;
    vide.SurIncrementationValeur = [&](TFeuilleProgression*) { ++pas; };
    vide.Executer();
    EXPECT_EQ(pas, 0);
}

TEST(QELProgressBar, PositionPercentageAndSteps)
{
    TQELProgressBar barre;
    EXPECT_EQ(barre.size(), QSize(128, 18));
    barre.SetMax(200);
    barre.SetPosition(50);
    EXPECT_EQ(barre.TexteAffiche(), QStringLiteral("25%"));
    barre.SetPosition(1);
    EXPECT_EQ(barre.TexteAffiche(), QStringLiteral("1%")); // 0.5 rounds up
    barre.SetPosition(500);
    // Positions are clamped to the range: 500 becomes the maximum of 200, and further down -3
    // becomes 0.
    EXPECT_EQ(barre.Position(), 200);
    barre.StepUp();
    // Stepping up from the maximum wraps round to the start, while stepping down from 0 stays
    // there.
    EXPECT_EQ(barre.Position(), 0);
    barre.StepDown();
    EXPECT_EQ(barre.Position(), 0);
    barre.SetPosition(-3);
    EXPECT_EQ(barre.Position(), 0);
    barre.SetTexte(QStringLiteral("Envoi"));
    EXPECT_EQ(barre.TexteAffiche(), QStringLiteral("Envoi"));
    barre.SetTexte({});
    barre.SetAfficherPourcentage(false);
    // With neither a text nor the percentage to display, the bar shows an empty string.
    EXPECT_EQ(barre.TexteAffiche(), QString());
    barre.SetMin(-10);
    barre.SetPosition(100);
    // Position 100 lies about halfway between -10 and 200, yet a negative minimum is expected to
    // give an empty bar.
    EXPECT_EQ(barre.Fraction(), 0.0);
    barre.SetMin(200);
    // Minimum and maximum are now both 200, an empty range; the result must be 0 and not a
    // division by zero.
    EXPECT_EQ(barre.Fraction(), 0.0);
}

TEST(QELProgressBar, TextIsWhiteOverTheFilledPartOnly)
{
    TQELProgressBar barre;
    barre.resize(300, 24);
    barre.SetTexte(QStringLiteral("MMMMMMMMMMMMMMMM"));
    barre.SetPosition(50);
    const QList<TQELProgressBar::TCaractere> caracteres = barre.DisposerTexte(barre.rect(), 150);
    // Stops here on a wrong count, because first() and last() below must not be called on an empty
    // list.
    ASSERT_EQ(caracteres.size(), 16);
    // A letter has a single colour, chosen by its middle: one 16 pixels wide at x = 140 has its
    // middle at 148 and is white, while at x = 144 the middle is 152 and it is dark.
    for (const auto& c : caracteres)
        EXPECT_EQ(c.Blanc, c.X + barre.fontMetrics().horizontalAdvance(c.Texte) / 2 < 150) << c.X;
    EXPECT_TRUE(caracteres.first().Blanc);
    EXPECT_FALSE(caracteres.last().Blanc);

    // Painted: dark text pixels only right of the fill, white ones on it.
    const QImage image = barre.grab().toImage();
    int sombresRemplis = 0, blancsRemplis = 0, sombresVides = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor p = image.pixelColor(x, y);
            const bool sombre = p.lightness() < 60;
            // Columns 148 to 152 belong to neither side, which keeps the edge of the fill at 150
            // out of the counts. The outer rows and columns are left out too, so that the frame
            // isn't taken for text.
            const bool rempli = x < 148;
            if (rempli && x > 2 && y > 2 && y < image.height() - 3) {
                sombresRemplis += sombre;
                blancsRemplis += p.lightness() > 240;
            } else if (x > 152)
                sombresVides += sombre && y > 2 && y < image.height() - 3;
        }
    EXPECT_EQ(sombresRemplis, 0);
    // The exact number of pixels depends on the font, so a low threshold only proves that text was
    // really painted on each side.
    EXPECT_GT(blancsRemplis, 20);
    EXPECT_GT(sombresVides, 20);
}

} // namespace
