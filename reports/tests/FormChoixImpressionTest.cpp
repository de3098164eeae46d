// The output choice dialog on the offscreen platform: "Générer" as a table
// of ticked boxes and answers (refusals keep the dialog open with their
// warning), the choices remembered only under CheminEtats and never during
// a macro, the printer list without any printer, the linked name and path
// fields, and its picture light and dark.
#include "foundation/runtime/SysUtils.h"
#include "reports/output/FormChoixImpression.h"
#include "reports/tests/EssaiDialogueSortie.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/theme/DataModuleTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

using qeltest::Ctrl;
using ChoixEssai = qeltest::AvecImprimantes<TFormChoixImpression>;
using ChoixImpression = qeltest::EssaiDialogueSortie;

} // namespace

// Each row gets a fresh dialog: its boxes are set, the real button is clicked, then visibility,
// result, messages and choices are compared with the row. No state passes from one row to the
// next, so rows can be added or reordered freely.
TEST_F(ChoixImpression, GenererSelonLesCasesCochees)
{
    // The defaults describe a refusal with nothing ticked and no message; a row names only what
    // differs from that.
    struct Cas
    {
        const char* Nom;
        bool Imprimer = false, Pdf = false, Ged = false, Manuel = false, Mail = false, Sceller = false;
        QString Chemin = {};
        // What the captured message boxes answer. It decides the outcome for printing together
        // with a PDF: the same question ends in a refusal with mrNo and in acceptance with mrYes.
        int Reponse = mrYes;
        bool Accepte = false;
        TChoixUtilImpressions Choix = {};
        QString Message = {};
    };
    // A folder that exists, so paths built on it pass the folder check and reach the later ones.
    const QString dossier = Dossier.path();
    const std::vector<Cas> cas = {
        {.Nom = "rien de coché", .Message = QStringLiteral("Vous devez au moins sélectionner un choix !")},
        {.Nom = "impression et sceau seuls", .Imprimer = true, .Sceller = true,
         .Message = QStringLiteral("L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la GED - "
                                   "Envoyer par e-mail - Enregister au format PDF\" !")},
        {.Nom = "impression seule", .Imprimer = true, .Accepte = true, .Choix = {cuiImprimer}},
        {.Nom = "impression et PDF refusés", .Imprimer = true, .Pdf = true, .Chemin = dossier + QStringLiteral("/a.pdf"),
         .Reponse = mrNo,
         .Message = QStringLiteral("Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous sûr de vouloir "
                                   "continuer ?")},
        {.Nom = "impression et PDF acceptés", .Imprimer = true, .Pdf = true, .Chemin = dossier + QStringLiteral("/a.pdf"),
         .Accepte = true, .Choix = {cuiImprimer, cuiPDF},
         .Message = QStringLiteral("Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous sûr de vouloir "
                                   "continuer ?")},
        {.Nom = "GED manuelle", .Ged = true, .Manuel = true, .Accepte = true, .Choix = {cuiGEDManuelle, cuiGEDAutreDossier}},
        {.Nom = "GED automatique et sceau", .Ged = true, .Sceller = true, .Accepte = true,
         .Choix = {cuiGEDAuto, cuiGEDAutreDossier}},
        {.Nom = "e-mail", .Mail = true, .Accepte = true, .Choix = {cuiEMail}},
        {.Nom = "PDF sans dossier", .Pdf = true, .Chemin = QStringLiteral("a.pdf"),
         .Message = QStringLiteral("Vous devez renseigner le chemin d'enregistrement du fichier PDF !")},
        {.Nom = "PDF dans un dossier absent", .Pdf = true, .Chemin = dossier + QStringLiteral("/absent/a.pdf"),
         .Message = QStringLiteral("Le chemin d'enregistrement du fichier PDF n'existe pas !")},
        {.Nom = "PDF sans nom", .Pdf = true, .Chemin = dossier + QStringLiteral("/**"),
         .Message = QStringLiteral("Vous devez renseigner le nom du fichier PDF !")},
        {.Nom = "PDF où rien ne s'écrit", .Pdf = true, .Chemin = QStringLiteral("/proc/a.pdf"),
         .Message = QStringLiteral("Impossible d'enregistrer le fichier \"/proc/a.pdf\" !")},
        {.Nom = "PDF au nom nettoyé", .Pdf = true, .Chemin = QStringLiteral("  ") + dossier + QStringLiteral("/b?c.pdf "),
         .Accepte = true, .Choix = {cuiPDF}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        ChoixEssai f;
        f.SetGEDDisponible(true);
        // Shown before any box is touched, because showing the dialog clears earlier choices.
        f.show();
        Ctrl<QCheckBox>(f, "CheckBoxImprimer")->setChecked(c.Imprimer);
        Ctrl<QCheckBox>(f, "CheckBoxPdf")->setChecked(c.Pdf);
        Ctrl<QCheckBox>(f, "CheckBoxGed")->setChecked(c.Ged);
        // The wanted button is checked rather than the other unchecked: in an exclusive group,
        // unchecking the current radio button has no effect.
        Ctrl<QRadioButton>(f, c.Manuel ? "RadioButtonGedManuel" : "RadioButtonGedAuto")->setChecked(true);
        Ctrl<QCheckBox>(f, "CheckBoxMail")->setChecked(c.Mail);
        // Enabled whatever is ticked, even for printing alone, which is why the incompatible pair
        // has to be refused when generating.
        ASSERT_TRUE(Ctrl<QCheckBox>(f, "CheckBoxCertifier")->isEnabled());
        Ctrl<QCheckBox>(f, "CheckBoxCertifier")->setChecked(c.Sceller);
        // Set in every row, empty when the row gives no path; with the PDF box unticked an empty
        // path is no obstacle, as in the "e-mail" row.
        Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(c.Chemin);
        Ctrl<QLineEdit>(f, "EditMotDePasse")->setText(QStringLiteral("mdp"));
        // Created just before the click, so the list holds only what generating raised.
        qeltest::MessagesCaptures messages(c.Reponse);
        QTest::mouseClick(Ctrl<QPushButton>(f, "ButtonGenerer"), Qt::LeftButton);
        EXPECT_EQ(f.isVisible(), !c.Accepte);
        EXPECT_EQ(f.result() == QDialog::Accepted, c.Accepte);
        // Compares the whole list, so a second message fails as well as a wrong one, and a row
        // without a message expects no box at all.
        EXPECT_EQ(messages.Messages, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        if (c.Accepte) {
            EXPECT_TRUE(f.ChoixUtilImpression() == c.Choix);
            EXPECT_EQ(f.MotDePasse(), QStringLiteral("mdp"));
            // Sealing is reported apart from the set of choices: the row with automatic filing and
            // a seal has no element for it in Choix.
            EXPECT_EQ(f.Certifier(), c.Sceller);
        }
    }
}

// Covers the two ways a choice must not survive: showing the same dialog again after an accepted
// one, and cancelling after ticking a box.
TEST_F(ChoixImpression, AnnulerEtAffichageRepartentDeRien)
{
    ChoixEssai f;
    f.show();
    Ctrl<QCheckBox>(f, "CheckBoxMail")->setChecked(true);
    ASSERT_TRUE(f.Generer());
    EXPECT_TRUE(f.ChoixUtilImpression() == TChoixUtilImpressions{cuiEMail});
    f.hide();
    f.show();
    // No choice is a set holding cuiAucun, not an empty set; code testing for emptiness would miss
    // it.
    EXPECT_TRUE(f.ChoixUtilImpression() == TChoixUtilImpressions{cuiAucun});
    EXPECT_FALSE(Ctrl<QCheckBox>(f, "CheckBoxMail")->isChecked());
    // The PDF group follows its box.
    EXPECT_FALSE(Ctrl<QLineEdit>(f, "EditCheminNomPDF")->isEnabled());
    Ctrl<QCheckBox>(f, "CheckBoxPdf")->click();
    EXPECT_TRUE(Ctrl<QLineEdit>(f, "EditCheminNomPDF")->isEnabled());
    EXPECT_TRUE(Ctrl<QCheckBox>(f, "CheckBoxOuvrirPDF")->isEnabled());
    Ctrl<QCheckBox>(f, "CheckBoxMail")->setChecked(true);
    QTest::mouseClick(Ctrl<QPushButton>(f, "ButtonAnnuler"), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.ChoixUtilImpression() == TChoixUtilImpressions{cuiAucun});
}

TEST_F(ChoixImpression, SansImprimanteLImpressionEstIndisponible)
{
    // An explicit empty list; the default construction further down offers two printers.
    ChoixEssai f(QStringList{});
    f.show();
    EXPECT_FALSE(Ctrl<QCheckBox>(f, "CheckBoxImprimer")->isEnabled());
    auto* liste = Ctrl<QComboBox>(f, "ComboBoxListPrinters");
    EXPECT_FALSE(liste->isEnabled());
    EXPECT_EQ(liste->currentText(), QStringLiteral("Aucune imprimante disponible"));
    EXPECT_FALSE(Ctrl<QPushButton>(f, "XPBitBtnImprimantes")->isVisible());
    // isVisible() is true only when the parents are shown too, so these checks need the show()
    // above.
    EXPECT_TRUE(Ctrl<TContexte>(f, "ContexteImprimante")->isVisible());
    EXPECT_TRUE(Ctrl<QCheckBox>(f, "CheckBoxPdf")->isEnabled());
    EXPECT_TRUE(Ctrl<QCheckBox>(f, "CheckBoxMail")->isEnabled());

    ChoixEssai avec;
    avec.show();
    EXPECT_TRUE(Ctrl<QCheckBox>(avec, "CheckBoxImprimer")->isEnabled());
    EXPECT_EQ(Ctrl<QComboBox>(avec, "ComboBoxListPrinters")->count(), 2);
    EXPECT_FALSE(Ctrl<TContexte>(avec, "ContexteImprimante")->isVisible());
    // Without a filing handler the filing choices stay off.
    EXPECT_FALSE(Ctrl<QCheckBox>(avec, "CheckBoxGed")->isEnabled());
    EXPECT_FALSE(Ctrl<QRadioButton>(avec, "RadioButtonGedManuel")->isEnabled());
}

// The blocks depend on their order: the first writes the key, the second reads it back, and the
// macro block relies on the ticked PDF box stored there. Each dialog is destroyed before the next,
// leaving the registry as their only link.
TEST_F(ChoixImpression, LesChoixSeRetiennentSousCheminEtatsHorsMacro)
{
    const QString cle = QStringLiteral("Software\\VORNE-SELKA\\Etats\\Bulletins");
    const QString dossierPdf = Dossier.path();
    {
        ChoixEssai f;
        f.SetCheminEtats(cle);
        f.SetGEDDisponible(true);
        f.SetNomDocument(QStringLiteral("Bulletin"));
        f.show();
        Ctrl<QCheckBox>(f, "CheckBoxGed")->setChecked(true);
        Ctrl<QRadioButton>(f, "RadioButtonGedManuel")->setChecked(true);
        Ctrl<QCheckBox>(f, "CheckBoxPdf")->setChecked(true);
        Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(dossierPdf + QStringLiteral("/Bulletin.pdf"));
        ASSERT_TRUE(f.Generer());
    }
    // Only the folder is kept, without "Bulletin.pdf"; the file name comes from the document each
    // time.
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, QStringLiteral("CheminPDF")).toString(), dossierPdf);
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, QStringLiteral("GedManu")).toInt(), 1);
    {
        ChoixEssai f;
        f.SetCheminEtats(cle);
        f.SetGEDDisponible(true);
        // Another name than the one saved, to tell the two sources apart: the folder comes from
        // the registry, the name from the document with its colon removed.
        f.SetNomDocument(QStringLiteral("Bulletin: mai"));
        f.show();
        EXPECT_TRUE(Ctrl<QCheckBox>(f, "CheckBoxGed")->isChecked());
        EXPECT_TRUE(Ctrl<QRadioButton>(f, "RadioButtonGedManuel")->isChecked());
        EXPECT_TRUE(Ctrl<QCheckBox>(f, "CheckBoxPdf")->isChecked());
        EXPECT_FALSE(Ctrl<QCheckBox>(f, "CheckBoxImprimer")->isChecked());
        EXPECT_EQ(f.CheminNomDuPDF(), dossierPdf + QStringLiteral("/Bulletin mai.pdf"));
    }
    // During a macro nothing is restored and nothing written.
    EtatMacro().LignesMacro = QStringList{QStringLiteral("FIN")};
    {
        ChoixEssai f;
        f.SetCheminEtats(cle);
        f.show();
        EXPECT_FALSE(Ctrl<QCheckBox>(f, "CheckBoxPdf")->isChecked());
        Ctrl<QCheckBox>(f, "CheckBoxMail")->setChecked(true);
        // The path is not checked either: the macro's own line names the file.
        Ctrl<QCheckBox>(f, "CheckBoxPdf")->setChecked(true);
        Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(QStringLiteral("nulle part"));
        ASSERT_TRUE(f.Generer());
        EXPECT_TRUE(f.ChoixUtilImpression() == (TChoixUtilImpressions{cuiEMail, cuiPDF}));
    }
    // Zero whether the value is stored as 0 or absent; a 1 would mean the macro's ticked e-mail
    // box had been written.
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, QStringLiteral("Mail")).toInt(), 0);
    // The macro state is shared by the dialogs, so it is released before the next block, which
    // must run as an ordinary session.
    LibererMacro();
    // Without CheminEtats nothing goes to the registry.
    {
        ChoixEssai f;
        f.show();
        Ctrl<QCheckBox>(f, "CheckBoxMail")->setChecked(true);
        ASSERT_TRUE(f.Generer());
    }
    // Looks under the default key, where a dialog without a path of its own could have fallen
    // back.
    EXPECT_TRUE(QELRegistre::NomsValeurs(HKEY_CURRENT_USER, TRegistre::CheminDefaut).isEmpty());
}

TEST_F(ChoixImpression, NomEtCheminSeSuivent)
{
    ChoixEssai f;
    f.SetCheminEtats(QStringLiteral("Software\\VORNE-SELKA\\Etats\\Essai"));
    f.SetNomDocument(QStringLiteral("Etat"));
    f.show();
    auto* nom = Ctrl<QLineEdit>(f, "EditNomDocument");
    auto* chemin = Ctrl<QLineEdit>(f, "EditCheminNomPDF");
    // The path field is disabled until this box is ticked, and a disabled field ignores typed
    // keys.
    Ctrl<QCheckBox>(f, "CheckBoxPdf")->click();
    // Read from the dialog rather than assumed: typing a name must replace the file part and keep
    // whatever folder was proposed.
    const QString dossier = ExtractFileDir(chemin->text());
    nom->clear();
    // Typed key by key, as setText() does not emit textEdited. The slash is dropped instead of
    // making a subfolder: "Paie/Mai" gives "PaieMai.pdf".
    QTest::keyClicks(nom, QStringLiteral("Paie/Mai"));
    EXPECT_EQ(chemin->text(), dossier + QStringLiteral("/PaieMai.pdf"));
    chemin->clear();
    // The other direction: folder and extension are stripped, leaving "Autre nom". Nothing is
    // generated, so no file is written.
    QTest::keyClicks(chemin, QStringLiteral("/tmp/Autre nom.pdf"));
    EXPECT_EQ(nom->text(), QStringLiteral("Autre nom"));
}

// Checks only that the pictures can be saved; their content is for the eye.
TEST_F(ChoixImpression, Captures)
{
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        // The dark picture has no printer and the light one has two, so the pair also shows both
        // states of the printer list.
        ChoixEssai f(sombre ? QStringList{} : QStringList{QStringLiteral("Bureau"), QStringLiteral("PDF")});
        f.SetGEDDisponible(true);
        f.SetNomDocument(QStringLiteral("Bulletins de mai"));
        f.SetEmailDossier(QStringLiteral("paie@cabinet.fr"));
        f.show();
        Ctrl<QCheckBox>(f, "CheckBoxPdf")->click();
        Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(QStringLiteral("/home/paie/Bureau/Bulletins de mai.pdf"));
        // QEL_CAPTURES keeps the pictures in a chosen folder, which must already exist since
        // saving does not create it; otherwise they go to the test's own folder.
        const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Dossier.path());
        const QImage image = f.grab().toImage();
        EXPECT_TRUE(image.save(dossier + (sombre ? QStringLiteral("/choix-impression-sombre.png")
                                                 : QStringLiteral("/choix-impression.png"))));
    }
    // The theme belongs to a shared instance, so light is put back for the tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}
