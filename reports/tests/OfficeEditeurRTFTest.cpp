// A word typed in bold in the rich-text editor, then saved: unrtf reads the
// word in the file, and LibreOffice's PDF of the file uses a bold face for
// it (pdffonts), where the same file before the word had none.
#include "reports/tests/EssaiEditeurRTF.h"
#include "reports/tests/OutilsPDF.h"

#include "foundation/log/QelMessageDlg.h"

#include <QAction>
#include <QStandardPaths>
#include <QUrl>

namespace {

class OfficeEditeurRTF : public qeltest::EssaiEditeurRTF
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
            GTEST_SKIP() << "LibreOffice or unrtf absent (scripts/install-deps)";
        EssaiEditeurRTF::SetUp();
    }
    // LibreOffice's PDF of the file (a copy named .rtf, so that it knows
    // the format), and pdffonts of it.
    QString PolicesPdf(const QString& Fichier, const QString& Nom)
    {
        const QString rtf = Chemin(Nom + QStringLiteral(".rtf"));
        QFile::remove(rtf);
        EXPECT_TRUE(QFile::copy(Fichier, rtf));
        const QString profil = QUrl::fromLocalFile(Chemin(QStringLiteral("profil"))).toString();
        const qeltest::Sortie s = qeltest::Lancer(
            QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + profil, QStringLiteral("--headless"),
             QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
             QStringLiteral("--outdir"), Chemin(QStringLiteral("pdf")), rtf});
        EXPECT_EQ(s.Code, 0) << s.Texte.constData();
        const qeltest::Sortie f =
            qeltest::Lancer(QStringLiteral("pdffonts"), {Chemin(QStringLiteral("pdf/") + Nom + QStringLiteral(".pdf"))});
        EXPECT_EQ(f.Code, 0);
        return QString::fromLatin1(f.Texte);
    }
};

TEST_F(OfficeEditeurRTF, MotEnGrasEnregistre)
{
    const QString fichier = Ecrire(QStringLiteral("lettre.cmt"), Rtf("Objet : \\par"));
    EXPECT_FALSE(PolicesPdf(fichier, QStringLiteral("avant")).contains(QStringLiteral("Bold")));

    qeltest::EditeurEssai& e = Ouvrir(fichier);
    e.RichText()->moveCursor(QTextCursor::End);
    QTest::keyClick(e.RichText(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(e.RichText(), QStringLiteral("Avertissement"));
    EXPECT_TRUE(e.Action(QStringLiteral("ActionGras"))->isChecked());
    Messages.Repondre(mrYes);
    EXPECT_TRUE(e.close());
    EXPECT_TRUE(e.DocModifie());

    const qeltest::Sortie u = qeltest::Lancer(QStringLiteral("unrtf"), {QStringLiteral("--text"), fichier});
    ASSERT_EQ(u.Code, 0);
    EXPECT_TRUE(u.Texte.contains("Objet : Avertissement")) << u.Texte.constData();
    const QString polices = PolicesPdf(fichier, QStringLiteral("apres"));
    EXPECT_TRUE(polices.contains(QStringLiteral("Bold"))) << polices.toStdString();
}

} // namespace
