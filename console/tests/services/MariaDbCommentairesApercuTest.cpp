// The preview's comments on the demo firm, with the rich-text editor the
// console registers: F3 on a band state over DOS001's employees opens the
// state's comment file in the editor, a word typed there is saved on
// closing, and the preview prints the state again with it.
#include "console/serveur/QELPaieDatabase.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/FormPrev.h"
#include "reports/preview/QelPrevisualisation.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/richtext/EditeurCommentaires.h"
#include "reports/richtext/EditeurCommentairesRTF.h"
#include "reports/tests/EssaiEditeurRTF.h"
#include "reports/tests/GabaritVEQ.h"
#include "reports/tests/OutilsPDF.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class MariaDbCommentairesApercu : public qeltest::DemoCabinetGedMariaDb
{
protected:
    void SetUp() override
    {
        DemoCabinetGedMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeImages::Initialiser();
        EditeurCommentaires::Enregistrer(&Editeur);
    }
    void TearDown() override
    {
        EditeurCommentaires::Enregistrer(nullptr);
        TListeImages::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
        DemoCabinetGedMariaDb::TearDown();
    }

    // The words of the shown pages, as the visible recorder holds them.
    QString TexteApercu()
    {
        const QString pdf = Travail.filePath(u"apercu.pdf"_s);
        TPrinterPrevu& prevu = TPrinterPrevu::Visible();
        {
            QPdfWriter w(pdf);
            w.setResolution(96);
            w.setPageSize(QPageSize(QPageSize::A4));
            w.setPageMargins(QMarginsF());
            QPainter p(&w);
            for (int n = 1; n <= prevu.PageCount(); ++n) {
                if (n > 1)
                    w.newPage();
                prevu.SetPageNumber(n);
                prevu.DessinerPage(p, QRectF(0, 0, 748, 1078));
            }
        }
        return qeltest::PagesTexte(pdf).join(u'\n').simplified();
    }

    TEditeurCommentairesRTF Editeur;
};

TEST_F(MariaDbCommentairesApercu, F3OuvreLeCommentaireDansLEditeurEtLEtatSeReimprime)
{
    // The employees of DOS001's payroll base by name, then the letter of
    // "lettre.cmt".
    const TQELPaieDossier* paie = ObtenirServeurQELPaie().GetDossier(u"DOS001"_s);
    ASSERT_NE(paie, nullptr);
    qeltest::GabaritVEQ g;
    g.Header.SetAlias(paie->Schema());
    g.Header.SetTable(u"SALARIE"_s);
    g.Header.SetCheminCom(Travail.path());
    g.Header.SetFichierCom(u"lettre.cmt"_s);
    g.Bande(tbHautDePage, 40);
    g.Rupture(4, u"SAL_NOM"_s);
    g.Rubrique(g.Bande(tbDetail, 24), 10, 0, u"SAL_NOM"_s);
    g.FinRupture(4);
    g.Bande(tbBasDePage, 40);
    const QString etat = Travail.filePath(u"salaries.veq"_s);
    g.Ecrire(etat);
    const QString lettre = Travail.filePath(u"lettre.cmt"_s);
    {
        QFile f(lettre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi Lettre aux salari\\'e9s.\\par}");
    }
    const QString premier =
        Sql(u"SELECT SAL_NOM FROM `%1`.SALARIE ORDER BY SAL_NOM LIMIT 1"_s.arg(paie->Schema())).value(0);
    ASSERT_FALSE(premier.isEmpty());

    TQelPrevisualisation prev;
    prev.SetAfficherProgression(false);
    prev.AjouterEtat(u"Salariés"_s, etat, 5, QString());
    qeltest::MessagesCaptures messages(mrYes);
    QString avant, apres, titre;
    bool commentairesActif = false;
    // The preview, once it shows: F3, then closed; the editor, once F3
    // shows it: a word typed at the end, then closed (saved on Yes).
    qeltest::PendantModal<TFormPrev>([&](TFormPrev& F) {
        avant = TexteApercu();
        commentairesActif = F.findChild<QToolButton*>(u"ToolButtonCommentaires"_s)->isEnabled();
        qeltest::PendantModal<TFormEditeurRTFEtendu>([&](TFormEditeurRTFEtendu& E) {
            titre = E.windowTitle();
            E.RichText()->moveCursor(QTextCursor::End);
            QTest::keyClicks(E.RichText(), u" Avenant au contrat."_s);
            E.close();
        });
        QTest::keyClick(&F, Qt::Key_F3);
        apres = TexteApercu();
        F.close();
    });
    EXPECT_TRUE(prev.Executer(true));
    EXPECT_TRUE(commentairesActif);
    EXPECT_EQ(titre, u"Editeur de texte formaté lettre.cmt"_s);
    EXPECT_EQ(messages.Messages, QStringList{TFormEditeurRTFEtendu::MessageEnregistrer});
    EXPECT_TRUE(avant.contains(premier)) << avant.toStdString();
    EXPECT_TRUE(avant.contains(u"Lettre aux salariés."_s)) << avant.toStdString();
    EXPECT_FALSE(avant.contains(u"Avenant"_s));
    EXPECT_TRUE(apres.contains(premier)) << apres.toStdString();
    EXPECT_TRUE(apres.contains(u"Lettre aux salariés. Avenant au contrat."_s)) << apres.toStdString();
    QFile lu(lettre);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lu.readAll().contains("Avenant au contrat.")) << "fichier non enregistré";
}

} // namespace
