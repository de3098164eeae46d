// The rich-text editor's dialogs on the offscreen platform: what typing
// leaves in the number entry and the bookmark name, a pasted number refused
// at "&OK", the bookmark manager's buttons and selection after each
// deletion, the about box's program and version, each dialog made once;
// and their pictures for scripts/screenshots.
#include "reports/richtext/FormRTFAProposEditeur.h"
#include "reports/richtext/FormRTFAjoutSignet.h"
#include "reports/richtext/FormRTFGestionSignet.h"
#include "reports/richtext/FormRTFSelectionValeur.h"
#include "reports/tests/EssaiEditeurRTF.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/theme/DataModuleTheme.h"

#include "foundation/log/QelMessageDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

using qeltest::EditeurEssai;
using qeltest::PendantModal;

class DialoguesRTF : public qeltest::EssaiEditeurRTF
{
protected:
    // An editor on a text with these bookmarks, in that order.
    TRichTextEdit& TexteAvecSignets(const QByteArrayList& Noms)
    {
        // In RTF \'e9 is the byte E9, "é" in the Windows code page, so the source text stays plain
        // ASCII.
        QByteArray corps = "D\\'e9but ";
        // For "UN" the plain text becomes " UN texte UN ": the name once inside the bookmark, with
        // its blanks, and once after it. The deletion and caret tests rely on these two places.
        for (const QByteArray& n : Noms)
            corps += "{\\*\\bkmkstart " + n + "} " + n + " {\\*\\bkmkend " + n + "}texte " + n + " ";
        EditeurEssai& e = Ouvrir(Ecrire(QStringLiteral("signets.cmt"), Rtf(corps + "\\par")));
        return *e.RichText();
    }
    // The manager opened on the text; Pendant runs while it shows, then
    // it closes.
    void Gerer(TRichTextEdit& Texte, std::function<void(TFormRTFGestionSignet&)> Pendant)
    {
        // Without this flag a dialog that never opened would let the test pass, since the
        // expectations inside Pendant would not have run.
        bool vu = false;
        // Registered before the dialog is shown, because AfficherFeuille does not return until it
        // closes.
        PendantModal<TFormRTFGestionSignet>([&](TFormRTFGestionSignet& G) {
            vu = true;
            Pendant(G);
            // Pendant may already have closed the dialog itself.
            if (G.isVisible())
                G.BoutonFermer->click();
        });
        TFormRTFGestionSignet::Fiche().AfficherFeuille(&Texte);
        EXPECT_TRUE(vu);
    }
};

TEST_F(DialoguesRTF, SaisieDuNombre)
{
    TFormRTFSelectionValeur& v = TFormRTFSelectionValeur::Fiche();
    // Fiche() hands out the same object each time, so a value or label set by one use is still
    // there at the next.
    EXPECT_EQ(&v, &TFormRTFSelectionValeur::Fiche());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Largeur de colonne"));
    v.SetLibelle(QStringLiteral("Hauteur de ligne"));
    EXPECT_EQ(v.StaticTextLibelle->text(), QStringLiteral("Hauteur de ligne"));
    // The label changes, the window title does not.
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Largeur de colonne"));
    struct Cas
    {
        const char* Nom;
        const char* Tape;
        const char* Reste;
    };
    // A refused character is dropped and the rest kept: "1a2" leaves "12". The minus sign, comma
    // and blank are refused as well.
    const Cas cas[] = {
        {"chiffres", "125", "125"},
        {"lettre", "1a2", "12"},
        {"moins", "-40", "40"},
        {"virgule et blanc", "3, 5", "35"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        v.SetValeur(0);
        // SetValeur(0) writes a value into the entry; it is emptied so that only the typed
        // characters remain.
        v.EditValeur->clear();
        QTest::keyClicks(v.EditValeur, QString::fromLatin1(c.Tape));
        EXPECT_EQ(v.EditValeur->text(), QString::fromLatin1(c.Reste));
        // Backspace is a key press too and must get past the filter: "125" becomes "12".
        QTest::keyClick(v.EditValeur, Qt::Key_Backspace);
        EXPECT_EQ(v.EditValeur->text(), QString::fromLatin1(c.Reste).chopped(1));
    }
    // setText does not go through the key filter, which is how a paste is imitated. A text that is
    // no number reads as 0.
    v.EditValeur->setText(QStringLiteral("abc"));
    EXPECT_EQ(v.Valeur(), 0);

    // A pasted text that is no number is refused at "&OK": the dialog
    // stays; a number closes it with True.
    PendantModal<TFormRTFSelectionValeur>([this](TFormRTFSelectionValeur& F) {
        // "12a" is refused as a whole, not read as 12. The entry stays open for another try inside
        // the same modal run.
        F.EditValeur->setText(QStringLiteral("12a"));
        F.BoutonOK->click();
        EXPECT_TRUE(F.isVisible());
        EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("La valeur saisie est incorrecte!")});
        // A minus cannot be typed but is accepted here: "&OK" only asks whether the whole text is
        // a number.
        F.EditValeur->setText(QStringLiteral("-7"));
        F.BoutonOK->click();
    });
    // A value other than -7, so that the reading after Executer can only come from the entry.
    v.SetValeur(30);
    EXPECT_TRUE(v.Executer());
    EXPECT_EQ(v.Valeur(), -7);
    PendantModal<TFormRTFSelectionValeur>([](TFormRTFSelectionValeur& F) { F.BoutonAnnuler->click(); });
    EXPECT_FALSE(v.Executer());
}

TEST_F(DialoguesRTF, NomDuSignet)
{
    TFormRTFAjoutSignet& a = TFormRTFAjoutSignet::Fiche();
    EXPECT_EQ(a.EditValeur->text(), QString());
    EXPECT_FALSE(a.BoutonOK->isEnabled());
    struct Cas
    {
        const char* Nom;
        QString Tape;
        const char* Reste;
    };
    // Typing turns small letters into capitals and a blank into an underscore: "a b" gives "A_B".
    // Other signs leave nothing behind.
    const Cas cas[] = {
        {"minuscules et blanc", QStringLiteral("a b"), "A_B"},
        {"chiffres et souligné", QStringLiteral("Art_12"), "ART_12"},
        {"refusés", QStringLiteral("-.;/"), ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        a.EditValeur->clear();
        QTest::keyClicks(a.EditValeur, c.Tape);
        EXPECT_EQ(a.EditValeur->text(), QString::fromLatin1(c.Reste));
        // An empty expected text starts with the terminating zero, so the button must be disabled
        // exactly when no name remains.
        EXPECT_EQ(a.BoutonOK->isEnabled(), *c.Reste != 0);
    }
    // Letters outside a to z are refused too (typed as the keyboard sends
    // them: QTest types ASCII only).
    a.EditValeur->clear();
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(a.EditValeur, &e);
    EXPECT_EQ(a.EditValeur->text(), QString());
    // A preset name is put in capitals and trimmed, not filtered.
    a.SetSignet(QStringLiteral("  clé du titre\t"));
    // Only a to z are raised: "é" stays small, and the inner blanks are not turned into
    // underscores as they are when typed.
    EXPECT_EQ(a.EditValeur->text(), QStringLiteral("CLé DU TITRE"));
    EXPECT_EQ(a.Signet(), QStringLiteral("CLé DU TITRE"));
    // The length limit also holds for a text set by program, not just for typing.
    a.EditValeur->setText(QString(100, u'A'));
    EXPECT_EQ(a.EditValeur->text().size(), TFormRTFAjoutSignet::LongueurMax);
}

TEST_F(DialoguesRTF, GestionnaireSansSignet)
{
    TRichTextEdit& t = TexteAvecSignets({});
    Gerer(t, [](TFormRTFGestionSignet& G) {
        EXPECT_EQ(G.ListBoxSignet->count(), 0);
        EXPECT_TRUE(G.BoutonAjouter->isEnabled());
        EXPECT_TRUE(G.BoutonFermer->isEnabled());
        // Deleting and going to a bookmark need a selected name, which an empty list cannot give.
        EXPECT_FALSE(G.BoutonSupprimer->isEnabled());
        EXPECT_FALSE(G.BoutonAller->isEnabled());
    });
}

// Deleting selects the same position when it still exists, else the last
// name; the last bookmark gone, nothing is selected and only "&Ajouter" and
// "&Fermer" remain.
TEST_F(DialoguesRTF, SelectionApresSuppression)
{
    // The deletion asks for confirmation; this answer serves every case below, until it is changed
    // to "Non" for the last one.
    Messages.Repondre(mrYes);
    struct Cas
    {
        const char* Nom;
        int Supprime;
        QStringList Restent;
        int Selection;
    };
    // With three names, deleting row 1 leaves "TROIS" at row 1, which is selected. Deleting row 2
    // leaves only rows 0 and 1, so the selection falls back to 1.
    const Cas cas[] = {
        {"deuxième de trois", 1, {QStringLiteral("UN"), QStringLiteral("TROIS")}, 1},
        {"dernier de trois", 2, {QStringLiteral("UN"), QStringLiteral("DEUX")}, 1},
        {"premier de trois", 0, {QStringLiteral("DEUX"), QStringLiteral("TROIS")}, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Each case expects exactly one message, so those of the case before must go.
        Messages.Effacer();
        TRichTextEdit& t = TexteAvecSignets({"UN", "DEUX", "TROIS"});
        Gerer(t, [&](TFormRTFGestionSignet& G) {
            G.SetSignetVisible(true);
            // The manager opens with the first name selected. The single-bookmark cases below
            // count on it, as they delete without choosing a row.
            EXPECT_EQ(G.ListBoxSignet->currentRow(), 0);
            // Read before the deletion, because the row is gone or holds another name afterwards.
            const QString nom = G.ListBoxSignet->item(c.Supprime)->text();
            G.ListBoxSignet->setCurrentRow(c.Supprime);
            G.Supprimer();
            EXPECT_EQ(Messages.Messages,
                      QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer le signet \"%1\" ?").arg(nom)});
            QStringList liste;
            for (int i = 0; i < G.ListBoxSignet->count(); ++i)
                liste << G.ListBoxSignet->item(i)->text();
            EXPECT_EQ(liste, c.Restent);
            EXPECT_EQ(G.ListBoxSignet->currentRow(), c.Selection);
            // Deleting must not switch the display of bookmarks off, neither in the dialog nor in
            // the text.
            EXPECT_TRUE(G.SignetVisible());
            EXPECT_TRUE(t.SignetsVisibles());
            // The bookmark's own text is gone, the text after it stays.
            EXPECT_EQ(t.toPlainText().count(nom), 1);
            EXPECT_TRUE(t.toPlainText().contains(QStringLiteral("texte ") + nom));
        });
        // The dialog's list was compared above; this checks that the text itself lost the same
        // bookmark.
        EXPECT_EQ(t.Signets(), c.Restent);
    }

    TRichTextEdit& t = TexteAvecSignets({"SEUL"});
    Gerer(t, [&](TFormRTFGestionSignet& G) {
        G.Supprimer();
        EXPECT_EQ(G.ListBoxSignet->count(), 0);
        EXPECT_EQ(G.ListBoxSignet->currentRow(), -1);
        EXPECT_FALSE(G.BoutonSupprimer->isEnabled());
        EXPECT_FALSE(G.BoutonAller->isEnabled());
    });
    // "Non" to the question keeps the bookmark.
    Messages.Repondre(mrNo);
    TRichTextEdit& garde = TexteAvecSignets({"GARDE"});
    Gerer(garde, [](TFormRTFGestionSignet& G) { G.Supprimer(); });
    EXPECT_EQ(garde.Signets(), QStringList{QStringLiteral("GARDE")});
}

// "&Ajouter" from the selection through the name dialog, the new name
// selected last; "A&ller au signet" moves the caret and closes with 1; the
// box shows or hides the texts at once.
TEST_F(DialoguesRTF, AjouterEtAller)
{
    TRichTextEdit& t = TexteAvecSignets({"UN"});
    // The selected words become the proposed name: the add dialog must open with "TEXTE UN".
    Selectionner(QStringLiteral("texte UN"));
    int resultat = -1;
    PendantModal<TFormRTFGestionSignet>([&](TFormRTFGestionSignet& G) {
        G.CheckBoxAffSignet->setChecked(false);
        EXPECT_FALSE(t.SignetsVisibles());
        G.CheckBoxAffSignet->setChecked(true);
        EXPECT_TRUE(t.SignetsVisibles());
        // Registered just before the click that opens the name dialog, which runs nested inside
        // the manager's own modal loop.
        PendantModal<TFormRTFAjoutSignet>([](TFormRTFAjoutSignet& A) {
            EXPECT_EQ(A.EditValeur->text(), QStringLiteral("TEXTE UN"));
            // The proposed name is dropped so that the typed one alone passes through the filter:
            // "mon signet" gives "MON_SIGNET".
            A.EditValeur->clear();
            QTest::keyClicks(A.EditValeur, QStringLiteral("mon signet"));
            A.BoutonOK->click();
        });
        G.BoutonAjouter->click();
        ASSERT_EQ(G.ListBoxSignet->count(), 2);
        EXPECT_EQ(G.ListBoxSignet->currentItem()->text(), QStringLiteral("MON_SIGNET"));
        // The new name is selected after adding, so the first row is chosen again to go to "UN".
        G.ListBoxSignet->setCurrentRow(0);
        G.BoutonAller->click();
    });
    resultat = TFormRTFGestionSignet::Fiche().AfficherFeuille(&t);
    EXPECT_EQ(resultat, mrOk);
    EXPECT_EQ(t.Signets(), (QStringList{QStringLiteral("UN"), QStringLiteral("MON_SIGNET")}));
    // The bookmark starts at the blank before its name. The first " UN " in the text is the one
    // inside the bookmark, so its start is where the caret must be.
    EXPECT_EQ(t.textCursor().position(), t.document()->find(QStringLiteral(" UN ")).selectionStart());
}

// "&Gestion des signets..." hands the display over and takes it back.
TEST_F(DialoguesRTF, AffichageRepris)
{
    TexteAvecSignets({"UN"});
    EditeurEssai& e = *Editeur;
    QAction* afficher = e.Action(QStringLiteral("MenuItemAfficherSignets"));
    EXPECT_FALSE(afficher->isChecked());
    PendantModal<TFormRTFGestionSignet>([](TFormRTFGestionSignet& G) {
        // The manager starts from the editor's state, hidden here, rather than from what an
        // earlier use left in the shared dialog.
        EXPECT_FALSE(G.SignetVisible());
        G.CheckBoxAffSignet->setChecked(true);
        G.BoutonFermer->click();
    });
    // Returns once the dialog is closed; by then the menu item and the text must both show the
    // choice made in it.
    e.MenuItemGestionSignetsClick();
    EXPECT_TRUE(afficher->isChecked());
    EXPECT_TRUE(e.RichText()->SignetsVisibles());
}

TEST_F(DialoguesRTF, APropos)
{
    // Set before the box opens, which builds its program line from this name. The setting belongs
    // to the whole process, so it is emptied again at the end.
    QApplication::setApplicationDisplayName(QStringLiteral("Zovivivazud QEL Paie"));
    EditeurEssai& e = Ouvrir(Ecrire(QStringLiteral("a.cmt"), Rtf("a\\par")));
    PendantModal<TFormRTFAProposEditeur>([](TFormRTFAProposEditeur& A) {
        EXPECT_EQ(A.windowTitle(), QStringLiteral("A propos"));
        EXPECT_EQ(A.LabelNomProduit->text(), QStringLiteral("Éditeur de Texte"));
        // Only the beginning is compared, so the test does not depend on the version number.
        EXPECT_TRUE(A.LabelProgramme->text().startsWith(QStringLiteral("Zovivivazud QEL Paie - version ")))
            << A.LabelProgramme->text().toStdString();
        A.BoutonOk->click();
    });
    e.Action(QStringLiteral("MenuItemAPropos"))->trigger();
    QApplication::setApplicationDisplayName(QString());
}

// The editor and its dialogs, light and dark, for scripts/screenshots.
TEST_F(DialoguesRTF, Captures)
{
    // Without QEL_CAPTURES the pictures go to the fixture's own folder, and the test still checks
    // that the windows open and their images can be saved.
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Dossier.path());
    // A sample with bold, italic and underlined text, bracketed fields, a bookmark and a table of
    // two rows by two cells, so that one picture shows them together.
    const QByteArray corps =
        "{\\b\\fs28 Contrat de travail \\'e0 dur\\'e9e ind\\'e9termin\\'e9e}\\par\\par"
        "Entre la soci\\'e9t\\'e9 {\\b [RAISON_SOCIALE]}, {\\*\\bkmkstart EMPLOYEUR} EMPLOYEUR {\\*\\bkmkend "
        "EMPLOYEUR}repr\\'e9sent\\'e9e par [REPRESENTANT], et {\\i [CIVILITE] [NOM] [PRENOM]}, il est convenu ce "
        "qui suit.\\par\\par"
        "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Emploi\\cell [EMPLOI]\\cell\\row"
        "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Salaire brut\\cell [SALAIRE] \\'80\\cell\\row"
        "\\pard\\par{\\ul Article 1} : la p\\'e9riode d'essai est de [DUREE_ESSAI].\\par";
    for (const bool sombre : {false, true}) {
        // Applied before the editor is opened. The dialogs are single objects kept between passes,
        // so in the dark pass they must follow the change of theme.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString suffixe = sombre ? QStringLiteral("-sombre.png") : QStringLiteral(".png");
        EditeurEssai& e = Ouvrir(Ecrire(QStringLiteral("contrat.cmt"), Rtf(corps)));
        e.Action(QStringLiteral("MenuItemAfficherSignets"))->trigger();
        EXPECT_TRUE(e.grab().save(dossier + QStringLiteral("/editeur-rtf") + suffixe));
        // Takes the picture, then closes the dialog so that the blocking call that opened it can
        // return. The cast is valid because the forms passed here are dialogs.
        const auto capture = [&](QWidget& F, const char* Nom) {
            EXPECT_TRUE(F.grab().save(dossier + u'/' + QString::fromLatin1(Nom) + suffixe));
            static_cast<QDialog&>(F).done(mrCancel);
        };
        // Each capture is registered before its dialog is opened; the call that opens it then
        // returns with the picture already saved.
        PendantModal<TFormRTFSelectionValeur>([&](TFormRTFSelectionValeur& F) { capture(F, "rtf-valeur"); });
        TFormRTFSelectionValeur::Fiche().SetValeur(45);
        TFormRTFSelectionValeur::Fiche().Executer();
        PendantModal<TFormRTFAjoutSignet>([&](TFormRTFAjoutSignet& F) { capture(F, "rtf-ajout-signet"); });
        TFormRTFAjoutSignet::Fiche().SetSignet(QStringLiteral("ARTICLE_1"));
        TFormRTFAjoutSignet::Fiche().AfficherFeuille();
        PendantModal<TFormRTFGestionSignet>([&](TFormRTFGestionSignet& F) { capture(F, "rtf-gestion-signets"); });
        TFormRTFGestionSignet::Fiche().AfficherFeuille(e.RichText());
        PendantModal<TFormRTFAProposEditeur>([&](TFormRTFAProposEditeur& F) { capture(F, "rtf-a-propos"); });
        e.Action(QStringLiteral("MenuItemAPropos"))->trigger();
        e.close();
    }
    // The theme object is shared by the whole process, so the light theme is put back for the
    // tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
