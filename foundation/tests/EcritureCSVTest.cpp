/*
 * Checks the CSV writer from the outside: files are written to a temporary folder, then read back
 * by Python and, for the Windows-1252 ones, by iconv, so both tools must be installed. Other tests
 * compare the exact text and bytes, and look at what a failed or repeated write leaves on disk.
 */
#include "foundation/files/EcritureCSV.h"

#include "foundation/runtime/Exception.h"
#include "testsupport/OutilsProcessus.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qeltest::ExecuterCommande;
using qeltest::LireCSVAvecPython;

namespace {

struct CasCSV
{
    // Nom labels the case in a failure, and Codage is the encoding that Ecrire must choose and
    // return for Lignes.
    const char* Nom;
    QList<QStringList> Lignes;
    TCodageCSV Codage;
};

TEST(EcritureCSV, PythonReadsBackEveryCellInItsColumn)
{
    // One character that 1252 cannot hold moves the whole file to UTF-8 with a BOM: ő does so,
    // even though é alone would not.
    const CasCSV cas[] = {
        {"plain",
         {{"ETAB_MATRICULE", "SAL_MATRICULE", "2000_LB_R_MT_3"}, {"E01", "0042", "1 234,56"}},
         TCodageCSV::Windows1252},
        {"separator, quote and line breaks",
         {{"A", "B", "C", "D"}, {"x;y", "il a dit \"oui\"", "ligne 1\r\nligne 2", "fin\n"}, {"\"", ";", "", "z"}},
         TCodageCSV::Windows1252},
        {"French and 1252-only characters",
         {{u"Période"_qs, u"Libellé"_qs}, {u"Août €"_qs, u"Œuvre « ok » — ’"_qs}},
         TCodageCSV::Windows1252},
        {"a character 1252 lacks", {{"NOM"}, {u"Erdős"_qs}, {u"é"_qs}}, TCodageCSV::Utf8AvecBOM},
        {"a C1 control", {{"X"}, {u"a\u0081b"_qs}}, TCodageCSV::Utf8AvecBOM},
        {"empty cells", {{"", ""}, {"", "a"}}, TCodageCSV::Windows1252},
    };
    QTemporaryDir dossier;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString fichier = dossier.filePath(QStringLiteral("export.csv"));
        EXPECT_EQ(TEcritureCSV::Ecrire(fichier, c.Lignes), c.Codage);
        EXPECT_EQ(LireCSVAvecPython(fichier), c.Lignes);
        if (c.Codage == TCodageCSV::Windows1252) {
            // iconv takes the bytes as clean Windows-1252.
            EXPECT_NO_THROW(ExecuterCommande(QStringLiteral("iconv"),
                                             {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"),
                                              QStringLiteral("-t"), QStringLiteral("UTF-8"), fichier}));
        }
    }
}

TEST(EcritureCSV, LinesEndWithCrLfAndOnlyRiskyCellsAreQuoted)
{
    // The separator is the semicolon, so "1,5" needs no quotes. Ligne adds no line break, while
    // Contenu ends each line with one, the last included.
    EXPECT_EQ(TEcritureCSV::Ligne({"a", "b;c", "d\"e", ""}), QStringLiteral("a;\"b;c\";\"d\"\"e\";"));
    EXPECT_EQ(TEcritureCSV::Contenu({{"a", "b"}, {"1,5", "x y"}}), QByteArray("a;b\r\n1,5;x y\r\n"));
}

TEST(EcritureCSV, AFailureLeavesNoFileAndSaysWhich)
{
    QTemporaryDir dossier;
    // The folder "absent" does not exist and Ecrire does not create it, which makes the write
    // fail.
    const QString fichier = dossier.filePath(QStringLiteral("absent/export.csv"));
    try {
        TEcritureCSV::Ecrire(fichier, {{"a"}});
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible d'écrire le fichier \"") + fichier))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(fichier));
    // An existing file is replaced whole.
    const QString existant = dossier.filePath(QStringLiteral("e.csv"));
    TEcritureCSV::Ecrire(existant, {{"long contenu", "ancien"}, {"x"}});
    // The second content is shorter, so any remains of the first would show after it.
    TEcritureCSV::Ecrire(existant, {{"n"}});
    QFile f(existant);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("n\r\n"));
    // Hidden files are counted too, so a leftover working file would make this more than 1.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
