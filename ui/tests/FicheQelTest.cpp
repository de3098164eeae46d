/*
 * Drives a form base class and a keyboard handler through real, shown widgets and checks what the
 * user would find. The geometry test passes its state from one form to the next through the
 * registry: a form is changed, hidden and destroyed, and the next one of the same class must find
 * the values when it is shown. The keyboard test shares one handler between a table and a tree, so
 * its steps run in order and each starts from the record or node the previous one left. Key
 * presses are sent only after the window is active and the target has the focus, because the
 * handlers are reached through normal event delivery.
 */
#include "ui/forms/FicheQel.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/platform/QELRegistre.h"
#include "ui/tests/OutilsUI.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// A form with one control in each of the three lists the base class works from: one whose size is
// kept, one whose check mark is kept, and one that stays disabled until the hot key is used. The
// geometry test looks for the saved values in a section that ends with this class name, so a
// rename here must be made there too.
class TFicheEssaiGeometrie : public TFicheQel
{
    Q_OBJECT
public:
    TFicheEssaiGeometrie()
    {
        setObjectName(QStringLiteral("FicheEssai"));
        Liste = new QListWidget(this);
        // Object names matter: the size of this list is saved under "Liste:Width", so renaming the
        // control would orphan the values already stored.
        Liste->setObjectName(QStringLiteral("Liste"));
        Liste->setGeometry(10, 10, 100, 80);
        Case = new QCheckBox(QStringLiteral("Option"), this);
        Case->setObjectName(QStringLiteral("CaseOption"));
        Case->move(10, 100);
        Bouton = new QLineEdit(this);
        Bouton->setObjectName(QStringLiteral("EditProtege"));
        Bouton->move(10, 130);
        ListeComposantSavDim.append(Liste);
        ListeComposantSavChecked.append(Case);
        FListeComposantCtlrF2.append(Bouton);
        // The starting size differs from the 350 x 250 set later, so a restored size can't be
        // mistaken for the default one.
        resize(300, 200);
    }
    QListWidget* Liste;
    QCheckBox* Case;
    QLineEdit* Bouton;
};

TEST(FicheQel, OnScreenAsATableOfScreenLayouts)
{
    const QRect principal(0, 0, 1920, 1040); // a taskbar at the bottom
    const QRect droite(1920, 0, 1280, 1024);
    const QRect panneauGauche(200, 0, 1720, 1080); // a side panel on the left
    // Each row is a window rectangle, the work areas available and the expected answer. With the
    // area starting at x = 200, a window at x = 10 that is 150 wide ends at 159 and is off screen,
    // while one 191 wide ends at 200 and shares a single column, which is enough. Downwards, a top
    // of 1040 still counts although the last row of the area is 1039, and 1041 doesn't. With no
    // area at all the answer is false.
    const struct
    {
        QRect Fenetre;
        QList<QRect> Zones;
        bool Sur;
    } cas[] = {
        {{100, 100, 400, 300}, {principal}, true},     {{2200, 100, 400, 300}, {principal, droite}, true},
        {{2200, 100, 400, 300}, {principal}, false}, // the right monitor is gone
        {{1900, 100, 400, 300}, {principal}, true},  // overlaps the edge
        {{10, 100, 150, 300}, {panneauGauche}, false}, {{10, 100, 191, 300}, {panneauGauche}, true},
        {{100, 1040, 400, 300}, {principal}, true},    {{100, 1041, 400, 300}, {principal}, false},
        {{-400, 100, 400, 300}, {principal}, false},   {{100, 100, 400, 300}, {}, false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TFicheQel::EstSurEcran(c.Fenetre, c.Zones), c.Sur) << c.Fenetre.x() << "," << c.Fenetre.y();
}

TEST(FicheQel, RemoteSessionsUseF12)
{
    QProcessEnvironment e;
    EXPECT_FALSE(TFicheQel::EstSessionDistante(e));
    e.insert(QStringLiteral("SSH_CONNECTION"), QStringLiteral("10.0.0.1 5000 10.0.0.2 22"));
    EXPECT_TRUE(TFicheQel::EstSessionDistante(e));
    // A second, empty environment, so that this variable has to be enough by itself without the
    // SSH one.
    QProcessEnvironment x;
    x.insert(QStringLiteral("XRDP_SESSION"), QStringLiteral("1"));
    EXPECT_TRUE(TFicheQel::EstSessionDistante(x));
    // The hot key depends on the session the tests run in, so the expected key is worked out from
    // the same environment; a fixed F2 would fail over a remote connection.
    EXPECT_EQ(TFicheQel::ToucheActivation(),
              TFicheQel::EstSessionDistante(QProcessEnvironment::systemEnvironment()) ? Qt::Key_F12 : Qt::Key_F2);
}

TEST(FicheQel, GeometryControlSizesAndChecksAreKeptPerClass)
{
    DossierProcessus();
    const QString section = TFicheQel::CleFenetres + QStringLiteral("\\TFicheEssaiGeometrie");
    {
        TFicheEssaiGeometrie f;
        f.show();
        // The changes come after show() and before hide(), and each differs from what the
        // constructor sets. The form is destroyed at the end of the block, so the next one can
        // only get them from the registry.
        f.move(30, 40);
        f.resize(350, 250);
        f.Liste->resize(120, 90);
        f.Case->setChecked(true);
        f.hide();
    }
    // A size saved for a control the window no longer has.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, section, {{QStringLiteral("Disparu:Width"), 50}});
    {
        TFicheEssaiGeometrie f;
        f.show();
        EXPECT_EQ(f.pos(), QPoint(30, 40));
        EXPECT_EQ(f.size(), QSize(350, 250));
        EXPECT_EQ(f.Liste->size(), QSize(120, 90));
        EXPECT_TRUE(f.Case->isChecked());
        // Showing the form drops values whose control is gone, but the rest of the section must
        // survive, which the next line checks.
        EXPECT_FALSE(QELRegistre::NomsValeurs(HKEY_CURRENT_USER, section).contains(QStringLiteral("Disparu:Width")));
        EXPECT_TRUE(QELRegistre::NomsValeurs(HKEY_CURRENT_USER, section).contains(QStringLiteral("Liste:Width")));

        // Ctrl + the hot key enables the protected controls; a new show
        // disables them again.
        EXPECT_FALSE(f.Bouton->isEnabled());
        // The key press goes to a child control and not to the form, so this also proves that the
        // form sees the hot key while one of its controls has the focus.
        QApplication::setActiveWindow(&f);
        f.Liste->setFocus();
        ASSERT_TRUE(Attendre([&] { return f.Liste->hasFocus(); }));
        QTest::keyClick(f.Liste, TFicheQel::ToucheActivation(), Qt::ControlModifier);
        EXPECT_TRUE(f.Bouton->isEnabled());
        f.hide();
        f.show();
        EXPECT_FALSE(f.Bouton->isEnabled());
    }
    // A rectangle left on a monitor that is gone: centred.
    const QRect ecran = QGuiApplication::primaryScreen()->geometry();
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, section,
                               {{QStringLiteral("Left"), ecran.right() + 500}, {QStringLiteral("Top"), 10}});
    {
        TFicheEssaiGeometrie f;
        f.show();
        // lround rounds halves away from zero: 451 spare pixels give 225.5 and so 226, where an
        // integer division would give 225. The expected position must round like the form does or
        // it is one pixel off.
        EXPECT_EQ(f.pos(),
                  QPoint(static_cast<int>(std::lround((ecran.width() - f.width()) / 2.0)),
                         static_cast<int>(std::lround((ecran.height() - f.height()) / 2.0))));
    }
    // Run once after the next show.
    TFicheEssaiGeometrie f;
    int appels = 0;
    f.FTraitementApresAffichage = [&](TFicheQel&) { ++appels; };
    f.show();
    // The form must be hidden first, since show() on a visible widget sends no new show event and
    // the count would prove nothing.
    f.hide();
    f.show();
    EXPECT_EQ(appels, 1);
}

TEST(GestionClavier, F7F8MoveRecordsAndTreeNodesEnterActsAsTab)
{
    DossierProcessus();
    QWidget fenetre;
    auto* edit1 = new QLineEdit(&fenetre);
    auto* edit2 = new QLineEdit(&fenetre);
    auto* memo = new QPlainTextEdit(&fenetre);
    auto* arbre = new QTreeView(&fenetre);
    auto* disposition = new QVBoxLayout(&fenetre);
    for (QWidget* w : {static_cast<QWidget*>(edit1), static_cast<QWidget*>(edit2), static_cast<QWidget*>(memo),
                       static_cast<QWidget*>(arbre)})
        disposition->addWidget(w);
    TQELMemTable table;
    table.AjouterChamp(ftInteger, "N");
    table.Open();
    for (int i = 1; i <= 5; ++i)
        table.AppendRecord({i});
    // Puts the cursor back on record 1 after the appends, as the expected journal counts from
    // there.
    table.First();
    TDataSource source;
    source.SetDataSet(&table);
    auto* clavier = new TGestionClavier(&fenetre);
    clavier->SetDataSource(&source);
    QStringList journal;
    // The direction is logged as its number: 0 first, 1 previous, 2 next, 3 last, as the journal
    // below pairs them with the keys.
    clavier->SurAvantDeplacementEnreg = [&](QObject*, TTypeDeplacement d) {
        journal << QStringLiteral("avant%1").arg(d);
    };
    // Reads the field as well, so the journal shows that the cursor has already moved when this
    // handler runs.
    clavier->SurApresDeplacementEnreg = [&](QObject*, TTypeDeplacement d) {
        journal << QStringLiteral("apres%1:%2").arg(d).arg(table.FieldByName(QStringLiteral("N"))->AsInteger());
    };
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    edit1->setFocus();
    ASSERT_TRUE(Attendre([&] { return edit1->hasFocus(); }));
    QTest::keyClick(edit1, Qt::Key_F8);
    QTest::keyClick(edit1, Qt::Key_F8, Qt::ShiftModifier);
    QTest::keyClick(edit1, Qt::Key_F7);
    QTest::keyClick(edit1, Qt::Key_F7, Qt::ShiftModifier);
    // Starting on record 1, F8 goes to 2, Shift+F8 to the last one, 5, F7 back to 4 and Shift+F7
    // to 1. Each move logs its "avant" entry before its "apres" entry.
    EXPECT_EQ(journal,
              (QStringList{"avant2", "apres2:2", "avant3", "apres3:5", "avant1", "apres1:4", "avant0", "apres0:1"}));

    // Enter moves on only with Entree, and never out of a memo.
    QTest::keyClick(edit1, Qt::Key_Return);
    EXPECT_TRUE(edit1->hasFocus());
    clavier->SetEntree(true);
    QTest::keyClick(edit1, Qt::Key_Return);
    EXPECT_TRUE(edit2->hasFocus());
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    // The memo keeps the focus and also receives the key, hence exactly one line break in its
    // text.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));

    // A tree: Shift+F8 selects the last node, folded branches included.
    QStandardItemModel modele;
    // The tree is A, then B holding B1 and B2, with B2a under B2. Read from top to bottom that
    // gives A, B, B1, B2, B2a, the order the keys are expected to follow.
    auto* a = new QStandardItem(QStringLiteral("A"));
    auto* b = new QStandardItem(QStringLiteral("B"));
    b->appendRow(new QStandardItem(QStringLiteral("B1")));
    auto* b2 = new QStandardItem(QStringLiteral("B2"));
    b2->appendRow(new QStandardItem(QStringLiteral("B2a")));
    b->appendRow(b2);
    modele.appendRow(a);
    modele.appendRow(b);
    arbre->setModel(&modele);
    // The table is detached before the tree is attached, so the same keys now have only the tree
    // to move in.
    clavier->SetDataSource(nullptr);
    clavier->SetTreeView(arbre);
    arbre->setCurrentIndex(modele.index(0, 0));
    arbre->setFocus();
    ASSERT_TRUE(Attendre([&] { return arbre->hasFocus(); }));
    QTest::keyClick(arbre, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(arbre->currentIndex().data().toString(), QStringLiteral("B2a"));
    QTest::keyClick(arbre, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(arbre->currentIndex().data().toString(), QStringLiteral("A"));
    QTest::keyClick(arbre, Qt::Key_F8);
    EXPECT_EQ(arbre->currentIndex().data().toString(), QStringLiteral("B"));

    // F8 and F7 walk the same nodes Shift+F8 reaches, folded branches
    // included; the node reached is unfolded into view.
    arbre->collapseAll();
    QStringList avant;
    // Only three nodes follow B, so the fourth press checks that F8 stays on the last node instead
    // of wrapping or losing the selection.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(arbre, Qt::Key_F8);
        avant << arbre->currentIndex().data().toString();
    }
    EXPECT_EQ(avant, (QStringList{"B1", "B2", "B2a", "B2a"}));
    EXPECT_TRUE(arbre->isExpanded(b2->index()));
    QStringList arriere;
    // Four nodes come before B2a, so the fifth press checks in the same way that F7 stays on the
    // first one.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(arbre, Qt::Key_F7);
        arriere << arbre->currentIndex().data().toString();
    }
    EXPECT_EQ(arriere, (QStringList{"B2", "B1", "B", "A", "A"}));
}

} // namespace

#include "FicheQelTest.moc"
