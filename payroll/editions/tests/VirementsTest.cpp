// The transfers list, read back by pdftotext and by Python's csv module:
// the header values the transfer dialog publishes, each transfer, the
// total of the cents printed and the count.
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/SysUtils.h"
#include "payroll/editions/tests/CapturesRapport.h"
#include "payroll/editions/virements/Virements.h"
#include "reports/engine/IntegrationQR.h"
#include "testsupport/OutilsProcessus.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// One row for Table below. An amount of 15000000 is 1 500,00.
struct TVirementTest
{
    int Sal;
    QString Nom;
    QString Prenom;
    qint64 Montant; // ten-thousandths
};

// The columns of the transfer table the transfer dialog hands over.
std::unique_ptr<TQELMemTable> Table(const QList<TVirementTest>& Virements)
{
    // The fields are declared before Open and the rows are added after it. The caller owns the
    // table and lends the generator a raw pointer.
    auto t = std::make_unique<TQELMemTable>();
    t->AjouterChamp(ftInteger, QStringLiteral("sal_id"));
    t->AjouterChamp(ftInteger, QStringLiteral("bul_id"));
    t->AjouterChamp(ftString, QStringLiteral("sal_nom"), 255);
    t->AjouterChamp(ftString, QStringLiteral("sal_prenom"), 255);
    t->AjouterChamp(ftInteger, QStringLiteral("etab_id"));
    t->AjouterChamp(ftCurrency, QStringLiteral("montant"));
    t->AjouterChamp(ftString, QStringLiteral("sal_iban"), 100);
    t->AjouterChamp(ftString, QStringLiteral("sal_bic"), 100);
    t->Open();
    for (const TVirementTest& v : Virements) {
        t->Append();
        t->FieldByName(QStringLiteral("sal_id"))->SetAsInteger(v.Sal);
        // Ten times the employee number, so the two identifiers never match for the employees used
        // here and a mix-up between the columns would show.
        t->FieldByName(QStringLiteral("bul_id"))->SetAsInteger(v.Sal * 10);
        t->FieldByName(QStringLiteral("sal_nom"))->SetAsString(v.Nom);
        t->FieldByName(QStringLiteral("sal_prenom"))->SetAsString(v.Prenom);
        t->FieldByName(QStringLiteral("etab_id"))->SetAsInteger(1);
        // The raw value is set directly, which lets a test give half a cent (50) without going
        // through a text or a double.
        t->FieldByName(QStringLiteral("montant"))->SetAsCurrency(Currency::FromRaw(v.Montant));
        t->FieldByName(QStringLiteral("sal_iban"))->SetAsString(QStringLiteral("FR7630006000011234567890189"));
        t->FieldByName(QStringLiteral("sal_bic"))->SetAsString(QStringLiteral("BNPAFRPPXXX"));
        t->Post();
    }
    return t;
}

// Each test gets its own temporary folder, parameters and published header. The report registry
// and the header are shared by the whole process, so SetUp puts them in place and TearDown undoes
// both.
class VirementsListe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TListeIntegrationQR::Initialiser();
        ASSERT_TRUE(FDossier.isValid());
        // The list reads no base.
        FParams = std::make_unique<TParamsEdition>(
            nullptr, nullptr, nullptr,
            TInfosEdition::Create(FDossier.path(), FDossier.path(), FDossier.path(), QStringLiteral("C1"),
                                  QStringLiteral("Cabinet Un"), QStringLiteral("DOS001"),
                                  QStringLiteral("Boulangerie Martin")),
            TPeriode{EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)});
        FParams->SetCheminExport(FDossier.path());
        FParams->SetDateExec(QStringLiteral("05/04/2024"));
        // The header has to be published before Charger, which copies it into the form; a later
        // call would not reach a list already loaded.
        TFormVirements::SetEntete({QStringLiteral("BANQUE POPULAIRE RIVES"),
                                   QStringLiteral("FR1420041010050500013M02606 - PSSTFRPPPAR"),
                                   QStringLiteral("FR_001.001.03"), QStringLiteral("SEPA - FR (Pain 001.001.03)")});
    }
    void TearDown() override
    {
        // An empty header replaces this one, so the next test in the process does not inherit the
        // bank and account. GoogleTest calls TearDown even when the assertion in SetUp fails.
        TFormVirements::SetEntete({});
        TListeIntegrationQR::Finaliser();
    }

    // The list as pdftotext reads it.
    QString TextePDF(TQELMemTable* Table)
    {
        // Loads the table, exports the PDF, then has pdftotext read it. An empty result means that
        // the tool is absent or gave no text, and the callers then skip their checks.
        TGenererEditionVirements g;
        g.Charger(FParams.get(), {}, Table);
        // The variable sends the PDF to a chosen path, where it outlives the temporary folder.
        const QString pdf = qEnvironmentVariableIsSet("QEL_VIREMENTS_PDF")
            ? qEnvironmentVariable("QEL_VIREMENTS_PDF")
            : FDossier.filePath(QStringLiteral("virements.pdf"));
        // The export comes before the search for pdftotext, so it is exercised even on a machine
        // without the tool.
        g.IQRCharge()->QuickRep()->ExporterPDF(pdf);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            return {};
        // With -layout the cells of one printed row stay on one text line, which the row checks
        // need; the final dash sends the text to standard output.
        return QString::fromUtf8(
            qeltest::ExecuterCommande(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    }

    // Deleted with the fixture, along with the exports written into it. It is declared before
    // FParams and so outlives the parameters that hold its path.
    QTemporaryDir FDossier;
    std::unique_ptr<TParamsEdition> FParams;
};

TEST_F(VirementsListe, TotalEtNombreAvecLEnTete)
{
    const auto table = Table({{12, QStringLiteral("DUPONT"), QStringLiteral("Jérôme"), 15000000},
                              {14, QStringLiteral("MARTIN"), QStringLiteral("Zoé"), 20005000},
                              {15, QStringLiteral("NUÑEZ"), QStringLiteral("Ana"), 9800000}});
    const QString texte = TextePDF(table.get());
    if (texte.isEmpty())
        GTEST_SKIP() << "pdftotext absent";
    // Gives the first line that starts with the text, with the column gaps reduced to single
    // spaces. When no line matches, the empty string makes the comparison fail and show what was
    // expected.
    const auto ligne = [&texte](const QString& Debut) {
        for (const QString& l : texte.split(u'\n'))
            if (l.trimmed().startsWith(Debut))
                return l.simplified();
        return QString();
    };
    // 1 500,00 + 2 000,50 + 980,00 = 4 480,50.
    EXPECT_EQ(ligne(QStringLiteral("Total Virements")), QStringLiteral("Total Virements 4 480,50"));
    EXPECT_EQ(ligne(QStringLiteral("Nb de virements")), QStringLiteral("Nb de virements 3"));
    EXPECT_EQ(ligne(QStringLiteral("14")),
              QStringLiteral("14 MARTIN Zoé FR7630006000011234567890189 / BNPAFRPPXXX 2 000,50"));
    // Caption and value are searched as one string, so a value printed beside the wrong caption
    // fails.
    for (const QString& attendu :
         {QStringLiteral("Dossier DOS001"), QStringLiteral("Entreprise Boulangerie Martin"),
          QStringLiteral("Banque émettrice BANQUE POPULAIRE RIVES"),
          QStringLiteral("IBAN / BIC (Swift) FR1420041010050500013M02606 - PSSTFRPPPAR"),
          QStringLiteral("Format du Fichier FR_001.001.03"),
          QStringLiteral("Type de virement SEPA - FR (Pain 001.001.03)"), QStringLiteral("Date d'exécution 05/04/2024"),
          QStringLiteral("TABLEAU RECAPITULATIF")})
        EXPECT_TRUE(texte.simplified().contains(attendu)) << qPrintable(attendu) << "\n" << qPrintable(texte);
}

TEST_F(VirementsListe, TableVideImprimeZero)
{
    // The table has its columns but no row. The report must still print its page, the column heads
    // and a summary of zeros.
    const auto table = Table({});
    const QString texte = TextePDF(table.get());
    if (texte.isEmpty())
        GTEST_SKIP() << "pdftotext absent";
    EXPECT_TRUE(texte.simplified().contains(QStringLiteral("Total Virements 0,00"))) << qPrintable(texte);
    EXPECT_TRUE(texte.simplified().contains(QStringLiteral("Nb de virements 0")));
    // In the page header this caption is followed by the account, so only the column heads can
    // give the caption directly followed by "Montant".
    EXPECT_TRUE(texte.simplified().contains(QStringLiteral("IBAN / BIC (Swift) Montant")));
}

// Each line prints its amount to the cent; the total adds what is printed.
TEST(VirementsMontants, CentimesImprimesEtTotal)
{
    struct TCas
    {
        qint64 Brut;
        const char* Texte;
    };
    // Amounts are in ten-thousandths: 50 is half a cent and rounds up to 0,01, 49 falls to 0,00,
    // and -12345 is -1,2345 and prints -1,23. The thousands are parted by an ordinary space.
    for (const TCas& c : {TCas{50, "0,01"}, TCas{49, "0,00"}, TCas{12345678912, "1 234 567,89"},
                          TCas{10000000, "1 000,00"}, TCas{-12345, "-1,23"}})
        EXPECT_EQ(TFormVirements::TexteMontant(Currency::FromRaw(c.Brut)), QString::fromLatin1(c.Texte)) << c.Brut;

    TListeIntegrationQR::Initialiser();
    // This test has no fixture, so it ends the registry itself. The guard is declared before the
    // parameters, table and generator, so it runs after they are destroyed, and also when the test
    // leaves early.
    const auto fin = qScopeGuard([] { TListeIntegrationQR::Finaliser(); });
    TParamsEdition p(nullptr, nullptr, nullptr, TInfosEdition(),
                     TPeriode{EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)});
    // Three half cents: each line prints 0,01, so the total is 0,03.
    const auto table =
        Table({{1, QStringLiteral("A"), {}, 50}, {2, QStringLiteral("B"), {}, 50}, {3, QStringLiteral("C"), {}, 50}});
    TGenererEditionVirements g;
    g.Charger(&p, {}, table.get());
    // Rounding after the addition would give 150, that is 1.5 cents, and print 0,02. Rounding each
    // line first gives 3 x 100 = 300.
    EXPECT_EQ(g.IQRCharge()->Fiche().Total(), Currency::FromRaw(300));
    EXPECT_EQ(g.IQRCharge()->Fiche().Nombre(), 3);
}

TEST_F(VirementsListe, ExportCSVDuTableauDesVirements)
{
    // The format is set before Charger receives the parameters.
    FParams->SetFormat(TParamsEditionGen::fExportCSV);
    const auto table = Table({{12, QStringLiteral("DUPONT"), QStringLiteral("Jérôme"), 15000000},
                              {14, QStringLiteral("MARTIN"), QStringLiteral("Zoé"), 20005000}});
    TGenererEditionVirements g;
    g.Charger(FParams.get(), {}, table.get());
    const QString fichier = g.ExporterCSV();
    // The file name carries the dossier code and the month of the period, March 2024.
    EXPECT_EQ(QFileInfo(fichier).fileName(), QStringLiteral("Virements (DOS001 03.2024).csv"));
    const QList<QStringList> lignes = qeltest::LireCSVAvecPython(fichier);
    // One heading line and two transfers. It is an ASSERT because the checks below index the list.
    ASSERT_EQ(lignes.size(), 3);
    // The CSV has all eight columns of the table handed over, including bul_id and etab_id, which
    // the printed list leaves out.
    EXPECT_EQ(lignes[0],
              (QStringList{QStringLiteral("sal_id"), QStringLiteral("bul_id"), QStringLiteral("sal_nom"),
                           QStringLiteral("sal_prenom"), QStringLiteral("etab_id"), QStringLiteral("montant"),
                           QStringLiteral("sal_iban"), QStringLiteral("sal_bic")}));
    // The accented first name, read by another program, checks the encoding as well as the place
    // of the columns.
    EXPECT_EQ(lignes[2].value(2), QStringLiteral("MARTIN"));
    EXPECT_EQ(lignes[2].value(3), QStringLiteral("Zoé"));
}

// The list in the preview, light and dark, and its page.
TEST_F(VirementsListe, Captures)
{
    const auto table = Table({{12, QStringLiteral("DUPONT"), QStringLiteral("Jérôme"), 15000000},
                              {14, QStringLiteral("MARTIN"), QStringLiteral("Zoé"), 20005000},
                              {15, QStringLiteral("NUÑEZ"), QStringLiteral("Ana"), 9800000}});
    TGenererEditionVirements g;
    g.Charger(FParams.get(), {}, table.get());
    // The report belongs to the generator, so the reference is good only while g lives. Preparer
    // runs before the capture.
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    // The images go to the QEL_CAPTURES folder, or to the temporary one when the variable is not
    // set, where they vanish with the test.
    qeltest::CapturerRapport(r, qEnvironmentVariable("QEL_CAPTURES", FDossier.path()), QStringLiteral("virements"), 1);
}

} // namespace
