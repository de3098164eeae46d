/*
 * Checks the hint popup and the online help through what a user would see: sizes, positions,
 * texts, closing, and the pages opened. Popups are driven by simulated clicks and keys, and
 * QPointer shows when one has been destroyed. Printing, message boxes and the browser are replaced
 * by local recorders, so each test can compare what was requested. The help test depends on its
 * order, since each load of the reference file decides how later references resolve.
 */
#include "ui/dialogs/AideEnLigne.h"
#include "ui/dialogs/FormHintFenetre.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/Exception.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/report/QRTexte.h"
#include "ui/tests/OutilsUI.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Expected width is the widest line plus 48, held between 80 and 550; expected height is 13 per
// line plus 36, up to 170. A line wider than 502 counts as more than one: 502 gives 550 by 49,
// while 503 gives 550 by 62. Twenty lines of 30 would need 296 in height and stop at 170.
TEST(FormHintFenetre, SizeFollowsTheTextLines)
{
    const struct
    {
        QList<int> Largeurs;
        QSize Taille;
    } cas[] = {
        {{100}, {148, 1 * 13 + 36}},         {{1000}, {550, 2 * 13 + 36}}, {{0}, {80, 13 + 36}},
        {{502}, {550, 1 * 13 + 36}},         {{503}, {550, 2 * 13 + 36}},  {QList<int>(20, 30), {80, 170}},
        {{40, 300, 10}, {348, 3 * 13 + 36}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TFormHintFenetre::TailleDepuisLignes(c.Largeurs, 13), c.Taille) << c.Largeurs.value(0);
}

TEST(FormHintFenetre, ShowsNextToTheControlAndClosesOnAKey)
{
    QWidget fenetre;
    fenetre.setGeometry(100, 100, 400, 300);
    auto* bouton = new QWidget(&fenetre);
    bouton->setGeometry(50, 40, 120, 30);
    fenetre.show();
    QPointer<TFormHintFenetre> pop = AfficherFenetreInformation(bouton, -1, 500, QStringLiteral("Ligne 1\r\nLigne 2"));
    ASSERT_TRUE(pop);
    const QPoint origine = bouton->mapToGlobal(QPoint(0, 0));
    // With -1 as the horizontal position the popup is centred on the button, whose width is 120;
    // the vertical 500 is used as given.
    EXPECT_EQ(pop->x(), origine.x() - (pop->width() - 120) / 2);
    EXPECT_EQ(pop->y(), 500);
    EXPECT_EQ(pop->MemoHint->toPlainText(), QStringLiteral("Ligne 1\nLigne 2"));
    EXPECT_EQ(pop->windowTitle(), QStringLiteral("Information"));
    QTest::mouseClick(pop->XPBitBtnCopier, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ligne 1\nLigne 2"));
    // The copy button must leave the popup open, since this key press still needs its memo.
    // Destruction may come later than the key event, hence the wait on the QPointer.
    QTest::keyClick(pop->MemoHint, Qt::Key_A);
    EXPECT_TRUE(Attendre([&] { return pop.isNull(); }));

    // -2 keeps the middle of the control.
    pop = AfficherInformation(bouton, QStringLiteral("x"));
    ASSERT_TRUE(pop);
    // The offset is half of the button's 120 by 30.
    EXPECT_EQ(pop->pos(), origine + QPoint(60, 15));
    QTest::mouseClick(pop->VirtualImageFermer, Qt::LeftButton);
    EXPECT_TRUE(Attendre([&] { return pop.isNull(); }));
}

TEST(FormHintFenetre, PreviewPrintsTheTextUnderItsTitle)
{
    struct TImpressions : IImpressionTexte
    {
        void Imprimer(const QString& Titre, const QStringList& Lignes, bool Apercu) override
        {
            Faites.append({Titre, Lignes});
            EXPECT_TRUE(Apercu);
        }
        QList<std::pair<QString, QStringList>> Faites;
    } impressions;
    // Takes the place of the real printing, so the preview click only records its title and lines.
    TQRTexte::EnregistrerImplementation(&impressions);
    QPointer<TFormHintFenetre> pop =
        AfficherInformation(nullptr, QStringLiteral("Net à payer\r\nCumul"), QStringLiteral("Information"));
    QTest::mouseClick(pop->XPBitBtnApercu, Qt::LeftButton);
    ASSERT_EQ(impressions.Faites.size(), 1);
    EXPECT_EQ(impressions.Faites[0].first, QStringLiteral("Information"));
    EXPECT_EQ(impressions.Faites[0].second, QStringList({"Net à payer", "Cumul"}));
    EXPECT_TRUE(Attendre([&] { return pop.isNull(); }));
    // The recorder is a local variable, so its registration is withdrawn before it goes out of
    // scope.
    TQRTexte::EnregistrerImplementation(nullptr);
}

TEST(FormHintFenetre, TheBadgeShowsItsHint)
{
    QWidget fenetre;
    auto* badge = new TContexte(&fenetre);
    // The ¤ in the tooltip is expected to become a line break in the popup.
    badge->setToolTip(QStringLiteral("Première ligne¤Seconde ligne"));
    fenetre.show();
    EXPECT_EQ(badge->size(), QSize(16, 16));
    QTest::mouseClick(badge, Qt::LeftButton);
    TFormHintFenetre* pop = nullptr;
    // The click returns no pointer to the popup, so it is looked up among the visible top-level
    // windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFormHintFenetre*>(w); f != nullptr && f->isVisible())
            pop = f;
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->MemoHint->toPlainText(), QStringLiteral("Première ligne\nSeconde ligne"));
    EXPECT_EQ(pop->QRTexteNote->Titre(), QStringLiteral("Information"));
    pop->close();
}

// Records the pages the browser was asked to open.
class TPages : public QObject
{
    Q_OBJECT
public slots:
    // Called by name through setUrlHandler, so it has to be a slot. The fully encoded form makes a
    // blank in a page name appear as %20.
    void Ouvrir(const QUrl& Url) { Ouvertes << Url.toString(QUrl::FullyEncoded); }

public:
    QStringList Ouvertes;
};

TEST(AideEnLigne, ReferencesOpenTheirPages)
{
    DossierProcessus();
    EXPECT_EQ(TAideEnLigne::GetRepertoireAide(),
              IncludeTrailingPathDelimiter(RepertoireApplication()) + QStringLiteral("Aide\\DSN"));
    QTemporaryDir dossier;
    // The folder holds no QELAide.cor yet, so loading must throw.
    EXPECT_THROW(TAideEnLigne::ChargerFichierReference(dossier.path()), EFOpenError);
    QFile cor(dossier.filePath(QStringLiteral("QELAide.cor")));
    ASSERT_TRUE(cor.open(QIODevice::WriteOnly));
    cor.write("FicheSalarie=salarie.htm\r\nDefault=accueil.htm\r\nFicheDSN=dsn mensuelle.htm\r\n");
    cor.close();

    TPages pages;
    // Sends https addresses to the recorder instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &pages, "Ouvrir");
    qeltest::MessagesCaptures messages(mrOk);
    TAideEnLigne::AppelAide(QStringLiteral("FicheSalarie")); // nothing loaded yet
    EXPECT_TRUE(pages.Ouvertes.isEmpty());
    TAideEnLigne::ChargerFichierReference(dossier.path());
    EXPECT_EQ(TAideEnLigne::GetFichierReferenceCount(), 3);
    EXPECT_TRUE(TAideEnLigne::GetRepertoireAide().startsWith(dossier.path()));
    // Covers the four outcomes: a listed name opens its page, an unlisted page name opens as it
    // is, an unknown name falls back to the Default entry, and a blank in a page name is encoded.
    for (const char* reference : {"FicheSalarie", "autre.htm", "Inconnue", "FicheDSN"})
        TAideEnLigne::AppelAide(QString::fromUtf8(reference));
    const QString site = TAideEnLigne::HoteParDefaut + QStringLiteral("/AideProd/DSN/");
    EXPECT_EQ(
        pages.Ouvertes,
        QStringList({site + "salarie.htm", site + "autre.htm", site + "accueil.htm", site + "dsn%20mensuelle.htm"}));
    EXPECT_TRUE(messages.Messages.isEmpty());

    // Without a default page the user is told.
    cor.open(QIODevice::WriteOnly | QIODevice::Truncate);
    cor.write("FicheSalarie=salarie.htm\n");
    cor.close();
    TAideEnLigne::ChargerFichierReference(dossier.path());
    TAideEnLigne::AppelAide(QStringLiteral("Inconnue"));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Aucune rubrique d'aide n'est associée à cette fenêtre !"));
    // Still the four pages from before: the failed lookup opened nothing.
    EXPECT_EQ(pages.Ouvertes.size(), 4);
    // The handler points to a local object, so it is removed before the test ends.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace

#include "AideTest.moc"
