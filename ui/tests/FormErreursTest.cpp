/*
 * Drives the error list window through its blocking entry point AfficherListeErreurs and directly
 * as a TFormErreurs, then checks the dictionary lookups of QELLangue. The blocking call never
 * returns by itself, so a TSurFenetre is built first: its timer fires inside the window's own
 * event loop, notes the title and buttons, and plays the user's gesture. Printing and URL opening
 * are caught by recorders registered for the whole process. Macro state and the dictionary are
 * shared in the same way, so the tests that set them also release them.
 */
#include "ui/dialogs/FormErreurs.h"

#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/Exception.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/macro/QELMacro.h"
#include "ui/report/QELLangue.h"
#include "ui/report/QRTexte.h"
#include "ui/tests/OutilsUI.h"

#include <QApplication>
#include <QDesktopServices>
#include <QListWidget>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// Does Action on the error list once it shows, and remembers its buttons.
struct TSurFenetre
{
    // Polls every 5 ms because no window exists yet when this runs. A tick that finds no active
    // modal window, or one of another class, does nothing and waits for the next.
    explicit TSurFenetre(std::function<void(TFormErreurs&)> Action)
    {
        QObject::connect(&Minuterie, &QTimer::timeout, [this, Action] {
            auto* forme = qobject_cast<TFormErreurs*>(QApplication::activeModalWidget());
            if (forme == nullptr || Fait)
                return;
            // Set before Action runs, so a tick that comes during the gesture or after it finds
            // the work done and the gesture is played once.
            Fait = true;
            // The casts give the braced list one element type. Hidden buttons are skipped, so
            // Boutons tells whether Continuer was offered, and its order is fixed here: print,
            // continue, close.
            for (QPushButton* b :
                 {static_cast<QPushButton*>(forme->BitBtnImprimer), static_cast<QPushButton*>(forme->BitBtnContinuer),
                  static_cast<QPushButton*>(forme->BitBtnFermer)})
                if (b->isVisible())
                    Boutons << b->text();
            // Read before Action, which may close the window.
            Titre = forme->windowTitle();
            Action(*forme);
        });
        Minuterie.start(5);
    }
    // Being a member, the timer dies with the struct, and with it the connection whose lambda
    // holds this.
    QTimer Minuterie;
    bool Fait = false;
    QStringList Boutons;
    QString Titre;
};

// Only the Continuer button, or Return when that button is offered, gives true. The close button,
// Escape and the window's close box all give false, and the close button reads Annuler instead of
// Fermer when going on is possible.
TEST(FormErreurs, OnlyContinueGoesOn)
{
    const QStringList lignes{QStringLiteral("Salarié 12 : RIB absent"), QStringLiteral("Salarié 40 : NIR invalide")};
    struct TCas
    {
        const char* Nom;
        bool AvecContinuer;
        std::function<void(TFormErreurs&)> Action;
        // Labels of the visible buttons, ampersands included, in the order TSurFenetre reads them.
        QStringList Boutons;
        bool Resultat;
    };
    // Takes a pointer to member because the form does not exist while the table is built; the
    // button is resolved on the live form when the gesture is played.
    const auto cliquer = [](TXPBitBtn* TFormErreurs::*Bouton) {
        return [Bouton](TFormErreurs& F) { QTest::mouseClick(F.*Bouton, Qt::LeftButton); };
    };
    // Keys are sent to the list box, so the window has to react while the list is what receives
    // them.
    const auto touche = [](Qt::Key Touche) {
        return [Touche](TFormErreurs& F) { QTest::keyClick(F.ListBoxErreurs, Touche); };
    };
    const TCas cas[] = {
        {"close, no continue", false, cliquer(&TFormErreurs::BitBtnFermer), {"&Imprimer...", "&Fermer"}, false},
        {"enter does nothing without continue",
         false,
         [](TFormErreurs& F) {
             // Return must leave the window open here, so Escape is needed afterwards to end the
             // modal loop; otherwise the call would never return.
             QTest::keyClick(F.ListBoxErreurs, Qt::Key_Return);
             EXPECT_TRUE(F.isVisible());
             QTest::keyClick(F.ListBoxErreurs, Qt::Key_Escape);
         },
         {"&Imprimer...", "&Fermer"},
         false},
        {"continue", true, cliquer(&TFormErreurs::BitBtnContinuer), {"&Imprimer...", "&Continuer", "A&nnuler"}, true},
        {"enter, continue", true, touche(Qt::Key_Return), {"&Imprimer...", "&Continuer", "A&nnuler"}, true},
        {"cancel", true, cliquer(&TFormErreurs::BitBtnFermer), {"&Imprimer...", "&Continuer", "A&nnuler"}, false},
        {"escape", true, touche(Qt::Key_Escape), {"&Imprimer...", "&Continuer", "A&nnuler"}, false},
        {"close box", true, [](TFormErreurs& F) { F.close(); }, {"&Imprimer...", "&Continuer", "A&nnuler"}, false},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Has to exist before the next call, which blocks until the window closes.
        TSurFenetre fenetre(c.Action);
        EXPECT_EQ(AfficherListeErreurs(lignes, c.AvecContinuer, QString(), QString(), QStringLiteral("Contrôle RIB")),
                  c.Resultat);
        // Tells a window that was shown and refused from a call that answered false without
        // showing one.
        EXPECT_TRUE(fenetre.Fait);
        EXPECT_EQ(fenetre.Boutons, c.Boutons);
        EXPECT_EQ(fenetre.Titre, QStringLiteral("Contrôle RIB"));
    }
}

// The first click finds an empty list and must warn without printing. The second, after two lines
// are added, must send one job with the window title and both lines.
TEST(FormErreurs, PrintsItsLinesUnderItsCaptionOrWarnsWhenEmpty)
{
    struct TImpressions : IImpressionTexte
    {
        void Imprimer(const QString& Titre, const QStringList& Lignes, bool) override
        {
            Faites.append({Titre, Lignes});
        }
        QList<std::pair<QString, QStringList>> Faites;
    } impressions;
    TQRTexte::EnregistrerImplementation(&impressions);
    // Records the warning and answers it with mrOk, so no message box waits for a user.
    qeltest::MessagesCaptures messages(mrOk);
    TFormErreurs forme;
    forme.setWindowTitle(QStringLiteral("Contrôles DSN"));
    QTest::mouseClick(forme.BitBtnImprimer, Qt::LeftButton);
    EXPECT_TRUE(impressions.Faites.isEmpty());
    // An ASSERT, since the next lines index the first message.
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages[0], QStringLiteral("Aucune information à imprimer !"));
    EXPECT_EQ(messages.Details[0].Type, mtWarning);
    forme.ListBoxErreurs->addItems({QStringLiteral("a"), QStringLiteral("b")});
    QTest::mouseClick(forme.BitBtnImprimer, Qt::LeftButton);
    ASSERT_EQ(impressions.Faites.size(), 1);
    EXPECT_EQ(impressions.Faites[0].first, QStringLiteral("Contrôles DSN"));
    EXPECT_EQ(impressions.Faites[0].second, QStringList({"a", "b"}));
    // The recorder is a local of this test, so its address must not stay registered for later
    // ones.
    TQRTexte::EnregistrerImplementation(nullptr);
}

// Records the addresses the desktop was asked to open.
class TUrls : public QObject
{
    Q_OBJECT
public slots:
    // setUrlHandler finds this method by its name through the meta-object, hence the slot section
    // and Q_OBJECT.
    void Ouvrir(const QUrl& Url) { Ouvertes << Url; }

public:
    QList<QUrl> Ouvertes;
};

// Each of the three rows is clicked, then double-clicked. Row 0 has no link and single clicks open
// nothing, so exactly two addresses are expected.
TEST(FormErreurs, DoubleClickOpensTheLineDocumentOnly)
{
    TUrls urls;
    // Both schemes go to the recorder, so no real viewer or browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "Ouvrir");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "Ouvrir");
    TFormErreurs forme;
    forme.ListBoxErreurs->addItems({QStringLiteral("sans lien"), QStringLiteral("retour"), QStringLiteral("web")});
    // Keys are row numbers counted from 0. The spaces in both targets check that they survive the
    // conversion to a URL.
    const QHash<int, QString> liens{{1, QStringLiteral("/tmp/retour DSN.pdf")},
                                    {2, QStringLiteral("https://exemple.fr/a b")}};
    forme.AlimenterDictionnaireLienErreur(&liens);
    forme.AlimenterDictionnaireLienErreur(nullptr); // keeps the links
    // Shown so that the list is laid out and visualItemRect gives real positions.
    forme.show();
    for (int ligne : {0, 1, 2}) {
        const QRect zone = forme.ListBoxErreurs->visualItemRect(forme.ListBoxErreurs->item(ligne));
        // The click comes first, as in a real double-click. Events go to the viewport because that
        // is where the list takes mouse input and what visualItemRect measures from.
        QTest::mouseClick(forme.ListBoxErreurs->viewport(), Qt::LeftButton, {}, zone.center());
        QTest::mouseDClick(forme.ListBoxErreurs->viewport(), Qt::LeftButton, {}, zone.center());
    }
    // Removed before the asserts: a failing ASSERT leaves the test at once, and the handlers would
    // then point at a destroyed recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(urls.Ouvertes.size(), 2);
    EXPECT_EQ(urls.Ouvertes[0].toLocalFile(), QStringLiteral("/tmp/retour DSN.pdf"));
    EXPECT_EQ(urls.Ouvertes[1].host(), QStringLiteral("exemple.fr"));
}

// During playback no window may block, so the errors go to the macro report and the answer is
// false even though continuing was allowed. An empty list has nothing to report and still answers
// true.
TEST(FormErreurs, DuringAMacroTheLinesGoToTheReport)
{
    DossierProcessus();
    EtatMacro().LignesMacro = QStringList{QStringLiteral("FIN")};
    EtatMacro().LigneMacro = 0;
    // Emptied so that the report checked below can only come from this call.
    EtatMacro().CompteRenduMacro.reset();
    EXPECT_FALSE(AfficherListeErreurs({QStringLiteral("Erreur 1"), QStringLiteral("Erreur 2")}, true, QString(),
                                      QString(), QStringLiteral("Contrôles")));
    ASSERT_TRUE(EtatMacro().CompteRenduMacro);
    EXPECT_TRUE(EtatMacro().CompteRenduMacro->Donnees().contains(QStringLiteral("Erreur 1")));
    EXPECT_TRUE(EtatMacro().CompteRenduMacro->Donnees().contains(QStringLiteral("Erreur 2")));
    EXPECT_TRUE(AfficherListeErreurs({}, true, QString(), QString(), QString()));
    LibererMacro();
}

// A dictionary as the host hands it in: context, text, then languages 1, 2.
struct TSourceTest : ISourceDictionnaire
{
    // Liberee, when given, must outlive the source: the destructor writes to it so a test can see
    // when the source is let go.
    explicit TSourceTest(bool* Liberee = nullptr) : FLiberee(Liberee)
    {
        Table.FieldDefs().Add("CONTEXTE", ftString, 40);
        Table.FieldDefs().Add("TEXTE", ftString, 200);
        Table.FieldDefs().Add("EN", ftString, 200);
        Table.FieldDefs().Add("DE", ftString, 200);
        Table.Open();
        // Blanks, capitals and a line break in the stored text: it is found only if stored texts
        // are normalised like the ones looked up.
        Table.AppendRecord({"Bulletin", "  Salaire de BASE\r\n", "Basic salary", "Grundgehalt"});
        Table.AppendRecord({"Bulletin", "net à payer", "Net pay", ""});
        // The first row wins: looking up this text gives Net pay, not Doublon.
        Table.AppendRecord({"Bulletin", "Net à PAYER", "Doublon", ""}); // equal once normalised
        // Exactly as long as the part of a text that is compared, so 128 capital X followed by
        // more text still finds it.
        Table.AppendRecord({"Bulletin", QString(128, u'x'), "long", ""});
    }
    ~TSourceTest() override
    {
        if (FLiberee != nullptr)
            *FLiberee = true;
    }
    // The table belongs to the source, so the pointer is good only while the source lives.
    TDataSet* DataSet() override { return &Table; }
    TQELMemTable Table;
    bool* FLiberee;
};

TEST(QELLangue, Traduire)
{
    // Drops a dictionary that an earlier test may have left, or the missing dictionary error below
    // could not occur.
    QELLangue::Liberer();
    // Language 0 and empty texts never need the dictionary.
    EXPECT_EQ(QELLangue::Traduire(QStringLiteral("Bulletin"), QStringLiteral("Salaire"), 0), QStringLiteral("Salaire"));
    EXPECT_EQ(QELLangue::Traduire(QStringLiteral("Bulletin"), QString(), 1), QString());
    // Caught by hand rather than with EXPECT_THROW, so that the message can be compared.
    try {
        QELLangue::Traduire(QStringLiteral("Bulletin"), QStringLiteral("Salaire"), 1);
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Aucun dictionnaire de défini, traduction impossible !"));
    }

    bool liberee = false;
    QELLangue::DefinirSourceDictionnaire(std::make_unique<TSourceTest>(&liberee));
    // Both "\t Salaire de base" and "SALAIRE DE BASE\r\n" reduce to "salaire de base" and match
    // the first row. When nothing is found, or the column is empty, the text comes back as it was
    // given and not in its normalised form.
    const struct
    {
        const char *Contexte, *Texte;
        int Langue;
        QString Attendu;
    } cas[] = {
        {"Bulletin", "\t Salaire de base", 1, "Basic salary"},
        {"Bulletin", "SALAIRE DE BASE\r\n", 2, "Grundgehalt"},
        {"bulletin", "Salaire de base", 1, "Salaire de base"}, // the context keeps its case
        {"Bulletin", "Net à payer", 1, "Net pay"},
        {"Bulletin", "Net à payer", 2, "Net à payer"}, // empty column
        {"Bulletin", "Salaire\r\n de base", 1, "Basic salary"},
        {"Bulletin", "Salaire\n de base", 1, "Salaire\n de base"}, // a lone LF stays
        {"Bulletin", "Inconnu", 1, "Inconnu"},
        {"Bulletin", "Salaire de base", 7, "Salaire de base"}, // no such language
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELLangue::Traduire(QString::fromUtf8(c.Contexte), QString::fromUtf8(c.Texte), c.Langue), c.Attendu)
            << c.Texte << ' ' << c.Langue;
    // The source is already destroyed although Liberer has not run: its rows were read into
    // memory, and the lookup below works without it.
    EXPECT_TRUE(liberee);
    // Only the first 128 characters are looked up.
    EXPECT_EQ(QELLangue::Traduire(QStringLiteral("Bulletin"), QString(128, u'X') + QStringLiteral("suite"), 1),
              QStringLiteral("long"));
    QELLangue::Liberer();
}

TEST(QELLangue, Normaliser)
{
    // Blanks, tabs and line feeds go at both ends, and the CR LF pair vanishes, joining abc and
    // def. A lone CR inside stays, and É keeps its capital while ABC is lowered.
    EXPECT_EQ(QELLangue::Normaliser(QStringLiteral(" \tÉté ABC\r\ndef\rg\n ")), QStringLiteral("Été abcdef\rg"));
}

} // namespace

#include "FormErreursTest.moc"
