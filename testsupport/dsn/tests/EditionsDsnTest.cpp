// The report files of the data service: their names in the temporary
// folder, the same request twice, and the PDF each request writes (read
// back by pdftotext).
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

using S = TServiceQelPaieAbstrait;

// Only the code is set, since it is the one part of the establishment that shows up in the
// expected names: "ETA 01" gives ETA_01.
TEtablissement Etablissement(const QString& Code)
{
    TEtablissement e;
    e.SetCode(Code);
    return e;
}

} // namespace

TEST(EditionsDsnTest, NomsDesFichiers)
{
    const TEtablissement eta = Etablissement(u"ETA 01"_s);
    const TDateTime deb = EncodeDate(2024, 1, 1);
    const TDateTime fin = EncodeDate(2024, 1, 31);
    // 2^40 + 5 is 1099511627781. Cut to 32 bits it would be 5, so a narrowed Id gives
    // ErreursDsn_5.pdf and the case fails.
    const qint64 grand = (qint64(1) << 40) + 5;
    struct TCas
    {
        const char* Nom;
        // A callable rather than a ready path, so that each name is built inside the loop, under
        // the trace of its own case.
        std::function<QString()> Chemin;
        QString Fichier;
    };
    // An empty field takes its underscore with it: without "C1" the name runs
    // 20240131_AGIRC-ARRCO, not 20240131__AGIRC-ARRCO. The two names taken from a source path drop
    // its folder but treat extensions differently: each .dsn is replaced (a.dsn.dsn gives
    // a.pdf.pdf), while "lot AP.v2.xml" loses only its last one and keeps ".v2".
    const std::vector<TCas> cas{
        {"erreurs, Id au-delà de 32 bits", [&] { return S::FichierEditionErreursDsn(grand); },
         u"ErreursDsn_1099511627781.pdf"_s},
        {"fichier DSN: .dsn devient .pdf, blancs soulignés",
         [] { return S::FichierEditionFichierDsn(u"/donnees/envois/DSN mensuelle 2024.dsn"_s); },
         u"DSN_mensuelle_2024.pdf"_s},
        {"fichier DSN: chaque .dsn", [] { return S::FichierEditionFichierDsn(u"/d/a.dsn.dsn"_s); }, u"a.pdf.pdf"_s},
        {"synthèse", [] { return S::FichierEditionSyntheseDsn(7); }, u"SyntheseDsn_7.pdf"_s},
        {"total des cotisations",
         [&] { return S::FichierEditionCotisations(u"Total_Cotisations"_s, eta, deb, fin, u"C1"_s, 1); },
         u"Total_Cotisations_ETA_01_20240101_20240131_C1_AGIRC-ARRCO.pdf"_s},
        {"détail des cotisations, champ vide et deux blancs",
         [&] { return S::FichierEditionCotisations(u"Detail_Cotisations"_s, eta, deb, fin, u""_s, 1); },
         u"Detail_Cotisations_ETA_01_20240101_20240131_AGIRC-ARRCO.pdf"_s},
        {"cotisations par salarié",
         [&] { return S::FichierEditionCotisations(u"Cotisations_par_Salarie"_s, eta, deb, fin, u"C 2"_s, 1); },
         u"Cotisations_par_Salarie_ETA_01_20240101_20240131_C_2_AGIRC-ARRCO.pdf"_s},
        {"rémunération annuelle", [&] { return S::FichierEditionRemunerationAnnuelle(eta, grand, 2024); },
         u"Remunerations_annuelles_2024_ETA_01_1099511627781.pdf"_s},
        {"avis de paiement, Id de 64 bits", [&] { return S::FichierEditionVersementsOPS(grand); },
         u"Avis_Paiements_1099511627781.pdf"_s},
        {"prélèvement à la source", [&] { return S::FichierEditionPrelevementALaSource(eta, deb, fin, u"C1"_s); },
         u"Prelevement_A_La_Source_ETA_01_20240101_20240131_C1.pdf"_s},
        {"honoraires, Id de 64 bits", [&] { return S::FichierEditionHonoraires((qint64(1) << 32) + 1); },
         u"Honoraires_4294967297.pdf"_s},
        {"activité partielle", [] { return S::FichierEditionXmlActivitePartielle(u"/d/lot AP.v2.xml"_s); },
         u"lot_AP.v2.pdf"_s},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Folder and name are joined with no separator between them, so RepertoireTemporaire() has
        // to end with one.
        EXPECT_EQ(c.Chemin(), RepertoireTemporaire() + c.Fichier);
    }
}

// The same report twice: the same path, one file, the second replacing the
// first; the file is a one-page PDF with the report's title.
TEST(EditionsDsnTest, MemeEditionDeuxFois)
{
    TServiceQelPaieMemoire s;
    // 2^32 + 9 is 4294967305, the number in the file name and in the title; its low 32 bits alone
    // would give 9.
    const qint64 dsn = (qint64(1) << 32) + 9;
    const QString premier = s.CreerEditionHonoraires(dsn);
    EXPECT_EQ(premier, RepertoireTemporaire() + u"Honoraires_4294967305.pdf"_s);
    {
        // Bytes that are no PDF replace the first report, so the %PDF- check below passes only if
        // the second call writes the file again. The block closes the file before that call.
        QFile f(premier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("ancien");
    }
    const QString second = s.CreerEditionHonoraires(dsn);
    EXPECT_EQ(second, premier);
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    // The wildcard also catches a second file under a longer name, such as
    // Honoraires_4294967305_1.pdf.
    const QStringList semblables = QDir(RepertoireTemporaire()).entryList({u"Honoraires_4294967305*"_s}, QDir::Files);
    EXPECT_EQ(semblables, QStringList{u"Honoraires_4294967305.pdf"_s});

    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext absent";
    QProcess p;
    // With "-" as its output file, pdftotext writes the text to standard output, where it is read
    // below.
    p.start(pdftotext, {second, u"-"_s});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The whole text is compared, so anything on the page besides the title fails; trimmed() takes
    // off the line and page breaks that pdftotext adds.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), u"Honoraires 4294967305"_s);
    QFile::remove(second);
}
