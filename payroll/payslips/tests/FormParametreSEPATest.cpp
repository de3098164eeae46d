// The SEPA settings dialog on its real widgets, with a registry and a bank
// folder of the test's own; the registry file and "Sepa.qel" read back
// as files.
#include "testsupport/CapturesFenetres.h"
#include "foundation/platform/QELRegistre.h"
#include "payroll/payslips/sepa/FormParametreSEPA.h"
#include "ui/theme/DataModuleTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The account as the dialog receives it, and also the key of its line in "Sepa.qel", which reads
// account, "=", variant code.
const QString Compte = QStringLiteral("FR7630006000011234567890189 - AGRIFRPP");

// Typed key by key, accented and other non-ASCII characters included.
void Taper(QWidget* Edit, const QString& Texte)
{
    // Sending key events takes the text through the dialog's key filter, which setText would
    // bypass. The character travels as the event's text, so no key code is needed for accents.
    for (const QChar c : Texte) {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Edit, &appui);
        QKeyEvent relache(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Edit, &relache);
    }
}

// Parametres is shared by both sides: a test fills it before building the dialog, then reads the
// outcome and the chosen values from it after a click on OK or Cancel.
class FormParametreSEPA : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registre.isValid());
        ASSERT_TRUE(Banque.isValid());
        // This has to come before a dialog is built, so that reads and writes of settings go to
        // the test's folder and not to the user's own registry.
        QELRegistre::DefinirRepertoire(Registre.path());
        Parametres.FIbanSwift = Compte;
        Parametres.FSiretDossier = QStringLiteral("12345678900011");
        Parametres.FCheminFicBanque = Banque.path();
        // A fixed day makes the technical reference predictable: 5 January 2026 is written 26005,
        // two digits of year and three for the day of the year.
        Parametres.Aujourdhui = [] { return QDate(2026, 1, 5); };
    }
    // The registry folder is a setting that outlives the fixture, while the temporary folder is
    // deleted with it; without this reset the next tests would point at a deleted path.
    void TearDown() override { QELRegistre::DefinirRepertoire(QString()); }

    // The file is closed when f goes out of scope, so its content is complete before a dialog
    // reads it.
    void EcrireSepa(const QByteArray& Contenu)
    {
        QFile f(QDir(Banque.path()).filePath(QStringLiteral("Sepa.qel")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenu);
    }
    QByteArray LireSepa()
    {
        QFile f(QDir(Banque.path()).filePath(QStringLiteral("Sepa.qel")));
        // The marker tells a missing file from an empty one in a failure message.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // Reads the value anew through QELRegistre, so a test checks what was stored and not what the
    // dialog still shows.
    static QString Valeur(const QString& Nom)
    {
        return QELRegistre::LireValeur(HKEY_CURRENT_USER,
                                       TParametresSEPA::CleRegistre + u'\\' + TParametresSEPA::SectionRegistre, Nom)
            .toString();
    }
    static QPushButton* Bouton(TFormParametreSEPA& F, const char* Nom)
    {
        return F.findChild<QPushButton*>(QLatin1String(Nom));
    }

    QTemporaryDir Registre;
    QTemporaryDir Banque;
    TParametresSEPA Parametres;
};

TEST_F(FormParametreSEPA, LaVarianteDuCompteVientDeSepaQel)
{
    struct Cas
    {
        const char* Nom;
        QByteArray Contenu;
        int Index;
        QString Code;
    };
    // The line is found by the whole account text, wherever it stands in the file: another
    // account's GB line is ignored, and the recorded DE code is found on the second line. An
    // unknown code falls back to index 0, and OK then replaces "XX_999" with the FR code.
    const QList<Cas> cas{
        {"compte absent", "AUTRE - BIC=GB_001.001.02\r\n", 0, QStringLiteral("FR_001.001.02")},
        {"compte enregistré", "AUTRE=FR_001.001.03\r\n" + Compte.toLatin1() + "=DE_001.002.03\r\n", 2,
         QStringLiteral("DE_001.002.03")},
        {"code inconnu", Compte.toLatin1() + "=XX_999\r\n", 0, QStringLiteral("FR_001.001.02")},
        {"fichier absent", QByteArray(), 0, QStringLiteral("FR_001.001.02")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Every case shares the folder, so the file left by the case before has to go; an empty
        // Contenu then means no file at all.
        QFile::remove(QDir(Banque.path()).filePath(QStringLiteral("Sepa.qel")));
        if (!c.Contenu.isEmpty())
            EcrireSepa(c.Contenu);
        TFormParametreSEPA f(Parametres);
        f.Preparer();
        EXPECT_EQ(f.ComboBoxFormat()->currentIndex(), c.Index);
        EXPECT_EQ(f.EditCompte()->text(), Compte.toUpper());
        QTest::mouseClick(Bouton(f, "XPBitBtnOK"), Qt::LeftButton);
        EXPECT_TRUE(Parametres.FResultTraitement);
        EXPECT_EQ(Parametres.FFormatSepa, c.Code);
        // The account's choice is written back, the other lines kept.
        EXPECT_TRUE(LireSepa().contains((Compte + u'=' + c.Code + QStringLiteral("\r\n")).toLatin1()));
        if (c.Contenu.startsWith("AUTRE")) {
            // The text up to and including the first LF is the other account's line, expected
            // unchanged and still first.
            EXPECT_TRUE(LireSepa().startsWith(c.Contenu.left(c.Contenu.indexOf('\n') + 1)));
        }
    }
}

TEST_F(FormParametreSEPA, UnSepaQelIlisibleLaisseLesDefauts)
{
    // Too large, then not a regular file: read as no file at all.
    EcrireSepa(Compte.toLatin1() + "=GB_001.001.02\r\n" + QByteArray(TParametresSEPA::TailleMaxFichier, ' '));
    {
        // The valid GB line is followed by as many blanks as the limit allows, so the file exceeds
        // it by the length of that line. Index 0 shows that the line was not used.
        TFormParametreSEPA f(Parametres);
        f.Preparer();
        EXPECT_EQ(f.ComboBoxFormat()->currentIndex(), 0);
        EXPECT_TRUE(Parametres.ListeBqeSEPA.isEmpty());
    }
    // The file has to go first, because mkdir fails while a file has the same name.
    QFile::remove(QDir(Banque.path()).filePath(QStringLiteral("Sepa.qel")));
    ASSERT_TRUE(QDir(Banque.path()).mkdir(QStringLiteral("Sepa.qel")));
    TFormParametreSEPA f(Parametres);
    f.Preparer();
    EXPECT_EQ(f.ComboBoxFormat()->currentIndex(), 0);
    EXPECT_EQ(f.EditIbanTG()->text(), TParametresSEPA::DefautIbanTG);
    EXPECT_EQ(f.EditCodique()->text(), TParametresSEPA::DefautCodique);
    EXPECT_EQ(f.GroupeComptabilisation()->checkedId(), 0);
}

TEST_F(FormParametreSEPA, FonctionPubliqueReferenceTechniqueDuJour)
{
    // Stored before the dialog is built, because the reference proposed for the public variant
    // begins with this identifier.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TParametresSEPA::CleRegistre + u'\\' + TParametresSEPA::SectionRegistre,
                        TParametresSEPA::ValIdentifiant, QStringLiteral("TGDFT049"));
    TFormParametreSEPA f(Parametres);
    f.Preparer();
    // Taken while the first variant is shown, as the base for checking that the public panel makes
    // the window taller.
    const int hauteurFR = f.height();
    // The dialog is never shown in this test, so isVisible() would be false for all of its panels.
    // isVisibleTo(&f) answers whether the panel would appear along with the dialog.
    EXPECT_FALSE(f.PanelFonctionPublique()->isVisibleTo(&f));
    f.ComboBoxFormat()->setCurrentIndex(TParametresSEPA::vsFP03);
    // Identifier "TGDFT049", the fixed "-DFT-SCT-", the day 26005, then "XXX" left for the user to
    // replace.
    EXPECT_EQ(f.EditRefTechnique()->text(), "TGDFT049-DFT-SCT-26005-XXX");
    EXPECT_TRUE(f.PanelFonctionPublique()->isVisibleTo(&f));
    EXPECT_FALSE(f.PanelComptabilisation()->isVisibleTo(&f));
    EXPECT_FALSE(f.PanelRefClient()->isVisibleTo(&f));
    EXPECT_GT(f.height(), hauteurFR);
    EXPECT_EQ(f.AideBicTG()->toolTip(), TFormParametreSEPA::AideBic);

    // The field starts with a default BIC, so it is emptied before typing; the lower-case keys
    // come out in capitals.
    f.EditBicTG()->clear();
    Taper(f.EditBicTG(), QStringLiteral("bdfefrppcct"));
    f.EditRefTechnique()->setText(QStringLiteral("NOUVEAU1-DFT-SCT-26005-001"));
    QTest::mouseClick(Bouton(f, "XPBitBtnOK"), Qt::LeftButton);
    EXPECT_EQ(Parametres.FFormatSepa, "FP_001.001.03");
    EXPECT_EQ(Parametres.FRefClient, "NOUVEAU1-DFT-SCT-26005-001");
    EXPECT_EQ(Parametres.FBicTG_RF, "BDFEFRPPCCT");
    EXPECT_EQ(Parametres.FIbanTG_RF, TParametresSEPA::DefautIbanTG);
    EXPECT_EQ(Parametres.FLibBqe, "");
    // Of the edited reference only the part before the first dash goes back to the registry; the
    // date and the final number are not kept there.
    EXPECT_EQ(Valeur(TParametresSEPA::ValIdentifiant), "NOUVEAU1");
    EXPECT_EQ(Valeur(TParametresSEPA::ValBicTG), "BDFEFRPPCCT");
    // Read back from the registry's own file.
    QFile reg(QELRegistre::FichierRacine(HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.open(QIODevice::ReadOnly));
    const QByteArray texte = reg.readAll();
    EXPECT_TRUE(texte.contains("NOUVEAU1")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("BDFEFRPPCCT"));
}

TEST_F(FormParametreSEPA, LeFiltreDesTouches)
{
    struct Cas
    {
        const char* Nom;
        QString Frappe;
        QString Texte;
    };
    // A refused character is dropped on its own and typing goes on: in the mixed case "&", "_",
    // "ü" and "€" disappear while r, d and x stay, giving "RDX".
    const QList<Cas> cas{
        {"minuscule en majuscule", QStringLiteral("a"), QStringLiteral("A")},
        {"accent refusé", QStringLiteral("é"), QString()},
        {"barre refusée", QStringLiteral("/"), QString()},
        {"permis", QStringLiteral("ab (1+2),-.:?"), QStringLiteral("AB (1+2),-.:?")},
        {"mélange", QStringLiteral("r&d_ü€x"), QStringLiteral("RDX")},
    };
    TFormParametreSEPA f(Parametres);
    f.Preparer();
    f.ComboBoxFormat()->setCurrentIndex(TParametresSEPA::vsFP03);
    for (QLineEdit* e :
         {f.EditRefClient(), f.EditIbanTG(), f.EditBicTG(), f.EditLibBanque(), f.EditCodique(), f.EditRefTechnique()}) {
        // Gives all six fields the same room, so that the 13 permitted characters are not cut by a
        // shorter limit of one field, which would look like a refusal by the filter.
        e->setMaxLength(70);
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.Nom);
            e->clear();
            Taper(e, c.Frappe);
            EXPECT_EQ(e->text(), c.Texte);
        }
    }
}

TEST_F(FormParametreSEPA, AnnulerRendFauxEtEcritQuandMemeLeRegistre)
{
    TFormParametreSEPA f(Parametres);
    f.Preparer();
    // A choice other than the default 0, so that finding 2 in the registry proves it was written
    // by this dialog.
    f.GroupeComptabilisation()->button(2)->setChecked(true);
    QTest::mouseClick(Bouton(f, "XPBitBtnAnnuler"), Qt::LeftButton);
    EXPECT_FALSE(Parametres.FResultTraitement);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(Valeur(TParametresSEPA::ValModeCompta), "2");
    // Cancel stores the registry settings but returns no variant, so a caller has to look at
    // FResultTraitement before using FFormatSepa.
    EXPECT_TRUE(Parametres.FFormatSepa.isEmpty());
    // The next showing starts from what was written.
    TFormParametreSEPA g(Parametres);
    // Preparer has not been called on g: the stored mode is already in place once the dialog is
    // built.
    EXPECT_EQ(g.GroupeComptabilisation()->checkedId(), 2);
}

TEST_F(FormParametreSEPA, GBAvecReferenceBlancheLaisseLaReferenceVide)
{
    EcrireSepa(Compte.toLatin1() + "=GB_001.001.02\r\n");
    TFormParametreSEPA f(Parametres);
    f.Preparer();
    ASSERT_EQ(f.ComboBoxFormat()->currentIndex(), TParametresSEPA::vsGB02);
    // With nothing stored in this test's registry, the client reference starts from the SIRET of
    // the dossier.
    EXPECT_EQ(f.EditRefClient()->text(), "12345678900011");
    EXPECT_EQ(f.AideRefClient()->toolTip(), TFormParametreSEPA::AideSiret);
    EXPECT_FALSE(f.PanelComptabilisation()->isVisibleTo(&f));
    // Three blanks count as no reference for the caller, which gets an empty string, yet the
    // registry keeps them exactly as typed.
    f.EditRefClient()->setText(QStringLiteral("   "));
    QTest::mouseClick(Bouton(f, "XPBitBtnOK"), Qt::LeftButton);
    EXPECT_EQ(Parametres.FFormatSepa, "GB_001.001.02");
    EXPECT_TRUE(Parametres.FRefClient.isEmpty());
    EXPECT_EQ(Valeur(TParametresSEPA::ValSiret), "   ");
}

// The dialog on the variants that show each panel, light and dark, for
// whoever looks at them.
TEST_F(FormParametreSEPA, Captures)
{
    for (const bool sombre : {false, true}) {
        // The theme is applied before the dialog is created, so its widgets are built under it.
        // The suffix keeps the dark pictures from replacing the light ones.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString suffixe = sombre ? QStringLiteral("-sombre") : QString();
        TFormParametreSEPA f(Parametres);
        f.Preparer();
        f.show();
        qeltest::CapturerFenetre(f, QStringLiteral("parametre-sepa-fr") + suffixe, Banque.path());
        f.ComboBoxFormat()->setCurrentIndex(TParametresSEPA::vsGB02);
        qeltest::CapturerFenetre(f, QStringLiteral("parametre-sepa-gb") + suffixe, Banque.path());
        f.ComboBoxFormat()->setCurrentIndex(TParametresSEPA::vsFP03);
        qeltest::CapturerFenetre(f, QStringLiteral("parametre-sepa-fp") + suffixe, Banque.path());
    }
    // The theme object is shared by the whole process, so the light theme is put back for the
    // tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
