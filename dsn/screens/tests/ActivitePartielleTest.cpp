// The short-time-work window on lines held in memory: the lines made from
// the facade's list, each line's problems, the grid's editing (the NIR
// column's keys, the code columns), adding and deleting lines, the closing
// rules, the export's checks, and the written file validated by xmllint
// against a schema of the portal's format.
#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/service/PrevisualisationDsn.h"
#include "dsn/screens/activite/FormSaisieActivitePartielle.h"
#include "dsn/screens/activite/ModeleLignesSalarie.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/CapturesFenetres.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

#include <gtest/gtest.h>

namespace {

using C = TModeleLignesSalarie;

// A complete facade line except for what the test varies: first name Anne, category 02, 10 hours,
// 151.67 contractual hours and HORSAM are fixed. A rate or share of -1 shows as an empty cell in
// the tests below.
TLigneActivitePartielle Ligne(const QString& Nir, const QString& Nom, double Taux, double Quotite = 1)
{
    return {Nir,    Nom,     QStringLiteral("Anne"),  QStringLiteral("02"), Taux, 10,
            151.67, Quotite, QStringLiteral("HORSAM")};
}

TEST(LigneSalarie, ConstruiteDepuisLaLigneDeLaFacade)
{
    // Checks the conversion from numbers to typed text: -1 becomes empty, while the others get two
    // decimals and a comma, so 10 reads "10,00" and 0.5 reads "0,50".
    const TLigneSalarie l(Ligne(QStringLiteral("1840375123456"), QString(), -1, 0.5));
    EXPECT_EQ(l.DisTxHoraire, QString());
    EXPECT_EQ(l.DisNbheuresAvantMes, QStringLiteral("10,00"));
    EXPECT_EQ(l.DisDureeContract, QStringLiteral("151,67"));
    EXPECT_EQ(l.Quotite, QStringLiteral("0,50"));
    // The empty rate is no problem; the missing name is.
    EXPECT_EQ(l.Erreurs(), QStringLiteral("Le nom est obligatoire.\n"));
}

// Each case starts from a valid line, applies one change and compares the full message text, so an
// extra message fails as surely as a missing one.
TEST(LigneSalarie, Erreurs)
{
    const struct
    {
        const char* Nom;
        // A function rather than a field name, since some cases change several fields or replace
        // the whole line.
        std::function<void(TLigneSalarie&)> Modifier;
        QString Erreurs;
    } cas[] = {
        {"complète", [](TLigneSalarie&) {}, QString()},
        {"taux avec espace et virgule", [](TLigneSalarie& l) { l.DisTxHoraire = QStringLiteral("1 234,5"); },
         QString()},
        {"taux avec point", [](TLigneSalarie& l) { l.DisTxHoraire = QStringLiteral("1234.5"); }, QString()},
        {"taux en lettres", [](TLigneSalarie& l) { l.DisTxHoraire = QStringLiteral("abc"); },
         QStringLiteral("\"abc\" n'est pas un taux horaire valide.\n")},
        {"pourcentage", [](TLigneSalarie& l) { l.Quotite = QStringLiteral("80 %"); },
         QStringLiteral("\"80 %\" n'est pas une quotité de travail valide.\n")},
        {"quotité vide", [](TLigneSalarie& l) { l.Quotite.clear(); }, QString()},
        {"tout vide", [](TLigneSalarie& l) { l = TLigneSalarie(); },
         QStringLiteral("Le NIR ou NTT est obligatoire.\nLe nom est obligatoire.\nLe prénom est obigatoire.\n"
                        "La catégorie socio-professionnelle est obligatoire.\nLa forme d'aménagement est "
                        "obligatoire.\n")},
        {"trois nombres faux, dans l'ordre",
         [](TLigneSalarie& l) {
             // The fields are set in the reverse of the expected order, which shows that the
             // messages follow the order of Erreurs: rate, hours, then duration.
             l.DisDureeContract = QStringLiteral("x");
             l.DisNbheuresAvantMes = QStringLiteral("1,2,3");
             l.DisTxHoraire = QStringLiteral("9..5");
         },
         QStringLiteral("\"9..5\" n'est pas un taux horaire valide.\n\"1,2,3\" n'est pas un nombre d'heures "
                        "valide.\n\"x\" n'est pas une durée contractuelle valide.\n")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Rebuilt for each case, so that a change made by one row cannot reach the next.
        TLigneSalarie l(Ligne(QStringLiteral("1840375123456"), QStringLiteral("Martin"), 12.5));
        c.Modifier(l);
        EXPECT_EQ(l.Erreurs(), c.Erreurs);
    }
}

// A number is rewritten for the file without spaces and with a point, its decimals kept as typed:
// "12,50" gives "12.50" and not "12.5". Text that is no number, such as "1,2,3", comes back
// unchanged.
TEST(LigneSalarie, NombresDuFichier)
{
    const struct
    {
        const char* Saisi;
        const char* Ecrit;
    } cas[] = {{"1 234,5", "1234.5"}, {"12,50", "12.50"}, {"7.25", "7.25"},
               {"abc", "abc"},        {"", ""},           {"1,2,3", "1,2,3"}};
    for (const auto& c : cas)
        EXPECT_EQ(TLigneSalarie::NombreFichier(QString::fromUtf8(c.Saisi)), QString::fromUtf8(c.Ecrit)) << c.Saisi;
}

// Only the last extension is replaced, so lot.v2.txt becomes lot.v2.xml; a name without one gains
// .xml, and an upper-case .XML is kept as chosen.
TEST(FormSaisieActivitePartielle, CheminChoisiPrendLExtensionXml)
{
    const struct
    {
        const char* Choisi;
        const char* Champ;
    } cas[] = {{"/d/lot.txt", "/d/lot.xml"},
               {"/d/lot", "/d/lot.xml"},
               {"/d/lot.XML", "/d/lot.XML"},
               {"/d/lot.v2.txt", "/d/lot.v2.xml"},
               {"/d/a b/lot.xml", "/d/a b/lot.xml"}};
    for (const auto& c : cas)
        EXPECT_EQ(TFormSaisieActivitePartielle::CheminXml(QString::fromUtf8(c.Choisi)), QString::fromUtf8(c.Champ))
            << c.Choisi;
}

// Gives each test a window over an in-memory service, with its own folders, scripted answers to
// message boxes and a recording preview. A test calls Ouvrir, acts on the window, then looks at
// the lines, the messages or the file.
class SaisieActivitePartielle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The windows keep their geometry in a registry of the test's own.
        ASSERT_TRUE(Registre.isValid());
        // Must come before a window is built, or its geometry would go to the registry folder in
        // use until then.
        QELRegistre::DefinirRepertoire(Registre.path());
        ASSERT_TRUE(Dossier.isValid());
        Cache = std::make_unique<TCacheQelPaie>(&Service, false);
        // The factory hands ownership to its caller and keeps a raw pointer for the checks.
        // Previsualisation therefore stays null until the window asks for a preview, and later
        // points at the newest one.
        EnregistrerPrevisualisationDsn([this] {
            auto p = std::make_unique<TPrevisualisationDsnEnregistreuse>();
            Previsualisation = p.get();
            return p;
        });
    }
    void TearDown() override
    {
        // The window goes before the cache it was prepared with.
        Fenetre.reset();
        // The registered factory captures this fixture, so it must be replaced before the fixture
        // is destroyed.
        EnregistrerPrevisualisationDsn({});
        Cache.reset();
        QELRegistre::DefinirRepertoire(QString());
    }

    // A second call destroys the previous window, so a reference kept from an earlier call must
    // not be used afterwards.
    TFormSaisieActivitePartielle& Ouvrir(const TListeLigneActivitePartielle& Lignes, const QString& Fichier = {})
    {
        Fenetre = std::make_unique<TFormSaisieActivitePartielle>();
        Fenetre->Preparer(*Cache, Lignes, Fichier);
        return *Fenetre;
    }
    TListeLigneActivitePartielle DeuxLignes() const
    {
        // Martin has the default share of 1 and Durand has none (-1); the display and file tests
        // count on this difference.
        return {Ligne(QStringLiteral("1840375123456"), QStringLiteral("Martin"), 12.5),
                Ligne(QStringLiteral("2850275123457"), QStringLiteral("Durand"), 10.25, -1)};
    }
    // Builds the path only; nothing is created on disk.
    QString Chemin(const QString& Nom) const { return Dossier.filePath(Nom); }
    // Types Touches into the editor of that cell and enters it.
    QString Saisir(int Colonne, const QString& Touches)
    {
        TQELLiveGrid* g = Fenetre->Grille();
        const QModelIndex i = g->model()->index(0, Colonne);
        g->setCurrentIndex(i);
        g->edit(i);
        auto* edit = qobject_cast<QLineEdit*>(g->indexWidget(i));
        // The marker text matches no expected value, so a cell that opens no line editor fails the
        // comparison instead of crashing the test.
        if (!edit)
            return QStringLiteral("<pas d'éditeur>");
        // Opening an editor may select its content; End moves to the end so that the keys are
        // added and do not replace it.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, Touches);
        // Read before Return, because committing closes the editor.
        const QString texte = edit->text();
        QTest::keyClick(edit, Qt::Key_Return);
        // The delegate commits the editor through the event loop.
        QCoreApplication::processEvents();
        return texte;
    }

    QTemporaryDir Dossier;
    // Declared before the cache, which holds its address, so that it outlives the cache even if
    // TearDown did not run.
    TServiceQelPaieMemoire Service;
    std::unique_ptr<TCacheQelPaie> Cache;
    // Not owned, and valid only while the preview's owner keeps it.
    TPrevisualisationDsnEnregistreuse* Previsualisation = nullptr;
    QTemporaryDir Registre;
    // Message boxes are answered Yes unless a test calls Repondre with something else.
    qeltest::MessagesCaptures Messages{mrYes};
    std::unique_ptr<TFormSaisieActivitePartielle> Fenetre;
};

TEST_F(SaisieActivitePartielle, ColonnesEtLignes)
{
    auto& f = Ouvrir(DeuxLignes(), Chemin(QStringLiteral("ap.xml")));
    TQELLiveGrid* g = f.Grille();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Activité partielle"));
    EXPECT_EQ(g->model()->rowCount(), 2);
    // The grid counts its heading as row 0, so row 2 here is index 1 in the model. The column
    // comes first in these calls.
    EXPECT_EQ(g->Cells(C::ColNom, 2), QStringLiteral("Durand"));
    EXPECT_EQ(g->TexteAffiche(C::ColTxHoraire, 2), QStringLiteral("10,25"));
    // Durand's share of -1 shows as an empty cell, not as a negative number.
    EXPECT_EQ(g->TexteAffiche(C::ColQuotite, 2), QString());
    // The stored code is 02; the cell shows the label from the column's list.
    EXPECT_EQ(g->TexteAffiche(C::ColCsp, 1), QStringLiteral("ETAM"));
    EXPECT_EQ(g->TexteAffiche(C::ColAmenagement, 1), QStringLiteral("Hors aménagement"));
    EXPECT_TRUE(g->isColumnHidden(C::ColErreurs));
    EXPECT_EQ(f.EditFichier()->text(), Chemin(QStringLiteral("ap.xml")));
    // A rate typed with a point shows in the program's format.
    f.Modele()->setData(f.Modele()->index(0, C::ColTxHoraire), QStringLiteral("1 234.5"));
    EXPECT_EQ(g->TexteAffiche(C::ColTxHoraire, 1), QStringLiteral("1234,50"));
    EXPECT_TRUE(g->Editable());
    EXPECT_TRUE(f.BoutonOk()->isDefault());
}

TEST_F(SaisieActivitePartielle, ToucheDesColonnes)
{
    Ouvrir(DeuxLignes()).show();
    // The keys below go to an editor inside the window, so the window must really be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Fenetre.get()));
    // Typed keys are added to the starting text: 7Ab after the NIR gives 7AB, the letter put in
    // upper case, while in x9 the x is refused and the 9 kept.
    const struct
    {
        const char* Nom;
        int Colonne;
        QString Touches;
        QString Attendu;
    } cas[] = {
        {"NIR : chiffres et lettres de la Corse", C::ColNir, QStringLiteral("7Ab"), QStringLiteral("18403751234567AB")},
        {"NIR : autre lettre refusée", C::ColNir, QStringLiteral("x9"), QStringLiteral("18403751234569")},
        {"nom libre", C::ColNom, QStringLiteral("-Ép"), QStringLiteral("Martin-Ép")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Both cells are put back before each case, since the previous one left its typed text in
        // the model.
        Fenetre->Modele()->setData(Fenetre->Modele()->index(0, C::ColNir), QStringLiteral("1840375123456"));
        Fenetre->Modele()->setData(Fenetre->Modele()->index(0, C::ColNom), QStringLiteral("Martin"));
        // The editor's text and the value in the line are checked separately: keys could be
        // accepted on screen and still be lost at the commit.
        EXPECT_EQ(Saisir(c.Colonne, c.Touches), c.Attendu);
        EXPECT_EQ(*C::Champ(*Fenetre->Modele()->Ligne(0), c.Colonne), c.Attendu);
    }
    // A code column takes no typed key: its value comes from its list.
    Saisir(C::ColCsp, QStringLiteral("x9"));
    // What Saisir returned is ignored, as this column need not open a line editor; what matters is
    // that the stored code is untouched.
    EXPECT_EQ(Fenetre->Modele()->Ligne(0)->SalCsp, QStringLiteral("02"));
}

TEST_F(SaisieActivitePartielle, AjouterEtSupprimer)
{
    auto& f = Ouvrir({});
    // With no line there is nothing to edit, so the grid is locked until Ajouter creates the first
    // one.
    EXPECT_FALSE(f.Grille()->Editable());
    f.Ajouter();
    ASSERT_EQ(f.Lignes().size(), 1u);
    EXPECT_TRUE(f.Grille()->Editable());
    // One message per line end: NIR, name, first name, category and work arrangement. The empty
    // numbers of a new line are no errors.
    EXPECT_EQ(f.Lignes()[0]->Erreurs().count(u'\n'), 5);

    auto& g = Ouvrir(DeuxLignes());
    g.Ajouter();
    ASSERT_EQ(g.Lignes().size(), 3u);
    // The new line stands before the former last one.
    EXPECT_EQ(g.Lignes()[0]->SalNom, QStringLiteral("Martin"));
    // Two lines become three: Martin, the new one, Durand. The cursor follows the new line, at
    // grid row 2 because of the heading.
    EXPECT_EQ(g.Lignes()[1]->SalNom, QString());
    EXPECT_EQ(g.Lignes()[2]->SalNom, QStringLiteral("Durand"));
    EXPECT_EQ(g.Grille()->Row(), 2);

    // The refusal is tried first, so that the same deletion can then be accepted with the cursor
    // still on the new line.
    Messages.Repondre(mrNo);
    g.Supprimer();
    EXPECT_EQ(g.Lignes().size(), 3u);
    EXPECT_EQ(Messages.Messages.last(), TFormSaisieActivitePartielle::QuestionSupprimer);
    Messages.Repondre(mrYes);
    g.Supprimer();
    ASSERT_EQ(g.Lignes().size(), 2u);
    EXPECT_EQ(g.Lignes()[1]->SalNom, QStringLiteral("Durand"));
    // Column 0, row 1 is the first data line; from there two deletions empty the list.
    g.Grille()->SetCelluleCourante(0, 1);
    g.Supprimer();
    g.Supprimer();
    EXPECT_TRUE(g.Lignes().empty());
    EXPECT_FALSE(g.Grille()->Editable());
    // Forgets the earlier questions, so that the last check proves that deleting from an empty
    // list asks nothing.
    Messages.Effacer();
    g.Supprimer();
    EXPECT_TRUE(Messages.Messages.isEmpty());
}

// The error marker's click shows the line's problems.
TEST_F(SaisieActivitePartielle, MarqueurDErreurs)
{
    auto lignes = DeuxLignes();
    // Only the second line is made wrong, so the click on row 1 must stay silent and the click on
    // row 2 must show the message.
    lignes[1].SalNom.clear();
    auto& f = Ouvrir(lignes);
    f.Grille()->SurCellClicImage(*f.Grille(), C::ColBtnErreurs, 1);
    EXPECT_TRUE(Messages.Messages.isEmpty());
    f.Grille()->SurCellClicImage(*f.Grille(), C::ColBtnErreurs, 2);
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Le nom est obligatoire.\n")});
}

TEST_F(SaisieActivitePartielle, FermetureAnnulee)
{
    auto& f = Ouvrir(DeuxLignes());
    f.show();
    // The edited name serves as a witness: it must still be there after the refused closing.
    f.Modele()->setData(f.Modele()->index(0, C::ColNom), QStringLiteral("Modifié"));
    Messages.Repondre(mrNo);
    // The button is found by its object name, so renaming it in the window breaks this test.
    f.findChild<QPushButton*>(QStringLiteral("BtnAnnuler"))->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Messages.Messages, QStringList{TFormSaisieActivitePartielle::QuestionAnnuler});
    EXPECT_EQ(f.Lignes()[0]->SalNom, QStringLiteral("Modifié"));
    // Closing the window itself must ask as the button does; the answer is still No, so it stays
    // open.
    f.close();
    EXPECT_TRUE(f.isVisible());
    Messages.Repondre(mrYes);
    f.close();
    EXPECT_FALSE(f.isVisible());
    // Leaving by this way must report a rejection to whoever opened the dialog.
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

// Each row: the field, a file already there, the answer to the boxes →
// the messages shown, whether the window closed and the file's content.
TEST_F(SaisieActivitePartielle, ControlesDeLExport)
{
    // This file is present in all cases, even those whose field names another path, so the checks
    // can also show that it was left alone.
    const QString existant = Chemin(QStringLiteral("existant.xml"));
    const QString avecErreurs = Chemin(QStringLiteral("erreurs.xml"));
    const struct
    {
        const char* Nom;
        // Two spaces count as an empty field, and a bare file name is refused for want of a
        // folder.
        QString Champ;
        int Reponse;
        // When true, the first name of the first line is removed, which brings up the question
        // about lines with errors.
        bool LigneFausse;
        QStringList Messages;
        bool Ferme;
    } cas[] = {
        {"champ vide", QStringLiteral("  "), mrYes, false, {TFormSaisieActivitePartielle::MessageFichierVide}, false},
        {"nom seul", QStringLiteral("ap.xml"), mrYes, false, {TFormSaisieActivitePartielle::MessageRepertoire}, false},
        {"dossier absent",
         Chemin(QStringLiteral("absent/ap.xml")),
         mrYes,
         false,
         {TFormSaisieActivitePartielle::MessageRepertoire},
         false},
        {"extension txt",
         Chemin(QStringLiteral("ap.txt")),
         mrYes,
         false,
         {TFormSaisieActivitePartielle::MessageExtension},
         false},
        {"fichier existant gardé",
         existant,
         mrNo,
         false,
         {TFormSaisieActivitePartielle::QuestionFichierExiste.arg(existant)},
         false},
        {"fichier existant remplacé",
         existant,
         mrYes,
         false,
         {TFormSaisieActivitePartielle::QuestionFichierExiste.arg(existant)},
         true},
        {"lignes fausses refusées", avecErreurs, mrNo, true, {TFormSaisieActivitePartielle::QuestionErreurs}, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        {
            // Written again for each case, because the accepted replacement overwrites it. The
            // word "ancien" marks content that the export has not touched.
            QFile f(existant);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("ancien");
        }
        auto lignes = DeuxLignes();
        if (c.LigneFausse)
            lignes[0].SalPrenom.clear();
        auto& f = Ouvrir(lignes, c.Champ);
        f.show();
        // Drops what earlier cases showed, since the comparison below is on the whole list.
        Messages.Effacer();
        Messages.Repondre(c.Reponse);
        f.BoutonOk()->click();
        // The whole list is compared: a refused check must stop the export there, without a second
        // box.
        EXPECT_EQ(Messages.Messages, c.Messages);
        EXPECT_EQ(!f.isVisible(), c.Ferme);
        QFile ecrit(existant);
        ASSERT_TRUE(ecrit.open(QIODevice::ReadOnly));
        // Closing and rewriting go together in these cases: the old content survives exactly when
        // the window stays open.
        EXPECT_EQ(ecrit.readAll().startsWith("ancien"), !c.Ferme);
        // A refused export must not leave even an empty file behind.
        EXPECT_FALSE(QFileInfo::exists(avecErreurs));
        EXPECT_FALSE(QFileInfo::exists(Dossier.filePath(QStringLiteral("ap.txt"))));
    }
}

// The window on four lines, one with problems, light and dark.
TEST_F(SaisieActivitePartielle, Captures)
{
    QTemporaryDir images;
    auto lignes = DeuxLignes();
    lignes.append(Ligne(QStringLiteral("1750599123456"), QStringLiteral("Petit"), 11.88, 0.8));
    // The faulty line: no name and an empty rate, with a NIR containing a letter.
    lignes.append(Ligne(QStringLiteral("2A0199123456"), QString(), -1));
    lignes[3].SalCsp = QStringLiteral("03");
    lignes[3].DisFormeAmenagement = QStringLiteral("FMENS");
    for (const bool sombre : {false, true}) {
        // Applied before the window is built, so that the capture shows the theme from the start.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        auto& f = Ouvrir(lignes, QStringLiteral("/home/paie/DOS001/activite-partielle-202403.xml"));
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        qeltest::CapturerFenetre(f,
                                 sombre ? QStringLiteral("dsn-activite-partielle-sombre")
                                        : QStringLiteral("dsn-activite-partielle-clair"),
                                 images.path());
        // Leaving the window may ask for confirmation, and Yes lets it close before the next one
        // opens.
        Messages.Repondre(mrYes);
        f.reject();
    }
    // The theme belongs to a shared instance, so the light one is put back for the tests that
    // follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

// ---- The file -------------------------------------------------------------------------

// The portal's format as a schema: the element order, QUOTITE optional,
// the numbers' pattern where the test gives only numbers.
const char* const Schema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:simpleType name="nombre"><xs:restriction base="xs:string">
    <xs:pattern value="(-?[0-9]+(\.[0-9]+)?)?"/></xs:restriction></xs:simpleType>
  <xs:element name="FICHIER"><xs:complexType><xs:sequence>
    <xs:element name="LISTESALARIE" minOccurs="0"><xs:complexType><xs:sequence>
      <xs:element name="SALARIE" maxOccurs="unbounded"><xs:complexType><xs:sequence>
        <xs:element name="SALCODENIR" type="xs:string"/>
        <xs:element name="SALNOM" type="xs:string"/>
        <xs:element name="SALPRENOM" type="xs:string"/>
        <xs:element name="SALCSP" type="xs:string"/>
        <xs:element name="DISTXHORAIRE" type="nombre"/>
        <xs:element name="DISNBHEURESAVANTMES" type="nombre"/>
        <xs:element name="DISDUREECONTRACT" type="nombre"/>
        <xs:element name="QUOTITE" type="nombre" minOccurs="0"/>
        <xs:element name="DISFORMEAMENAGEMENT" type="xs:string"/>
      </xs:sequence></xs:complexType></xs:element>
    </xs:sequence></xs:complexType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>
)";

// Adds to the window's fixture a schema file and the means to check a written file against it.
class FichierActivitePartielle : public SaisieActivitePartielle
{
protected:
    void SetUp() override
    {
        SaisieActivitePartielle::SetUp();
        // Skipping in SetUp keeps the test's body from running, so a machine without the tool
        // reports a skip and not a failure.
        if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
            GTEST_SKIP() << "xmllint absent";
        QFile xsd(Chemin(QStringLiteral("activite.xsd")));
        ASSERT_TRUE(xsd.open(QIODevice::WriteOnly));
        // The file is flushed and closed when xsd goes out of scope at the end of SetUp, before
        // xmllint reads it.
        xsd.write(Schema);
    }
    // xmllint's verdict on the file, its output on failure.
    ::testing::AssertionResult Valide(const QString& Fichier)
    {
        QProcess p;
        p.start(
            QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"), Chemin(QStringLiteral("activite.xsd")), Fichier});
        // A tool that does not finish within 30 seconds counts as a failure too; the exit code is
        // looked at only once it has finished.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return ::testing::AssertionFailure() << p.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }
    QByteArray Lire(const QString& Fichier)
    {
        QFile f(Fichier);
        // A file that cannot be opened gives an empty content, which the callers' searches for
        // expected elements then report.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(FichierActivitePartielle, ValideContreLeSchemaQuelleQueSoitLaLangue)
{
    // Called with null, setlocale only reports the current locale. The text is copied because a
    // later call may overwrite the buffer it returns.
    const QByteArray localeAvant = setlocale(LC_ALL, nullptr);
    const QLocale qlocaleAvant;
    // Restores both locales however the test ends, including a failed ASSERT, which returns at
    // once; otherwise the later tests would run in German.
    const auto remettre = qScopeGuard([&] {
        setlocale(LC_ALL, localeAvant.constData());
        QLocale::setDefault(qlocaleAvant);
    });
    // Both languages write decimals with a comma, so a number formatted by the locale would show
    // up in the file.
    for (const auto& [nom, langue] :
         {std::pair{"fr_FR.UTF-8", QLocale::French}, std::pair{"de_DE.UTF-8", QLocale::German}}) {
        SCOPED_TRACE(nom);
        // The locale may be missing here; Qt's default follows it anyway.
        setlocale(LC_ALL, nom);
        QLocale::setDefault(QLocale(langue));
        auto lignes = DeuxLignes();
        // Puts an ampersand, angle brackets and accented letters in one name, to test the escaping
        // and the encoding together.
        lignes[0].SalNom = QStringLiteral("Müller & <Fils> é");
        auto& f = Ouvrir(lignes, Chemin(QStringLiteral("ap.xml")));
        f.Modele()->setData(f.Modele()->index(1, C::ColTxHoraire), QStringLiteral("1 234,5"));
        f.show();
        f.BoutonOk()->click();
        EXPECT_FALSE(f.isVisible());
        const QString fichier = Chemin(QStringLiteral("ap.xml"));
        EXPECT_TRUE(Valide(fichier));
        const QString texte = QString::fromUtf8(Lire(fichier));
        EXPECT_TRUE(texte.startsWith(QStringLiteral("<?xml version=\"1.0\"?>"))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("<SALNOM>Müller &amp; &lt;Fils&gt; é</SALNOM>")))
            << texte.toStdString();
        // Typed as "1 234,5" and written as 1234.5: the file's form depends neither on the typing
        // nor on the locale.
        EXPECT_TRUE(texte.contains(QStringLiteral("<DISTXHORAIRE>1234.5</DISTXHORAIRE>")));
        EXPECT_TRUE(texte.contains(QStringLiteral("<DISDUREECONTRACT>151.67</DISDUREECONTRACT>")));
        // The second line has no share of working time.
        EXPECT_EQ(texte.count(QStringLiteral("<QUOTITE>")), 1);
        EXPECT_EQ(texte.count(QStringLiteral("<SALARIE>")), 2);
        // The report of the file reaches the preview under the file's name.
        ASSERT_NE(Previsualisation, nullptr);
        // The last execution is the one of this pass of the loop, so the check does not depend on
        // how many came before.
        const auto& run = Previsualisation->Executions().last();
        ASSERT_EQ(run.Etats.size(), 1);
        EXPECT_EQ(run.Etats[0].Libelle, QStringLiteral("ap"));
        EXPECT_TRUE(QFileInfo::exists(run.Etats[0].Etat));
        EXPECT_EQ(QFileInfo(run.Etats[0].Etat).fileName(), QStringLiteral("ap.pdf"));
        // Without this the second language would find the file already there and raise the
        // question about replacing it.
        QFile::remove(fichier);
    }
}

TEST_F(FichierActivitePartielle, SansLigneLaRacineSeule)
{
    // The upper-case extension is accepted and the file keeps exactly that name.
    auto& f = Ouvrir({}, Chemin(QStringLiteral("vide.XML")));
    f.show();
    f.BoutonOk()->click();
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'|').toStdString();
    // The list element is optional in the schema, so a root without lines is valid.
    EXPECT_TRUE(Valide(Chemin(QStringLiteral("vide.XML"))));
    const QString texte = QString::fromUtf8(Lire(Chemin(QStringLiteral("vide.XML")))).simplified();
    // The text was passed through simplified, which turns runs of white space into one space, so
    // line breaks between the declaration and the root do not matter.
    EXPECT_EQ(texte, QStringLiteral("<?xml version=\"1.0\"?> <FICHIER/>"));
}

// Lines with problems, answered Yes: every line is written as typed, the
// numbers that are no number included.
TEST_F(FichierActivitePartielle, LignesFaussesEcritesTellesQuelles)
{
    auto lignes = DeuxLignes();
    lignes[0].SalNom.clear();
    auto& f = Ouvrir(lignes, Chemin(QStringLiteral("faux.xml")));
    // Set through the model as if typed, because the facade's line holds this duration as a number
    // and could not carry letters.
    f.Modele()->setData(f.Modele()->index(1, C::ColDuree), QStringLiteral("abc"));
    f.show();
    f.BoutonOk()->click();
    // Two faulty lines still bring a single question, answered Yes by the fixture's default.
    EXPECT_EQ(Messages.Messages, QStringList{TFormSaisieActivitePartielle::QuestionErreurs});
    const QString texte = QString::fromUtf8(Lire(Chemin(QStringLiteral("faux.xml"))));
    // An empty element can be written in two equivalent ways, and either is accepted.
    EXPECT_TRUE(texte.contains(QStringLiteral("<SALNOM></SALNOM>")) || texte.contains(QStringLiteral("<SALNOM/>")))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("<DISDUREECONTRACT>abc</DISDUREECONTRACT>")));
    // The schema's number pattern refuses abc. This also shows that Valide can say no, which gives
    // weight to its approvals in the other tests.
    EXPECT_FALSE(Valide(Chemin(QStringLiteral("faux.xml"))));
}

} // namespace
