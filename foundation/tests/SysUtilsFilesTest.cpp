/*
 * Checks the file name helpers on both slash styles. The splitting and extension tests work on
 * text alone and touch no disk. The existence test builds a real folder and file, then asks for
 * them with backslashes.
 */
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A full name and the four pieces expected from it. Chemin keeps the final separator, while
// Dossier drops it except where it marks a root.
struct CasNom
{
    QString Nom;
    QString Chemin;
    QString Dossier;
    QString Fichier;
    QString Extension;
};

TEST(SysUtilsFiles, SplitsWindowsAndNativeNames)
{
    // The last separator of either kind ends the folder part, and the extension runs from the last
    // dot after it. So the dot in dossier.v2 gives no extension, and export.tar.gz gives only .gz.
    const CasNom cas[] = {
        {"C:\\Paie\\Bulletin.pdf", "C:\\Paie\\", "C:\\Paie", "Bulletin.pdf", ".pdf"},
        {"/tmp/qel/export.tar.gz", "/tmp/qel/", "/tmp/qel", "export.tar.gz", ".gz"},
        {"\\\\srv\\partage\\f", "\\\\srv\\partage\\", "\\\\srv\\partage", "f", ""},
        {"C:\\fichier", "C:\\", "C:\\", "fichier", ""},
        {"C:fichier.txt", "C:", "C:", "fichier.txt", ".txt"},
        {"\\racine.txt", "\\", "\\", "racine.txt", ".txt"},
        {"D:\\dossier.v2\\sans_extension", "D:\\dossier.v2\\", "D:\\dossier.v2", "sans_extension", ""},
        {"mixte/dossier\\nom.", "mixte/dossier\\", "mixte/dossier", "nom.", "."},
        {"seul", "", "", "seul", ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom.toStdString());
        EXPECT_EQ(ExtractFilePath(c.Nom), c.Chemin);
        EXPECT_EQ(ExtractFileDir(c.Nom), c.Dossier);
        EXPECT_EQ(ExtractFileName(c.Nom), c.Fichier);
        EXPECT_EQ(ExtractFileExt(c.Nom), c.Extension);
    }
}

TEST(SysUtilsFiles, ChangesExtensionAndTrailingSeparator)
{
    EXPECT_EQ(ChangeFileExt("C:\\a.b\\c.txt", ".csv"), "C:\\a.b\\c.csv");
    EXPECT_EQ(ChangeFileExt("C:\\a.b\\c", ".csv"), "C:\\a.b\\c.csv");
    EXPECT_EQ(ChangeFileExt("c.tar.gz", ""), "c.tar");
    // The separator added is a forward slash even on a Windows path, but an existing trailing
    // backslash already counts and nothing is added.
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\x"), "C:\\x/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/x/"), "/tmp/x");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\x\\"), "C:\\x");
}

TEST(SysUtilsFiles, ExistenceAcceptsBackslashes)
{
    QTemporaryDir dir;
    // Stops here if the temporary folder could not be created, since the later checks need it.
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("sous");
    QFile f(dir.filePath("sous/f.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The name mixes the native path with backslashes, which some systems treat as ordinary
    // characters, so the helpers must convert them before looking on disk.
    const QString windows = dir.path() + "\\sous\\f.txt";
    EXPECT_TRUE(FileExists(windows));
    EXPECT_FALSE(FileExists(dir.path() + "\\sous"));
    EXPECT_TRUE(DirectoryExists(dir.path() + "\\sous\\"));
    // Each helper accepts only its own kind: a file is not a directory, and the folder above is
    // not a file.
    EXPECT_FALSE(DirectoryExists(windows));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(dir.path() + "\\sous\\absent.txt"));
}

} // namespace
