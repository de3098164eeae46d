// The preview's document generation dialog on the offscreen platform:
// "Générer" as a table (each refusal keeps the dialog open with its
// warning), a wrong path then corrected, a single state, filing that cannot
// be restored, macro playback, and its picture light and dark.
#include "foundation/runtime/SysUtils.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/tests/EssaiDialogueSortie.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/theme/DataModuleTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qeltest::Ctrl;
using DialogueEssai = qeltest::AvecImprimantes<TFormChoixEtats>;

// Adds one helper to the shared dialog fixture. setChecked emits toggled but not clicked, and
// emits nothing when the box already has that state, so a handler tied to clicked does not run
// through Cocher.
class ChoixEtats : public qeltest::EssaiDialogueSortie
{
protected:
    // The boxes as a user leaves them.
    static void Cocher(QWidget& F, const char* Case, bool Valeur) { Ctrl<QCheckBox>(F, Case)->setChecked(Valeur); }
};

TEST_F(ChoixEtats, GenererSelonLesCases)
{
    // The defaults describe two ticked states, one copy, a "yes" to any question and a refusal, so
    // a case names only what differs. Designated initialisers must follow the order of
    // declaration: moving a field here breaks the table.
    struct Cas
    {
        const char* Nom;
        int Etats = 2;
        bool AucunEtat = false;
        bool Imprimer = false, Pdf = false, Ged = false, Manuel = false, Mail = false, Sceller = false;
        QString Copies = QStringLiteral("1");
        QString Chemin = {};
        int Reponse = mrYes;
        bool Accepte = false;
        TChoixUtilImpressions Choix = {};
        // Empty means that no message at all may appear, and not that the message goes unchecked.
        QString Message = {};
    };
    const QString d = Dossier.path();
    // A question and not a plain refusal: mrNo keeps the dialog open, mrYes lets the generation go
    // on. It comes up when printing is combined with another output; printing three copies alone
    // asks nothing.
    const QString attention = QStringLiteral(
        "Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous sûr de vouloir continuer ?");
    // Some rules show only between neighbours. With no state ticked, two states are refused but a
    // single one is accepted. Sealing is refused with printing alone, accepted with filing, and
    // adds nothing to Choix. The name "**" counts as empty, while "a?b.pdf" is accepted. "/proc"
    // is a folder that exists but takes no new file, so that case passes the folder check and
    // fails on writing.
    const std::vector<Cas> cas = {
        {.Nom = "aucun état coché",
         .AucunEtat = true,
         .Mail = true,
         .Message = QStringLiteral("Vous n'avez sélectionné aucun état !")},
        {.Nom = "un seul état, même décoché",
         .Etats = 1,
         .AucunEtat = true,
         .Mail = true,
         .Accepte = true,
         .Choix = {cuiEMail}},
        {.Nom = "rien de coché", .Message = QStringLiteral("Vous devez au moins sélectionner un choix !")},
        {.Nom = "impression et sceau seuls",
         .Imprimer = true,
         .Sceller = true,
         .Message = QStringLiteral("L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la "
                                   "GED - Envoyer par e-mail - Enregister au format PDF\" !")},
        {.Nom = "impression et e-mail refusés", .Imprimer = true, .Mail = true, .Reponse = mrNo, .Message = attention},
        {.Nom = "impression et e-mail acceptés",
         .Imprimer = true,
         .Mail = true,
         .Accepte = true,
         .Choix = {cuiImprimer, cuiEMail},
         .Message = attention},
        {.Nom = "aucune copie",
         .Imprimer = true,
         .Copies = QStringLiteral("0"),
         .Message = QStringLiteral("Vous devez au moins indiquer une copie !")},
        {.Nom = "copies vides",
         .Imprimer = true,
         .Copies = QString(),
         .Message = QStringLiteral("Vous devez au moins indiquer une copie !")},
        {.Nom = "trois copies",
         .Imprimer = true,
         .Copies = QStringLiteral("3"),
         .Accepte = true,
         .Choix = {cuiImprimer}},
        {.Nom = "GED automatique", .Ged = true, .Accepte = true, .Choix = {cuiGEDAuto}},
        {.Nom = "GED manuelle et sceau",
         .Ged = true,
         .Manuel = true,
         .Sceller = true,
         .Accepte = true,
         .Choix = {cuiGEDManuelle}},
        {.Nom = "PDF sans dossier",
         .Pdf = true,
         .Chemin = QStringLiteral("a.pdf"),
         .Message = QStringLiteral("Vous devez renseigner le chemin d'enregistrement du fichier PDF !")},
        {.Nom = "PDF dans un dossier absent",
         .Pdf = true,
         .Chemin = d + QStringLiteral("/absent/a.pdf"),
         .Message = QStringLiteral("Le chemin d'enregistrement du fichier PDF n'existe pas !")},
        {.Nom = "PDF sans nom",
         .Pdf = true,
         .Chemin = d + QStringLiteral("/**"),
         .Message = QStringLiteral("Vous devez renseigner le nom du fichier PDF !")},
        {.Nom = "PDF où rien ne s'écrit",
         .Pdf = true,
         .Chemin = QStringLiteral("/proc/a.pdf"),
         .Message = QStringLiteral("Impossible d'enregistrer le fichier \"/proc/a.pdf\" !")},
        {.Nom = "PDF et e-mail",
         .Pdf = true,
         .Mail = true,
         .Chemin = d + QStringLiteral("/a?b.pdf"),
         .Accepte = true,
         .Choix = {cuiEMail, cuiPDF}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Created before the dialog and anew for each case, so it answers the boxes with the
        // case's reply and holds only that case's messages.
        qeltest::MessagesCaptures messages(c.Reponse);
        DialogueEssai f;
        // Without this call the filing box is disabled, as RegistreGEDEtMacro checks, and the
        // filing cases would have nothing to tick.
        f.SetGEDDisponible(true);
        QStringList lignes;
        for (int i = 0; i < c.Etats; ++i)
            lignes << QStringLiteral("Etat %1").arg(i + 1);
        f.RemplirCheckListBox(lignes);
        if (!c.AucunEtat)
            f.ToutCocher();
        f.show();
        // An accepted case leaves its ticks in the settings, and the next dialog restores them
        // when shown. Each box is therefore set after show(), the unticked ones too, so that cases
        // do not depend on their order.
        Cocher(f, "CheckBoxImprimer", c.Imprimer);
        Cocher(f, "CheckBoxPdf", c.Pdf);
        Cocher(f, "CheckBoxGed", c.Ged);
        Ctrl<QRadioButton>(f, c.Manuel ? "RadioButtonGedManuel" : "RadioButtonGedAuto")->setChecked(true);
        Cocher(f, "CheckBoxMail", c.Mail);
        // Sealing stays available whatever is ticked, so the wrong combination has to be refused
        // by the button and not by a disabled box.
        ASSERT_TRUE(Ctrl<QCheckBox>(f, "CheckBoxCertifier")->isEnabled());
        Cocher(f, "CheckBoxCertifier", c.Sceller);
        Ctrl<QLineEdit>(f, "EditNbCopies")->setText(c.Copies);
        // Cases without a path keep the one the dialog proposes. They do not tick the PDF box.
        if (!c.Chemin.isEmpty())
            Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(c.Chemin);
        // The click runs its handler before returning, so the outcome can be read on the next
        // line.
        Ctrl<QPushButton>(f, "ButtonGenerer")->click();
        EXPECT_EQ(f.isVisible(), !c.Accepte);
        // A refusal must leave the result at 0, so a caller cannot take a dialog still open for an
        // accepted one.
        EXPECT_EQ(f.result(), c.Accepte ? mrOk : 0);
        if (c.Accepte) {
            EXPECT_TRUE(f.ChoixUtilImpression() == c.Choix);
        }
        // The lists are compared whole: a second warning after the first would fail the case.
        EXPECT_EQ(messages.Messages, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        // The copies field goes back to one.
        if (c.Message.contains(QStringLiteral("copie"))) {
            EXPECT_EQ(f.NbCopies(), 1);
        }
    }
}

TEST_F(ChoixEtats, CheminCorrigeSansGED)
{
    qeltest::MessagesCaptures messages;
    DialogueEssai f;
    f.SetGEDDisponible(true);
    f.RemplirCheckListBox({QStringLiteral("Journal")});
    f.show();
    Cocher(f, "CheckBoxGed", true);
    Cocher(f, "CheckBoxPdf", true);
    Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(Dossier.filePath(QStringLiteral("absent/j.pdf")));
    // Generer is called directly here and its return value tells whether the choices were
    // accepted. The missing folder makes it refuse while filing is ticked.
    EXPECT_FALSE(f.Generer());
    Cocher(f, "CheckBoxGed", false);
    Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(Dossier.filePath(QStringLiteral("j.pdf")));
    ASSERT_TRUE(f.Generer());
    // The choices must be rebuilt at each attempt: if filing were kept from the refused one, the
    // set would hold cuiGEDAuto as well as cuiPDF.
    EXPECT_TRUE(f.ChoixUtilImpression() == TChoixUtilImpressions{cuiPDF});
}

TEST_F(ChoixEtats, UnSeulEtatCacheLaListe)
{
    for (const int etats : {1, 3}) {
        SCOPED_TRACE(etats);
        DialogueEssai f;
        // With paging on, the number of states alone decides whether the paging box shows: hidden
        // for one, visible for three.
        f.SetPaginer(true);
        QStringList lignes;
        for (int i = 0; i < etats; ++i)
            lignes << QStringLiteral("Etat %1").arg(i + 1);
        f.RemplirCheckListBox(lignes);
        f.show();
        // Pending layout and resize events must be handled before heights and visibility are read.
        QApplication::processEvents();
        const bool liste = etats > 1;
        EXPECT_EQ(Ctrl<QWidget>(f, "PanelListeEtats")->isVisible(), liste);
        EXPECT_EQ(Ctrl<QCheckBox>(f, "CheckBoxSelTout")->isVisible(), liste);
        EXPECT_EQ(Ctrl<QCheckBox>(f, "CheckBoxPaginerSelection")->isVisible(), liste);
        // With the list the dialog has a fixed height. Without it the height must be exactly the
        // sum of the six remaining panels, so a new panel in the dialog has to be added to the sum
        // below.
        if (liste) {
            EXPECT_EQ(f.height(), TFormChoixEtats::HauteurAvecListe);
            continue;
        }
        int somme = 0;
        for (const char* p :
             {"PanelBoutons", "PanelNomDoc", "PanelImprimer", "PanelPrincipal", "PanelOptions", "PanelMotDePasse"})
            somme += Ctrl<QWidget>(f, p)->height();
        EXPECT_EQ(f.height(), somme);
    }
}

TEST_F(ChoixEtats, ToutSelectionnerEtLignes)
{
    DialogueEssai f;
    f.RemplirCheckListBox({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    f.show();
    auto* tout = Ctrl<QCheckBox>(f, "CheckBoxSelTout");
    EXPECT_EQ(tout->text(), QStringLiteral("Sélectionner tout"));
    // The caption names what the next click will do, so it changes each time the box does.
    tout->click();
    EXPECT_EQ(f.NbSelectionnes(), 3);
    EXPECT_EQ(tout->text(), QStringLiteral("Désélectionner tout"));
    tout->click();
    EXPECT_EQ(f.NbSelectionnes(), 0);
    // Ticking a line moves on to the next one.
    auto* liste = Ctrl<QListWidget>(f, "CheckListBoxEtats");
    liste->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(liste->currentRow(), 1);
    liste->item(1)->setCheckState(Qt::Checked);
    liste->item(2)->setCheckState(Qt::Checked);
    // Ticking the last line by hand ticks the "select all" box too: it follows the lines as well
    // as driving them.
    EXPECT_TRUE(tout->isChecked());
    // The name and the path follow each other.
    f.SetNomDocument(QStringLiteral("Paie/Mai"));
    // The folder is read from the dialog because the default one depends on the machine. Only the
    // name is fixed: the slash of "Paie/Mai" is dropped, giving "PaieMai.pdf".
    const QString dossier = ExtractFileDir(f.CheminNomDuPDF());
    EXPECT_EQ(f.CheminNomDuPDF(), dossier + QStringLiteral("/PaieMai.pdf"));
    // In the other direction the document takes the file's name without folder or extension.
    Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(QStringLiteral("/tmp/Autre nom.pdf"));
    EXPECT_EQ(f.NomDocument(), QStringLiteral("Autre nom"));
    // Without printers: printing is disabled, one entry says so.
    DialogueEssai sans;
    // The printers are removed before show(), so the dialog is first displayed with an empty list.
    sans.FListe.clear();
    sans.show();
    EXPECT_FALSE(Ctrl<QCheckBox>(sans, "CheckBoxImprimer")->isEnabled());
    EXPECT_FALSE(Ctrl<QLineEdit>(sans, "EditNbCopies")->isEnabled());
    auto* imprimantes = Ctrl<QComboBox>(sans, "ComboBoxListPrinters");
    EXPECT_EQ(imprimantes->count(), 1);
    EXPECT_EQ(imprimantes->currentText(), QStringLiteral("Aucune imprimante disponible"));
}

TEST_F(ChoixEtats, RegistreGEDEtMacro)
{
    const QString cle = TRegistre::CheminDefaut;
    {
        // No state is listed in this dialog and it is still accepted: the refusal for "no state
        // selected" does not apply to an empty list.
        DialogueEssai f;
        f.SetGEDDisponible(true);
        f.SetNomDocument(QStringLiteral("Journal"));
        f.show();
        Cocher(f, "CheckBoxGed", true);
        Cocher(f, "CheckBoxPdf", true);
        Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(Dossier.filePath(QStringLiteral("Journal.pdf")));
        Ctrl<QPushButton>(f, "ButtonGenerer")->click();
        // Fatal, because everything after it relies on the settings that an accepted dialog saves.
        ASSERT_FALSE(f.isVisible());
    }
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, QStringLiteral("Ged")).toInt(), 1);
    // Only the folder is remembered, without "Journal.pdf". The next dialog joins it to its own
    // document name, which gives "Autre.pdf" below.
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, QStringLiteral("CheminPDF")).toString(), Dossier.path());
    {
        // Filing not offered: the remembered tick is not restored.
        DialogueEssai f;
        f.SetNomDocument(QStringLiteral("Autre"));
        f.show();
        EXPECT_FALSE(Ctrl<QCheckBox>(f, "CheckBoxGed")->isChecked());
        EXPECT_FALSE(Ctrl<QCheckBox>(f, "CheckBoxGed")->isEnabled());
        EXPECT_TRUE(Ctrl<QCheckBox>(f, "CheckBoxPdf")->isChecked());
        EXPECT_EQ(f.CheminNomDuPDF(), Dossier.filePath(QStringLiteral("Autre.pdf")));
        f.Annuler();
    }
    // During a macro the settings file is neither read nor written, and the
    // path is not checked.
    QFile fichier(FichierRegistre());
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QByteArray avant = fichier.readAll();
    fichier.close();
    // One line of macro is enough for the dialog to behave as in playback. This state lives
    // outside the dialog and lasts until LibererMacro.
    EtatMacro().LignesMacro = QStringList{QStringLiteral("FIN")};
    {
        DialogueEssai f;
        f.SetGEDDisponible(true);
        f.show();
        // The settings still hold the PDF tick restored a moment ago, so an unticked box shows
        // that they were not read.
        EXPECT_FALSE(Ctrl<QCheckBox>(f, "CheckBoxPdf")->isChecked());
        Cocher(f, "CheckBoxPdf", true);
        // This path has no folder, and outside a macro it would be refused with a warning.
        Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(QStringLiteral("nulle part"));
        Ctrl<QPushButton>(f, "ButtonGenerer")->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(f.ChoixUtilImpression() == TChoixUtilImpressions{cuiPDF});
    }
    // Ends the playback before the assertions that follow, so a failure there cannot leave later
    // tests in macro mode.
    LibererMacro();
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_EQ(fichier.readAll(), avant);
}

TEST_F(ChoixEtats, Captures)
{
    for (const bool sombre : {false, true}) {
        // The theme is applied before the dialog is built, so the dialog is created under the
        // colours that the picture must show.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        DialogueEssai f;
        f.SetGEDDisponible(true);
        f.SetPaginer(true);
        f.RemplirCheckListBox(
            {QStringLiteral("Journal de paie"), QStringLiteral("Etat des charges"), QStringLiteral("Récapitulatif")});
        f.SetCoche(0, true);
        f.SetNomDocument(QStringLiteral("Journal 03.2025"));
        f.SetEmailDossier(QStringLiteral("paie@cabinet.fr"));
        f.show();
        Cocher(f, "CheckBoxPdf", true);
        // The folder need not exist: the path is checked on generation, and this test only
        // cancels.
        Ctrl<QLineEdit>(f, "EditCheminNomPDF")->setText(QStringLiteral("/home/paie/Bureau/Journal 03.2025.pdf"));
        f.SetTampon(QStringLiteral("#COPIE"));
        // QEL_CAPTURES chooses where the pictures go; without it they are written to the test's
        // own folder. The folder must already exist, since save() does not create it and returns
        // false, which fails the test.
        const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Dossier.path());
        EXPECT_TRUE(f.grab().toImage().save(
            dossier + (sombre ? QStringLiteral("/choix-etats-sombre.png") : QStringLiteral("/choix-etats.png"))));
        f.Annuler();
    }
    // The theme belongs to a shared instance, so the light one is put back for the tests that run
    // afterwards.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
