// Report generators: a fixed-layout edition of the tests' own over rows it
// is given, exported as CSV (read back by Python's csv module) and queued on
// the preview; the generic form's refusals.
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/FormQRBase.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/preview/Previsualisation.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "testsupport/OutilsProcessus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Def = TFormQRBaseEdition::TDefChamp;

// The fixture and the tests fill this holder, and TFormEssaiCSV::Charger reads it when a generator
// is loaded. Rows and columns must therefore be in place before TGenererEssaiCSV::Charger is
// called.
struct TContenuEssai
{
    std::vector<Def> Colonnes;
    std::vector<QVariantList> Lignes;
};
// One instance, built at the first call and handed out by reference, so a change made in a test is
// what the form later reads.
TContenuEssai& Contenu()
{
    static TContenuEssai contenu;
    return contenu;
}

class TFormEssaiCSV : public TFormQRBase
{
public:
    static QString GetNom() { return QStringLiteral("journal d'essai"); }
    void Charger() override
    {
        // The structure comes first because AppendRecord gives its values by position: each row
        // lists them in the order of Colonnes, here NOM, MONTANT, CTT_ID.
        ChargerStructure(Contenu().Colonnes);
        for (const QVariantList& l : Contenu().Lignes)
            KbmMemTable().AppendRecord(l);
    }
};

class TIQREssaiCSV : public TIntegQRBase<TFormEssaiCSV>
{
public:
    // This name identifies the report in the preview: the queue test finds it as "*TIQREssaiCSV"
    // in the list of states and without the star through TrouverIQR.
    QString ClassName() const override { return QStringLiteral("TIQREssaiCSV"); }
};

class TGenererEssaiCSV : public TGenererEditionQRBase<TFormEssaiCSV, TIQREssaiCSV>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("ESSAI"); }
};

// The preview's statics are up (printers, page recorders).
class GenererEditionCSV : public qeltest::EssaiMoteurVEQ
{
protected:
    void SetUp() override
    {
        EssaiMoteurVEQ::SetUp();
        TListeIntegrationQR::Initialiser();
        // Assigning the whole holder also empties the rows left by an earlier test. CTT_ID has an
        // empty label and its last flag set, which makes it the hidden column that has to fall
        // back on its field name.
        Contenu() = {{{QStringLiteral("NOM"), ftString, 50, false, QStringLiteral("Nom"), {}, false},
                      {QStringLiteral("MONTANT"), ftFloat, 0, false, QStringLiteral("Montant"), {}, false},
                      {QStringLiteral("CTT_ID"), ftInteger, 0, false, QString(), {}, true}},
                     {}};
        // Exports land in the test's own folder, where the file name test looks for them.
        Params.SetCheminExport(Dossier.path());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the report list goes before the base fixture it
        // was started on.
        TListeIntegrationQR::Finaliser();
        EssaiMoteurVEQ::TearDown();
    }

    QString Exporter()
    {
        // A new generator for each call, so the export reflects Contenu() and Params as they stand
        // now. The result is the path of the file written.
        TGenererEssaiCSV g;
        g.Charger(&Params, {}, nullptr);
        return g.ExporterCSV();
    }

    static TInfosEdition Infos()
    {
        // "D1" shows up in the exported file names, and the two long names form the label "Cabinet
        // Un - Dossier Un" in the preview.
        TInfosEdition infos;
        infos.Cabinet.RaisonSociale = QStringLiteral("Cabinet Un");
        infos.Dossier = {QStringLiteral("D1"), QStringLiteral("Dossier Un")};
        return infos;
    }

    // Google Test builds a new fixture for each test, so a period changed in one test does not
    // reach the next, which starts again from March 2025.
    TParamsEdition Params{nullptr, nullptr, nullptr, Infos(), {EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)}};
};

TEST_F(GenererEditionCSV, CellsAsPythonReadsThem)
{
    struct Cas
    {
        const char* Nom;
        std::vector<QVariantList> Lignes;
        QList<QStringList> Attendu;
    };
    // Hidden columns are exported, an empty label gives the field name,
    // numbers are not formatted, a null is an empty cell.
    const QStringList entete{QStringLiteral("Nom"), QStringLiteral("Montant"), QStringLiteral("CTT_ID")};
    // 1234.5 is expected as "1234,5", with a decimal comma but without the grouping and two
    // decimals of the display format, and 1.0 as plain "1".
    const Cas cas[] = {
        {"no record: the header alone", {}, {entete}},
        {"plain rows",
         {{QStringLiteral("Dupont"), 1234.5, 7}, {QStringLiteral("Élodie"), QVariant(), 8}},
         {entete, {"Dupont", "1234,5", "7"}, {QStringLiteral("Élodie"), QString(), QStringLiteral("8")}}},
        {"a separator, a quote and a line break stay in one cell",
         {{QStringLiteral("a;b\"c\r\nsuite"), 1.0, 9}},
         {entete, {"a;b\"c\r\nsuite", "1", "9"}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Just the rows change from case to case; the columns set in SetUp stay.
        Contenu().Lignes = c.Lignes;
        const QString fichier = Exporter();
        EXPECT_EQ(qeltest::LireCSVAvecPython(fichier), c.Attendu);
        QFile f(fichier);
        // Without this stop, the check below would pass on a file that failed to open, since peek
        // would return nothing.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.peek(3).startsWith("\xEF\xBB\xBF")) << "Windows-1252, sans marque";
        f.close();
        // The cases share one edition and one period, hence one file name. Left in place, this
        // file would push the next export to the "_1" name.
        QFile::remove(fichier);
    }
}

TEST_F(GenererEditionCSV, FileNamesFromTheEditionAndThePeriod)
{
    struct Cas
    {
        const char* Nom;
        TPeriode Periode;
        const char* Fichier;
    };
    // The period is shortened as far as it can be: a single month gives "03.2025", two months of
    // one year share the year as in "01-03.2025", and two years are both written out,
    // "11.2024-02.2025".
    const Cas cas[] = {
        {"one month", {EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)}, "Journal d'essai (D1 03.2025).csv"},
        {"within a year", {EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31)}, "Journal d'essai (D1 01-03.2025).csv"},
        {"across years",
         {EncodeDate(2024, 11, 1), EncodeDate(2025, 2, 28)},
         "Journal d'essai (D1 11.2024-02.2025).csv"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Params.SetPeriodeDeb(c.Periode.Deb);
        Params.SetPeriodeFin(c.Periode.Fin);
        const QString attendu = QDir(Dossier.path()).filePath(QString::fromUtf8(c.Fichier));
        // The three periods give three different names, so no earlier case has taken this one and
        // the first export gets it without a suffix.
        EXPECT_EQ(Exporter(), attendu);
        // A second export leaves the first file and takes "_1".
        EXPECT_EQ(
            Exporter(),
            QDir(Dossier.path())
                .filePath(QString::fromUtf8(c.Fichier).replace(QStringLiteral(".csv"), QStringLiteral("_1.csv"))));
        EXPECT_TRUE(QFileInfo::exists(attendu));
    }
    // A "/" in an edition's name would name a folder.
    EXPECT_EQ(TGenererEditionGen::ConstruireNomFicExport(QStringLiteral("/e"), QStringLiteral("exo ZRR/ZRD"),
                                                         QStringLiteral("D1 03.2025")),
              QStringLiteral("/e/Exo ZRRZRD (D1 03.2025).csv"));
}

TEST_F(GenererEditionCSV, QueuedOnThePreviewUnderItsRegistration)
{
    // Set before Charger, which is when the form copies the rows into its table.
    Contenu().Lignes = {{QStringLiteral("Dupont"), 1234.5, 7}};
    TGenererEssaiCSV g;
    g.Charger(&Params, {}, nullptr);
    TPrevisualisationGenerique prev;
    g.AjouterEditionDansPrevisu(prev);
    EXPECT_EQ(prev.ListeEtats(), QStringList({"*TIQREssaiCSV"}));
    // The registration list keeps ownership out of the test's hands: the pointer is looked up,
    // checked for null and used, not deleted here.
    TIntegrationQR* iqr = TListeIntegrationQR::Instance().TrouverIQR(QStringLiteral("TIQREssaiCSV"));
    ASSERT_NE(iqr, nullptr);
    EXPECT_EQ(iqr->Libelle(), QStringLiteral("Cabinet Un - Dossier Un"));
    // The report prints the edition's name and the float's display format.
    iqr->Executer();
    EXPECT_EQ(iqr->QuickRep()->Titre(), QStringLiteral("journal d'essai"));
    EXPECT_GE(iqr->QuickRep()->NbPages(), 1);
    // The report has run over this data set, so First() puts the cursor back on the Dupont row
    // before its fields are read.
    TDataSet* donnees = g.SourceDonnees();
    donnees->First();
    EXPECT_EQ(donnees->FieldByName(QStringLiteral("MONTANT"))->DisplayText(), QStringLiteral("1 234,50"));
    EXPECT_FALSE(donnees->FieldByName(QStringLiteral("CTT_ID"))->Visible());
}

TEST_F(GenererEditionCSV, ParametersOfTheOtherFamilyLoadNothing)
{
    // Same identity and period as Params; the class of the parameters is the one thing that
    // differs.
    TParamsEditionCp cp(nullptr, nullptr, nullptr, Infos(), {EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)});
    TGenererEssaiCSV g;
    g.Charger(&cp, {}, nullptr);
    // Charger does not throw on the wrong family, it registers nothing. The refusal comes later,
    // when the export or the preview asks for the edition.
    EXPECT_EQ(TListeIntegrationQR::Instance().Count(), 0);
    EXPECT_THROW(g.ExporterCSV(), EQELException);
    TPrevisualisationGenerique prev;
    EXPECT_THROW(g.AjouterEditionDansPrevisu(prev), EQELException);
}

TEST(FormQRBase, TheGenericFormAsksToBeOverridden)
{
    TFormQRBaseEdition fiche;
    // Each call is paired with the function name its exception must carry. GetNom is static, so
    // its lambda needs no capture.
    for (const auto& [methode, appel] : std::vector<std::pair<QString, std::function<void()>>>{
             {QStringLiteral("TFormQRBaseGen.Charger()"), [&] { fiche.Charger(); }},
             {QStringLiteral("TFormQRBaseGen.GetKbmMemTable()"), [&] { fiche.GetKbmMemTable(); }},
             {QStringLiteral("TFormQRBaseGen.GetNom()"), [] { TFormQRBaseEdition::GetNom(); }}}) {
        SCOPED_TRACE(methode.toStdString());
        try {
            appel();
            // Reached when the call returns normally; without it, a method that stopped throwing
            // would go unnoticed.
            ADD_FAILURE() << "aucune exception";
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Fonction(), methode);
            EXPECT_EQ(e.Details(), TFormQRBaseEdition::MessageASurcharger);
        }
    }
}

} // namespace
