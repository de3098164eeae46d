/*
 * Checks how message boxes are answered: by a line of the macro, by the user, or with no box at
 * all when the call comes from a worker thread. Calls go through QelMessageDlg, with which the
 * fixture registers its own dialogue object, while the macro lines and position are shared state
 * that Macro() sets. Where a real box opens, RepondreAvec() must be called first, since Afficher()
 * returns only once the box is answered. Boxes are also built directly with CreerBoite() to read
 * their captions and buttons.
 */
#include "ui/dialogs/MessageDlgFenetre.h"

#include "data/engines/web/QELMoteurWebService.h"
#include "foundation/log/QELLog.h"
#include "ui/macro/QELMacro.h"
#include "ui/tests/OutilsUI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace qeltest;

namespace {

class MessageDlgFenetre : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DossierProcessus();
        TMessageDlgFenetre::DefinirDureeApercu(0);
        QelMessageDlg::EnregistrerImplementation(&Dialogue);
    }
    void TearDown() override
    {
        // Dialogue is a member of the fixture and dies with it, so the registration is undone
        // before its address goes stale.
        QelMessageDlg::EnregistrerImplementation(nullptr);
        LibererMacro();
    }
    static void Macro(const QStringList& Lignes)
    {
        EtatMacro().LignesMacro = Lignes;
        EtatMacro().LigneMacro = 0;
    }
    // Clicks the button of that text in the next modal box, and remembers
    // what the box showed.
    void RepondreAvec(const QString& TexteBouton)
    {
        // The box blocks its caller in a loop of its own, so the answer comes from a timer that
        // fires inside that loop: every 10 ms it looks for a modal QMessageBox, and a tick that
        // finds none does nothing.
        auto* minuterie = new QTimer(qApp);
        QObject::connect(minuterie, &QTimer::timeout, [this, minuterie, TexteBouton] {
            auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (boite == nullptr)
                return;
            // Stopped before the click so that one call answers one box, and deleted later because
            // this code runs from the timer's own signal.
            minuterie->stop();
            minuterie->deleteLater();
            // Title and text are copied before the click, which ends the box. Captions are
            // compared as stored, ampersand included: "&Oui", not "Oui".
            Vue.Titre = boite->windowTitle();
            Vue.Texte = boite->text();
            for (QAbstractButton* b : boite->buttons())
                if (b->text() == TexteBouton)
                    b->click();
        });
        minuterie->start(10);
    }

    TMessageDlgFenetre Dialogue;
    struct
    {
        QString Titre;
        QString Texte;
    } Vue;
};

TEST_F(MessageDlgFenetre, MacroLinesAnswerQuestions)
{
    struct TCas
    {
        const char* Nom;
        const char* Ligne;
        TMsgDlgButtons Boutons;
        quint16 Defaut;
        int Attendu;
        bool Consommee;
    };
    // No user answer is prepared, so each case must be settled without a box. An OK-only message
    // gives mrOk and leaves the line; a question uses up a CONFIRMATION line; with another line,
    // the default passed to the call is returned and the line stays.
    const TCas cas[] = {
        {"ok-only message is answered OK", "MESSAGE SUITE", mbOK, 0, mrOk, false},
        {"ok-only message even on a confirmation line", "CONFIRMATION NON", mbOK, 0, mrOk, false},
        {"no", "CONFIRMATION NON", mbYesNo, 0, mrNo, true},
        {"yes", "CONFIRMATION OUI", mbYesNo, 0, mrYes, true},
        {"cancel", "CONFIRMATION ANNULER", mbYesNoCancel, 0, mrCancel, true},
        {"ignore", "CONFIRMATION IGNORER", mbAbortRetryIgnore, 0, mrIgnore, true},
        {"retry", "CONFIRMATION RECOMMENCER", mbAbortRetryIgnore, 0, mrRetry, true},
        {"ok", "CONFIRMATION OK", mbOKCancel, 0, mrOk, true},
        {"another line gives the default", "MESSAGE SUITE", mbYesNo, mrYes, mrYes, false},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Macro({QString::fromUtf8(c.Ligne), QStringLiteral("FINCR")});
        EtatMacro().CompteRenduMacro.reset();
        EXPECT_EQ(QelMessageDlg::Afficher(QStringLiteral("Le \"dossier\" est-il prêt ?"), mtConfirmation, c.Boutons, 0,
                                          c.Defaut),
                  c.Attendu);
        // LigneMacro is an index into the macro lines: 1 means that the answer was used up, 0 that
        // the first line is still the current one.
        EXPECT_EQ(EtatMacro().LigneMacro, c.Consommee ? 1 : 0);
    }
}

TEST_F(MessageDlgFenetre, OkOnlyMessageDuringMacroGoesToTheReport)
{
    Macro({QStringLiteral("MESSAGE SUITE"), QStringLiteral("FINCR")});
    EXPECT_EQ(QelMessageDlg::Afficher(QStringLiteral("Le \"dossier\" est prêt"), mtInformation, mbOK), mrOk);
    ASSERT_TRUE(EtatMacro().CompteRenduMacro);
    // The report holds the message without its double quotes.
    EXPECT_EQ(EtatMacro().CompteRenduMacro->Donnees(), QStringList{QStringLiteral("Le dossier est prêt")});
}

TEST_F(MessageDlgFenetre, UnknownAnswerIsConsumedThenTheUserAnswers)
{
    Macro({QStringLiteral("CONFIRMATION PEUTETRE"), QStringLiteral("FINCR")});
    RepondreAvec(QStringLiteral("&Oui"));
    EXPECT_EQ(QelMessageDlg::Afficher(QStringLiteral("Continuer ?"), mtConfirmation, mbYesNo), mrYes);
    // The line is used up although its word matched no answer and the box had to be shown.
    EXPECT_EQ(EtatMacro().LigneMacro, 1);
}

TEST_F(MessageDlgFenetre, WithoutMacroAnswerTheUserAnswersAndTheLineStays)
{
    Macro({QStringLiteral("MESSAGE SUITE"), QStringLiteral("FINCR")});
    RepondreAvec(QStringLiteral("&Non"));
    // No default is passed here, unlike the macro case where the same line returned mrYes at once,
    // so the box opens.
    EXPECT_EQ(QelMessageDlg::Afficher(QStringLiteral("Supprimer le salarié ?"), mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(EtatMacro().LigneMacro, 0);
    EXPECT_EQ(Vue.Titre, QStringLiteral("Confirmer"));
    EXPECT_EQ(Vue.Texte, QStringLiteral("Supprimer le salarié ?"));
}

TEST_F(MessageDlgFenetre, BoxHasTheFrenchCaptionsButtonsAndDefault)
{
    struct TCas
    {
        TMsgDlgType Type;
        TMsgDlgButtons Boutons;
        const char* Titre;
        QStringList Textes;
        const char* ParDefaut;
    };
    const TCas cas[] = {
        {mtWarning, mbOK, "Avertissement", {"OK"}, "OK"},
        {mtError, mbOKCancel, "Erreur", {"OK", "Annuler"}, "OK"},
        {mtConfirmation, mbYesNo, "Confirmer", {"&Oui", "&Non"}, "&Oui"},
        {mtInformation, mbYesNoCancel, "Informations", {"&Oui", "&Non", "Annuler"}, "&Oui"},
        {mtWarning, mbAbortRetryIgnore, "Avertissement", {"A&bandonner", "&Réessayer", "&Ignorer"}, "&Réessayer"},
        {mtConfirmation,
         mbYesAllNoAllCancel,
         "Confirmer",
         {"&Oui", "&Non", "Annuler", "Non &pour tout", "O&ui pour tout"},
         "&Oui"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Titre);
        auto boite = TMessageDlgFenetre::CreerBoite(QStringLiteral("Texte"), c.Type, c.Boutons);
        EXPECT_EQ(boite->windowTitle(), QString::fromUtf8(c.Titre));
        QStringList textes;
        for (QAbstractButton* b : boite->buttons())
            textes << b->text();
        // Both lists are sorted because QMessageBox orders its buttons by the platform's
        // conventions.
        textes.sort();
        QStringList attendus = c.Textes;
        attendus.sort();
        EXPECT_EQ(textes, attendus);
        ASSERT_NE(boite->defaultButton(), nullptr);
        EXPECT_EQ(boite->defaultButton()->text(), QString::fromUtf8(c.ParDefaut));
    }
}

// The web-service engine's last-resort box: one button of its own caption,
// 120 pixels wide, answering as OK.
TEST_F(MessageDlgFenetre, TheLastResortBoxHasItsOwnButton)
{
    const TBoutonPersonnalise bouton = TQELMoteurWebService::BoutonErreurFatale();
    auto boite = TMessageDlgFenetre::CreerBoite(QStringLiteral("Serveur perdu"), mtError, bouton);
    ASSERT_EQ(boite->buttons().size(), 1);
    QAbstractButton* seul = boite->buttons().first();
    EXPECT_EQ(seul->text(), QStringLiteral("Fermer l'application"));
    boite->show();
    EXPECT_EQ(seul->width(), 120);
    EXPECT_EQ(boite->windowTitle(), QStringLiteral("Erreur"));

    RepondreAvec(QStringLiteral("Fermer l'application"));
    EXPECT_EQ(QelMessageDlg::AfficherBoutonPersonnalise(QStringLiteral("Serveur perdu"), mtError, bouton), mrOk);
    EXPECT_EQ(Vue.Texte, QStringLiteral("Serveur perdu"));
}

TEST_F(MessageDlgFenetre, WorkerThreadQuestionIsAnsweredNoWithOneTraceLine)
{
    QELLog::Desactiver();
    QELLog::Ecrire(QStringLiteral("MARQUE"));
    int reponse = -1;
    // join() blocks the main thread without running its event loop, so the question must be
    // settled in the worker itself; waiting there for the main thread would never end.
    std::thread fil([&] {
        reponse = QelMessageDlg::Afficher(QStringLiteral("Ecraser le fichier ?"), mtConfirmation, mbYesNo);
    });
    fil.join();
    EXPECT_EQ(reponse, mrNo);
    QStringList trace;
    QELLog::RetournerFinTracer(trace, QELLog::TailleCache);
    // Lines traced before the marker are cut off, so earlier messages cannot disturb the counts.
    // The pattern begins with .* because the list search matches whole strings.
    trace = trace.mid(trace.lastIndexOf(QRegularExpression(QStringLiteral(".*MARQUE$"))));
    EXPECT_EQ(trace.filter(QStringLiteral("_MessageDlg -> Ecraser le fichier ?")).size(), 1);
    EXPECT_TRUE(trace.filter(QStringLiteral("QelMessageDlg.Afficher")).isEmpty());
}

} // namespace
