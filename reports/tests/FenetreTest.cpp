// The design surface: keyboard navigation as tables of rectangles, bands
// inserted and removed, loading a template and saving it back (order of the
// records, the index file, scrolling, compression, a failed save).
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "reports/engine/CFenetre.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/FichierVEQ.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/RepertoireSource.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace {

QByteArray Lire(const QString& Fichier)
{
    QFile f(Fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

TCodeErreur CodeErreur(const std::function<void()>& F)
{
    try {
        F();
    } catch (const EMoteurImpression& e) {
        return e.CodeErreur();
    }
    ADD_FAILURE() << "aucune erreur";
    return ceAutreErreur;
}

TEST(NavigationFenetre, TabulationParRangees)
{
    // Two rows: tops 100 and 104 are one row, 110 another (6 below 104).
    const QList<QRect> r = {
        QRect(10, 100, 50, 20),  // 0
        QRect(200, 104, 50, 20), // 1, same row as 0 (4 apart)
        QRect(100, 105, 50, 20), // 2, same row as 0 (5 apart)
        QRect(20, 111, 50, 20),  // 3, 11 below 0: next row
        QRect(5, 200, 50, 20),   // 4
    };
    struct TCas
    {
        const char* Nom;
        int Courant;
        bool Shift;
        int Attendu; // in r
    };
    const TCas cas[] = {
        {"5 pixels plus bas : même rangée", 0, false, 2},
        {"puis vers la droite", 2, false, 1},
        {"fin de rangée : première de la suivante", 1, false, 3},
        {"6 pixels : rangée différente", 3, false, 4},
        {"dernière de la page : retour à la première", 4, false, 0},
        {"Maj+Tab vers la gauche", 1, true, 2},
        {"Maj+Tab en début de rangée : dernière de la précédente", 3, true, 1},
        {"Maj+Tab sur la première : la dernière de la page", 0, true, 4},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QList<QRect> autres = r;
        autres.removeAt(c.Courant);
        const int i = NavigationFenetre::Tabulation(r[c.Courant], autres, c.Shift);
        ASSERT_GE(i, 0);
        EXPECT_EQ(autres[i], r[c.Attendu]);
    }
    // Alone on the page: nothing.
    EXPECT_EQ(NavigationFenetre::Tabulation(r[0], {}, false), -1);
}

TEST(NavigationFenetre, FlechesPreferentLesComposantsAligne)
{
    const QRect courant(100, 100, 40, 20); // right side middle (140, 110)
    const QList<QRect> autres = {
        QRect(200, 100, 40, 20), // in line, 60 to the right
        QRect(160, 140, 40, 20), // nearer (44.7) but 40 across, doubled: 82.5
        QRect(20, 100, 40, 20),  // to the left
        QRect(100, 30, 40, 20),  // above
        QRect(110, 180, 40, 20), // below
    };
    struct TCas
    {
        int Touche;
        int Attendu;
    };
    const TCas cas[] = {{Qt::Key_Right, 0}, {Qt::Key_Left, 2}, {Qt::Key_Up, 3}, {Qt::Key_Down, 4}};
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Touche);
        EXPECT_EQ(NavigationFenetre::Fleche(courant, autres, c.Touche), c.Attendu);
    }
    // Nothing beyond the page's edge.
    EXPECT_EQ(NavigationFenetre::Fleche(QRect(300, 100, 40, 20), autres, Qt::Key_Right), -1);
}

class Fenetre : public ::testing::Test
{
protected:
    QString Chemin(const QString& Nom) const { return Dossier.filePath(Nom); }
    QTemporaryDir Dossier;
};

// A page background with, in creation order, a calculation then a merge
// field.
void RemplirFondDePage(TCFenetre& F)
{
    F.InsererBande(1, 1078, true, tbFDP);
    auto* calcul = static_cast<TCCalcul*>(F.CreerComposantSurFeuille(60, 60, teCalcul));
    calcul->SetCode(QStringLiteral("TOTAL"));
    calcul->SetRegle(QStringLiteral("[MONTANT]*2"));
    auto* rubrique = static_cast<TCRubrique*>(F.CreerComposantSurFeuille(60, 100, teRubrique));
    rubrique->SetCode(QStringLiteral("MONTANTÉ"));
    auto* label = static_cast<TCLabel*>(F.CreerComposantSurFeuille(60, 140, teLabel));
    label->SetCaption(QStringLiteral("Libellé"));
    // Sizes a designer gives (a component is never read back below 5 pixels).
    for (TCComposant* c :
         {static_cast<TCComposant*>(calcul), static_cast<TCComposant*>(rubrique), static_cast<TCComposant*>(label)})
        c->SetBounds(c->Left(), c->Top(), 120, 20);
}

TEST_F(Fenetre, NouvelleFenetreEtBandes)
{
    TCFenetre f;
    EXPECT_EQ(f.NomFichier(), QStringLiteral("SANSTITRE.VEQ"));
    EXPECT_EQ(f.Informations().NomEtat(), QStringLiteral("Sans titre"));
    EXPECT_EQ(f.Informations().Auteur(), QStringLiteral("Auteur inconnu"));
    EXPECT_EQ(f.TailleGrille(), 1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("SANSTITRE.VEQ [Sans titre (Auteur inconnu)]"));
    EXPECT_EQ(f.CreerComposantSurFeuille(30, 30, teLabel), nullptr) << "no band to hold it";

    TCBande* haut = f.InsererBande(1, 128, false, tbHautDePage);
    TCBande* detail = f.InsererBande(2, 64, true, tbDetail);
    EXPECT_EQ(f.BandeActive(), detail);
    EXPECT_TRUE(detail->Active());
    EXPECT_EQ(detail->Top(), haut->Top() + 128);
    TCComposant* l = f.CreerComposantSurFeuille(40, detail->Top() + 10, teLabel);
    EXPECT_EQ(l->BandeMere(), detail);
    // A header band inserted on top pushes the detail and its label down.
    const int avant = l->Top();
    f.InsererBande(1, 33, false, tbComplementaire);
    EXPECT_EQ(l->Top(), avant + 33);
    EXPECT_EQ(f.FondDePage().LComposant(3), detail);
    f.SupprimerBande(1, false);
    EXPECT_EQ(l->Top(), avant);
    // The last band removed: the first becomes active.
    f.SupprimerBande(2, true);
    EXPECT_EQ(f.FondDePage().NbComposants(), 1);
    EXPECT_EQ(f.BandeActive(), haut);

    // Page keys scroll by 32; Home back to the corner.
    f.resize(300, 200);
    f.show();
    QTest::keyClick(&f, Qt::Key_PageDown);
    QTest::keyClick(&f, Qt::Key_PageDown);
    EXPECT_EQ(f.verticalScrollBar()->value(), 64);
    QTest::keyClick(&f, Qt::Key_End);
    EXPECT_EQ(f.verticalScrollBar()->value(), f.verticalScrollBar()->maximum());
    f.horizontalScrollBar()->setValue(50);
    QTest::keyClick(&f, Qt::Key_Home);
    EXPECT_EQ(f.verticalScrollBar()->value(), 0);
    EXPECT_EQ(f.horizontalScrollBar()->value(), 0);
}

// A window that notes what reaches its descendants' operations.
class FenetreEspion : public TCFenetre
{
public:
    QStringList Appels;
    void ChangerSelection(TCComposant* CC, bool Multi) override
    {
        Appels << QStringLiteral("selection %1 %2").arg(CC ? CC->TypeEnreg() : -1).arg(Multi);
    }
    void ToucheCtrl(int T) override { Appels << QStringLiteral("ctrl %1").arg(T); }
    void ToucheMaj(int T) override { Appels << QStringLiteral("maj %1").arg(T); }
    void ToucheAlt(int T) override { Appels << QStringLiteral("alt %1").arg(T); }
    void Touche(int T) override { Appels << QStringLiteral("touche %1").arg(T); }
    void FormKeyPress(QChar C) override { Appels << QStringLiteral("caractere %1").arg(C); }
    void FormShow() override { Appels << QStringLiteral("show"); }
    void FormClose() override { Appels << QStringLiteral("close"); }
    void BandeMouseUp(TCBande* B, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& P) override
    {
        Appels << QStringLiteral("relache bande %1 %2,%3").arg(B->TypeBande()).arg(P.x()).arg(P.y());
    }
    void FondDePageMouseMove(TCComposant* C, Qt::KeyboardModifiers, const QPoint&) override
    {
        Appels << QStringLiteral("survol %1").arg(C ? C->TypeEnreg() : -1);
    }
};

TEST_F(Fenetre, SourisEtClavierVersLesOperations)
{
    FenetreEspion f;
    TCBande* haut = f.InsererBande(1, 100, false, tbHautDePage);
    TCBande* detail = f.InsererBande(2, 100, true, tbDetail);
    auto* label = static_cast<TCLabel*>(f.CreerComposantSurFeuille(40, haut->Top() + 10, teLabel));
    label->SetBounds(40, haut->Top() + 10, 100, 20);
    f.resize(600, 400);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.Appels, QStringList{QStringLiteral("show")});
    f.Appels.clear();

    // What is under a point: the label over its band, the band, nothing.
    EXPECT_EQ(f.ComposantSous(label->BoundsRect().center()), label);
    EXPECT_EQ(f.ComposantSous(QPoint(300, haut->Top() + 50)), haut);
    EXPECT_EQ(f.ComposantSous(QPoint(300, detail->Top() + detail->Height() + 50)), nullptr);

    // A band pressed becomes active; a component pressed is selected, with
    // Shift added to the selection.
    QWidget* canevas = f.Canevas();
    QTest::mouseClick(canevas, Qt::LeftButton, {}, QPoint(300, haut->Top() + 50));
    EXPECT_EQ(f.BandeActive(), haut);
    EXPECT_FALSE(detail->Active());
    QTest::mouseClick(canevas, Qt::LeftButton, {}, label->BoundsRect().center());
    QTest::mouseClick(canevas, Qt::LeftButton, Qt::ShiftModifier, label->BoundsRect().center());
    QTest::mouseClick(canevas, Qt::LeftButton, {}, QPoint(300, detail->Top() + detail->Height() + 50));
    EXPECT_EQ(f.BandeActive(), haut) << "a click beside the page changes nothing";
    QTest::mouseMove(canevas, label->BoundsRect().center());
    QTest::mouseMove(canevas, QPoint(300, detail->Top() + 10));
    const QString relache = QStringLiteral("relache bande %1 300,%2").arg(tbHautDePage).arg(haut->Top() + 50);
    EXPECT_EQ(f.Appels.filter(QRegularExpression(QStringLiteral("^(selection|relache)"))),
              (QStringList{relache, QStringLiteral("selection %1 0").arg(teLabel),
                           QStringLiteral("selection %1 1").arg(teLabel)}));
    EXPECT_EQ(f.Appels.filter(QStringLiteral("survol")).mid(f.Appels.filter(QStringLiteral("survol")).size() - 2),
              (QStringList{QStringLiteral("survol %1").arg(teLabel), QStringLiteral("survol %1").arg(teBande)}));

    // Keys by their modifiers (the modifier's own key too); printable ones
    // also as characters.
    f.Appels.clear();
    QTest::keyClick(&f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&f, Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(&f, Qt::Key_D);
    EXPECT_EQ(f.Appels,
              (QStringList{QStringLiteral("ctrl %1").arg(Qt::Key_Control), QStringLiteral("ctrl %1").arg(Qt::Key_A),
                           QStringLiteral("maj %1").arg(Qt::Key_Shift), QStringLiteral("maj %1").arg(Qt::Key_Left),
                           QStringLiteral("alt %1").arg(Qt::Key_Alt), QStringLiteral("alt %1").arg(Qt::Key_C),
                           QStringLiteral("touche %1").arg(Qt::Key_D), QStringLiteral("caractere d")}));
    f.Appels.clear();
    f.close();
    EXPECT_EQ(f.Appels, QStringList{QStringLiteral("close")});
}

TEST_F(Fenetre, IndexDuFondDePageEnOrdreDEnregistrement)
{
    TCFenetre f;
    RemplirFondDePage(f);
    f.SetIndexer(true);
    const QString fichier = Chemin(QStringLiteral("Fond.veq"));
    f.EnregistrerFeuille(fichier);
    EXPECT_EQ(f.NomFichier(), fichier.toUpper());
    // Written under the name as given, with the index in 1252 and CRLF.
    const QByteArray index = Lire(Chemin(QStringLiteral("Fond.idx")));
    EXPECT_EQ(index, QByteArray("TCRUBRIQUE=MONTANT\xC9\r\nTCCALCUL=TOTAL=[MONTANT]*2\r\n"));

    // Records: the band, the merge field and the label, then the calculation,
    // at page coordinates.
    const TContenuVEQ c = LireFichierVEQ(fichier);
    ASSERT_EQ(c.Enregs.size(), 4u);
    EXPECT_EQ(c.Enregs[0].Type(), teBande);
    EXPECT_EQ(c.Enregs[1].Type(), teRubrique);
    EXPECT_EQ(c.Enregs[2].Type(), teLabel);
    EXPECT_EQ(c.Enregs[3].Type(), teCalcul);
    EXPECT_EQ(c.Enregs[1].BoundsRect().Left, 40);
    EXPECT_EQ(c.Enregs[1].BoundsRect().Top, 80);

    // Loaded into another window and saved again: the same bytes, scrolled
    // or not.
    TCFenetre g;
    g.RecupererSurFeuille(fichier);
    EXPECT_EQ(g.FondDePage().NbComposants(), 1);
    EXPECT_EQ(g.FondDePage().LComposant(1)->Left(), 20);
    g.resize(200, 150);
    g.ScrollingXY(300, 400);
    const QString copie = Chemin(QStringLiteral("copie.veq"));
    g.EnregistrerFeuille(copie);
    EXPECT_EQ(Lire(copie), Lire(fichier));
    EXPECT_EQ(g.verticalScrollBar()->value(), 400);

    // Without anything to index, no index file; a band template writes none
    // and a stale one goes.
    TCFenetre h;
    h.InsererBande(1, 128, false, tbHautDePage);
    h.InsererBande(2, 64, false, tbDetail);
    static_cast<TCRubrique*>(h.CreerComposantSurFeuille(60, 60, teRubrique))->SetCode(QStringLiteral("X"));
    h.SetIndexer(true);
    QFile perime(Chemin(QStringLiteral("Bandes.idx")));
    ASSERT_TRUE(perime.open(QIODevice::WriteOnly));
    perime.write("TCRUBRIQUE=ANCIEN\r\n");
    perime.close();
    h.EnregistrerFeuille(Chemin(QStringLiteral("Bandes.veq")));
    EXPECT_FALSE(QFile::exists(Chemin(QStringLiteral("Bandes.idx"))));
}

TEST_F(Fenetre, RubriqueDeRuptureEnregistreeDisponible)
{
    TCFenetre f;
    f.InsererBande(1, 96, false, tbDebutRupture, teRupture);
    auto* r = static_cast<TCRubrique*>(f.CreerComposantSurFeuille(40, 30, teRubrique));
    r->SetNiveauTab(ntModif);
    f.EnregistrerFeuille(Chemin(QStringLiteral("rupture.veq")));
    EXPECT_EQ(r->NiveauTab(), ntDispo);
    TCFenetre g;
    g.RecupererSurFeuille(Chemin(QStringLiteral("rupture.veq")));
    auto* relue = dynamic_cast<TCRubrique*>(g.FondDePage().LComposant(1)->ComposantsEnfants().LComposant(1));
    ASSERT_NE(relue, nullptr);
    EXPECT_EQ(relue->NiveauTab(), ntDispo);
}

TEST_F(Fenetre, EnregistrementCompresseEtEchecs)
{
    TCFenetre f;
    RemplirFondDePage(f);
    const QString fichier = Chemin(QStringLiteral("etat.veq"));
    f.EnregistrerFeuille(fichier);
    const QByteArray clair = Lire(fichier);

    // Compressed over the plain file: one entry of that name, no ".sav".
    f.SetCompresserVEQ(true);
    f.EnregistrerFeuille(fichier);
    EXPECT_FALSE(QFile::exists(Chemin(QStringLiteral("etat.sav"))));
    const qeltest::Sortie liste = qeltest::Lancer(QStringLiteral("unzip"), {QStringLiteral("-Z1"), fichier});
    EXPECT_EQ(liste.Code, 0);
    EXPECT_EQ(liste.Texte.trimmed(), QByteArray("etat.veq"));
    const qeltest::Sortie contenu = qeltest::Lancer(QStringLiteral("unzip"), {QStringLiteral("-p"), fichier});
    EXPECT_EQ(contenu.Texte, clair);
    // And it loads back like the plain one.
    TCFenetre g;
    g.RecupererSurFeuille(fichier);
    g.EnregistrerFeuille(Chemin(QStringLiteral("decompresse.veq")));
    EXPECT_EQ(Lire(Chemin(QStringLiteral("decompresse.veq"))), clair);

    // A save that fails halfway (a formula too long to store) leaves the
    // previous file whole.
    f.SetCompresserVEQ(false);
    f.EnregistrerFeuille(fichier);
    auto* calcul = static_cast<TCCalcul*>(f.FondDePage().LComposant(1)->ComposantsEnfants().LComposant(1));
    calcul->SetRegle(QString(513, u'1'));
    EXPECT_EQ(CodeErreur([&] { f.EnregistrerFeuille(fichier); }), ceEcritureImpossible);
    EXPECT_EQ(Lire(fichier), clair);
    EXPECT_EQ(QDir(Dossier.path()).entryList({QStringLiteral("etat*")}, QDir::Files),
              QStringList{QStringLiteral("etat.veq")});
    // A folder that does not exist.
    EXPECT_EQ(CodeErreur([&] { f.EnregistrerFeuille(Chemin(QStringLiteral("absent/etat.veq"))); }),
              ceEcritureImpossible);
}

// A window whose disk fills up once the template itself is written (the
// scroll positions come back right after): no file may grow any more, so
// the archive cannot be written. The limit is lifted by Liberer.
class FenetreDisquePlein : public TCFenetre
{
public:
    ~FenetreDisquePlein() override { Liberer(); }
    void Armer()
    {
        FAppels = 0;
        FArmee = true;
    }
    void ScrollingXY(int X, int Y) override
    {
        TCFenetre::ScrollingXY(X, Y);
        if (!FArmee || ++FAppels != 2)
            return;
        FArmee = false;
        // Past the limit a write fails (EFBIG) instead of ending the process.
        FSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FLimite);
        rlimit plein = FLimite;
        plein.rlim_cur = 0;
        FPlein = setrlimit(RLIMIT_FSIZE, &plein) == 0;
    }
    bool Plein() const { return FPlein; }
    void Liberer()
    {
        if (!FPlein)
            return;
        setrlimit(RLIMIT_FSIZE, &FLimite);
        std::signal(SIGXFSZ, FSignal);
        FPlein = false;
    }

private:
    int FAppels = 0;
    bool FArmee = false;
    bool FPlein = false;
    rlimit FLimite{};
    void (*FSignal)(int) = SIG_DFL;
};

TEST_F(Fenetre, CompressionEchoueeGardeLaCopieSav)
{
    FenetreDisquePlein f;
    RemplirFondDePage(f);
    const QString fichier = Chemin(QStringLiteral("etat.veq"));
    f.EnregistrerFeuille(fichier);
    const QByteArray ancien = Lire(fichier);

    f.SetCompresserVEQ(true);
    f.Armer();
    const TCodeErreur code = CodeErreur([&] { f.EnregistrerFeuille(fichier); });
    ASSERT_TRUE(f.Plein()) << "the archive was not the one to fail";
    f.Liberer();
    EXPECT_EQ(code, ceCompressionImpossible);
    // The previous version stays as the ".sav" copy; no half-written archive.
    EXPECT_EQ(Lire(Chemin(QStringLiteral("etat.sav"))), ancien);
    EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files), QStringList{QStringLiteral("etat.sav")});

    // Once there is room again the archive is written and the copy goes.
    f.EnregistrerFeuille(fichier);
    EXPECT_FALSE(QFile::exists(Chemin(QStringLiteral("etat.sav"))));
    const qeltest::Sortie contenu = qeltest::Lancer(QStringLiteral("unzip"), {QStringLiteral("-p"), fichier});
    EXPECT_EQ(contenu.Code, 0);
    EXPECT_EQ(contenu.Texte, ancien);
}

QString Veqtool()
{
    return QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
}

TEST_F(Fenetre, VeqtoolFormatEtDessin)
{
    const std::pair<const char*, const char*> formats[] = {
        {"Etat.VEQ3", "feVEQ"}, {"lettre.docx", "feWord"}, {"notes.txt", "feInconnu"}, {"*TQRPaie", "feQuickRep"}};
    for (const auto& [nom, format] : formats) {
        const qeltest::Sortie s = qeltest::Lancer(Veqtool(), {QStringLiteral("format"), QString::fromUtf8(nom)});
        EXPECT_EQ(s.Code, 0);
        EXPECT_EQ(s.Texte.trimmed().split('\n').last(), QByteArray(format)) << nom;
    }

    // A yellow header band and a white detail band, a label on each.
    TCFenetre f;
    TCBande* haut = f.InsererBande(1, 128, false, tbHautDePage);
    haut->SetColor(Qt::yellow);
    f.InsererBande(2, 64, false, tbDetail);
    static_cast<TCLabel*>(f.CreerComposantSurFeuille(40, 40, teLabel))->SetCaption(QStringLiteral("Entête"));
    static_cast<TCLabel*>(f.CreerComposantSurFeuille(40, 160, teLabel))->SetCaption(QStringLiteral("Détail"));
    const QString modele = Chemin(QStringLiteral("dessin.veq"));
    f.EnregistrerFeuille(modele);

    const QString pdf = Chemin(QStringLiteral("dessin.pdf"));
    const qeltest::Sortie s =
        qeltest::Lancer(Veqtool(), {QStringLiteral("draw"), modele, QStringLiteral("--out"), pdf});
    ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    const QStringList pages = qeltest::PagesTexte(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Entête"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Détail"))) << pages[0].toStdString();

    // At 96 dpi a PDF pixel is a page pixel, from the writer's margin.
    ASSERT_EQ(qeltest::Lancer(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), pdf, Chemin(QStringLiteral("dessin"))})
                  .Code,
              0);
    const QImage page(Chemin(QStringLiteral("dessin.png")));
    ASSERT_FALSE(page.isNull());
    TWPPDFPrinterOrientable ecrivain;
    const int m = ecrivain.Marge();
    const QColor jaune = page.pixelColor(m + 600, m + 100);
    EXPECT_GT(jaune.red(), 200);
    EXPECT_GT(jaune.green(), 200);
    EXPECT_LT(jaune.blue(), 60);
    EXPECT_EQ(page.pixelColor(m + 600, m + 128 + 40), QColor(Qt::white));
}

} // namespace
