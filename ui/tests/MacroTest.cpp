/*
 * Plays short text scripts on real Qt windows and checks what they leave in the controls, in an
 * in-memory dataset and in the printed report. A playback test writes its script to a temporary
 * directory, loads it, then shows a window whose object name matches the script's "#" section. The
 * loaded lines and the current position sit in shared state reached through EtatMacro(), so the
 * fixture frees them after each test. Other tests stop at loading, to check how lines are
 * normalised and which files are refused, or fill the shared state by hand.
 */
#include "ui/macro/QELMacro.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "ui/controls/DBComboBox.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBEditMonnaie.h"
#include "ui/controls/DBMemo.h"
#include "ui/controls/EditDate.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/demo/FenetreDemo.h"
#include "ui/dialogs/MessageDlgFenetre.h"
#include "ui/forms/FicheMacro.h"
#include "ui/grids/DBGrid.h"
#include "ui/tests/OutilsUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/stat.h>

using namespace qeltest;

namespace {

class Macro : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        DossierProcessus();
        // Starts without arguments, so that a "/MACRO=" set by an earlier test cannot name a file
        // here.
        LigneDeCommande({});
        TMessageDlgFenetre::DefinirDureeApercu(0);
        // The address of a member is registered: it is valid only as long as this fixture, so
        // TearDown has to take it back.
        QelMessageDlg::EnregistrerImplementation(&Dialogue);
    }
    void TearDown() override
    {
        QelMessageDlg::EnregistrerImplementation(nullptr);
        // The factory registered by the playback test captures a local variable by reference.
        // Putting an empty one in its place keeps a later "EXECUTER TESTCLASSE" from calling it
        // once that variable is gone.
        TClassesMacro::Enregistrer(QStringLiteral("TESTCLASSE"), {});
        // Some tests load a script and leave it unplayed. Without this the next test would start
        // with those lines and show its window on them.
        LibererMacro();
    }
    // Each call rewrites the same "demo.mac" and returns its path, so a test has one such script
    // at a time. The text goes out as UTF-8, which the accented scripts rely on.
    QString EcrireMacro(const QString& Texte, QFile::Permissions Droits = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString chemin = Dossier.filePath(QStringLiteral("demo.mac"));
        QFile fichier(chemin);
        EXPECT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichier.write(Texte.toUtf8());
        fichier.close();
        // Rights are set explicitly after writing: the ones given at creation depend on the
        // process's umask, and an existing file keeps those of the previous call.
        EXPECT_TRUE(QFile::setPermissions(chemin, Droits));
        return chemin;
    }
    // Plays the macro on a demo window until its report is printed.
    void Jouer(QWidget& Fenetre)
    {
        // The last report may come from an earlier test, so its name is noted before the window
        // shows, and only a different name ends the wait. If the wait fails, the ASSERT leaves
        // this method alone: the caller's checks still run, on whatever CompteRendu held.
        const QString avant = TImpressionTexteFichier::DernierFichier();
        Fenetre.show();
        ASSERT_TRUE(Attendre([&] { return TImpressionTexteFichier::DernierFichier() != avant; }));
        QFile rapport(TImpressionTexteFichier::DernierFichier());
        ASSERT_TRUE(rapport.open(QIODevice::ReadOnly));
        // A text that ends with a line break yields one empty string at the end of the list, hence
        // the QString() closing the full reports expected below.
        CompteRendu = QString::fromUtf8(rapport.readAll()).split(u'\n');
    }

    QTemporaryDir Dossier;
    TMessageDlgFenetre Dialogue;
    QStringList CompteRendu;
};

TEST_F(Macro, LoadingTrimsDropsCommentsAndUpperCases)
{
    // Eight lines go in and six come out, the blank one and the comment being dropped. MESSAGE,
    // DEBUT, LANCEPRG and FIN keep the case of what follows them, while the section and the
    // EDITTEXTE line are put in capitals whole. The text after FIN is cut from 300 to 255
    // characters, the verb and its space not counted.
    const QStringList lignes = NormaliserLignesMacro({
        QStringLiteral("   "),
        QStringLiteral("   ; commentaire"),
        QStringLiteral("  message Le Dossier Martin  "),
        QStringLiteral("debut Paie de Mars"),
        QStringLiteral("#fenetreDemo"),
        QStringLiteral("editTexte saisir Dupont"),
        QStringLiteral("lanceprg /opt/Outils/Export.sh;\"Mon Fichier.csv\""),
        QStringLiteral("fin ") + QString(300, u'x'),
    });
    EXPECT_EQ(lignes,
              (QStringList{
                  QStringLiteral("MESSAGE Le Dossier Martin"),
                  QStringLiteral("DEBUT Paie de Mars"),
                  QStringLiteral("#FENETREDEMO"),
                  QStringLiteral("EDITTEXTE SAISIR DUPONT"),
                  QStringLiteral("LANCEPRG /opt/Outils/Export.sh;\"Mon Fichier.csv\""),
                  QStringLiteral("FIN ") + QString(255, u'x'),
              }));
}

TEST_F(Macro, OnlyFilesTheUserAloneMayWriteArePlayed)
{
    struct TCas
    {
        const char* Nom;
        QFile::Permissions Droits;
        bool Joue;
    };
    // Reading by others is harmless; one write bit for the group or for others is enough to
    // refuse. The accepted cases come first on purpose to the check: "group may write" runs while
    // the previous script is still loaded, so a refused load must also drop what was there before.
    const TCas cas[] = {
        {"owner only", QFile::ReadOwner | QFile::WriteOwner, true},
        {"readable by all", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, true},
        {"group may write", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup, false},
        {"others may write", QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther, false},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        LireFichierMacro(EcrireMacro(QStringLiteral("#FENETREDEMO\nFINCR fin\n"), c.Droits));
        EXPECT_EQ(MacroEnCours(), c.Joue);
    }
    // A link to a good file is no regular file.
    const QString lien = Dossier.filePath(QStringLiteral("lien.mac"));
    // EcrireMacro puts the owner-only rights back on the file the loop left writable by others, so
    // the target itself would be accepted and the link is what gets refused.
    ASSERT_TRUE(QFile::link(EcrireMacro(QStringLiteral("#FENETREDEMO\n")), lien));
    LireFichierMacro(lien);
    EXPECT_FALSE(MacroEnCours());
    // Files that are no regular file, or too large, are refused at once,
    // without waiting on a FIFO or reading a device without end.
    const struct
    {
        const char* Nom;
        std::function<void(const QString&)> Creer;
    } speciaux[] = {
        {"FIFO", [](const QString& C) { ::mkfifo(QFile::encodeName(C).constData(), 0600); }},
        {"lien vers /dev/zero", [](const QString& C) { QFile::link(QStringLiteral("/dev/zero"), C); }},
        {"trop grand",
         [](const QString& C) {
             QFile f(C);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("#FENETREDEMO\n");
             // One byte over the limit is the smallest size to refuse. The file still begins with
             // a valid section line, so its start gives no reason to reject it.
             f.resize(TailleMaxMacro + 1);
         }},
    };
    for (const auto& c : speciaux) {
        SCOPED_TRACE(c.Nom);
        const QString chemin = Dossier.filePath(QStringLiteral("special.mac"));
        // mkfifo and link both fail on a name already taken, so the previous case would be tested
        // again; and "trop grand" would open the link and write to /dev/zero.
        QFile::remove(chemin);
        c.Creer(chemin);
        LireFichierMacro(chemin);
        EXPECT_FALSE(MacroEnCours());
    }
    // The file comes from "/MACRO=" when no name is given.
    LigneDeCommande({QStringLiteral("/MACRO=") + EcrireMacro(QStringLiteral("#FENETREDEMO\n"))});
    // The refused files left no script loaded, so a true result here can only come from the
    // command line's file.
    LireFichierMacro();
    EXPECT_TRUE(MacroEnCours());
}

// While loads run, another user's process keeps swapping the name between
// a good file and a refused one (a file others may write, a link): no load
// ever plays the refused content.
TEST_F(Macro, ARefusedFileSwappedInDuringLoadingIsNeverPlayed)
{
    const QString nom = Dossier.filePath(QStringLiteral("echange.mac"));
    const QString refuse = Dossier.filePath(QStringLiteral("refuse.mac"));
    {
        QFile f(refuse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#REFUSEE\n");
    }
    ASSERT_TRUE(QFile::setPermissions(refuse, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther));
    // Prepares file number i under a temporary name, then renames it over the real one. The rename
    // replaces the name in one step, so a load finds a complete entry, not a half-written file.
    // The remainder of i by 3 picks the kind: 0 is the good file, 1 a link to the refused one, 2 a
    // copy its group may write.
    const auto placer = [&](int i) {
        const QString temporaire = nom + QStringLiteral(".tmp");
        QFile::remove(temporaire);
        switch (i % 3) {
        case 0: {
            QFile f(temporaire);
            f.open(QIODevice::WriteOnly);
            f.write("#BONNE\n");
            f.close();
            QFile::setPermissions(temporaire, QFile::ReadOwner | QFile::WriteOwner);
            break;
        }
        case 1: QFile::link(refuse, temporaire); break;
        default:
            QFile::copy(refuse, temporaire);
            QFile::setPermissions(temporaire, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup);
        }
        ::rename(QFile::encodeName(temporaire).constData(), QFile::encodeName(nom).constData());
    };
    // A good file is in place before the first load; the thread therefore goes on from 1.
    placer(0);
    std::atomic<bool> fin{false};
    std::thread echangeur([&] {
        for (int i = 1; !fin.load(); ++i)
            placer(i);
    });
    int jouees = 0;
    for (int i = 0; i < 3000; ++i) {
        LireFichierMacro(nom);
        // A refused load leaves no script, which is a normal outcome here: only accepted loads
        // have their content checked.
        if (!MacroEnCours())
            continue;
        ++jouees;
        const QStringList lignes = *EtatMacro().LignesMacro;
        if (lignes != QStringList{QStringLiteral("#BONNE")}) {
            // ADD_FAILURE and break, not an ASSERT: returning from here would destroy a thread
            // that was not joined, which ends the whole process.
            ADD_FAILURE() << "chargement " << i << " : " << lignes.join(u'|').toStdString();
            break;
        }
    }
    fin = true;
    // The thread uses this test's locals by reference, so it has to finish before they go out of
    // scope.
    echangeur.join();
    // The good file was played too: the loads did race the swaps.
    EXPECT_GT(jouees, 0);
}

TEST_F(Macro, PlaysTheDemoWindowFromStartToClose)
{
    bool execute = false;
    // The playback creates the object through the factory, out of the test's reach, so the run is
    // reported through a pointer to a variable of the test.
    struct TClasse : TObjetMacro
    {
        bool* Fait;
        explicit TClasse(bool* F) : Fait(F) { }
        void Executer() override { *Fait = true; }
    };
    // Registered in mixed case while the loaded line reads TESTCLASSE: the name has to be found
    // whatever its case.
    TClassesMacro::Enregistrer(QStringLiteral("TestClasse"), [&] { return std::make_unique<TClasse>(&execute); });
    const QString cible = Dossier.filePath(QStringLiteral("Lancé Par Macro.txt"));
    // Between the two clicks on CaseActif, VRAI and OUI both ask for the checked state, so the
    // second must not undo the first. CONFIRMATION supplies the answer to the question raised by
    // the line before it. No window answers to "#FenetreAbsente", so its block is skipped up to
    // its own FIN, the nested DEBUT and FIN being counted as a pair, and the demo window resumes
    // at BoutonFermer.
    LireFichierMacro(EcrireMacro(QStringLiteral("; la démonstration\n"
                                                "#FenetreDemo\n"
                                                "DEBUT Démonstration\n"
                                                "TIMER 0\n"
                                                "EditDate SAISIR 15/03/2024\n"
                                                "CaseActif CLIQUER VRAI\n"
                                                "CaseActif CLIQUER OUI\n"
                                                "ComboChoix INDEX 2\n"
                                                "BoutonQuestion CLIQUER\n"
                                                "CONFIRMATION NON\n"
                                                "EditTexte SAISIR +, suite\n"
                                                "EditDate TOUCHE GAUCHE\n"
                                                "EXECUTER TestClasse ; ignoré\n"
                                                "EXECUTER Inconnue\n"
                                                "LANCEPRG /usr/bin/touch;\"")
                                 + cible
                                 + QStringLiteral("\"\n"
                                                  "MESSAGE Question posée\n"
                                                  "#FenetreAbsente\n"
                                                  "DEBUT Absente\n"
                                                  "BoutonAbsent CLIQUER\n"
                                                  "DEBUT imbriquée\n"
                                                  "FIN imbriquée\n"
                                                  "FIN Absente\n"
                                                  "BoutonFermer CLIQUER\n"
                                                  "FINCR Fin de la démonstration\n")));
    TFenetreDemo fenetre;
    Jouer(fenetre);
    // An unregistered class is reported but does not stop the playback, unlike a missing
    // component. BOUTONABSENT is not reported, which shows that its block was skipped. FINCR's
    // text appears in capitals because loading does not spare it, as it does for DEBUT and
    // MESSAGE.
    EXPECT_EQ(CompteRendu,
              (QStringList{
                  QStringLiteral("Compte-rendu multi-traitement"),
                  QStringLiteral("Démonstration"),
                  QStringLiteral("Macro->Classe INCONNUE non enregistrée !"),
                  QStringLiteral("Question posée"),
                  QStringLiteral("FIN DE LA DÉMONSTRATION"),
                  QString(),
              }));
    EXPECT_EQ(fenetre.EditDate->Text(), QStringLiteral("15/03/2024"));
    // The date has ten characters; from the end of the text, one GAUCHE moves from 10 to 9.
    EXPECT_EQ(fenetre.EditDate->Position(), 9);
    EXPECT_TRUE(fenetre.CaseActif->isChecked());
    EXPECT_EQ(fenetre.ComboChoix->currentIndex(), 2);
    EXPECT_EQ(fenetre.LabelChoix->text(), QStringLiteral("Choix : Annuel"));
    // A leading "+" appends instead of replacing: ", SUITE", put in capitals at loading, follows
    // the "Non" already in the edit.
    EXPECT_EQ(fenetre.EditTexte->text(), QStringLiteral("Non, SUITE"));
    EXPECT_TRUE(execute);
    EXPECT_FALSE(MacroEnCours());
    EXPECT_EQ(fenetre.result(), mrOk);
    // The report can be printed before the window has finished closing, so the closing is waited
    // for.
    EXPECT_TRUE(Attendre([&] { return !fenetre.isVisible(); }));
    // The program's name and argument keep their case and their blanks.
    EXPECT_TRUE(Attendre([&] { return QFile::exists(cible); }));
}

// A window holding one control of each kind "SAISIR" writes through, over
// one record of an in-memory table.
class TFicheSaisie : public TFicheMacro
{
public:
    TFicheSaisie()
    {
        // The script's section is matched with this object name regardless of case, so
        // "#FICHESAISIE" plays here. The controls are found by their object names too.
        setObjectName(QStringLiteral("FicheSaisie"));
        Table.AjouterChamp(ftString, "CODE", 10);
        Table.AjouterChamp(ftString, "NOM", 30);
        Table.AjouterChamp(ftCurrency, "MONTANT");
        Table.AjouterChamp(ftMemo, "NOTE");
        Table.AjouterChamp(ftString, "VILLE", 20);
        Table.Open();
        // The data-bound controls need a current record to write to. Its values all differ from
        // those the script enters, so a write that does nothing shows up.
        Table.AppendRecord({"C1", "DUPONT", 100.0, "ANCIENNE", "LYON"});
        Source.SetDataSet(&Table);
        auto* couche = new QVBoxLayout(this);
        EditMontant = Ajouter<TEditMonnaie>(couche, "EditMontant");
        DBEditMontant = Ajouter<TDBEditMonnaie>(couche, "DBEditMontant");
        DBEditMontant->SetDataSource(&Source);
        DBEditMontant->SetDataField(QStringLiteral("MONTANT"));
        DBEditNom = Ajouter<TDBEdit>(couche, "DBEditNom");
        DBEditNom->SetDataSource(&Source);
        DBEditNom->SetDataField(QStringLiteral("NOM"));
        DBMemoNote = Ajouter<TDBMemo>(couche, "DBMemoNote");
        DBMemoNote->SetDataSource(&Source);
        DBMemoNote->SetDataField(QStringLiteral("NOTE"));
        DBComboVille = Ajouter<TDBComboBox>(couche, "DBComboVille");
        DBComboVille->addItems({QStringLiteral("LYON"), QStringLiteral("PARIS")});
        DBComboVille->SetDataSource(&Source);
        DBComboVille->SetDataField(QStringLiteral("VILLE"));
        DBGrid = Ajouter<TDBGrid>(couche, "DBGrid");
        DBGrid->SetDataSource(&Source);
    }
    // Creates a control owned by the window and gives it the name the script calls it by; without
    // that name its line would stop the playback as a missing component.
    template <class T>
    T* Ajouter(QVBoxLayout* Couche, const char* Nom)
    {
        auto* w = new T(this);
        w->setObjectName(QString::fromLatin1(Nom));
        Couche->addWidget(w);
        return w;
    }
    // Reads the dataset's value, not the control's text, so a value that is displayed but not
    // stored fails the test.
    QString Champ(const char* Nom) const { return Table.FieldByName(QString::fromLatin1(Nom))->AsString(); }

    TQELMemTable Table;
    // Declared after Table, which it points to, so it is destroyed first.
    TDataSource Source;
    TEditMonnaie* EditMontant;
    TDBEditMonnaie* DBEditMontant;
    TDBEdit* DBEditNom;
    TDBMemo* DBMemoNote;
    TDBComboBox* DBComboVille;
    TDBGrid* DBGrid;
};

TEST_F(Macro, SaisirWritesWhatEachControlStores)
{
    // "+-Martin" appends "-Martin" to the record's DUPONT. For the grid, the first word is the
    // column and the rest the value: "0 C42" writes C42 in CODE, the first field.
    LireFichierMacro(EcrireMacro(QStringLiteral("#FICHESAISIE\n"
                                                "DEBUT Saisie\n"
                                                "TIMER 0\n"
                                                "EditMontant SAISIR 1234,5\n"
                                                "DBEditMontant SAISIR 2015,5\n"
                                                "DBEditNom SAISIR +-Martin\n"
                                                "DBMemoNote SAISIR nouvelle note\n"
                                                "DBComboVille SAISIR Paris\n"
                                                "DBGrid SAISIR 0 C42\n"
                                                "FINCR Fin\n")));
    TFicheSaisie fenetre;
    Jouer(fenetre);
    // What is stored, read on the amount and on the dataset, not on the
    // text the controls show.
    struct TCas
    {
        const char* Nom;
        QString Obtenu;
        QString Attendu;
    };
    // Valeur counts ten-thousandths: 1234,5 is 1234.5 x 10000 = 12345000. The texts are in
    // capitals because loading changed them before they were entered.
    const TCas cas[] = {
        {"amount edit", QString::number(fenetre.EditMontant->Montant().Valeur), QStringLiteral("12345000")},
        {"data-bound amount edit", fenetre.Champ("MONTANT"), QStringLiteral("2015,5")},
        {"data-bound edit, appended", fenetre.Champ("NOM"), QStringLiteral("DUPONT-MARTIN")},
        {"data-bound memo", fenetre.Champ("NOTE"), QStringLiteral("NOUVELLE NOTE")},
        {"data-bound combo box", fenetre.Champ("VILLE"), QStringLiteral("PARIS")},
        {"data grid, column 0", fenetre.Champ("CODE"), QStringLiteral("C42")},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(c.Obtenu, c.Attendu);
    }
    // Posted, the values stay: they are the record's, not the edits'.
    fenetre.Table.CheckBrowseMode();
    EXPECT_EQ(fenetre.Champ("NOM"), QStringLiteral("DUPONT-MARTIN"));
    // The same scale holds for the field: 2015.5 x 10000 = 20155000.
    EXPECT_EQ(fenetre.Table.FieldByName(QStringLiteral("MONTANT"))->AsCurrency().Valeur, 20155000);
}

TEST_F(Macro, MissingComponentStopsAndOnlyTheLastLinePlays)
{
    LireFichierMacro(EcrireMacro(QStringLiteral("#FENETREDEMO\n"
                                                "DEBUT Essai\n"
                                                "TIMER 0\n"
                                                "Inconnu SAISIR 1\n"
                                                "EditTexte SAISIR jamais\n"
                                                "EditTexte VOLER\n"
                                                "FINCR Fin\n")));
    TFenetreDemo fenetre;
    Jouer(fenetre);
    // VOLER is an unknown verb and would add its own message if it were reached. Its absence shows
    // that the playback went straight from INCONNU to the last line, which still plays so that the
    // report gets printed.
    EXPECT_EQ(CompteRendu,
              (QStringList{QStringLiteral("Compte-rendu multi-traitement"), QStringLiteral("Essai"),
                           QStringLiteral("Macro->Composant INCONNU non trouvé !"), QStringLiteral("FIN"), QString()}));
    EXPECT_TRUE(fenetre.EditTexte->text().isEmpty());
}

TEST_F(Macro, UnknownVerbStopsThePlayback)
{
    LireFichierMacro(EcrireMacro(QStringLiteral("#FENETREDEMO\nTIMER 0\nEditTexte VOLER\nEditTexte SAISIR jamais\n"
                                                "FINCR Fin\n")));
    TFenetreDemo fenetre;
    Jouer(fenetre);
    // The first line, the report's title, is skipped. With no DEBUT in this script, the error
    // comes right after it.
    EXPECT_EQ(CompteRendu.mid(1, 2),
              (QStringList{QStringLiteral("Macro->Instruction VOLER non connue !"), QStringLiteral("FIN")}));
    EXPECT_TRUE(fenetre.EditTexte->text().isEmpty());
}

TEST_F(Macro, StopInTheControlFileEndsThePlayback)
{
    LireFichierMacro(EcrireMacro(QStringLiteral("#FENETREDEMO\nTIMER 0\nEditTexte SAISIR jamais\nFINCR Fin\n")));
    // The stop is in place before the window shows, so the playback meets it before the SAISIR
    // line.
    QFile controle(FichierControleMacro());
    ASSERT_TRUE(controle.open(QIODevice::WriteOnly));
    controle.write("STOP");
    // Closing flushes the text to disk, where the playback reads it.
    controle.close();
    TFenetreDemo fenetre;
    Jouer(fenetre);
    EXPECT_EQ(CompteRendu.mid(1, 2),
              (QStringList{QStringLiteral("Traitement stoppé par l'utilisateur"), QStringLiteral("FIN")}));
    EXPECT_TRUE(fenetre.EditTexte->text().isEmpty());
    // The playback removes the file once obeyed; left there, it would stop the next playback as
    // well.
    EXPECT_FALSE(QFile::exists(FichierControleMacro()));
}

TEST_F(Macro, OnlyTheWindowNamedBySectionPlays)
{
    LireFichierMacro(EcrireMacro(QStringLiteral("#AUTREFENETRE\nEditTexte SAISIR jamais\nFINCR Fin\n")));
    TFenetreDemo fenetre;
    // Jouer is not used because no report is due: its wait would run out. The window is shown and
    // pending events are run, to give a wrong playback the chance to start.
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    QCoreApplication::processEvents();
    // The position stays on the section line, ready for the window it names.
    EXPECT_EQ(EtatMacro().LigneMacro, 0);
    EXPECT_TRUE(fenetre.EditTexte->text().isEmpty());
}

TEST_F(Macro, InstructionLinesAreReadByTheirConsumer)
{
    // The shared state is filled by hand, already in the form loading gives, so neither a file nor
    // a window is involved.
    EtatMacro().LignesMacro = QStringList{QStringLiteral("IMPRIMERPDF /tmp/sortie.pdf ; reste"), QStringLiteral("FIN")};
    EtatMacro().LigneMacro = 0;
    QString valeur;
    // A line asked for under another name is left in place, so that its real consumer can still
    // take it. With the right name the position moves on by one, and the value stops before the
    // ";" without the blank that precedes it.
    EXPECT_FALSE(LireInstructionMacro(QStringLiteral("IMPRIMANTE"), valeur));
    EXPECT_EQ(EtatMacro().LigneMacro, 0);
    EXPECT_TRUE(LireInstructionMacro(QStringLiteral("IMPRIMERPDF"), valeur));
    EXPECT_EQ(valeur, QStringLiteral("/tmp/sortie.pdf"));
    EXPECT_EQ(EtatMacro().LigneMacro, 1);
}

} // namespace
