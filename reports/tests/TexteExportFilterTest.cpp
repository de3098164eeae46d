// The text export filter's reading order, cells and bytes.
#include "reports/quickrep/TexteExportFilter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TTexte
{
    double X;
    double Y;
    const char* Texte;
};

// One case of the table: the texts of each page in drawing order and the exact bytes the file must
// then hold, separators and line ends included.
struct TCas
{
    const char* Nom;
    // Each page's texts, in the order they are drawn.
    std::vector<std::vector<TTexte>> Pages;
    QByteArray Attendu;
};

// Drives the filter in its calling order, Start, then NewPage, TextOut and EndPage for each page,
// then Finish, and reads the file back. A file that can't be opened gives "<absent>", so that it
// can't be taken for the empty file the case without pages expects.
QByteArray Exporter(const QString& Fichier, const std::vector<std::vector<TTexte>>& Pages)
{
    TTexteExportFilter filtre(Fichier);
    filtre.Start();
    for (const auto& page : Pages) {
        filtre.NewPage();
        for (const TTexte& t : page)
            filtre.TextOut(t.X, t.Y, QString::fromUtf8(t.Texte));
        filtre.EndPage();
    }
    filtre.Finish();
    QFile f(Fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

TEST(TexteExportFilter, LignesEtCellules)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // In the first case Y 104 and Y 100 differ by 4, so both texts share a line, and "a" at X 10
    // comes before "b" at X 50 though drawn after it. In the second the gap is exactly 6, which
    // starts a new line.
    const TCas cas[] = {
        {"moins de 6 d'écart : une ligne, de gauche à droite", {{{50, 100, "b"}, {10, 104, "a"}}}, "\"a\";\"b\";\r\n"},
        {"6 d'écart : une nouvelle ligne", {{{10, 100, "a"}, {5, 106, "b"}}}, "\"a\";\r\n\"b\";\r\n"},
        {"de haut en bas quel que soit l'ordre de dessin",
         {{{10, 300, "c"}, {10, 100, "a"}, {10, 200, "b"}}},
         "\"a\";\r\n\"b\";\r\n\"c\";\r\n"},
        {"une page sans texte finit par un saut de ligne", {{}}, "\r\n"},
        {"chaque page finit sa dernière ligne", {{{0, 0, "p1"}}, {}, {{0, 0, "p3"}}}, "\"p1\";\r\n\r\n\"p3\";\r\n"},
        {"point-virgule, espace insécable et ÿ deviennent des blancs",
         {{{0, 0, "a;b"}, {40, 0, "c\u00a0d\u00ffe"}}},
         "\"a b\";\"c d e\";\r\n"},
        {"code page 1252",
         {{{0, 0, "Début €"}, {50, 0, "日"}}},
         "\"D\xe9"
         "but \x80\";\"?\";\r\n"},
        {"aucune page, aucun octet", {}, ""},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The cases share one path, so each export must replace the bytes of the one before; the
        // last case, without pages, expects an empty file.
        EXPECT_EQ(Exporter(dossier.filePath(QStringLiteral("export.csv")), c.Pages), c.Attendu);
    }
}

TEST(TexteExportFilter, UnDossierAbsentEstUneErreurFrancaise)
{
    QTemporaryDir dossier;
    TTexteExportFilter filtre(dossier.filePath(QStringLiteral("absent/export.csv")));
    try {
        // The folder "absent" is never made, so Start itself must fail, before any page.
        filtre.Start();
        ADD_FAILURE() << "créé";
    } catch (const EExportTexte& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible de créer le fichier")))
            << e.Message().toStdString();
    }
}

} // namespace
