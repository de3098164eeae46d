// The preview window's outputs on the offscreen platform, over band states
// of the SQLite base ETATS: the order of the outputs and the files each
// writes (read back with poppler and qpdf), the mail client (a stub
// "xdg-email" on the PATH that records its arguments and copies the
// attachment), a file that cannot be replaced, refusing to overwrite, a
// failed seal, one file per state, passwords, and watermarks from a table
// TAMPON of another SQLite base (placed, read, and gone after their run).
#include "data/datasets/Field.h"
#include "data/tables/QELTable.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/platform/QELRegistre.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/output/SignOriel.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/preview/FormChoixTampon.h"
#include "reports/preview/FormParamTampon.h"
#include "reports/preview/Tampon.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/tests/EssaiPrevisualisation.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/theme/DataModuleTheme.h"

#include <QCheckBox>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using qeltest::MotPdf;

// Surrounds the preview window with a stub mail client, separate settings and a watermark base.
// Charger prepares a window, Executer runs chosen outputs, and the tests then look at the files,
// words or components left behind.
class Sorties : public qeltest::EssaiPrevisualisation
{
protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, around everything that is added here.
        EssaiPrevisualisation::SetUp();
        QELRegistre::DefinirRepertoire(Chemin(QStringLiteral("registre")));
        // The mail client: records its arguments, keeps the attachment.
        QDir().mkpath(Chemin(QStringLiteral("bin")));
        // This folder must exist before the stub runs: cp then puts the attachment inside it under
        // its own name. Without the folder, cp would create a plain file called "recus" and the
        // name would be lost.
        QDir().mkpath(Chemin(QStringLiteral("recus")));
        const QString script = Chemin(QStringLiteral("bin/xdg-email"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first loop appends each argument to mail.txt on a line of its own. The second
        // remembers the previous argument and copies the one that follows "--attach". With
        // "--attach /x/Journal 03.pdf", the second turn finds prec equal to "--attach" and copies
        // the file, space included, since "$a" is quoted.
        f.write(
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"%1\"; done\n"
                           "prec=\nfor a in \"$@\"; do [ \"$prec\" = --attach ] && cp \"$a\" \"%2\"; prec=$a; done\n"
                           "exit 0\n")
                .arg(Chemin(QStringLiteral("mail.txt")), Chemin(QStringLiteral("recus")))
                .toUtf8());
        // Closed before the script can be run, so that its text is flushed to disk.
        f.close();
        // Without the execute bit the search through the PATH would pass over the stub and could
        // start the real mail program of the machine.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Path = qgetenv("PATH");
        // The stub's folder goes in front, so it is found before an installed xdg-email. The old
        // entries stay behind it because qpdf, sqlite3 and the poppler tools are looked up there
        // too.
        qputenv("PATH", Chemin(QStringLiteral("bin")).toUtf8() + ':' + Path);
        CreerTampons();
    }
    void TearDown() override
    {
        // The window goes before the watermark base, as SetBaseTampons gave it a bare pointer to
        // that base.
        Prev.reset();
        Tampons.reset();
        // Puts the PATH back, so that later tests in this process no longer look in a deleted
        // folder.
        qputenv("PATH", Path);
        QELSignOriel::Finaliser();
        QELRegistre::DefinirRepertoire(QString());
        EssaiPrevisualisation::TearDown();
    }

    // The table TAMPON (its columns as text, as in the payroll base).
    void CreerTampons()
    {
        // Built in three steps: the sqlite3 program creates and fills the file, a structure file
        // describes the same columns, then the database object is opened on both.
        const QString fichier = Chemin(QStringLiteral("tampons.db"));
        QByteArray sql = "CREATE TABLE TAMPON (TAM_CODE VARCHAR(100) PRIMARY KEY, TAM_LIB VARCHAR(255), "
                         "TAM_ANGLE VARCHAR(100), TAM_FONTE VARCHAR(100), TAM_COULEUR VARCHAR(100), "
                         "TAM_STYLE VARCHAR(100), TAM_TAILLE VARCHAR(100), TAM_HG VARCHAR(100), TAM_HD VARCHAR(100), "
                         "TAM_BG VARCHAR(100), TAM_BD VARCHAR(100), TAM_MILIEU VARCHAR(100), "
                         "TAM_RELIEF VARCHAR(100), TAM_ARR_PLAN VARCHAR(100));\n";
        //            code      text        angle  style  size hg hd bg bd mi relief
        const char* lignes[] = {
            "'COINS', 'FILIGRANE', '0', 'DejaVu Sans', '255', 'B', '14', '1', '0', '0', '1', '0', '0', '0'",
            "'DROIT', 'VERTICAL', '90', 'DejaVu Sans', '0', 'IB', '20', '1', '0', '0', '0', '0', '1', '0'",
            "'NULLEPART', 'INVISIBLE', '0', 'DejaVu Sans', '0', '', '14', '0', '0', '0', '0', '0', '0', '0'",
            "'A', 'INJECTE', '0', 'DejaVu Sans', '0', '', '14', '1', '1', '1', '1', '1', '0', '0'",
            "'#COPIE', 'COPIE', '45', 'DejaVu Sans', '8421504', 'BU', '28', '0', '0', '0', '0', '1', '1', '0'",
        };
        // Each entry is already a quoted list of values in the order of the columns above, so only
        // the INSERT around it is added.
        for (const char* l : lignes)
            sql += QByteArray("INSERT INTO TAMPON VALUES (") + l + ");\n";
        // The statements go in through standard input, and sqlite3 creates the file since it does
        // not exist yet.
        qeltest::ExecuterCommande(QStringLiteral("sqlite3"), {fichier}, sql);
        QFile structure(Chemin(QStringLiteral("DB_TAMPONS.STRUCT")));
        ASSERT_TRUE(structure.open(QIODevice::WriteOnly));
        QByteArray s = "#STRUCTURE - VERSION:1\n";
        // Writes one line per column, such as TAMPON;TAM_LIB;VARCHAR;100;O;N;"". Only TAM_CODE has
        // a second O in place of the N, and it is also the column of the primary key index below.
        for (const char* c : {"TAM_CODE", "TAM_LIB", "TAM_ANGLE", "TAM_FONTE", "TAM_COULEUR", "TAM_STYLE", "TAM_TAILLE",
                              "TAM_HG", "TAM_HD", "TAM_BG", "TAM_BD", "TAM_MILIEU", "TAM_RELIEF", "TAM_ARR_PLAN"})
            s += QByteArray("TAMPON;") + c
                + (QByteArray(c) == "TAM_CODE" ? ";VARCHAR;100;O;O;\"\"\n" : ";VARCHAR;100;O;N;\"\"\n");
        s += "#INDEX\nTAMPON;PrimaryKey;P;TAM_CODE;A\n";
        structure.write(s);
        // Closing flushes the description, which has to be complete before the database is opened.
        structure.close();
        Tampons = std::make_unique<TQELDataBase>();
        // The name goes with the file DB_TAMPONS.STRUCT written above, and the next line gives the
        // folder that holds it.
        Tampons->SetDatabaseName(QStringLiteral("TAMPONS"));
        Tampons->SetRepertoireStructure(Dossier.path());
        Tampons->CreerMoteur(ChoisirClasseMoteur(fichier), fichier);
        Tampons->Open();
    }

    // Loaded and ready for an output, with the watermark table.
    TFormPrev& Charger(const QStringList& Etats, const QString& Titre = QStringLiteral("Journal"))
    {
        // Replaces the window held in Prev, so a reference from an earlier call must not be used
        // after this one.
        Nouvelle(Etats);
        Prev->SetTitreEtat(Titre);
        // An EXPECT and not an ASSERT: the fatal form needs a function that returns void, and this
        // one returns the window.
        EXPECT_TRUE(Prev->ChargerLesEtats());
        F().SetBaseTampons(Tampons.get());
        return F();
    }
    // The outputs run, each seen by SurApresChoixEtats.
    TResultatImpression Executer(TChoixUtilImpressions Choix)
    {
        // The choices are given in advance in place of clicks in the choice dialog. Tests that
        // need the dialog itself call Imprimer directly.
        F().SetChoixAutoImpression(Choix);
        return F().Imprimer();
    }
    QStringList FichiersSortie() const
    {
        // Folders are listed as well as files, so a folder left behind would also break the
        // comparison. Sorting by name makes the order predictable.
        return QDir(F().RepertoireSortie()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList Recus() const { return QDir(Chemin(QStringLiteral("recus"))).entryList(QDir::Files, QDir::Name); }
    // The words of a page that read Texte.
    static QList<MotPdf> Mots(const QList<MotPdf>& Page, const QString& Texte)
    {
        QList<MotPdf> l;
        for (const MotPdf& m : Page)
            if (m.Texte == Texte)
                l << m;
        return l;
    }
    // Counts the watermarks now placed on a state, numbered from 0. Its components are numbered
    // from 1, so the loop runs up to and including NbComposants.
    int NbTampons(int Etat) const
    {
        int n = 0;
        TListeComposants& c = F().Moteur(Etat).Composants();
        for (int i = 1; i <= c.NbComposants(); ++i)
            n += dynamic_cast<TCTampon*>(c.LComposant(i)) ? 1 : 0;
        return n;
    }

    // Owned here and only lent to the window, so it has to outlive Prev.
    std::unique_ptr<TQELDataBase> Tampons;
    QByteArray Path;
};

TEST_F(Sorties, OrdreEtFichiersSelonLesChoix)
{
    // Mail and GED say whether a handler is installed, not whether that output is chosen. Ordre
    // lists the outputs as they should happen, and Fichiers what the output folder should hold
    // afterwards.
    struct Cas
    {
        const char* Nom;
        TChoixUtilImpressions Choix;
        bool Mail = false;
        bool GED = false;
        QString Titre = QStringLiteral("Journal");
        TResultatImpression Resultat = riDocImprimes;
        QStringList Ordre;
        QStringList Fichiers;
    };
    // The order does not follow the listing: e-mail comes before PDF, and filing before e-mail
    // even when named after it. The attachment takes its name from the title. "Journal 03.2025"
    // loses everything from the dot and becomes "Journal 03.pdf", "Paie 03/2025: mars" loses the
    // slash and the colon and becomes "Paie 032025 mars.pdf", and an empty title gives
    // "Document.PDF". Filing writes "GED.PDF" whatever the title.
    const std::vector<Cas> cas = {
        {"PDF et e-mail : le mail d'abord",
         {cuiPDF, cuiEMail},
         true,
         false,
         QStringLiteral("Journal"),
         riDocImprimes,
         {QStringLiteral("mail"), QStringLiteral("pdf")},
         {QStringLiteral("Journal.pdf")}},
        {"GED automatique sans gestionnaire",
         {cuiGEDAuto},
         false,
         false,
         QStringLiteral("Journal"),
         riDocImprimes,
         {QStringLiteral("ged")},
         {QStringLiteral("GED.PDF")}},
        {"GED manuelle puis e-mail",
         {cuiEMail, cuiGEDManuelle},
         true,
         true,
         QStringLiteral("Journal"),
         riDocImprimes,
         {QStringLiteral("ged"), QStringLiteral("mail")},
         {QStringLiteral("GED.PDF"), QStringLiteral("Journal.pdf")}},
        {"GED paramétrée seule", {cuiGEDParam}, false, true, QStringLiteral("Journal"), riRienAImprimer, {}, {}},
        {"un titre daté",
         {cuiEMail},
         true,
         false,
         QStringLiteral("Journal 03.2025"),
         riDocImprimes,
         {QStringLiteral("mail")},
         {QStringLiteral("Journal 03.pdf")}},
        {"un titre à barres et deux-points",
         {cuiEMail},
         true,
         false,
         QStringLiteral("Paie 03/2025: mars"),
         riDocImprimes,
         {QStringLiteral("mail")},
         {QStringLiteral("Paie 032025 mars.pdf")}},
        {"un titre vide",
         {cuiEMail},
         true,
         false,
         QString(),
         riDocImprimes,
         {QStringLiteral("mail")},
         {QStringLiteral("Document.PDF")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new window for each case, so the files of the one before cannot appear in its output
        // folder.
        TFormPrev& f = Charger({EtatA, EtatB}, c.Titre);
        // The PDF printer is shared by the whole program and keeps its file name, so the name is
        // set and the old file removed for every case.
        QELImprimantes::PDFPartage().SetFileName(Chemin(QStringLiteral("sortie.pdf")));
        QFile::remove(Chemin(QStringLiteral("sortie.pdf")));
        QStringList ordre;
        QStringList fichiersVus;
        // E-mail and filing also pass through the PDF printer, so the destination seen here is the
        // same for every output.
        f.SurApresChoixEtats = [&](TFormPrev&, TDestinationImpression& D, TChoixUtilImpressions) {
            EXPECT_EQ(D, diPDF);
        };
        // When no handler is installed, the hook after printing notes the filing instead.
        if (c.GED)
            f.SetSurAppelGED([&](const QString& Fichier, TChoixUtilImpressions, bool Certifie, bool) {
                ordre << QStringLiteral("ged");
                fichiersVus << Fichier;
                EXPECT_FALSE(Certifie);
            });
        if (c.Mail)
            f.SurAppelMail = [&](const QString&, const QString& Fichier) {
                ordre << QStringLiteral("mail");
                fichiersVus << Fichier;
            };
        // Notes the outputs that have no handler of their own. The printer's file name tells the
        // PDF output from the others, which write into the output folder, and the contains test
        // keeps it from being noted twice.
        f.SurApresImprimerLesEtats = [&](TFormPrev&, TDestinationImpression) {
            if (c.Choix.Contient(cuiPDF) && !ordre.contains(QStringLiteral("pdf"))
                && QELImprimantes::PDFPartage().FileName() == Chemin(QStringLiteral("sortie.pdf")))
                ordre << QStringLiteral("pdf");
            if (!c.GED && c.Choix.Contient(cuiGEDAuto))
                ordre << QStringLiteral("ged");
        };
        EXPECT_EQ(Executer(c.Choix), c.Resultat);
        EXPECT_EQ(ordre, c.Ordre);
        EXPECT_EQ(FichiersSortie(), c.Fichiers);
        // State A has three pages and state B two, so a complete document has five. The files are
        // read after the run, which also shows that they outlive it.
        for (const QString& v : fichiersVus)
            EXPECT_EQ(qeltest::NbPagesPdfinfo(v), 5) << qPrintable(v);
        // Checked in both directions: the shared printer's file must not appear when PDF was not
        // chosen.
        EXPECT_EQ(QFileInfo::exists(Chemin(QStringLiteral("sortie.pdf"))), c.Choix.Contient(cuiPDF));
        if (c.Choix.Contient(cuiPDF)) {
            EXPECT_EQ(qeltest::NbPagesPdfinfo(Chemin(QStringLiteral("sortie.pdf"))), 5);
        }
    }
}

TEST_F(Sorties, MailParLeClientDeMessagerie)
{
    // No SurAppelMail handler is set here, so the message goes out through the xdg-email found on
    // the PATH.
    TFormPrev& f = Charger({EtatA}, QStringLiteral("Journal 03.2025"));
    f.SetAdresseEMailDest(QStringLiteral("paie@client.fr"));
    ASSERT_EQ(Executer({cuiEMail}), riDocImprimes);
    // The stub copied the file under its own name, so this also checks the name that the recipient
    // sees.
    EXPECT_EQ(Recus(), QStringList{QStringLiteral("Journal 03.pdf")});
    EXPECT_EQ(qeltest::NbPagesPdfinfo(Chemin(QStringLiteral("recus/Journal 03.pdf"))), 3);
    QFile arguments(Chemin(QStringLiteral("mail.txt")));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    // One argument per line. The subject and the address are looked for anywhere in the text, so
    // their order is left open.
    const QString texte = QString::fromUtf8(arguments.readAll());
    EXPECT_TRUE(texte.contains(QStringLiteral("Transfert d'une édition par e-mail")));
    EXPECT_TRUE(texte.contains(QStringLiteral("paie@client.fr")));
    // The attachment is still there once the run is over: the mail program
    // reads it later. It goes with the window.
    const QString piece = F().RepertoireSortie() + QStringLiteral("Journal 03.pdf");
    EXPECT_TRUE(QFileInfo::exists(piece));
    // Destroys the window, after which f and F() can no longer be used. The path was therefore
    // built beforehand.
    Prev.reset();
    EXPECT_FALSE(QFileInfo::exists(piece));
}

TEST_F(Sorties, FichierIndelebileArreteLesSorties)
{
    // A single state is enough: what matters is the second output, which needs the same file name
    // as the first.
    TFormPrev& f = Charger({EtatA});
    bool mail = false;
    // Once filed, "GED.PDF" becomes a folder that cannot be deleted.
    f.SetSurAppelGED([&](const QString& Fichier, TChoixUtilImpressions, bool, bool) {
        // A folder with something in it cannot be removed as a file, so the name stays taken for
        // whatever is written next.
        QFile::remove(Fichier);
        QDir().mkpath(Fichier + QStringLiteral("/verrou"));
    });
    f.SurAppelMail = [&](const QString&, const QString&) { mail = true; };
    try {
        // The first filing writes "GED.PDF" and its handler puts a folder in its place. The second
        // filing needs the same name, cannot replace it and raises the error. E-mail comes after
        // filing, so it is never reached.
        Executer({cuiGEDAuto, cuiGEDManuelle, cuiEMail});
        ADD_FAILURE() << "pas d'exception";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceEcritureImpossible);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("GED.PDF")));
    }
    // The exception ends the whole run, not just the output that failed.
    EXPECT_FALSE(mail);
}

TEST_F(Sorties, RefusDeRemplacerNeSauteQueCeChoix)
{
    // Every message box is recorded and answered No, so the question about replacing the file does
    // not block the test.
    qeltest::MessagesCaptures messages(mrNo);
    TFormPrev& f = Charger({EtatA, EtatB});
    // Outside the window's own output folder, as a path that a user would type in the dialog.
    const QString existant = Chemin(QStringLiteral("Journal.pdf"));
    {
        // The inner block closes the file before the run looks at it.
        QFile e(existant);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        e.write("ancien");
    }
    bool mail = false;
    f.SurAppelMail = [&](const QString&, const QString&) { mail = true; };
    TFormChoixEtats& d = f.FormChoixEtats();
    // Queued before Imprimer, which shows the dialog and waits for it. The clicks run once the
    // dialog's own event loop is turning. Placed after the call, they would come too late.
    QTimer::singleShot(0, &d, [&] {
        d.findChild<QCheckBox*>(QStringLiteral("CheckBoxMail"))->setChecked(true);
        d.findChild<QCheckBox*>(QStringLiteral("CheckBoxPdf"))->setChecked(true);
        d.findChild<QLineEdit*>(QStringLiteral("EditCheminNomPDF"))->setText(existant);
        d.findChild<QPushButton*>(QStringLiteral("ButtonGenerer"))->click();
    });
    // The e-mail goes first and has already left when the PDF is refused, yet the result is that
    // of a run with nothing printed.
    EXPECT_EQ(f.Imprimer(), riRienAImprimer);
    EXPECT_TRUE(mail);
    // The whole list is compared, so the question is asked once and nothing else is shown.
    EXPECT_EQ(
        messages.Messages,
        QStringList{QStringLiteral("Le fichier \"%1\" existe déjà !\r\nVoulez-vous le remplacer ?").arg(existant)});
    QFile e(existant);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    // The old bytes show that the file was neither replaced nor emptied before the question.
    EXPECT_EQ(e.readAll(), QByteArray("ancien"));
}

TEST_F(Sorties, ScellementEchoueDonneFauxALaGED)
{
    // A signing client that fails.
    const QString client = Chemin(QStringLiteral("client"));
    QDir().mkpath(client);
    // The name comes from the signing module, so the program is looked for and found under exactly
    // this name.
    const QString programme = client + u'/' + QELSignOriel::ExecutableClient;
    {
        QFile p(programme);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        // Exits with 1 without touching the document, which the signing module takes as a failure.
        p.write("#!/bin/sh\nexit 1\n");
    }
    QFile::setPermissions(programme, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, QELSignOriel::CleClient, QELSignOriel::ValeurRepInstall, client);
    TFormPrev& f = Charger({EtatA});
    // Left unset until the handler runs, which separates a filing that never happened from one
    // reported as not sealed.
    std::optional<bool> certifie;
    f.SetSurAppelGED([&](const QString&, TChoixUtilImpressions, bool Certifie, bool) { certifie = Certifie; });
    TFormChoixEtats& d = f.FormChoixEtats();
    // Runs inside the waiting dialog, as in the test of the refused replacement.
    QTimer::singleShot(0, &d, [&] {
        d.findChild<QCheckBox*>(QStringLiteral("CheckBoxGed"))->setChecked(true);
        d.findChild<QCheckBox*>(QStringLiteral("CheckBoxCertifier"))->setChecked(true);
        d.findChild<QPushButton*>(QStringLiteral("ButtonGenerer"))->click();
    });
    // The failed seal does not stop the run: the document is still filed, and only the flag given
    // to the handler tells that it is not sealed.
    EXPECT_EQ(f.Imprimer(), riDocImprimes);
    ASSERT_TRUE(certifie.has_value());
    EXPECT_FALSE(*certifie);
}

TEST_F(Sorties, UnFichierParEtatDeuxFois)
{
    Nouvelle({EtatA, EtatB});
    // The folder part of a name is dropped and the position, counted from 1, is put in front:
    // "dossier/Journal" as the first state gives "1-Journal.pdf".
    Prev->SetNomEtats({QStringLiteral("dossier/Journal"), QStringLiteral("Charges")});
    ASSERT_TRUE(Prev->ImprimerPDF(true));
    // Kept for later, because the second run writes somewhere else.
    const QString premier = F().RepertoireSortie() + QStringLiteral("ExportPDF");
    EXPECT_EQ(QDir(premier).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("1-Journal.pdf"), QStringLiteral("2-Charges.pdf")}));
    // The page counts show that each file holds its own state only, three pages for A and two for
    // B.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(premier + QStringLiteral("/1-Journal.pdf")), 3);
    EXPECT_EQ(qeltest::NbPagesPdfinfo(premier + QStringLiteral("/2-Charges.pdf")), 2);
    Prev->SetNomEtats({QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_TRUE(Prev->ImprimerPDF(true));
    // Nothing of the first run remains at its old place. A folder that no longer exists also lists
    // as empty.
    EXPECT_TRUE(QDir(premier).entryList(QDir::Files).isEmpty());
    // The output folder is asked for again here. It must differ from the first, since that one has
    // just been found empty while this one holds the two new files.
    EXPECT_EQ(QDir(F().RepertoireSortie() + QStringLiteral("ExportPDF")).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("1-B.pdf"), QStringLiteral("2-C.pdf")}));
    // ImprimerPDF sets the choices and the splitting for its own run only. Both are back to
    // nothing afterwards, so a later ordinary run is not split.
    EXPECT_TRUE(F().ChoixAutoImpression().EstVide());
    EXPECT_FALSE(F().DissocierLesDocumentsPDF());
}

TEST_F(Sorties, MotsDePasse)
{
    struct Cas
    {
        const char* Nom;
        QString MotDePasse;
        bool Requis;
    };
    // A password of blanks alone counts as none, while a blank inside one is kept. The last case
    // comes after a protected one on purpose: it would fail if the password were carried over to
    // the next run.
    const Cas cas[] = {
        {"des blancs", QStringLiteral("   "), false},
        {"x y", QStringLiteral("x y"), true},
        {"la suivante sans", QString(), false},
    };
    // One window serves all the cases, which is what makes a leftover password visible.
    TFormPrev& f = Charger({EtatA});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString pdf = Chemin(QStringLiteral("mdp.pdf"));
        // The same file is written again by each case, so the checks below always read the latest
        // run.
        QELImprimantes::PDFPartage().SetFileName(pdf);
        f.FormChoixEtats().SetMotDePasse(c.MotDePasse);
        ASSERT_EQ(Executer({cuiPDF}), riDocImprimes);
        // Given no password, qpdf exits with 0 here only if one is needed to open the file. A file
        // without encryption and one that opens with an empty password give other codes, and both
        // count as not required.
        const qeltest::Sortie requis =
            qeltest::Lancer(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), pdf});
        EXPECT_EQ(requis.Code == 0, c.Requis) << requis.Code;
        if (c.Requis) {
            // "-upw" hands the user password to poppler. Reading the text proves that the document
            // opens with it, where the check above only proves that something is asked for.
            const QStringList pages = qeltest::PagesTexte(pdf, {QStringLiteral("-upw"), c.MotDePasse});
            ASSERT_EQ(pages.size(), 3);
            EXPECT_TRUE(pages.at(0).contains(QStringLiteral("A01")));
        }
        // The writer is left as the run found it.
        EXPECT_TRUE(QELImprimantes::PDFPartage().MotDePasse().isEmpty());
    }
}

TEST_F(Sorties, FiligranesSurLesPages)
{
    TFormPrev& f = Charger({EtatA});
    const QString pdf = Chemin(QStringLiteral("tampon.pdf"));
    QELImprimantes::PDFPartage().SetFileName(pdf);
    TFormChoixEtats& d = f.FormChoixEtats();
    // Picks the watermark at the moment the run prepares its dialog, as a user would there.
    d.SurAfficher = [&d] { d.SetTampon(QStringLiteral("COINS")); };
    ASSERT_EQ(Executer({cuiPDF}), riDocImprimes);
    // The watermark was on the state while it was printed and has been taken off again, although
    // the pages read below still show it.
    EXPECT_EQ(NbTampons(0), 0);
    const QList<QList<MotPdf>> pages = qeltest::MotsParPage(pdf);
    ASSERT_EQ(pages.size(), 3);
    // The first page's size is used for all three, and the limits below are fractions of it, so
    // they do not depend on the paper format.
    const QSizeF taille = qeltest::TaillesPagesPdfinfo(pdf).at(0);
    for (const QList<MotPdf>& page : pages) {
        const QList<MotPdf> mots = Mots(page, QStringLiteral("FILIGRANE"));
        // The COINS row has a 1 for two places only, top left and bottom right, hence two words on
        // each page.
        ASSERT_EQ(mots.size(), 2);
        // Top left, then bottom right (reading order).
        EXPECT_LT(mots[0].X, taille.width() * 0.1);
        EXPECT_LT(mots[0].Y, taille.height() * 0.1);
        EXPECT_GT(mots[1].X, taille.width() * 0.6);
        EXPECT_GT(mots[1].Y, taille.height() * 0.9);
    }
    // The next run without a watermark: gone from its pages.
    d.SurAfficher = nullptr;
    // Writes over the same file, so the words read next are those of this run.
    ASSERT_EQ(Executer({cuiPDF}), riDocImprimes);
    for (const QList<MotPdf>& page : qeltest::MotsParPage(pdf))
        EXPECT_TRUE(Mots(page, QStringLiteral("FILIGRANE")).isEmpty());
}

TEST_F(Sorties, PlacementDesFiligranes)
{
    TFormPrev& f = Charger({EtatA});
    struct Cas
    {
        const char* Nom;
        QString Code;
        int Places;
    };
    // The count expected is the number of places set to 1 in the row, from none to five. The code
    // with quotes is plain text that matches no row, so it places nothing. If it took effect as a
    // condition it would reach row A, whose five places would show.
    const Cas cas[] = {
        {"deux coins", QStringLiteral("COINS"), 2},
        {"aucune place", QStringLiteral("NULLEPART"), 0},
        {"code inconnu", QStringLiteral("INCONNU"), 0},
        {"code qui voudrait changer la requête", QStringLiteral("A\") OR (\"1\"=\"1"), 0},
        {"cinq places", QStringLiteral("A"), 5},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The last argument marks the watermark as belonging to one run, which is the kind that
        // RetirerTampons with true takes away.
        f.DeposerTampon(0, c.Code, true);
        EXPECT_EQ(NbTampons(0), c.Places);
        // The result tells whether something was removed, so it is false for the three codes that
        // placed nothing.
        EXPECT_EQ(f.RetirerTampons(0, true), c.Places > 0);
        EXPECT_EQ(NbTampons(0), 0);
    }
    // Turned a quarter with relief: the box is the text's height and width,
    // plus one each.
    f.DeposerTampon(0, QStringLiteral("DROIT"), false);
    // Has to be fatal: the next statement dereferences the result of a cast that is null if no
    // watermark was placed.
    ASSERT_EQ(NbTampons(0), 1);
    // The watermark just placed is the last component, and numbering from 1 makes NbComposants its
    // index.
    const TCTampon& t =
        *dynamic_cast<TCTampon*>(f.Moteur(0).Composants().LComposant(f.Moteur(0).Composants().NbComposants()));
    const QFontMetricsF m(t.Font());
    // At 90 degrees the text's height becomes the width of the box and its length the height. Each
    // is rounded first, then relief adds one: a height of 23.4 gives 23 + 1 = 24.
    EXPECT_EQ(t.Width(), int(std::lround(m.height())) + 1);
    EXPECT_EQ(t.Height(), int(std::lround(m.horizontalAdvance(QStringLiteral("VERTICAL")))) + 1);
    // DROIT has only its top left place set, so the box starts at the origin.
    EXPECT_EQ(t.Left(), 0);
    EXPECT_EQ(t.Top(), 0);
    // "IB" reads as bold italic.
    EXPECT_TRUE(t.Font().bold());
    EXPECT_TRUE(t.Font().italic());
    // Permanent ones stay through a run's clean-up.
    EXPECT_FALSE(f.RetirerTampons(0, true));
    // With false the permanent ones go as well, which the call just before had left in place.
    EXPECT_TRUE(f.RetirerTampons(0, false));
    // The centre of a page of odd width: each half on its own.
    EXPECT_EQ(QELTampons::Position(ptMilieu, QSize(749, 1079), QSize(101, 41)), QPoint(374 - 50, 539 - 20));
    // Against the bottom right corner, nothing is halved: 749 - 101 = 648 and 1079 - 41 = 1038.
    EXPECT_EQ(QELTampons::Position(ptBasDroit, QSize(749, 1079), QSize(101, 41)), QPoint(648, 1038));
}

TEST_F(Sorties, ParametrageDesFiligranes)
{
    qeltest::MessagesCaptures messages;
    TFormParamTampon p(*Tampons);
    p.show();
    // Moves the form's table to that row. The font and the edits that follow apply to the row it
    // stands on.
    ASSERT_TRUE(p.Table().Locate(QStringLiteral("TAM_CODE"), QStringLiteral("DROIT")));
    EXPECT_TRUE(p.Courant().Police().bold());
    EXPECT_TRUE(p.Courant().Police().italic());
    QFont police(QStringLiteral("DejaVu Serif"));
    police.setPointSize(18);
    police.setItalic(true);
    police.setBold(true);
    // Changes the current row only. Nothing is in the base until ValiderModifications posts it.
    p.EcrireFonte(police, QColor(0, 0, 255));
    EXPECT_EQ(p.TexteFonte(), QStringLiteral("DejaVu Serif (18)"));
    ASSERT_TRUE(p.ValiderModifications());
    // Read by a separate sqlite3 process, so the check is on what reached the file and not on what
    // the open table still holds in memory.
    const QString ligne = QString::fromUtf8(qeltest::ExecuterCommande(
        QStringLiteral("sqlite3"),
        {Chemin(QStringLiteral("tampons.db")),
         QStringLiteral("SELECT TAM_FONTE, TAM_TAILLE, TAM_STYLE, TAM_COULEUR FROM TAMPON WHERE TAM_CODE = 'DROIT'")}));
    // sqlite3 separates the columns with a bar. The style was stored as "IB" and is written back
    // as "BI", two orders with the same meaning. The colour keeps blue in its highest byte, so
    // pure blue is 255 x 65536 = 16711680.
    EXPECT_EQ(ligne.trimmed(), QStringLiteral("DejaVu Serif|18|BI|16711680"));
    // A predefined code cannot be deleted.
    ASSERT_TRUE(p.Table().Locate(QStringLiteral("TAM_CODE"), QStringLiteral("#COPIE")));
    // Refused with a message and no exception. The row is still there for the edit that follows.
    EXPECT_FALSE(p.SupprimerTampon());
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Tampon prédéfini, impossible de le supprimer !")});
    // A row without its label is not posted.
    messages.Effacer();
    // The row must be in edit mode before a field is given a value.
    p.Table().Edit();
    p.Table().FieldByName(QStringLiteral("TAM_LIB"))->SetAsString(QString());
    EXPECT_FALSE(p.ValiderModifications());
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Le libellé est obligatoire !")});
    // The refused edit is still pending, so it is dropped before the form is destroyed.
    p.AnnulerModifications();
}

TEST_F(Sorties, SansBaseLesFiligranesSontInactifs)
{
    // Does not go through Charger, which would give the window its watermark base at once.
    Nouvelle({EtatA});
    ASSERT_TRUE(Prev->ChargerLesEtats());
    Prev->Afficher();
    auto* bouton = F().findChild<QToolButton*>(QStringLiteral("ToolButtonTampon"));
    auto* choisir = F().FormChoixEtats().findChild<QPushButton*>(QStringLiteral("BitBtnTampon"));
    // Both ways in are checked together, the window's tool button and the button of the choice
    // dialog, since they must follow the same state.
    EXPECT_FALSE(bouton->isEnabled());
    EXPECT_FALSE(choisir->isEnabled());
    F().SetBaseTampons(Tampons.get());
    EXPECT_TRUE(bouton->isEnabled());
    EXPECT_TRUE(choisir->isEnabled());
    // A base is needed but not enough: withdrawing the permission turns both buttons off while the
    // base stays set.
    F().SetAutoriserFiligrane(false);
    EXPECT_FALSE(bouton->isEnabled());
    EXPECT_FALSE(choisir->isEnabled());
    F().close();
}

TEST_F(Sorties, LeChoixDUnFiligraneMontreTroisPanneauxParLigne)
{
    // Five watermarks: a full line of three, then two; no room is left for
    // a fourth panel on the right, in either theme.
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        // Applied before the dialog is built, so that it is laid out with the theme under test.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TFormChoixTampon choix(QELTampons::LireTous(*Tampons));
        choix.show();
        // The items get their final rectangles only once the dialog is shown and its pending
        // events are handled.
        QApplication::processEvents();
        QListWidget& grille = choix.Grille();
        // Fatal, because the table of expected corners below has exactly five entries and is
        // indexed by the item's number.
        ASSERT_EQ(grille.count(), 5);
        const int l = TFormChoixTampon::LargeurPanel;
        const int h = TFormChoixTampon::HauteurPanel;
        // Items 0 to 2 fill the first line at 0, l and 2l. Items 3 and 4 start again from the
        // left, one panel height lower.
        const QPoint attendus[] = {{0, 0}, {l, 0}, {2 * l, 0}, {0, h}, {l, h}};
        for (int i = 0; i < grille.count(); ++i) {
            const QRect r = grille.visualItemRect(grille.item(i));
            EXPECT_EQ(r.topLeft(), attendus[i]) << i;
            EXPECT_EQ(r.size(), QSize(l, h)) << i;
        }
        // The width inside the frame and scroll bar, which is what decides the wrapping. From
        // three panels up to just under four, a line takes three and never four.
        const int largeur = grille.viewport()->width();
        EXPECT_GE(largeur, 3 * l);
        EXPECT_LT(largeur, 4 * l);
    }
    // The theme belongs to the whole program, so the light one is put back for the tests that
    // follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

TEST_F(Sorties, Captures)
{
    // QEL_CAPTURES names a folder in which to keep the pictures. It has to exist, as saving an
    // image does not create it. Without the variable they go to the test's own folder.
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Dossier.path());
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        // The theme is part of the file name, so the second turn does not write over the pictures
        // of the first.
        const QString suffixe = sombre ? QStringLiteral("-sombre.png") : QStringLiteral(".png");
        {
            TFormChoixTampon choix(QELTampons::LireTous(*Tampons));
            choix.show();
            choix.SetCodeCourant(QStringLiteral("COINS"));
            // Lets the selection and the layout be drawn before the picture is taken.
            QApplication::processEvents();
            EXPECT_TRUE(choix.grab().toImage().save(dossier + QStringLiteral("/choix-filigrane") + suffixe));
        }
        {
            // Any message box would be recorded here and could not hold up the capture.
            qeltest::MessagesCaptures messages;
            TFormParamTampon p(*Tampons);
            p.show();
            p.Table().Locate(QStringLiteral("TAM_CODE"), QStringLiteral("#COPIE"));
            QApplication::processEvents();
            EXPECT_TRUE(p.grab().toImage().save(dossier + QStringLiteral("/parametrage-filigranes") + suffixe));
        }
    }
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
