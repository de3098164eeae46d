/*
 * Checks the helpers that move the rows of a memory table to and from other forms: a CSV file, a
 * list of text records, and a keyed search. TableExemple fills one small table with awkward
 * values, which the first two tests share. The CSV is read back twice, by Python's csv module and
 * by the program's own loader, so that a mistake made alike in writing and reading would still
 * show. The last test needs no table, as it only checks how mismatched index arguments are
 * refused.
 */
#include "data/bdd/UtilsDiversBdd.h"

#include "foundation/runtime/Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fields have to be defined before Open, and rows can be appended only after it. The IDs are
// added in the order 3, 1, 2, so insertion order differs from key order.
TQELMemTable* TableExemple(TQELMemTable& t)
{
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NOM", ftString, 40);
    t.FieldDefs().Add("MONTANT", ftFloat);
    t.FieldDefs().Add("LE", ftDateTime);
    t.Open();
    // This text holds the delimiter, quotes and a line break, so it survives a CSV file only if
    // the cell is quoted and its inner quotes are doubled.
    t.AppendRecord({3, QStringLiteral("Dupont; \"Jean\"\r\nsuite"), 1234.5,
                    VariantDepuisDateHeure(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 0))});
    t.AppendRecord({1, QStringLiteral("Élise"), -0.25, QVariant()});
    t.AppendRecord({2, QString(), QVariant(), QVariant()});
    return &t;
}

// Python's csv module reads what the program writes for Excel (a UTF-8 file
// with its byte-order mark).
TEST(UtilsDiversBdd, CsvReadByPythonGivesTheSameCells)
{
    TQELMemTable t;
    TableExemple(t);
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("export.csv"));
    SauverMemTableCSV(&t, fichier);

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
                  fichier});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray lignes = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // Two lines come before the data, the field names at index 0 and one more at index 1, so three
    // records give five lines and the first record is at index 2.
    ASSERT_EQ(lignes.size(), 2 + t.RecordCount());
    EXPECT_EQ(lignes[0].toArray().toVariantList(), QVariantList({"ID", "NOM", "MONTANT", "LE"}));
    int ligne = 2;
    for (t.First(); !t.Eof(); t.Next(), ++ligne) {
        const QJsonArray cellules = lignes[ligne].toArray();
        ASSERT_EQ(cellules.size(), t.FieldCount()) << ligne;
        for (int i = 0; i < t.FieldCount(); ++i)
            EXPECT_EQ(cellules[i].toString(), t.Fields(i)->AsString()) << ligne << ' ' << i;
    }

    // And the program reads it back.
    const std::unique_ptr<TQELMemTable> lue = ChargerMemTableCSV(fichier);
    // The line break inside the first name must not split its record, which would give more than
    // three.
    ASSERT_EQ(lue->RecordCount(), 3);
    lue->First();
    EXPECT_EQ(lue->FieldByName("NOM")->AsString(), QStringLiteral("Dupont; \"Jean\"\r\nsuite"));
}

TEST(UtilsDiversBdd, RowsBecomeRecordsOfTextsAndAreSearched)
{
    TQELMemTable t;
    TableExemple(t);
    t.AddIndex(QStringLiteral("PAR_ID"), QStringLiteral("ID"), 0);
    TListeEnregistrement liste;
    TransfererDataSetMem(&t, liste);
    ASSERT_EQ(liste.Count(), 3);
    // Record 1 is the second row added. Numbers become text with a decimal comma, and the null
    // date becomes an empty text.
    EXPECT_EQ(liste.LElements(1), QStringList({"1", "Élise", "-0,25", ""}));
    EXPECT_EQ(RechercherEnregistrement(liste, 1, QStringLiteral("Élise"), false, false), 1);

    // Selecting the index and then clearing it leaves the table without an active one. ChercherCle
    // must find the key through PAR_ID and then put the empty index name back.
    t.SetIndexName(QStringLiteral("PAR_ID"));
    t.SetIndexName(QString());
    EXPECT_TRUE(ChercherCle(&t, QStringLiteral("PAR_ID"), {2}));
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(t.IndexName(), QString());
    EXPECT_FALSE(ChercherCle(&t, QStringLiteral("PAR_ID"), {9}));
}

TEST(UtilsDiversBdd, IndexArraysOfDifferentLengthsAreRefusedFirst)
{
    try {
        // The first argument is null, so the lengths have to be compared before it is used. Here
        // the lists have 2, 1 and 2 items; in the second call they have 1, 1 and 2, which passes
        // the first comparison and fails on the options.
        ChargerMemTableRequeteIndexee(nullptr, QStringLiteral("sELECT 1"), 0, {"A", "B"}, {"X"}, {0, 0}, QString());
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Le nombre d'index diffère du nombre de champs index !"));
    }
    try {
        ChargerMemTableRequeteIndexee(nullptr, QStringLiteral("sELECT 1"), 0, {"A"}, {"X"}, {0, 0}, QString());
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Le nombre d'index diffère du nombre d'options d'index !"));
    }
}

} // namespace
