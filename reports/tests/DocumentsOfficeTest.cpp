// Pictures of Office documents through LibreOffice (label office): a
// workbook and a Word document that LibreOffice itself makes from a CSV and
// a text written here give pictures with ink on them, their intermediate
// PDF holds the text (pdftotext), the Word margins are the document's own
// (read by python3's zipfile and xml), and without soffice on the PATH the
// error names LibreOffice. Skipped where LibreOffice is not installed.
#include "reports/engine/DocumentsOffice.h"

#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/tests/OutilsOffice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qeltest::Lancer;

int PixelsEncres(const QImage& Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++n;
    return n;
}

TEST(OfficeLibreOffice, ClasseurEtDocumentWordEnImages)
{
    if (!qeltest::LibreOfficePresent())
        GTEST_SKIP() << "LibreOffice absent";
    QTemporaryDir dossier;
    const QString xlsx = qeltest::FabriquerClasseur(
        dossier, QStringLiteral("masse"), "Matricule,Nom,Brut\nS001,Martin,2450\nS002,Bernard,3120\nS003,Durand,1980\n");
    const QString docx = qeltest::FabriquerDocumentWord(dossier, QStringLiteral("lettre"),
                                                        "Objet : attestation employeur\n\nNous certifions que Madame "
                                                        "Durand fait partie du personnel.\n");
    const QString txt = dossier.filePath(QStringLiteral("lettre.txt"));
    ASSERT_TRUE(QFile::exists(xlsx));
    ASSERT_TRUE(QFile::exists(docx));

    // The workbook: the used range only is smaller than the page, both inked.
    QImage recu;
    const QImage plage = FeuilleExcelEnImage(xlsx, true, &recu);
    const QImage feuille = FeuilleExcelEnImage(xlsx, false);
    EXPECT_EQ(recu, plage);
    EXPECT_GT(PixelsEncres(plage), 200);
    EXPECT_LT(plage.width(), feuille.width());
    EXPECT_LT(plage.height(), feuille.height());
    const QString pdfClasseur = TConversionOffice::PDF(xlsx);
    const QString texteClasseur = qeltest::PagesTexte(pdfClasseur).join(u'\n');
    EXPECT_TRUE(texteClasseur.contains(QStringLiteral("Bernard"))) << texteClasseur.toStdString();
    EXPECT_TRUE(texteClasseur.contains(QStringLiteral("3120")));

    // The Word document: an A4 page at 96 dpi with ink, its text in the PDF.
    const QImage page = WordEnBitmap(docx);
    EXPECT_NEAR(page.width(), 794, 2);
    EXPECT_NEAR(page.height(), 1123, 2);
    EXPECT_GT(PixelsEncres(page), 200);
    EXPECT_EQ(OleEnBitmap(docx), page);
    const QString texteWord = qeltest::PagesTexte(TConversionOffice::PDF(docx)).join(u'\n');
    EXPECT_TRUE(texteWord.contains(QStringLiteral("attestation employeur"))) << texteWord.toStdString();

    // Converted once: the same PDF while the document is unchanged.
    EXPECT_EQ(TConversionOffice::PDF(docx), TConversionOffice::PDF(docx));
    EXPECT_NE(TConversionOffice::PDF(docx), pdfClasseur);

    // The margins as the .docx states them, read by python3.
    const qeltest::Sortie marges = Lancer(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile, xml.etree.ElementTree as E\n"
                        "w = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                        "d = E.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))\n"
                        "m = next(d.iter(w + 'pgMar'))\n"
                        "print(' '.join(str(round(abs(int(m.get(w + k))) / 20 * 96 / 72))"
                        " for k in ('left', 'right', 'top', 'bottom')))\n"),
         docx});
    ASSERT_EQ(marges.Code, 0) << marges.Texte.toStdString();
    TMargesWord m;
    LireMargesWord(docx, 96, m);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(m.Gauche).arg(m.Droite).arg(m.Haut).arg(m.Bas),
              QString::fromUtf8(marges.Texte).trimmed());
    EXPECT_GT(m.Gauche, 0);
    // Not a .docx: no margins.
    LireMargesWord(txt, 96, m);
    EXPECT_EQ(m.Gauche + m.Droite + m.Haut + m.Bas, 0);
}

TEST(OfficeLibreOffice, SansLibreOfficeLErreurLeNomme)
{
    QTemporaryDir dossier;
    const QString doc = qeltest::EcrireFichier(dossier, QStringLiteral("note.odt"), "pas vraiment un document");
    const qeltest::SansLibreOffice sansLibreOffice;
    try {
        WordEnBitmap(doc);
        ADD_FAILURE() << "pas d'erreur";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Erreur du moteur d'impression (LibreOffice (soffice) est introuvable : impossible "
                                 "de convertir \"%1\") !")
                      .arg(doc));
    }
    EXPECT_THROW(OleEnBitmap(dossier.filePath(QStringLiteral("absent.docx"))), EMoteurImpression);
}

} // namespace
