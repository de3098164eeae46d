// Pictures of Office documents through LibreOffice (label office): a
// workbook and a Word document that LibreOffice itself makes from a CSV and
// a text written here give pictures with ink on them, their intermediate
// PDF holds the text (pdftotext), the Word margins are the document's own
// (read by python3's zipfile and xml), and without soffice on the PATH the
// error names LibreOffice. Skipped where LibreOffice is not installed. With a
// stand-in for LibreOffice: a conversion cancelled or out of time ends the
// launcher's whole process group, and the kept conversions stay bounded.
#include "reports/engine/DocumentsOffice.h"

#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/tests/OutilsOffice.h"
#include "foundation/log/QelAttente.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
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

// A stand-in for LibreOffice first on the PATH: a launcher that starts a
// process of its own, as soffice starts the office. "dormir": that process
// sleeps (its pid written to QEL_ESSAI_PID) and the launcher waits for it;
// "convertir": a PDF of QEL_ESSAI_TAILLE bytes is written where asked.
class OfficeConvertisseurEssai : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(Dossier.path()).mkpath(QStringLiteral("bin"));
        const QString chemin =
            qeltest::EcrireFichier(Dossier, QStringLiteral("bin/soffice"),
                                   "#!/bin/sh\n"
                                   "sortie=\n"
                                   "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && sortie=$2; shift; done\n"
                                   "nom=$(basename \"$1\"); nom=${nom%.*}\n"
                                   "if [ \"$QEL_ESSAI_SOFFICE\" = dormir ]; then\n"
                                   "  sleep 300 &\n"
                                   "  echo $! > \"$QEL_ESSAI_PID\"\n"
                                   "  wait\n"
                                   "else\n"
                                   "  head -c \"$QEL_ESSAI_TAILLE\" /dev/zero > \"$sortie/$nom.pdf\"\n"
                                   "fi\n");
        QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        FPath = qgetenv("PATH");
        qputenv("PATH", Dossier.filePath(QStringLiteral("bin")).toUtf8() + ':' + FPath);
        qputenv("QEL_ESSAI_PID", Dossier.filePath(QStringLiteral("pid")).toUtf8());
        QelAttente::EnregistrerImplementation(&Attente);
    }
    void TearDown() override
    {
        QelAttente::EnregistrerImplementation(nullptr);
        TConversionOffice::SetDelai(120000);
        TConversionOffice::SetTailleMaxCache(256LL * 1024 * 1024);
        qputenv("PATH", FPath);
        for (const char* v : {"QEL_ESSAI_SOFFICE", "QEL_ESSAI_PID", "QEL_ESSAI_TAILLE"})
            qunsetenv(v);
    }

    // The office process the stand-in started, once it has started.
    qint64 PidOffice() const
    {
        QFile f(Dossier.filePath(QStringLiteral("pid")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    }
    // Gone, or ended and waiting for its parent to reap it.
    static bool Termine(qint64 Pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray texte = stat.readAll();
        return texte.mid(texte.lastIndexOf(')') + 2, 1) == "Z";
    }
    static bool TermineAvant(qint64 Pid, int Ms)
    {
        const QDeadlineTimer fin(Ms);
        while (!Termine(Pid) && !fin.hasExpired())
            QThread::msleep(10);
        return Termine(Pid);
    }

    // The wait window as the tests drive it: the task runs at once; the
    // cancel button reads as pressed once Annuler says so.
    class TAttenteEssai : public IQelAttente, public IProgressionAttente
    {
    public:
        void Executer(const TOptionsAttente& O, const TTraitementAttente& Traitement) override
        {
            Options = O;
            ++NbFenetres;
            Traitement(*this);
        }
        void SetTexte(const QString&) override { }
        void SetValeurMax(int) override { }
        void SetPosition(int P) override
        {
            FPosition = P;
            ++NbRafraichissements;
        }
        int Position() const override { return FPosition; }
        bool ValeurBoutonAnnuler() const override { return Annuler && Annuler(); }

        std::function<bool()> Annuler;
        TOptionsAttente Options;
        int NbFenetres = 0;
        int NbRafraichissements = 0;

    private:
        int FPosition = 0;
    };

    QTemporaryDir Dossier;
    TAttenteEssai Attente;
    QByteArray FPath;
};

TEST_F(OfficeConvertisseurEssai, AnnulerArreteLeLanceurEtLeProcessusQuIlADemarre)
{
    qputenv("QEL_ESSAI_SOFFICE", "dormir");
    const QString doc = qeltest::EcrireFichier(Dossier, QStringLiteral("lent.docx"), "lent");
    Attente.Annuler = [this] { return PidOffice() > 0; };
    try {
        WordEnBitmap(doc);
        ADD_FAILURE() << "pas d'erreur";
    } catch (const EMoteurImpression& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("annulée"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Attente.NbFenetres, 1);
    EXPECT_TRUE(Attente.Options.AfficherBoutonAnnuler);
    EXPECT_GT(Attente.NbRafraichissements, 0);
    const qint64 office = PidOffice();
    ASSERT_GT(office, 0);
    EXPECT_TRUE(TermineAvant(office, 5000)) << office;
}

TEST_F(OfficeConvertisseurEssai, LeDelaiDepasseArreteToutLeGroupe)
{
    qputenv("QEL_ESSAI_SOFFICE", "dormir");
    TConversionOffice::SetDelai(1000);
    const QString doc = qeltest::EcrireFichier(Dossier, QStringLiteral("lent.xlsx"), "lent");
    try {
        FeuilleExcelEnImage(doc, false);
        ADD_FAILURE() << "pas d'erreur";
    } catch (const EMoteurImpression& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("dans le temps imparti"))) << e.Message().toStdString();
    }
    const qint64 office = PidOffice();
    ASSERT_GT(office, 0);
    EXPECT_TRUE(TermineAvant(office, 5000)) << office;
}

// Past the cache's size the oldest conversions go, the newest stays even
// alone above it.
TEST_F(OfficeConvertisseurEssai, LeCacheGardeLesConversionsLesPlusRecentes)
{
    qputenv("QEL_ESSAI_SOFFICE", "convertir");
    qputenv("QEL_ESSAI_TAILLE", "1000");
    TConversionOffice::SetTailleMaxCache(2500);
    QStringList pdfs;
    for (int i = 0; i < 4; ++i) {
        const QString doc = qeltest::EcrireFichier(Dossier, QStringLiteral("doc%1.odt").arg(i), QByteArray::number(i));
        pdfs << TConversionOffice::PDF(doc);
        ASSERT_TRUE(QFile::exists(pdfs.last()));
        // One minute apart, oldest first.
        QFile f(pdfs.last());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addSecs(60 * (i - 10)), QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(QFile::exists(pdfs[0]));
    EXPECT_FALSE(QFile::exists(pdfs[1]));
    EXPECT_TRUE(QFile::exists(pdfs[2]));
    EXPECT_TRUE(QFile::exists(pdfs[3]));
    // A conversion bigger than the whole cache is kept.
    qputenv("QEL_ESSAI_TAILLE", "4000");
    const QString gros = TConversionOffice::PDF(qeltest::EcrireFichier(Dossier, QStringLiteral("gros.odt"), "g"));
    EXPECT_TRUE(QFile::exists(gros));
    EXPECT_FALSE(QFile::exists(pdfs[2]));
}

} // namespace
