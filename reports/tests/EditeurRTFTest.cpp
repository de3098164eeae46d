// The rich-text editor on the offscreen platform: closing without a change
// asks nothing; a change refused at closing leaves the file byte for byte;
// the size limit at exactly a million RTF characters and one more; a
// bookmark made from a selection, once; printing leaves the bookmark texts
// out and the text being edited as it was; fields typed as text are saved
// and printed as typed; the zoom's upper bound.
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/LecteurRTF.h"
#include "reports/richtext/TexteRiche.h"
#include "reports/printers/Imprimante.h"
#include "reports/tests/EssaiEditeurRTF.h"
#include "reports/tests/OutilsPDF.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELType.h"

#include "reports/richtext/FormRTFSelectionValeur.h"
#include "ui/buttons/XPBitBtn.h"

#include <QAction>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextTable>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>

namespace {

using qeltest::EditeurEssai;
using qeltest::PendantModal;

class EditeurRTF : public qeltest::EssaiEditeurRTF
{
protected:
    // A file of exactly Taille characters as our writer writes it: lines of
    // a's, the last one as long as it takes.
    QString FichierDeTaille(qsizetype Taille)
    {
        // Drafted aside, then measured as the editor's control writes it.
        QTextDocument brouillon;
        QTextCursor c(&brouillon);
        const QString ligne(200, u'a');
        for (int i = 0; i < 3000; ++i) {
            if (i > 0)
                c.insertBlock();
            c.insertText(ligne);
        }
        const QString fichier = Chemin(QStringLiteral("long.cmt"));
        TTexteRiche::EcrireFichier(brouillon, fichier);
        TRichTextEdit r;
        r.ChargerFichier(fichier);
        const qsizetype manque = Taille - r.RTF().size();
        EXPECT_GT(manque, 0);
        QTextCursor fin(r.document());
        fin.movePosition(QTextCursor::End);
        fin.insertText(QString(manque, u'a'));
        EXPECT_EQ(r.RTF().size(), Taille);
        r.EnregistrerFichier(fichier);
        return fichier;
    }
};

TEST_F(EditeurRTF, FermerSansModificationNeDemandeRien)
{
    const QString fichier = Ecrire(QStringLiteral("lettre.cmt"), Rtf("Madame, Monsieur,\\par [NOM] \\par"));
    EditeurEssai& e = Ouvrir(fichier);
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Editeur de texte formaté lettre.cmt"));
    EXPECT_EQ(e.TexteOrigine(), e.RichText()->RTF());
    EXPECT_TRUE(e.close());
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'|').toStdString();
    EXPECT_FALSE(e.DocModifie());
    EXPECT_FALSE(e.isVisible());
}

// "Non" to the question: the file stays byte for byte, nothing counts as
// saved; "Oui": saved, and the next showing starts from the saved text.
TEST_F(EditeurRTF, QuestionALaFermeture)
{
    const QByteArray origine = Rtf("Madame, Monsieur,\\par");
    const QString fichier = Ecrire(QStringLiteral("lettre.cmt"), origine);
    EditeurEssai& e = Ouvrir(fichier);
    e.RichText()->moveCursor(QTextCursor::End);
    QTest::keyClicks(e.RichText(), QStringLiteral(" Bonjour"));
    Messages.Repondre(mrNo);
    EXPECT_TRUE(e.close());
    EXPECT_EQ(Messages.Messages, QStringList{TFormEditeurRTFEtendu::MessageEnregistrer});
    EXPECT_EQ(Messages.Details.value(0).Type, mtWarning);
    EXPECT_FALSE(e.DocModifie());
    EXPECT_EQ(Lire(fichier), origine);

    Messages.Effacer();
    e.show();
    QTest::keyClicks(e.RichText(), QStringLiteral("Objet : [OBJET] "));
    Messages.Repondre(mrYes);
    EXPECT_TRUE(e.close());
    EXPECT_TRUE(e.DocModifie());
    const QByteArray ecrit = Lire(fichier);
    EXPECT_TRUE(ecrit.contains("Objet : [OBJET] ")) << ecrit.constData();
    // Written to a temporary name, then renamed: nothing else is left.
    EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files), QStringList{QStringLiteral("lettre.cmt")});
    Messages.Effacer();
    e.show();
    EXPECT_TRUE(e.close());
    EXPECT_TRUE(Messages.Messages.isEmpty());
    EXPECT_FALSE(e.DocModifie());
}

// Exactly a million RTF characters close normally; one more brings the
// question, "Non" keeps the window, "Oui" closes it with nothing saved.
TEST_F(EditeurRTF, TailleMaximale)
{
    const QString fichier = FichierDeTaille(QELRichText::TailleMaxRichText);
    const QByteArray origine = Lire(fichier);
    EditeurEssai& e = Ouvrir(fichier);
    EXPECT_EQ(e.RichText()->RTF().size(), QELRichText::TailleMaxRichText);
    EXPECT_TRUE(e.close());
    EXPECT_TRUE(Messages.Messages.isEmpty());

    e.show();
    e.RichText()->moveCursor(QTextCursor::End);
    QTest::keyClick(e.RichText(), Qt::Key_A);
    EXPECT_EQ(e.RichText()->RTF().size(), QELRichText::TailleMaxRichText + 1);
    Messages.Repondre(mrNo);
    EXPECT_FALSE(e.close());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(Messages.Messages, QStringList{TFormEditeurRTFEtendu::MessageTaille});
    Messages.Effacer();
    Messages.Repondre(mrYes);
    EXPECT_TRUE(e.close());
    EXPECT_EQ(Messages.Messages, QStringList{TFormEditeurRTFEtendu::MessageTaille});
    EXPECT_FALSE(e.DocModifie());
    EXPECT_EQ(Lire(fichier), origine);
}

// " titre " selected: the bookmark TITRE, its text before the selection;
// the same selection again changes nothing.
TEST_F(EditeurRTF, SignetDepuisLaSelection)
{
    const QString fichier = Ecrire(QStringLiteral("modele.cmt"), Rtf("Le titre du contrat\\par"));
    EditeurEssai& e = Ouvrir(fichier);
    Selectionner(QStringLiteral(" titre "));
    e.PopupMenuPopup();
    EXPECT_TRUE(e.Action(QStringLiteral("MenuItemCreerSignet"))->isEnabled());
    e.MenuItemCreerSignetClick();
    EXPECT_EQ(e.RichText()->Signets(), QStringList{QStringLiteral("TITRE")});
    EXPECT_EQ(e.RichText()->toPlainText(), QStringLiteral("Le TITRE  titre du contrat"));
    EXPECT_EQ(e.RichText()->textCursor().position(), 9);
    const QString rtf = e.RichText()->RTF();
    EXPECT_EQ(rtf.count(QStringLiteral("\\bkmkstart TITRE}")), 1) << rtf.toStdString();
    EXPECT_EQ(rtf.count(QStringLiteral("\\bkmkend TITRE}")), 1) << rtf.toStdString();

    Selectionner(QStringLiteral(" titre "));
    e.MenuItemCreerSignetClick();
    EXPECT_EQ(e.RichText()->RTF(), rtf);

    // Blanks alone are no name: the manager opens instead.
    Selectionner(QStringLiteral(" "));
    e.PopupMenuPopup();
    EXPECT_FALSE(e.Action(QStringLiteral("MenuItemCreerSignet"))->isEnabled());
}

// Printed with the bookmark texts shown: none of them on paper, the field
// as typed; afterwards the text, its display and the caret as they were.
TEST_F(EditeurRTF, ImpressionSansTextesDeSignets)
{
    const QString fichier = Ecrire(
        QStringLiteral("modele.cmt"),
        Rtf("{\\*\\bkmkstart ENTETE} ENTETE {\\*\\bkmkend ENTETE}Contrat de [NOM_SALARIE]\\par "
            "Corps du contrat {\\*\\bkmkstart FIN} FIN {\\*\\bkmkend FIN}sign\\'e9.\\par"));
    EditeurEssai& e = Ouvrir(fichier);
    EXPECT_EQ(e.RichText()->Signets(), (QStringList{QStringLiteral("ENTETE"), QStringLiteral("FIN")}));
    QAction* afficher = e.Action(QStringLiteral("MenuItemAfficherSignets"));
    afficher->trigger();
    ASSERT_TRUE(e.RichText()->SignetsVisibles());
    QTextCursor c = e.RichText()->textCursor();
    c.setPosition(20);
    e.RichText()->setTextCursor(c);
    const QString avant = e.RichText()->RTF();

    const QString pdf = Chemin(QStringLiteral("imprime.pdf"));
    QELImprimantes::Imprimante().Printer().setOutputFileName(pdf);
    // Cancelled at the question: nothing printed.
    Messages.Repondre(mrCancel);
    e.MenuItemImprimerClick();
    EXPECT_EQ(Messages.Messages, QStringList{TFormEditeurRTFEtendu::MessageImprimer});
    EXPECT_EQ(e.DialoguesImpression, 0);
    EXPECT_FALSE(QFile::exists(pdf));

    Messages.Repondre(mrOk);
    e.MenuItemImprimerClick();
    EXPECT_EQ(e.DialoguesImpression, 1);
    const QString texte = qeltest::PagesTexte(pdf).join(u'\n');
    EXPECT_TRUE(texte.contains(QStringLiteral("Contrat de [NOM_SALARIE]"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Corps du contrat signé."))) << texte.toStdString() << "\n"
                                                                            << e.RichText()->RTFImpression().toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("ENTETE"))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("FIN"))) << texte.toStdString();

    EXPECT_TRUE(e.RichText()->SignetsVisibles());
    EXPECT_EQ(e.RichText()->textCursor().position(), 20);
    EXPECT_EQ(e.RichText()->RTF(), avant);
    EXPECT_TRUE(e.RichText()->toPlainText().contains(QStringLiteral(" ENTETE ")));
}

// A field typed in the editor is saved as plain text, brackets and all.
TEST_F(EditeurRTF, ChampSaisiCommeTexte)
{
    const QString fichier = Ecrire(QStringLiteral("lettre.cmt"), Rtf("Bonjour \\par"));
    EditeurEssai& e = Ouvrir(fichier);
    e.RichText()->moveCursor(QTextCursor::End);
    QTest::keyClicks(e.RichText(), QStringLiteral("[NOM]"));
    e.MenuItemEnregistrerClick();
    EXPECT_TRUE(Messages.Messages.isEmpty());
    QTextDocument relu;
    TLecteurRTF::Lire(relu, Lire(fichier));
    EXPECT_EQ(relu.toPlainText(), QStringLiteral("Bonjour [NOM]"));
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Editeur de texte formaté lettre.cmt"));
    // The modification test compares with the text at showing: a text saved
    // since then still asks.
    Messages.Repondre(mrNo);
    e.close();
    EXPECT_EQ(Messages.Messages, QStringList{TFormEditeurRTFEtendu::MessageEnregistrer});
}

// A file that cannot be read raises its error to the caller and leaves the
// editor's text as it was; a failed save keeps the window open.
TEST_F(EditeurRTF, Echecs)
{
    EditeurEssai e;
    EXPECT_ANY_THROW(e.SetDocument(Chemin(QStringLiteral("absent.cmt"))));
    const QString fichier = Ecrire(QStringLiteral("lettre.cmt"), Rtf("Texte\\par"));
    e.SetDocument(fichier);
    e.show();
    QTest::keyClicks(e.RichText(), QStringLiteral("x"));
    QFile::remove(fichier);
    ASSERT_TRUE(QDir(Dossier.path()).mkdir(QStringLiteral("lettre.cmt")));
    Messages.Repondre(mrYes);
    EXPECT_FALSE(e.close());
    EXPECT_TRUE(e.isVisible());
    ASSERT_EQ(Messages.Messages.size(), 2);
    EXPECT_EQ(Messages.Details.at(1).Type, mtError);
    QDir(Dossier.path()).rmdir(QStringLiteral("lettre.cmt"));
    Messages.Repondre(mrNo);
    EXPECT_TRUE(e.close());
}

// A table inserted through its dialog, then a column width and a row
// height through the number entry, in millimetres; the table entries follow
// the caret.
TEST_F(EditeurRTF, Tableaux)
{
    EditeurEssai& e = Ouvrir(Ecrire(QStringLiteral("tableau.cmt"), Rtf("Avant\\par")));
    e.PopupMenuPopup();
    EXPECT_FALSE(e.Action(QStringLiteral("MenuItemLargeurColonne"))->isEnabled());
    PendantModal<QDialog>([](QDialog& D) {
        const QList<QSpinBox*> nombres = D.findChildren<QSpinBox*>();
        ASSERT_EQ(nombres.size(), 2);
        nombres[0]->setValue(3);
        nombres[1]->setValue(2);
        D.accept();
    });
    e.MenuItemInsererTableauClick();
    QTextTable* t = e.RichText()->TableCurseur();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->columns(), 3);
    EXPECT_EQ(t->rows(), 2);
    e.PopupMenuPopup();
    EXPECT_TRUE(e.Action(QStringLiteral("MenuItemLargeurColonne"))->isEnabled());
    EXPECT_TRUE(e.Action(QStringLiteral("MenuItemSupprimerLigne"))->isEnabled());

    PendantModal<TFormRTFSelectionValeur>([](TFormRTFSelectionValeur& V) {
        EXPECT_EQ(V.StaticTextLibelle->text(), QStringLiteral("Largeur de colonne"));
        V.EditValeur->setText(QStringLiteral("30"));
        V.BoutonOK->click();
    });
    e.MenuItemLargeurColonneClick();
    EXPECT_TRUE(e.RichText()->RTF().contains(QStringLiteral("\\cellx1701"))) << e.RichText()->RTF().toStdString();

    e.RichText()->setTextCursor(t->cellAt(1, 1).firstCursorPosition());
    PendantModal<TFormRTFSelectionValeur>([](TFormRTFSelectionValeur& V) {
        EXPECT_EQ(V.StaticTextLibelle->text(), QStringLiteral("Hauteur de ligne"));
        EXPECT_EQ(V.windowTitle(), QStringLiteral("Largeur de colonne"));
        V.EditValeur->setText(QStringLiteral("8"));
        V.BoutonOK->click();
    });
    e.MenuItemHauteurLigneClick();
    EXPECT_TRUE(e.RichText()->RTF().contains(QStringLiteral("\\sl-454"))) << e.RichText()->RTF().toStdString();

    e.RichText()->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    e.Action(QStringLiteral("MenuItemSupprimerColonne"))->trigger();
    EXPECT_EQ(t->columns(), 2);
    e.RichText()->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
    e.Action(QStringLiteral("MenuItemSupprimerTableau"))->trigger();
    EXPECT_EQ(e.RichText()->TableCurseur(), nullptr);
    EXPECT_FALSE(e.RichText()->RTF().contains(QStringLiteral("\\cellx")));
    Messages.Repondre(mrNo);
    e.close();
}

TEST_F(EditeurRTF, Zoom)
{
    EditeurEssai& e = Ouvrir(Ecrire(QStringLiteral("lettre.cmt"), Rtf("Texte\\par")));
    EXPECT_EQ(e.PanneauZoom()->text(), QStringLiteral("Zoom = 100%"));
    e.RichText()->SetZoom(150);
    EXPECT_EQ(e.PanneauZoom()->text(), QStringLiteral("Zoom = 150%"));
    e.RichText()->SetZoom(2000);
    EXPECT_EQ(e.RichText()->Zoom(), 100);
    EXPECT_EQ(e.PanneauZoom()->text(), QStringLiteral("Zoom = 100%"));
    e.RichText()->SetZoom(1000);
    EXPECT_EQ(e.RichText()->Zoom(), 1000);
    e.close();
}

} // namespace
