// The report engine's object: the SQL of its own query (quoted scope
// values, names checked against the base made by sqlite3), its data source
// owned or borrowed, the print lock, log lines and error wrapping, two
// multi-threaded engines printing at once, the label picture, the PDF
// source's orientation, stamps added after load and the release traces.
#include "reports/engine/ImpressionVEQ.h"

#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QELLog.h"
#include "reports/engine/Destinations.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/tests/GabaritVEQ.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/OutilsProcessus.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using qeltest::JournalMoteur;

// Tries the print lock from a second thread. A thread asking about a lock it holds itself would
// get no useful answer, since a recursive lock would simply let it in again.
bool VerrouLibre()
{
    bool libre = false;
    std::thread t([&libre] {
        // A successful try takes the lock for real, so this same thread must give it back before
        // it ends; otherwise the next print would wait forever.
        libre = TImpressionVEQ::VerrouImpression().tryLock();
        if (libre)
            TImpressionVEQ::VerrouImpression().unlock();
    });
    // The join comes before the read of libre: the lambda writes to that local by reference, so
    // the result is only settled, and the variable only safe to leave, once the thread is over.
    t.join();
    return libre;
}

// Writes small .veq state files into the test's own folder, so that each test goes through the
// engine's real loading instead of setting its fields by hand.
class ImpressionVEQTest : public qeltest::EssaiMoteurVEQ
{
protected:
    // A band state over table T of ETATS breaking on each field given.
    QString EtatRuptures(const QStringList& Champs, const QString& Table = QStringLiteral("T"))
    {
        qeltest::GabaritVEQ g;
        // Alias and table are stored in the state file. The engine's own query takes its FROM
        // clause from them, and it is this name that gets checked against the base.
        g.Header.SetAlias(QStringLiteral("ETATS"));
        g.Header.SetTable(Table);
        g.Bande(tbHautDePage, 40);
        // Start bands follow the page header in the order of Champs, which fixes both the break
        // levels and the band numbers: with F and G, band 2 breaks on F, band 3 on G, and the
        // detail is band 4.
        for (const QString& c : Champs)
            g.Rupture(20, c);
        TCBande& detail = g.Bande(tbDetail, 20);
        g.Rubrique(detail, 10, 0, QStringLiteral("F"));
        // One end band is written for each start band, because loading refuses a start band left
        // alone, as ProprietesDeLEtat checks.
        for (qsizetype i = 0; i < Champs.size(); ++i)
            g.FinRupture(20);
        g.Bande(tbBasDePage, 40);
        // The file name is fixed, so each call in a test writes to the same path. Load the state
        // before building another one with this helper.
        const QString fichier = Chemin(QStringLiteral("ruptures.veq"));
        g.Ecrire(fichier);
        return fichier;
    }

    // A page-background state showing one text.
    QString EtatTexte(const QString& Nom, const QString& Texte, quint8 Orientation = 0)
    {
        qeltest::GabaritVEQ g;
        g.Header.SetTypeAcces(taEnreg);
        g.Header.SetOrientation(Orientation);
        // The band fills the height of the page: 748 in landscape (Orientation 1), 1078 in
        // portrait. These are the values HauteurPageOrg gives back in ProprietesDeLEtat.
        TCBande& fond = g.Bande(tbFDP, Orientation == 1 ? 748 : 1078);
        g.Texte(fond, 100, 100, Texte);
        const QString fichier = Chemin(Nom);
        g.Ecrire(fichier);
        return fichier;
    }
};

// Three rows, of which one is of type S. The index condition VEQ_TYPE <> "S" leaves that one out,
// and VEQ_NUM gives an order that differs from the order of insertion.
const QByteArray BaseFG = "CREATE TABLE T (F VARCHAR(20), G VARCHAR(20), VEQ_TYPE VARCHAR(1), VEQ_NUM INTEGER);"
                          "INSERT INTO T VALUES ('A', 'B', 'L', 2), ('A', 'C', 'S', 1), ('Z', 'B', 'L', 3);";

// Compares only the text of the query, without running it. The n-th value of the scope applies to
// the n-th break field, so "A;B" gives F = "A" and G = "B", and the break fields also give the
// sort order.
TEST_F(ImpressionVEQTest, RequeteDeLaPortee)
{
    CreerBase(BaseFG);
    struct Cas
    {
        const char* Nom;
        QString Portee;
        bool Index;
        // One entry per line of SQL, in order. A further condition or sort field stands on a line
        // of its own, starting with AND or with a comma.
        QStringList Attendu;
    };
    // A final semicolon adds no empty condition on G. With the index, the sort on the break fields
    // gives way to VEQ_NUM, and its condition opens with WHERE or AND depending on whether the
    // scope has already written a WHERE. Quotes inside a value are doubled, so the value remains a
    // single literal.
    const Cas cas[] = {
        {"deux valeurs",
         QStringLiteral("A;B"),
         false,
         {"SELECT * FROM T", "WHERE F = \"A\"", "AND G = \"B\"", "ORDER BY F", ", G"}},
        {"sans portée", QString(), false, {"SELECT * FROM T", "ORDER BY F", ", G"}},
        {"une valeur, point-virgule final",
         QStringLiteral("A;"),
         false,
         {"SELECT * FROM T", "WHERE F = \"A\"", "ORDER BY F", ", G"}},
        {"index sans portée", QString(), true, {"SELECT * FROM T", "WHERE VEQ_TYPE <> \"S\"", "ORDER BY VEQ_NUM"}},
        {"index et portée",
         QStringLiteral("A"),
         true,
         {"SELECT * FROM T", "WHERE F = \"A\"", "AND VEQ_TYPE <> \"S\"", "ORDER BY VEQ_NUM"}},
        {"guillemets doublés",
         QStringLiteral("A\" OR \"1\"=\"1"),
         false,
         {"SELECT * FROM T", "WHERE F = \"A\"\" OR \"\"1\"\"=\"\"1\"", "ORDER BY F", ", G"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new engine for each case, so that no scope or index setting is carried over from the
        // case before.
        TImpressionVEQ etat;
        etat.SetFichierSource(EtatRuptures({QStringLiteral("F"), QStringLiteral("G")}));
        // Loading must come before ConstruireRequete, since the table and the break fields are
        // known only from the file.
        etat.Charger();
        etat.SetUtiliseVEQIndex(c.Index);
        etat.SetPortee(c.Portee);
        EXPECT_EQ(etat.ConstruireRequete(), c.Attendu);
    }
}

// Runs the query on a real base, to show that a scope holding quotes is compared as plain text.
TEST_F(ImpressionVEQTest, PorteeLitteraleSurLaBase)
{
    // The second row holds in F exactly the text used as scope. Without doubled quotes the
    // condition would read F = "A" OR "1"="1" and return all three rows; with them, only the row
    // whose G is 2 matches.
    CreerBase("CREATE TABLE T (F VARCHAR(20), G VARCHAR(20));"
              "INSERT INTO T VALUES ('A', '1'), ('A\" OR \"1\"=\"1', '2'), ('B', '3');");
    TImpressionVEQ etat;
    etat.SetFichierSource(EtatRuptures({QStringLiteral("F")}));
    etat.Charger();
    etat.SetPortee(QStringLiteral("A\" OR \"1\"=\"1"));
    etat.InitialiserSourceDeDonnees();
    TDataSet* d = etat.Donnees();
    ASSERT_NE(d, nullptr);
    d->Open();
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->FieldByName(QStringLiteral("G"))->AsString(), QStringLiteral("2"));
    // Another scope rebuilds the engine's own query.
    etat.SetPortee(QStringLiteral("A"));
    // The pointer fetched before the scope changed is used again: the test relies on the engine
    // keeping the same dataset object when its query is rebuilt.
    d->Open();
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->FieldByName(QStringLiteral("G"))->AsString(), QStringLiteral("1"));
}

// The names and the number of scope values are checked in InitialiserSourceDeDonnees, before a
// dataset exists. Loading accepts these same files without complaint.
TEST_F(ImpressionVEQTest, NomsRefusesAvantLaRequete)
{
    CreerBase(BaseFG);
    struct Cas
    {
        const char* Nom;
        QStringList Champs;
        QString Table;
        QString Portee;
        // The text the error message must quote, so that the user can see which value or name was
        // refused.
        QString Nomme;
    };
    // Three values for two levels are one too many. The table and the second break field are not
    // names of the base; as F is valid, the last case also shows that the check goes past the
    // first break field.
    const Cas cas[] = {
        {"plus de valeurs que de niveaux", {"F", "G"}, "T", "A;B;C", "A;B;C"},
        {"table inconnue", {"F"}, "T; DROP TABLE T", "", "T; DROP TABLE T"},
        {"champ de rupture inconnu", {"F", "G OR 1=1"}, "T", "", "G OR 1=1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TImpressionVEQ etat;
        etat.SetFichierSource(EtatRuptures(c.Champs, c.Table));
        etat.Charger();
        etat.SetPortee(c.Portee);
        try {
            etat.InitialiserSourceDeDonnees();
            // Reached only if nothing was thrown. ADD_FAILURE records the failure without
            // throwing, so the catch below cannot hide it, and the loop goes on to the next case.
            ADD_FAILURE() << "refus attendu";
        } catch (const EMoteurImpression& e) {
            EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
            EXPECT_TRUE(MessageDe(e).contains(c.Nomme)) << qPrintable(MessageDe(e));
        }
        // A refusal leaves the engine without a dataset rather than with one only half prepared.
        EXPECT_EQ(etat.Donnees(), nullptr);
    }
    // The table is still whole.
    EXPECT_EQ(Sqlite(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("3"));
}

// Who frees the dataset depends on where it came from: a query built by the engine dies with it,
// while a lent one is left alone and only forgotten if its owner destroys it first.
TEST_F(ImpressionVEQTest, SourcePropreOuPretee)
{
    CreerBase(BaseFG);
    const QString fichier = EtatRuptures({QStringLiteral("F")});
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // after the engine has left its block.
    QPointer<TDataSet> propre;
    {
        TImpressionVEQ etat;
        etat.SetFichierSource(fichier);
        etat.Charger();
        etat.InitialiserSourceDeDonnees();
        propre = etat.Donnees();
        ASSERT_TRUE(propre);
        EXPECT_TRUE(etat.DonneesPropres());
        EXPECT_EQ(propre->Name(), TImpressionVEQ::NomDonneesPropres);
    }
    EXPECT_TRUE(propre.isNull()) << "le jeu propre part avec le moteur";

    // The unique_ptr remains the owner during the loan. An engine that freed this dataset would
    // cause a second deletion at the reset further down.
    auto pretee = std::make_unique<TQELQuery>();
    pretee->SetDatabaseName(QStringLiteral("ETATS"));
    pretee->SetSQL(QStringLiteral("SELECT * FROM T ORDER BY F"));
    {
        TImpressionVEQ etat;
        etat.SetFichierSource(fichier);
        etat.Charger();
        // The handler runs inside InitialiserSourceDeDonnees. As it supplies a dataset, the engine
        // builds no query of its own, and DonneesPropres stays false.
        etat.SurInitialiserSourceDeDonnees = [&pretee](TImpressionVEQ& M) { M.SetDonnees(pretee.get()); };
        etat.InitialiserSourceDeDonnees();
        EXPECT_EQ(etat.Donnees(), pretee.get());
        EXPECT_FALSE(etat.DonneesPropres());
    }
    ASSERT_NE(pretee, nullptr);
    // Only the engine's own dataset receives NomDonneesPropres; a lent one keeps its name, here
    // empty.
    EXPECT_EQ(pretee->Name(), QString());

    // Destroyed elsewhere: forgotten, and the print says there is no data.
    TImpressionVEQ etat;
    etat.SetFichierSource(fichier);
    etat.Charger();
    etat.SetDonnees(pretee.get());
    pretee.reset();
    EXPECT_EQ(etat.Donnees(), nullptr);
    // With no output to produce, the lack of data is what stops this print: a state with a detail
    // band cannot run without a dataset.
    etat.SetDestImp(diNeant);
    try {
        etat.Imprimer();
        ADD_FAILURE() << "ceErreurBDD attendu";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceErreurBDD);
    }
}

// The fields of a page-background state keep no pointer to a lent dataset
// destroyed since: the next print merges nothing ("#CHAMP").
TEST_F(ImpressionVEQTest, DonneesPreteesDetruitesAvantImpression)
{
    CreerBase(BaseFG);
    qeltest::GabaritVEQ g;
    g.Header.SetTypeAcces(taEnreg);
    g.Rubrique(g.Bande(tbFDP, 1078), 10, 10, QStringLiteral("F"));
    g.Ecrire(Chemin(QStringLiteral("fond.veq")));
    auto pretee = std::make_unique<TQELQuery>();
    pretee->SetDatabaseName(QStringLiteral("ETATS"));
    pretee->SetSQL(QStringLiteral("SELECT * FROM T ORDER BY F"));
    TImpressionVEQ etat;
    etat.SetFichierSource(Chemin(QStringLiteral("fond.veq")));
    etat.Charger();
    etat.SetDonnees(pretee.get());
    // The loan is already in place, so this call keeps it instead of building a query from the
    // header, which names no table here.
    etat.InitialiserSourceDeDonnees();
    etat.SetDestImp(diFichiers);
    etat.SetFichierDestination(Chemin(QStringLiteral("page")));
    ASSERT_EQ(etat.ComposantsVivants().NbComposants(), 1);
    // Positions start at 1, and the cast is sound because the state holds a single component, the
    // field added above. The pointer is kept across both prints, so it relies on Imprimer not
    // loading the state again.
    const auto* rubrique = static_cast<TCRubrique*>(etat.ComposantsVivants().LComposant(1));
    etat.Imprimer();
    // A page-background state merges the current row, here the first one in the order of F, whose
    // value is A.
    EXPECT_EQ(rubrique->Caption(), QStringLiteral("A"));
    pretee.reset();
    etat.Imprimer();
    // Shown as a failed merge (its raw value kept, as a failed merge does).
    EXPECT_EQ(rubrique->Caption(), QStringLiteral("#CHAMP"));
    EXPECT_EQ(rubrique->Donnees(), nullptr);
}

// A failure during the print is logged once, wrapped with the file's name, and leaves the engine
// finished and the print lock free for the next one.
TEST_F(ImpressionVEQTest, ErreurJourniseeUneFoisEtEnveloppee)
{
    CreerBase(BaseFG);
    JournalMoteur journal;
    // T has no field INCONNU. The engine's own query would be refused when the data is prepared,
    // so a lent dataset is used: it gets past that step and the failure comes in the middle of the
    // print.
    const QString fichier = EtatRuptures({QStringLiteral("INCONNU")});
    auto donnees = std::make_unique<TQELQuery>();
    donnees->SetDatabaseName(QStringLiteral("ETATS"));
    donnees->SetSQL(QStringLiteral("SELECT * FROM T"));

    TImpressionVEQ etat;
    etat.SetFichierSource(fichier);
    etat.Charger();
    etat.SetDonnees(donnees.get());
    etat.InitialiserSourceDeDonnees();
    etat.SetDestImp(diPDF);
    // The engine prints to the shared PDF writer here, so the name of the output has to be set on
    // that writer before Imprimer.
    QELImprimantes::PDFPartage().SetFileName(Chemin(QStringLiteral("echec.pdf")));
    try {
        etat.Imprimer();
        ADD_FAILURE() << "échec attendu";
    } catch (const EMoteurImpression& e) {
        // An error that is not the engine's own is given the general code, and its message starts
        // with the path of the state.
        EXPECT_EQ(e.CodeErreur(), ceGenerationImpossible);
        EXPECT_TRUE(MessageDe(e).startsWith(QStringLiteral("Génération de l'état impossible (") + fichier
                                            + QStringLiteral(" / \"")))
            << qPrintable(MessageDe(e));
    }
    EXPECT_TRUE(etat.Termine());
    EXPECT_TRUE(VerrouLibre());
    EXPECT_EQ(journal.Lignes(QStringLiteral("Génération de l'état impossible")).size(), 1);
    EXPECT_EQ(
        journal.Lignes(QStringLiteral("Génération de l'état \"") + fichier + QStringLiteral("\" (mode : 6)")).size(),
        1);
    AbandonnerDestination(diPDF);

    // An engine error keeps its code and its text.
    etat.SetDestImp(diFenModif);
    try {
        etat.Imprimer();
        ADD_FAILURE() << "refus attendu";
    } catch (const EMoteurImpression& e) {
        // This error was raised by the engine itself, so it reaches the caller with its own code
        // instead of ceGenerationImpossible.
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
        EXPECT_EQ(MessageDe(e),
                  QStringLiteral("Erreur du moteur d'impression (Impossible de transférer un état de "
                                 "détail sur une fenêtre de modification !) !"));
    }
    // One line from each of the two failures: the second is logged under the same heading, even
    // though its exception was not rewrapped.
    EXPECT_EQ(journal.Lignes(QStringLiteral("Génération de l'état impossible")).size(), 2);
    EXPECT_TRUE(etat.Termine());
    EXPECT_TRUE(VerrouLibre());
}

// An engine made with an owner is multi-threaded and prints through a PDF writer of its own, so
// two of them can work at once without mixing their pages.
TEST_F(ImpressionVEQTest, DeuxMoteursPossedesDansDeuxFils)
{
    // Both state files are written before the threads start, so each thread only has to read its
    // own.
    const QString etats[] = {EtatTexte(QStringLiteral("un.veq"), QStringLiteral("MoteurUn")),
                             EtatTexte(QStringLiteral("deux.veq"), QStringLiteral("MoteurDeux"))};
    const QString pdfs[] = {Chemin(QStringLiteral("un.pdf")), Chemin(QStringLiteral("deux.pdf"))};
    // Each thread writes only to its own element, and the main thread reads them after the joins,
    // so no lock is needed. The checks on the text are made there too, outside the threads.
    QString erreurs[2];
    std::thread fils[2];
    // The index is captured by value, because the loop changes it while the threads are running;
    // everything else is captured by reference and outlives them.
    for (int i = 0; i < 2; ++i)
        fils[i] = std::thread([&, i] {
            try {
                // The owner is created inside the thread because a QObject and its children must
                // belong to the same thread. It also deletes the engine when the block ends, so
                // there is no delete for it.
                QObject proprietaire;
                auto* etat = new TImpressionVEQ(&proprietaire);
                if (!etat->MultiThread())
                    erreurs[i] = QStringLiteral("pas multithread");
                etat->SetFichierSource(etats[i]);
                // The file is given to the engine and not to the shared writer, whose single file
                // name could not serve two prints at once.
                etat->SetFichierDestination(pdfs[i]);
                etat->SetDestImp(diPDF);
                etat->Executer();
                if (!etat->WPPDFPrinterInterne())
                    erreurs[i] = QStringLiteral("pas d'imprimante propre");
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the whole program, so it is
                // turned into text that the main thread checks.
                erreurs[i] = MessageDe(e);
            }
        });
    for (std::thread& f : fils)
        f.join();
    const char* mots[] = {"MoteurUn", "MoteurDeux"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(mots[i]);
        EXPECT_EQ(erreurs[i], QString());
        EXPECT_EQ(qeltest::VerifierQpdf(pdfs[i]).Code, 0);
        const QStringList pages = qeltest::PagesTexte(pdfs[i]);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages.first().contains(QLatin1String(mots[i])));
        // For i = 0 the word that must be absent is mots[1], "MoteurDeux". Finding it would mean
        // that the two outputs were mixed.
        EXPECT_FALSE(pages.first().contains(QLatin1String(mots[1 - i])));
    }
    // A shared-writer engine refuses nothing; a multi-threaded one refuses
    // fixed-layout reports at load.
    QObject proprietaire;
    TImpressionVEQ qr(&proprietaire);
    // The star announces a fixed-layout report. The class is not registered, yet the refusal
    // concerns the owner: that check comes before the search for the class.
    qr.SetFichierSource(QStringLiteral("*TEtatPaie"));
    try {
        qr.Charger();
        ADD_FAILURE() << "refus attendu";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceQRNonMultiThread);
    }
}

TEST_F(ImpressionVEQTest, ImageEtiquette)
{
    struct Cas
    {
        const char* Nom;
        quint8 Orientation;
        quint8 Taille;
        QSize Attendu;
    };
    // The width is 105 pixels times the size in both orientations, and only the height follows the
    // page: 148 in portrait, 74 in landscape. Size 2 in portrait thus gives 210 by 296.
    const Cas cas[] = {
        {"portrait ×2", 0, 2, {210, 296}},
        {"portrait ×1", 0, 1, {105, 148}},
        {"paysage ×1", 1, 1, {105, 74}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TImpressionVEQ etat;
        etat.SetFichierSource(EtatTexte(QStringLiteral("etiq.veq"), QStringLiteral("Etiquette"), c.Orientation));
        etat.SetTailleEtiq(c.Taille);
        // Nothing leaves the program with this destination, yet the page is still recorded, and
        // the picture is made from it.
        etat.SetDestImp(diNeant);
        etat.Executer();
        // A reference to the engine's own image, valid only as long as etat lives.
        const QImage& image = etat.BitMapEtiquette();
        ASSERT_EQ(image.size(), c.Attendu);
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_LE(image.colorCount(), 16);
        // Black frame, grey shadow on the right and at the bottom.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(image.width() - 1, 10), QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(image.pixelColor(10, image.height() - 1), QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(etat.NbPagesReel(), 1);
        EXPECT_EQ(etat.NbPages(), 1);
    }
}

TEST_F(ImpressionVEQTest, ProprietesDeLEtat)
{
    // The values of an engine before any loading: it counts as a page background and is aimed at
    // PDF.
    TImpressionVEQ vide;
    EXPECT_TRUE(vide.FDP());
    EXPECT_FALSE(vide.MultiThread());
    EXPECT_EQ(vide.DestImp(), diPDF);
    EXPECT_FALSE(vide.Termine());

    TImpressionVEQ paysage;
    paysage.SetFichierSource(EtatTexte(QStringLiteral("paysage.veq"), QStringLiteral("P"), 1));
    paysage.Charger();
    EXPECT_TRUE(paysage.FDP());
    EXPECT_TRUE(paysage.EtatCharge());
    // Landscape swaps the two sides: 748 high and 1078 wide here, against 1078 high and 748 wide
    // for the portrait state below.
    EXPECT_EQ(paysage.HauteurPageOrg(), 748);
    EXPECT_EQ(paysage.LargeurPageOrg(), 1078);

    CreerBase(BaseFG);
    TImpressionVEQ bandes;
    bandes.SetFichierSource(EtatRuptures({QStringLiteral("F"), QStringLiteral("G")}));
    bandes.Charger();
    EXPECT_FALSE(bandes.FDP());
    EXPECT_EQ(bandes.HauteurPageOrg(), 1078);
    EXPECT_EQ(bandes.LargeurPageOrg(), 748);
    ASSERT_EQ(bandes.ListeRuptures().NbComposants(), 4);
    // The i-th start band from the top pairs with the i-th end band from
    // the bottom.
    EXPECT_EQ(bandes.ListeRuptures().LComposant(1), bandes.Bandes().LComposant(2));
    EXPECT_EQ(bandes.ListeRuptures().LComposant(2), bandes.Bandes().LComposant(6));
    EXPECT_EQ(bandes.ListeRuptures().LComposant(3), bandes.Bandes().LComposant(3));
    EXPECT_EQ(bandes.ListeRuptures().LComposant(4), bandes.Bandes().LComposant(5));

    // A start band without its end band.
    qeltest::GabaritVEQ g;
    g.Bande(tbHautDePage, 40);
    g.Rupture(20, QStringLiteral("F"));
    g.Bande(tbDetail, 20);
    g.Bande(tbBasDePage, 40);
    g.Ecrire(Chemin(QStringLiteral("impair.veq")));
    TImpressionVEQ impair;
    impair.SetFichierSource(Chemin(QStringLiteral("impair.veq")));
    try {
        impair.Charger();
        ADD_FAILURE() << "refus attendu";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceMauvaisFormat);
    }
}

// The orientation of a PDF used as source comes from its page, and is known once the previewer has
// been created.
TEST_F(ImpressionVEQTest, OrientationDuPDFSource)
{
    const QString portrait = Chemin(QStringLiteral("portrait.pdf"));
    QELImprimantes::PDFPartage().SetFileName(portrait);
    // A document begun and ended at once, with nothing drawn, is enough: only the shape of its
    // page matters.
    DebutDocumentDestination(diPDF, QPageLayout::Portrait, QString());
    FinDocumentDestination(diPDF);
    const QString tourne = Chemin(QStringLiteral("tourne.pdf"));
    // qpdf records a rotation on the page and leaves its content and its box as they were, so the
    // orientation must take that rotation into account, not just the width and height.
    qeltest::ExecuterCommande(QStringLiteral("qpdf"), {portrait, QStringLiteral("--rotate=+90"), tourne});
    struct Cas
    {
        const char* Nom;
        QString Fichier;
        quint8 Orientation;
    };
    const Cas cas[] = {{"portrait", portrait, 0}, {"tourné d'un quart", tourne, 1}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TImpressionVEQ etat;
        etat.SetFichierSource(c.Fichier);
        ASSERT_NE(etat.CreerPrevisualisateurPDF(), nullptr);
        // Repeated calls give back the same previewer until it is released.
        EXPECT_EQ(etat.CreerPrevisualisateurPDF(), etat.CreerPrevisualisateurPDF());
        EXPECT_EQ(etat.Header().Orientation(), c.Orientation);
        etat.LibererPrevisualisateurPDF();
    }
}

TEST_F(ImpressionVEQTest, TamponsEtTracesDeLiberation)
{
    qeltest::GabaritVEQ g;
    g.Header.SetTypeAcces(taEnreg);
    TCBande& fond = g.Bande(tbFDP, 1078);
    g.Texte(fond, 100, 100, QStringLiteral("Un"));
    g.Texte(fond, 100, 200, QStringLiteral("Deux"));
    g.Ecrire(Chemin(QStringLiteral("fond.veq")));
    {
        TImpressionVEQ etat;
        etat.SetFichierSource(Chemin(QStringLiteral("fond.veq")));
        etat.Charger();
        TCBande& bande = *etat.Bandes().LComposant(1);
        ASSERT_EQ(bande.ComposantsEnfants().NbComposants(), 2);
        auto* tampon = new TCTampon;
        tampon->SetBounds(300, 500, 100, 40);
        // No band is named in the call; the engine finds it. The stamp goes to position 1, so the
        // two labels move to positions 2 and 3 and are drawn over it.
        etat.AffilierTampon(tampon, true);
        // Under the labels of its band.
        ASSERT_EQ(bande.ComposantsEnfants().NbComposants(), 3);
        EXPECT_EQ(bande.ComposantsEnfants().LComposant(1), tampon);
        EXPECT_EQ(tampon->BandeMere(), &bande);
        EXPECT_EQ(etat.Composants().NbComposants(), 3);
        etat.RetirerComposant(tampon);
        EXPECT_EQ(bande.ComposantsEnfants().NbComposants(), 2);
        EXPECT_EQ(etat.Composants().NbComposants(), 2);
    }
    QStringList traces;
    QELLog::RetournerFinTracer(traces, 30);
    // Other engines destroyed in the same process may have left lines of this kind, so only the
    // last two are compared, in the order in which the destruction writes them. The block above
    // ended for that reason.
    const QStringList liberation = traces.filter(QStringLiteral("TImpressionVEQ.Destroy -> "));
    ASSERT_GE(liberation.size(), 2);
    EXPECT_TRUE(liberation.at(liberation.size() - 2).endsWith(QStringLiteral("fond.veq-Libération mémoire")));
    EXPECT_TRUE(liberation.last().endsWith(QStringLiteral("Nettoyage références")));
}

// Showing or hiding cents changes the type of the live fields, and the types read from the file
// must remain available so that they can be restored.
TEST_F(ImpressionVEQTest, MontantsAvecOuSansCentimes)
{
    qeltest::GabaritVEQ g;
    g.Header.SetTypeAcces(taEnreg);
    TCBande& fond = g.Bande(tbFDP, 1078);
    const TTypeChamp types[] = {tcMonnetaireSansCts, tcMonnetaireSansZeroEtCts, tcMonnetaire, tcAlphaNum};
    int y = 10;
    for (const TTypeChamp t : types) {
        // The addition takes place in the argument, so the fields stand at 40, 70, 100 and 130,
        // and the code set just after uses the new value: D40, D70, D100, D130.
        auto& d = g.Ajouter<TCDyna>(fond, 10, y += 30, 100, 20);
        d.SetCode(QStringLiteral("D%1").arg(y));
        d.SetTypeChamp(t);
    }
    g.Ecrire(Chemin(QStringLiteral("cts.veq")));
    TImpressionVEQ etat;
    etat.SetFichierSource(Chemin(QStringLiteral("cts.veq")));
    etat.Charger();
    ASSERT_EQ(etat.ComposantsVivants().NbComposants(), 4);
    // Reads the types in the order in which the fields were added, with positions starting at 1,
    // so the lists below follow the order of types.
    const auto typesLus = [&etat] {
        QList<int> l;
        for (int i = 1; i <= etat.ComposantsVivants().NbComposants(); ++i)
            l << static_cast<TCChampDynamique*>(etat.ComposantsVivants().LComposant(i))->TypeChamp();
        return l;
    };
    // With cents, each type without them becomes its counterpart, and the choice of hiding zeros
    // is kept: tcMonnetaireSansZeroEtCts becomes tcMonnetaireSansZero. Text fields do not change.
    etat.SetTypeChampsVivants(tcvCts);
    EXPECT_EQ(typesLus(), (QList<int>{tcMonnetaire, tcMonnetaireSansZero, tcMonnetaire, tcAlphaNum}));
    // Called after a conversion, so the original types cannot be worked out from the current ones:
    // the third field was already tcMonnetaire, while the first became so.
    etat.SetTypeChampsVivants(tcvOrigine);
    EXPECT_EQ(typesLus(), (QList<int>{tcMonnetaireSansCts, tcMonnetaireSansZeroEtCts, tcMonnetaire, tcAlphaNum}));
    etat.SetTypeChampsVivants(tcvSansCts);
    EXPECT_EQ(typesLus(),
              (QList<int>{tcMonnetaireSansCts, tcMonnetaireSansZeroEtCts, tcMonnetaireSansCts, tcAlphaNum}));
}

// The font for comment zones is read straight from a state file, without an engine, from the label
// marked esCommentaire.
TEST_F(ImpressionVEQTest, PoliceDeZoneCommentaireDuStyle)
{
    qeltest::GabaritVEQ g;
    TCBande& fond = g.Bande(tbFDP, 1078);
    TCLabel& l = g.Texte(fond, 10, 10, QStringLiteral("Style"));
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(16);
    l.SetFont(f);
    l.SetFontColor(QColor(0x12, 0x34, 0x56));
    l.SetAncreStyle(esCommentaire);
    g.Ecrire(Chemin(QStringLiteral("style.veq")));
    const std::optional<TPoliceZoneCommentaire> p = LirePoliceZoneCommentaire(Chemin(QStringLiteral("style.veq")));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Nom, QStringLiteral("DejaVu Serif"));
    // The size is stored in pixels and returned in points: at 96 pixels to the inch, 16 × 72 / 96
    // = 12.
    EXPECT_DOUBLE_EQ(p->Points, 12.0);
    EXPECT_EQ(p->Couleur, QColor(0x12, 0x34, 0x56));
}

} // namespace
