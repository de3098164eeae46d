// The group preview on the offscreen platform over the band states of the
// preview's tests (A: 3 pages, B: 2 pages): an empty window, the groups'
// combo and tabs, zoom steps and their limits, the output of a single line
// whatever its box, the PDF files of every edition (names without the
// characters a file name cannot hold) and the one PDF of everything, its
// pages counted by pdfinfo.
#include "reports/editions/FormPrevGroupe.h"

#include "data/tables/QELQuery.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"

#include "reports/engine/Preview.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/tests/EssaiPrevisualisation.h"
#include "reports/tests/OutilsPDF.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using TGroupe = TGroupeEdition<TEdition>;

// A group preview whose filing records its calls and whose output dialog
// is answered by the test.
class TPrevGroupeEssai : public TFormPrevGroupeT<TFramePrevisualisationGroupe, TEdition, TGroupe>
{
public:
    std::function<bool(TFormChoixEtats&)> Reponse;
    QStringList Classements;

    void ClasserDansGED(const TChoix& Liste, TChoixUtilImpressions, bool, bool Auto) override
    {
        for (const auto& l : Liste)
            Classements << (Auto ? QStringLiteral("auto ") : QStringLiteral("manuel ")) + l.first;
    }

protected:
    bool ExecuterChoix(TFormChoixEtats& Dialogue) override { return Reponse && Reponse(Dialogue); }
};

// The number of pages pdfinfo reads in a PDF; -1 when it cannot.
int PagesPdf(const QString& Pdf)
{
    const qeltest::Sortie s = qeltest::Lancer(QStringLiteral("pdfinfo"), {Pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(s.Texte));
    return s.Code == 0 && m.hasMatch() ? m.captured(1).toInt() : -1;
}

class FormPrevGroupe : public qeltest::EssaiPrevisualisation
{
protected:
    void SetUp() override
    {
        EssaiPrevisualisation::SetUp();
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
    }
    void TearDown() override
    {
        Fenetre.reset();
        QELRegistre::DefinirRepertoire(QString());
        EssaiPrevisualisation::TearDown();
    }
    // Two groups: the first with A and B, the second with A.
    TPrevGroupeEssai& DeuxGroupes(const QString& Premier = QStringLiteral("Dupont Jean"),
                                  const QString& Edition = QStringLiteral("Bulletin"))
    {
        Fenetre = std::make_unique<TPrevGroupeEssai>();
        TGroupe& g1 = Fenetre->Ajouter(Premier);
        g1.Ajouter(Edition, EtatA);
        g1.Ajouter(QStringLiteral("Annexe"), EtatB);
        Fenetre->Ajouter(QStringLiteral("Martin Paul")).Ajouter(QStringLiteral("Bulletin"), EtatA);
        return *Fenetre;
    }

    QTemporaryDir Registre;
    std::unique_ptr<TPrevGroupeEssai> Fenetre;
};

TEST_F(FormPrevGroupe, SansGroupeLeCompteEstZeroEtRienNestAffiche)
{
    TPrevGroupeEssai f;
    f.Previsualiser(false);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.Frame().StaticTextNbGroupe->text(), QStringLiteral("0"));
    EXPECT_EQ(f.Frame().TabControlEditions->count(), 0);
    EXPECT_EQ(f.GroupeCourant(), -1);
    // Moving has nowhere to go.
    f.GroupeSuivant();
    f.DernierGroupe();
    EXPECT_EQ(f.GroupeCourant(), -1);
    f.close();
}

TEST_F(FormPrevGroupe, GroupesOngletsEtPages)
{
    TPrevGroupeEssai& f = DeuxGroupes();
    f.Previsualiser(false);
    EXPECT_EQ(f.Frame().StaticTextNbGroupe->text(), QStringLiteral("2"));
    EXPECT_EQ(f.GroupeCourant(), 0);
    EXPECT_EQ(f.Frame().EditGroupe->text(), QStringLiteral("1"));
    ASSERT_EQ(f.Frame().TabControlEditions->count(), 2);
    EXPECT_EQ(f.Frame().TabControlEditions->tabText(1), QStringLiteral("Annexe"));
    EXPECT_EQ(f.Frame().StaticTextNbPage->text(), QStringLiteral("3"));
    f.Frame().TabControlEditions->setCurrentIndex(1);
    EXPECT_EQ(f.Frame().StaticTextNbPage->text(), QStringLiteral("2"));
    // Pages: out of range ignored.
    f.AllerPage(2);
    EXPECT_EQ(f.PageCourante(), 2);
    f.AllerPage(3);
    f.AllerPage(0);
    EXPECT_EQ(f.PageCourante(), 2);
    // F8 to the next group, Shift+F7 back to the first, a typed number.
    QTest::keyClick(&f, Qt::Key_F8);
    EXPECT_EQ(f.GroupeCourant(), 1);
    EXPECT_EQ(f.Frame().TabControlEditions->count(), 1);
    QTest::keyClick(&f, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(f.GroupeCourant(), 0);
    f.Frame().EditGroupe->setText(QStringLiteral("2"));
    f.ValiderGroupe();
    EXPECT_EQ(f.GroupeCourant(), 1);
    f.Frame().EditGroupe->setText(QStringLiteral("9"));
    f.ValiderGroupe();
    EXPECT_EQ(f.GroupeCourant(), 1);
    f.Frame().EditGroupe->setText(QStringLiteral("deux"));
    EXPECT_THROW(f.ValiderGroupe(), EConvertError);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FormPrevGroupe, ZoomParPasDeDixEntreSoixanteDixEtDeuxCents)
{
    TPrevGroupeEssai& f = DeuxGroupes();
    f.Previsualiser(false);
    f.SetZoom(195);
    f.ZoomAvant();
    EXPECT_EQ(f.Zoom(), 205);
    f.ZoomAvant();
    EXPECT_EQ(f.Zoom(), 205);
    f.SetZoom(75);
    f.ZoomArriere();
    EXPECT_EQ(f.Zoom(), 65);
    f.ZoomArriere();
    EXPECT_EQ(f.Zoom(), 65);
    f.ZoomAuMaximum();
    EXPECT_EQ(f.Zoom(), 200);
    f.ZoomAuMinimum();
    EXPECT_EQ(f.Zoom(), 70);
}

TEST_F(FormPrevGroupe, UneSeuleLigneEstProduiteMemeDecochee)
{
    auto f = std::make_unique<TPrevGroupeEssai>();
    f->Ajouter(QStringLiteral("Dupont Jean")).Ajouter(QStringLiteral("Bulletin"), EtatB);
    f->Previsualiser(false);
    const QString pdf = Chemin(QStringLiteral("sortie/un.pdf"));
    ASSERT_TRUE(QDir().mkpath(Chemin(QStringLiteral("sortie"))));
    QStringList lignes;
    f->Reponse = [&](TFormChoixEtats& D) {
        lignes = D.Lignes();
        D.findChild<QCheckBox*>(QStringLiteral("CheckBoxPdf"))->setChecked(true);
        D.findChild<QLineEdit*>(QStringLiteral("EditCheminNomPDF"))->setText(pdf);
        D.SetCoche(0, true);
        EXPECT_TRUE(D.Generer());
        D.SetCoche(0, false);
        return true;
    };
    f->Imprimer();
    EXPECT_EQ(lignes, QStringList{QStringLiteral("Dupont Jean - Bulletin")});
    EXPECT_EQ(PagesPdf(pdf), 2);
    // Filing is not allowed by default.
    EXPECT_TRUE(f->Classements.isEmpty());
}

TEST_F(FormPrevGroupe, PlusieursLignesSeulesLesCocheesEtLeClassementAutorise)
{
    TPrevGroupeEssai& f = DeuxGroupes();
    f.SurAutoriserClassementGED = [](bool& Autorise) { Autorise = true; };
    f.Previsualiser(false);
    const QString pdf = Chemin(QStringLiteral("deux.pdf"));
    f.Reponse = [&](TFormChoixEtats& D) {
        D.findChild<QCheckBox*>(QStringLiteral("CheckBoxPdf"))->setChecked(true);
        D.findChild<QCheckBox*>(QStringLiteral("CheckBoxGed"))->setChecked(true);
        D.findChild<QLineEdit*>(QStringLiteral("EditCheminNomPDF"))->setText(pdf);
        D.SetCoche(1, true);
        D.SetCoche(2, true);
        return D.Generer();
    };
    f.Imprimer();
    // B (2 pages) and the second A (3 pages).
    EXPECT_EQ(PagesPdf(pdf), 5);
    EXPECT_EQ(
        f.Classements,
        (QStringList{QStringLiteral("auto Dupont Jean - Annexe"), QStringLiteral("auto Martin Paul - Bulletin")}));
}

TEST_F(FormPrevGroupe, FichiersPDFSansCaractereInterdit)
{
    TPrevGroupeEssai& f = DeuxGroupes(QStringLiteral("Dupont/Jean: \"fils\""), QStringLiteral("Bulletin 03/2025"));
    const QString dossier = Chemin(QStringLiteral("pdfs/sous/dossier"));
    const auto fichiers = f.ImprimerPDFs(dossier);
    ASSERT_EQ(fichiers.size(), 3u);
    EXPECT_EQ(fichiers[0].Nom, QStringLiteral("DupontJean fils - Bulletin 032025.pdf"));
    EXPECT_EQ(fichiers[1].Nom, QStringLiteral("DupontJean fils - Annexe.pdf"));
    EXPECT_EQ(fichiers[2].Nom, QStringLiteral("Martin Paul - Bulletin.pdf"));
    EXPECT_EQ(fichiers[1].Edition, &f.Groupe(0).Edition(1));
    const int pages[] = {3, 2, 3};
    for (size_t i = 0; i < fichiers.size(); ++i) {
        SCOPED_TRACE(fichiers[i].Nom.toStdString());
        EXPECT_EQ(PagesPdf(QDir(dossier).filePath(fichiers[i].Nom)), pages[i]);
    }
    // One edition into a named file: only the name is cleaned, not its folder.
    f.ImprimerPDF(f.Groupe(0).Edition(1), QDir(dossier).filePath(QStringLiteral("b?*.pdf")));
    EXPECT_EQ(PagesPdf(QDir(dossier).filePath(QStringLiteral("b.pdf"))), 2);
}

// The editions written by one writer and cut apart read as each written
// alone: the same pages, texts and sizes, encrypted the same way.
TEST_F(FormPrevGroupe, ChaqueFichierSeLitCommeSonEditionEcriteSeule)
{
    TPrevGroupeEssai& f = DeuxGroupes();
    const QString dossier = Chemin(QStringLiteral("lot"));
    const auto fichiers = f.ImprimerPDFs(dossier);
    ASSERT_EQ(fichiers.size(), 3u);
    const auto chiffrement = [](const QString& Pdf) {
        QString t = QString::fromUtf8(
            qeltest::Lancer(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), Pdf}).Texte);
        return t.isEmpty() ? QStringLiteral("?") : t;
    };
    for (size_t i = 0; i < fichiers.size(); ++i) {
        SCOPED_TRACE(fichiers[i].Nom.toStdString());
        const QString decoupe = QDir(dossier).filePath(fichiers[i].Nom);
        const QString seule = Chemin(QStringLiteral("seule-%1.pdf").arg(i));
        f.ImprimerPDF(*fichiers[i].Edition, seule);
        const QStringList textes = qeltest::PagesTexte(decoupe);
        EXPECT_FALSE(textes.isEmpty());
        EXPECT_EQ(textes, qeltest::PagesTexte(seule));
        EXPECT_EQ(qeltest::TaillesPagesPdfinfo(decoupe), qeltest::TaillesPagesPdfinfo(seule));
        EXPECT_EQ(chiffrement(decoupe), chiffrement(seule));
    }
}

TEST_F(FormPrevGroupe, UnPDFDeToutesLesEditions)
{
    TPrevGroupeEssai& f = DeuxGroupes();
    const QString pdf = f.ImprimerUnPDF();
    EXPECT_TRUE(pdf.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(PagesPdf(pdf), 3 + 2 + 3);
    const QStringList textes = qeltest::PagesTexte(pdf);
    ASSERT_EQ(textes.size(), 8);
    EXPECT_TRUE(textes[3].contains(QStringLiteral("B01"))) << qPrintable(textes[3]);
    // The file goes with the window's private folder.
    Fenetre.reset();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(FormPrevGroupe, DonneesPropresOuPretees)
{
    TEdition e(QStringLiteral("E"), EtatA);
    QPointer<TDataSet> propres;
    {
        auto d = std::make_unique<TQELQuery>();
        propres = d.get();
        e.SetDonnees(std::move(d));
    }
    TQELQuery pretees;
    e.SetDonnees(&pretees);
    EXPECT_TRUE(propres.isNull()) << "owned data replaced: freed";
    EXPECT_EQ(e.Donnees(), &pretees);
    {
        TEdition autre(QStringLiteral("F"), EtatA);
        autre.SetDonnees(&pretees);
    }
    EXPECT_EQ(pretees.Name(), QString());
}

// Fit to width leaves the sheet inside the view once the vertical bar
// shows; only a zoom wider than the view brings a horizontal bar.
TEST_F(FormPrevGroupe, AjustementSansBarreHorizontale)
{
    struct Cas
    {
        int Largeur, Hauteur;
        bool ZoomMaximum, BarreH;
    };
    const Cas cas[] = {{1100, 800, false, false}, {700, 500, false, false}, {1600, 1200, false, false},
                       {700, 500, true, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.Largeur << " × " << c.Hauteur << (c.ZoomMaximum ? " zoom 200" : ""));
        TPrevGroupeEssai& f = DeuxGroupes();
        f.resize(c.Largeur, c.Hauteur);
        f.Previsualiser(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.Frame().TabControlEditions->setCurrentIndex(1);
        if (c.ZoomMaximum)
            f.ZoomAuMaximum();
        else
            f.ZoomLargeur();
        QApplication::processEvents();
        TPreview& vue = f.Preview();
        EXPECT_TRUE(vue.verticalScrollBar()->isVisible()) << "a whole page is taller than the view";
        EXPECT_EQ(vue.horizontalScrollBar()->isVisible(), c.BarreH);
        if (!c.BarreH) {
            EXPECT_EQ(vue.widget()->width(), vue.viewport()->width());
        }
        // No bar button takes the focus: a focused one reads as pressed.
        for (const QToolButton* b : f.findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^ToolButton"))))
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << qPrintable(b->objectName());
        EXPECT_EQ(qobject_cast<QToolButton*>(QApplication::focusWidget()), nullptr);
        Fenetre.reset();
    }
}

TEST_F(FormPrevGroupe, Captures)
{
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Dossier.path());
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TPrevGroupeEssai& f = DeuxGroupes();
        f.resize(1100, 800);
        // The pointer rests off the window, not on the first bar button it
        // would show as hovered.
        QCursor::setPos(3000, 3000);
        f.Previsualiser(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.Frame().TabControlEditions->setCurrentIndex(1);
        f.ZoomLargeur();
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().toImage().save(dossier
                                            + (sombre ? QStringLiteral("/previsualisation-groupe-sombre.png")
                                                      : QStringLiteral("/previsualisation-groupe.png"))));
        Fenetre.reset();
    }
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
