#pragma once
// Office documents for the tests, made by LibreOffice itself (a workbook
// from a CSV, a Word document from a text) with a profile of the test's own,
// and a scope in which LibreOffice is not on the PATH.

#include "reports/tests/OutilsPDF.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

namespace qeltest {

inline QString EcrireFichier(const QTemporaryDir& Dossier, const QString& Nom, const QByteArray& Octets)
{
    const QString chemin = Dossier.filePath(Nom);
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
    return chemin;
}

inline bool LibreOfficePresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// The sources converted by one run of LibreOffice with those filter options
// into the folder.
inline void FabriquerOffice(const QTemporaryDir& Dossier, const QStringList& Sources, const QStringList& Filtre)
{
    const Sortie s =
        Lancer(QStandardPaths::findExecutable(QStringLiteral("soffice")),
               QStringList{QStringLiteral("-env:UserInstallation=file://") + Dossier.filePath(QStringLiteral("profil")),
                           QStringLiteral("--headless"), QStringLiteral("--norestore")}
                   + Filtre + QStringList{QStringLiteral("--outdir"), Dossier.path()} + Sources);
    EXPECT_EQ(s.Code, 0) << s.Texte.toStdString();
}

// Nom.xlsx made from each (Nom, CSV) (comma-separated, UTF-8), in one run.
inline QStringList FabriquerClasseurs(const QTemporaryDir& Dossier,
                                      const QList<std::pair<QString, QByteArray>>& Classeurs)
{
    QStringList sources, classeurs;
    for (const auto& [nom, csv] : Classeurs) {
        sources << EcrireFichier(Dossier, nom + QStringLiteral(".csv"), csv);
        classeurs << Dossier.filePath(nom + QStringLiteral(".xlsx"));
    }
    FabriquerOffice(
        Dossier, sources,
        {QStringLiteral("--infilter=CSV:44,34,76"), QStringLiteral("--convert-to"), QStringLiteral("xlsx")});
    return classeurs;
}

inline QString FabriquerClasseur(const QTemporaryDir& Dossier, const QString& Nom, const QByteArray& Csv)
{
    return FabriquerClasseurs(Dossier, {{Nom, Csv}}).value(0);
}

// Nom.docx made from that text.
inline QString FabriquerDocumentWord(const QTemporaryDir& Dossier, const QString& Nom, const QByteArray& Texte)
{
    FabriquerOffice(Dossier, {EcrireFichier(Dossier, Nom + QStringLiteral(".txt"), Texte)},
                    {QStringLiteral("--convert-to"), QStringLiteral("docx")});
    return Dossier.filePath(Nom + QStringLiteral(".docx"));
}

// The PATH holds only an empty folder while it lives.
class SansLibreOffice
{
public:
    SansLibreOffice() : FPath(qgetenv("PATH")) { qputenv("PATH", FVide.path().toUtf8()); }
    ~SansLibreOffice() { qputenv("PATH", FPath); }
    SansLibreOffice(const SansLibreOffice&) = delete;
    SansLibreOffice& operator=(const SansLibreOffice&) = delete;

private:
    QByteArray FPath;
    QTemporaryDir FVide;
};

} // namespace qeltest
