// Fixed-layout states: registrations found in the process-wide list or made
// from their class whatever the letter case, the parameter text handed
// over, the report's pages printed on every destination (read back with
// poppler), the bracketed message of a report without page, a new
// production at each Executer, unknown classes, comment files and owned
// engines refused; and the list of loaded states, which frees its engines
// only when asked.
#include "reports/engine/IQRDemo.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/engine/ListeImpressionVEQ.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/OutilsPDF.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using qeltest::JournalMoteur;

// The demo report that counts what the engine asks of it.
class TIQRCompteur : public TIQRDemo
{
public:
    using TIQRDemo::TIQRDemo;
    static inline const QString Nom = QStringLiteral("TIQRCompteur");
    // The name under which the list finds this class; without the override it would answer to the
    // name of the demo it derives from.
    QString ClassName() const override { return Nom; }
    void Preparer() override
    {
        // Noted before the inherited work, so that the call is recorded even if the demo's own
        // preparation fails.
        Params << Param();
        TIQRDemo::Preparer();
    }
    void Liberer() override
    {
        // Counting the releases shows that each production is cleaned up, including one that ended
        // in an error.
        ++Liberations;
        TIQRDemo::Liberer();
    }
    QStringList Params;
    int Liberations = 0;
};

// The pages the demo report makes over that many rows, by itself.
int PagesDemo(const QString& Param)
{
    // Runs the report without the engine, which gives an expected page count that does not depend
    // on the code under test. The braces matter: with parentheses this line would declare a
    // function.
    TIQRDemo demo{QString()};
    demo.SetParam(Param);
    demo.Preparer();
    demo.Executer();
    return demo.QuickRep()->NbPages();
}

// Sets up the two process-wide registries that a fixed-layout state is looked up in: the list of
// ready objects, and the classes from which an object can be made by name.
class IntegrationQRTest : public qeltest::EssaiMoteurVEQ
{
protected:
    void SetUp() override
    {
        EssaiMoteurVEQ::SetUp();
        TListeIntegrationQR::Initialiser();
        // The demo is registered as a class and not added to the list, so that the tests can tell
        // the two ways of finding a report apart.
        TClassesIQR::Enregistrer<TIQRDemo>(TIQRDemo::NomClasse);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. Both registries belong to the process, so anything
        // left there would be seen by the next test.
        TClassesIQR::Retirer(TIQRDemo::NomClasse);
        TListeIntegrationQR::Finaliser();
        EssaiMoteurVEQ::TearDown();
    }

    // The state printed to a PDF file of the test's folder.
    QString ImprimerPDF(TImpressionVEQ& Etat, const QString& Nom)
    {
        const QString pdf = Chemin(Nom);
        // A fixed-layout report prints on the shared writer, so the file is named there, before
        // Executer begins the document.
        QELImprimantes::PDFPartage().SetFileName(pdf);
        Etat.SetDestImp(diPDF);
        Etat.Executer();
        return pdf;
    }
};

TEST_F(IntegrationQRTest, LaListeTrouveUneClasseQuelleQueSoitSaCasse)
{
    TListeIntegrationQR& liste = TListeIntegrationQR::Instance();
    // The list takes ownership and returns a plain pointer, valid as long as the entry stays in
    // the list.
    TIntegrationQR* compteur = liste.Ajouter(std::make_unique<TIQRCompteur>(QStringLiteral("Préparations")));
    for (const char* nom : {"TIQRCompteur", "tiqrcompteur", "TIQRCOMPTEUR"}) {
        SCOPED_TRACE(nom);
        EXPECT_EQ(liste.TrouverIQR(QString::fromLatin1(nom)), compteur);
        EXPECT_EQ(liste.LibelleIQR(QString::fromLatin1(nom)), QStringLiteral("Préparations"));
    }
    // The demo class is registered by name only, not in the list.
    EXPECT_EQ(liste.TrouverIQR(TIQRDemo::NomClasse), nullptr);
    // An unknown name gives an empty label and a null pointer; neither of the two searches throws.
    EXPECT_EQ(liste.LibelleIQR(TIQRDemo::NomClasse), QString());
    EXPECT_EQ(liste.LIQR(0), compteur);
    // Positions start at 0 and the list holds one entry, so 1 is already out of range. Access by
    // position throws, unlike the search by name.
    EXPECT_THROW(liste.LIQR(1), EListError);
    EXPECT_THROW(liste.LIQR(-1), EListError);
}

// Follows the demo from its source text to the finished PDF. The text after the star is the class,
// and what follows the bar is handed to the report as its parameter.
TEST_F(IntegrationQRTest, EtatDemoEnPDFAvecSonParametre)
{
    const int attendu = PagesDemo(QStringLiteral("2024"));
    // With a single page, the page numbers and the checks made on the last page would show little.
    ASSERT_GT(attendu, 1);
    for (const char* source : {"*tiqrdemo|2024", "*TIQRDEMO|2024"}) {
        SCOPED_TRACE(source);
        TImpressionVEQ etat;
        etat.SetFichierSource(QString::fromLatin1(source));
        const QString pdf = ImprimerPDF(etat, QStringLiteral("demo.pdf"));
        // The report answers with the registered spelling of its name, whatever the letter case in
        // the source.
        EXPECT_EQ(etat.IQR()->ClassName(), TIQRDemo::NomClasse);
        EXPECT_EQ(etat.IQR()->Param(), QStringLiteral("2024"));
        EXPECT_FALSE(etat.EtatVide());
        EXPECT_EQ(etat.NbPagesReel(), attendu);
        // Counted by another program from the file itself, so the engine's own figure is checked
        // against what was really written.
        EXPECT_EQ(qeltest::NbPagesPdfinfo(pdf), attendu);
        EXPECT_EQ(qeltest::VerifierQpdf(pdf).Code, 0);
        const QStringList pages = qeltest::PagesTexte(pdf);
        ASSERT_EQ(pages.size(), attendu);
        for (int i = 0; i < attendu; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Demo")));
            // The total is already right on the first page, so the number of pages has to be known
            // before the first one is printed.
            EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Page %1/%2").arg(i + 1).arg(attendu)));
        }
        // 2024 rows of 40 a group: 51 groups, the last of 24 rows.
        const QString tout = pages.join(u'\f');
        EXPECT_TRUE(tout.contains(QStringLiteral("G0051")));
        EXPECT_FALSE(tout.contains(QStringLiteral("G0052")));
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Lignes : 24")));
        // The last page closes both the last group, 24 rows, and the report: 50 × 40 + 24 = 2024.
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Nombre de lignes : 2024")));
    }
}

TEST_F(IntegrationQRTest, SansPageLeTitreEntreParentheses)
{
    // Without parameter the demo has no row, hence no page.
    for (const char* source : {"*TIQRDemo|0", "*TIQRDemo"}) {
        SCOPED_TRACE(source);
        TImpressionVEQ etat;
        etat.SetFichierSource(QString::fromLatin1(source));
        const QString pdf = ImprimerPDF(etat, QStringLiteral("vide.pdf"));
        EXPECT_TRUE(etat.EtatVide());
        // The second part after the bar, which is "0" for the first source and empty for the one
        // without a bar.
        EXPECT_EQ(etat.IQR()->Param(), QString::fromLatin1(source).section(u'|', 1));
        EXPECT_EQ(etat.QRPageListVEQ()->ReportTitle(), QStringLiteral("Demo"));
        // The report has no page of its own, but the one carrying the message is printed and
        // counted, so EtatVide is what tells the two situations apart.
        EXPECT_EQ(etat.NbPagesReel(), 1);
        const QStringList pages = qeltest::PagesTexte(pdf);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages.first().trimmed(), QStringLiteral("(Demo : Aucune information à imprimer.)"));
        // At (32, 32) of the page, in 12 points: near the top left corner.
        const QList<QList<qeltest::MotPdf>> mots = qeltest::MotsParPage(pdf);
        ASSERT_EQ(mots.size(), 1);
        ASSERT_FALSE(mots.first().isEmpty());
        // Positions in the PDF are in points: 32 pixels at 96 to the inch make 32 × 72 / 96 = 24.
        // The tolerance leaves room for the font's own margins.
        EXPECT_NEAR(mots.first().first().X, 24, 3);
        EXPECT_NEAR(mots.first().first().Y, 24, 4);
    }
}

// The page count is the same wherever the pages go; what changes is whether they are kept by a
// recorder, written to files, or neither.
TEST_F(IntegrationQRTest, ChaqueDestinationRecoitLesPages)
{
    const int attendu = PagesDemo(QStringLiteral("100"));
    struct Cas
    {
        TDestinationImpression Destination;
        bool Enregistreur;
    };
    for (const Cas& c : {Cas{diNeant, true}, Cas{diPrevu, true}, Cas{diEMF, true}, Cas{diFichiers, false}}) {
        SCOPED_TRACE(static_cast<int>(c.Destination));
        // The destination's number is part of the file name, so files left by one case are not
        // counted in another.
        const QString sortie = Chemin(QStringLiteral("pages%1").arg(static_cast<int>(c.Destination)));
        TImpressionVEQ etat;
        etat.SetFichierSource(QStringLiteral("*TIQRDemo|100"));
        etat.SetDestImp(c.Destination);
        etat.SetFichierDestination(sortie);
        etat.Executer();
        EXPECT_EQ(etat.NbPagesReel(), attendu);
        if (c.Enregistreur) {
            // Without a real destination the pages go to the hidden recorder; the preview and the
            // metafiles use the visible one.
            TPrinterPrevu& prevu = c.Destination == diNeant ? TPrinterPrevu::Cache() : TPrinterPrevu::Visible();
            EXPECT_EQ(prevu.PageCount(), attendu);
        }
        // Metafile pages are written; page files hold none of these pages.
        const QStringList fichiers =
            QDir(Dossier.path()).entryList({QStringLiteral("pages%1*").arg(static_cast<int>(c.Destination))});
        // Only the metafile destination writes files, one per page; each other case must leave the
        // folder without any.
        EXPECT_EQ(fichiers.size(), c.Destination == diEMF ? attendu : 0) << fichiers.join(u' ').toStdString();
    }
    // The label picture of the hidden recorder's first page is made.
    TImpressionVEQ etat;
    etat.SetFichierSource(QStringLiteral("*TIQRDemo|3"));
    etat.SetDestImp(diNeant);
    etat.Executer();
    EXPECT_FALSE(etat.BitMapEtiquette().isNull());
}

// A private PDF writer given to the engine is ignored for fixed-layout reports, which go to the
// shared one, but it stays attached to the engine.
TEST_F(IntegrationQRTest, ToujoursLeWriterPDFPartage)
{
    const QString partage = Chemin(QStringLiteral("partage.pdf"));
    const QString propre = Chemin(QStringLiteral("propre.pdf"));
    // Declared before the engine, and so destroyed after it: the engine holds a plain pointer to
    // this writer.
    TWPPDFPrinterOrientable sien;
    sien.SetFileName(propre);
    TImpressionVEQ etat;
    etat.SetWPPDFPrinterInterne(&sien);
    etat.SetFichierSource(QStringLiteral("*TIQRDemo|100"));
    ImprimerPDF(etat, QStringLiteral("partage.pdf"));
    EXPECT_EQ(qeltest::NbPagesPdfinfo(partage), etat.NbPagesReel());
    // The private writer was never started, so its file was not even created.
    EXPECT_FALSE(QFile::exists(propre));
    EXPECT_FALSE(sien.Printing());
    EXPECT_EQ(etat.WPPDFPrinterInterne(), &sien);
}

TEST_F(IntegrationQRTest, ExecuterProduitLeRapportAChaqueFois)
{
    // The cast is sound because the object has just been made as a TIQRCompteur. The list owns it,
    // so the pointer outlives the engines in the block below.
    auto* compteur = static_cast<TIQRCompteur*>(
        TListeIntegrationQR::Instance().Ajouter(std::make_unique<TIQRCompteur>(QStringLiteral("Compteur"))));
    {
        TImpressionVEQ etat;
        etat.SetFichierSource(QStringLiteral("*tiqrcompteur|5"));
        etat.SetDestImp(diNeant);
        etat.Executer();
        // The second call does not reuse the first one's pages: it prepares the report again,
        // hence the parameter noted twice and two releases.
        etat.Executer();
        EXPECT_EQ(etat.IQR(), compteur);
        EXPECT_EQ(compteur->Params, (QStringList{QStringLiteral("5"), QStringLiteral("5")}));
        EXPECT_EQ(compteur->Liberations, 2);
        // Two engines share the listed registration, each with its own rows.
        TImpressionVEQ autre;
        autre.SetFichierSource(QStringLiteral("*TIQRCompteur|100"));
        autre.Charger();
        // Loaded after autre, on the same registration. The page counts below would be equal if
        // the engines read their pages from the shared object instead of keeping their own.
        etat.Charger();
        EXPECT_EQ(autre.QRPageListVEQ()->Count(), PagesDemo(QStringLiteral("100")));
        EXPECT_EQ(etat.QRPageListVEQ()->Count(), PagesDemo(QStringLiteral("5")));
    }
    // The engines did not free a registration of the list.
    EXPECT_TRUE(TListeIntegrationQR::Instance().Contient(compteur));
    // Four productions in the order of the calls: two runs of Executer on 5 rows, then the loading
    // of autre on 100, then that of etat on 5.
    EXPECT_EQ(compteur->Params,
              (QStringList{QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("100"), QStringLiteral("5")}));
}

// Three ways for loading to fail, each reaching the caller as a different type of error or code.
TEST_F(IntegrationQRTest, ClasseInconnueParametreIncorrectEtMoteurPossede)
{
    TImpressionVEQ inconnu;
    // This engine has no owner, so the search for the class does take place, and the class is
    // neither in the list nor among the registered ones.
    inconnu.SetFichierSource(QStringLiteral("*TEtatPaie|2024"));
    try {
        inconnu.Charger();
        ADD_FAILURE() << "refus attendu";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TImpressionVEQ.IQR : Classe non trouvée \"TEtatPaie\" !"));
    }
    // The class found, the report's own check of its parameter reaches the
    // caller, and the registration freed it all the same.
    auto* compteur = static_cast<TIQRCompteur*>(
        TListeIntegrationQR::Instance().Ajouter(std::make_unique<TIQRCompteur>(QStringLiteral("Compteur"))));
    TImpressionVEQ incorrect;
    incorrect.SetFichierSource(QStringLiteral("*TIQRCompteur|beaucoup"));
    // The parameter should be a number of rows. The conversion error comes out of Charger as it
    // is, not wrapped in an engine error.
    EXPECT_THROW(incorrect.Charger(), EConvertError);
    EXPECT_EQ(compteur->Liberations, 1);

    QObject proprietaire;
    TImpressionVEQ possede(&proprietaire);
    // The class exists and its parameter is valid, so the owner is the only reason for this
    // refusal.
    possede.SetFichierSource(QStringLiteral("*TIQRDemo|5"));
    try {
        possede.Charger();
        ADD_FAILURE() << "refus attendu";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceQRNonMultiThread);
    }
}

// A comment file is recognised but cannot be printed alone; the refusal goes through the same
// logging and the same clean ending as a failed print.
TEST_F(IntegrationQRTest, UnFichierDeCommentairesNeSImprimePasSeul)
{
    JournalMoteur journal;
    const QString cmt = Chemin(QStringLiteral("note.cmt"));
    QFile f(cmt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 Note}");
    // Closed before the engine sees the path, so that the content is really on disk.
    f.close();
    TImpressionVEQ etat;
    etat.SetFichierSource(cmt);
    etat.SetDestImp(diNeant);
    try {
        etat.Executer();
        ADD_FAILURE() << "refus attendu";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Etat \"cmt\" non imprimable directement !")))
            << e.Message().toStdString();
    }
    // The line names the full path, although the message only quotes the kind of state, "cmt".
    EXPECT_EQ(journal.Lignes(QStringLiteral("Génération de l'état impossible (%1)").arg(cmt)).size(), 1);
    EXPECT_TRUE(etat.Termine());
}

// Here the engine runs in another process, which shares none of the registrations made by SetUp;
// the tool has to know the demo class by itself.
TEST_F(IntegrationQRTest, VeqtoolRendLEtatDemoEtRefuseLesAutres)
{
    const QString pdf = Chemin(QStringLiteral("veqtool.pdf"));
    const qeltest::Sortie s =
        qeltest::Lancer(qeltest::Veqtool(),
                        {QStringLiteral("render"), QStringLiteral("*tiqrdemo|2024"), QStringLiteral("--dest"),
                         QStringLiteral("pdf"), QStringLiteral("--out"), pdf});
    ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    const int attendu = PagesDemo(QStringLiteral("2024"));
    EXPECT_TRUE(s.Texte.contains(QStringLiteral("pages=%1").arg(attendu).toUtf8())) << s.Texte.toStdString();
    // Checks the file as well as the figure printed by the tool, since the text search above would
    // also accept a longer number starting with the same digits.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(pdf), attendu);

    const QString vide = Chemin(QStringLiteral("vide.pdf"));
    // A report without any row is not an error: the tool ends with code 0 and the PDF carries the
    // message page.
    ASSERT_EQ(qeltest::Lancer(qeltest::Veqtool(),
                              {QStringLiteral("render"), QStringLiteral("*TIQRDemo|0"), QStringLiteral("--dest"),
                               QStringLiteral("pdf"), QStringLiteral("--out"), vide})
                  .Code,
              0);
    // value(0) gives an empty string if there is no page, so a missing page fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(qeltest::PagesTexte(vide).value(0).trimmed(), QStringLiteral("(Demo : Aucune information à imprimer.)"));

    const QString cmt = Chemin(QStringLiteral("note.cmt"));
    QFile f(cmt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 Note}");
    f.close();
    struct Cas
    {
        QString Etat;
        QString Message;
    };
    for (const Cas& c : {Cas{QStringLiteral("*TInconnu"), QStringLiteral("Classe non trouvée \"TInconnu\" !")},
                         Cas{cmt, QStringLiteral("Etat \"cmt\" non imprimable directement !")}}) {
        SCOPED_TRACE(c.Etat.toStdString());
        const qeltest::Sortie r = qeltest::Lancer(
            qeltest::Veqtool(), {QStringLiteral("render"), c.Etat, QStringLiteral("--dest"), QStringLiteral("count")});
        // Each refusal must show in the exit code as well as in the text, so that a script calling
        // the tool notices it.
        EXPECT_NE(r.Code, 0);
        EXPECT_TRUE(QString::fromUtf8(r.Texte).contains(c.Message)) << r.Texte.toStdString();
    }
}

// ---- The list of loaded states ------------------------------------------------------------------

TEST(ListeImpressionVEQ, NeLibereSesMoteursQueSurDemande)
{
    // Created without an owner: whatever the list does not free has to be deleted by the test.
    auto* a = new TImpressionVEQ;
    auto* b = new TImpressionVEQ;
    auto* c = new TImpressionVEQ;
    QPointer<TImpressionVEQ> pa(a), pb(b), pc(c);
    {
        // The list sits in a block of its own, so that its destruction can be observed while the
        // engines are still being watched.
        TListeImpressionVEQ liste;
        // The first flag says whether the state is to be printed, the second whether it is in the
        // summary. At first a and c are selected, which gives 2; setting the flag of entry 1 makes
        // it 3.
        liste.Ajouter(a, true, false);
        liste.Ajouter(b, false, true);
        liste.Ajouter(c, true, true);
        EXPECT_EQ(liste.Count(), 3);
        EXPECT_EQ(liste.NbSelectionnes(), 2);
        liste.SetImprimerEtat(1, true);
        liste.SetSurSommaire(0, true);
        EXPECT_EQ(liste.NbSelectionnes(), 3);
        EXPECT_TRUE(liste.SurSommaire(0));
        EXPECT_EQ(liste.Elements(2).IVEQ, c);
        // Positions run from 0 to 2 here, and reading or changing an entry outside them throws.
        EXPECT_THROW(liste.Elements(3), EListError);
        EXPECT_THROW(liste.SetImprimerEtat(-1, true), EListError);

        // Entry 1 removed with its engine: the others move up.
        liste.Supprimer(1, true);
        EXPECT_TRUE(pb.isNull());
        EXPECT_EQ(liste.Count(), 2);
        // The engine c moves from position 2 to 1 together with its flags, so a position noted
        // before a removal no longer names the same state.
        EXPECT_EQ(liste.Elements(1).IVEQ, c);
        EXPECT_TRUE(liste.ImprimerEtat(1));
        // Entry 0 removed, its engine kept.
        liste.Supprimer(0, false);
        EXPECT_FALSE(pa.isNull());
        EXPECT_EQ(liste.Elements(0).IVEQ, c);
    }
    // The list destroyed: its last engine lives on.
    EXPECT_FALSE(pc.isNull());
    // Only a and c are deleted here: b was already freed by the list, and deleting it again would
    // be an error.
    delete a;
    delete c;

    TListeImpressionVEQ liste;
    auto* d = new TImpressionVEQ;
    auto* e = new TImpressionVEQ;
    QPointer<TImpressionVEQ> pd(d), pe(e);
    liste.Ajouter(d, true, true);
    liste.Ajouter(e, true, true);
    // Empties the list and frees its engines in one call, so d and e must not be deleted
    // afterwards.
    liste.ToutSupprimer(true);
    EXPECT_EQ(liste.Count(), 0);
    EXPECT_TRUE(pd.isNull());
    EXPECT_TRUE(pe.isNull());
}

} // namespace
