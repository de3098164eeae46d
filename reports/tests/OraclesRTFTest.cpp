// LibreOffice and unrtf against the RTF reader and writer. An HTML page
// (a table, bold, colours, accents, a bookmark) becomes RTF through
// LibreOffice; our text of it equals LibreOffice's own text export; the RTF
// we write of it, reopened by LibreOffice, gives the same text again, unrtf
// reads it, and LibreOffice's PDF of it has a bold face exactly when the
// text kept its bold.
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/LecteurRTF.h"
#include "reports/tests/OutilsPDF.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QByteArray LireFichier(const QString& Fichier)
{
    QFile f(Fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void EcrireFichier(const QString& Fichier, const QByteArray& Octets)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Octets);
}

// Blanks of any kind as one space, the byte-order mark left out.
QString Normaliser(QString Texte)
{
    Texte.remove(QChar(0xFEFF));
    Texte.replace(QChar::Nbsp, u' ');
    Texte.replace(QChar::LineSeparator, u' ');
    return Texte.simplified();
}

// Our text: paragraphs and table cells one a line, as LibreOffice's text
// export writes them.
QString TexteDocument(const QTextDocument& D)
{
    QStringList lignes;
    for (QTextBlock b = D.begin(); b.isValid(); b = b.next())
        lignes << b.text();
    return lignes.join(u'\n');
}

class OraclesRTF : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
            GTEST_SKIP() << "LibreOffice or unrtf absent (scripts/install-deps)";
    }

    // One LibreOffice run over the files, into the folder "sortie".
    void Convertir(const QString& Format, const QStringList& Fichiers, const QStringList& Options = {})
    {
        const QString profil = QUrl::fromLocalFile(Dossier.filePath(QStringLiteral("profil"))).toString();
        const qeltest::Sortie s =
            qeltest::Lancer(QStringLiteral("soffice"),
                            QStringList{QStringLiteral("-env:UserInstallation=") + profil, QStringLiteral("--headless"),
                                        QStringLiteral("--norestore")}
                                + Options
                                + QStringList{QStringLiteral("--convert-to"), Format, QStringLiteral("--outdir"),
                                              Chemin(QStringLiteral("sortie"))}
                                + Fichiers);
        ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    }
    QString Chemin(const QString& Nom) const { return Dossier.filePath(Nom); }

    QTemporaryDir Dossier;
};

TEST_F(OraclesRTF, LibreOfficeEtUnrtfLisentCommeNous)
{
    const QString html = Chemin(QStringLiteral("bulletin.html"));
    EcrireFichier(html,
                  QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                                 "<p>Salarié : <b>Jérôme Müller</b>, <i>né le</i> 12/03/1980 — "
                                 "<span style=\"color:#c00000\">rouge</span> et <u>souligné</u> 15 €.</p>"
                                 "<p><a name=\"SIGNET1\"></a>Texte du signet</p>"
                                 "<table border=\"1\"><tr><td>Brut</td><td>2 500,00</td></tr>"
                                 "<tr><td>Net à payer</td><td>1 950,00</td></tr></table>"
                                 "<p>Fin du document « ça va » ½ œuvre.</p></body></html>")
                      .toUtf8());
    Convertir(QStringLiteral("rtf"), {html}, {QStringLiteral("--infilter=HTML (StarWriter)")});
    const QByteArray rtfLibreOffice = LireFichier(Chemin(QStringLiteral("sortie/bulletin.rtf")));
    ASSERT_TRUE(rtfLibreOffice.startsWith("{\\rtf1"));

    QTextDocument lu;
    EXPECT_TRUE(TLecteurRTF::Lire(lu, rtfLibreOffice).Complet);
    QTextCursor signet = lu.find(QStringLiteral("Texte du signet"));
    ASSERT_FALSE(signet.isNull());
    QTextCursor debut(&lu);
    debut.setPosition(signet.selectionStart() + 1);
    EXPECT_TRUE(debut.charFormat().anchorNames().contains(QStringLiteral("SIGNET1")));

    // Ours written, and the same without its bold.
    const QString nous = Chemin(QStringLiteral("nous.rtf"));
    const QString ecrit = TEcrivainRTF::Ecrire(lu);
    EcrireFichier(nous, ecrit.toLatin1());
    QTextDocument sansGras;
    TLecteurRTF::Lire(sansGras, ecrit);
    QTextCursor tout(&sansGras);
    tout.select(QTextCursor::Document);
    QTextCharFormat maigre;
    maigre.setFontWeight(QFont::Normal);
    tout.mergeCharFormat(maigre);
    const QString nousMaigre = Chemin(QStringLiteral("maigre.rtf"));
    EcrireFichier(nousMaigre, TEcrivainRTF::Ecrire(sansGras).toLatin1());

    // LibreOffice's text of its own RTF and of ours.
    Convertir(QStringLiteral("txt:Text (encoded):UTF8"), {Chemin(QStringLiteral("sortie/bulletin.rtf")), nous});
    const QString texteLibreOffice =
        Normaliser(QString::fromUtf8(LireFichier(Chemin(QStringLiteral("sortie/bulletin.txt")))));
    EXPECT_TRUE(texteLibreOffice.contains(QStringLiteral("Net à payer 1 950,00"))) << texteLibreOffice.toStdString();
    EXPECT_EQ(Normaliser(TexteDocument(lu)).toStdString(), texteLibreOffice.toStdString());
    EXPECT_EQ(Normaliser(QString::fromUtf8(LireFichier(Chemin(QStringLiteral("sortie/nous.txt"))))).toStdString(),
              texteLibreOffice.toStdString());

    // unrtf reads ours: every plain word of the text, in order (it writes
    // Latin-1 and has no euro sign, so only the ASCII words are compared).
    const qeltest::Sortie u = qeltest::Lancer(QStringLiteral("unrtf"), {QStringLiteral("--text"), nous});
    ASSERT_EQ(u.Code, 0);
    QString texteUnrtf;
    for (const QByteArray& l : u.Texte.split('\n'))
        if (!l.startsWith("###"))
            texteUnrtf += QString::fromLatin1(l) + u' ';
    static const QRegularExpression motAscii(QStringLiteral("^[A-Za-z0-9,/.:]+$"));
    const QStringList motsUnrtf = texteUnrtf.simplified().split(u' ');
    qsizetype k = 0;
    for (const QString& mot : texteLibreOffice.split(u' ')) {
        if (!motAscii.match(mot).hasMatch())
            continue;
        while (k < motsUnrtf.size() && motsUnrtf.at(k) != mot)
            ++k;
        ASSERT_LT(k, motsUnrtf.size()) << "unrtf lacks \"" << mot.toStdString() << "\": " << texteUnrtf.toStdString();
        ++k;
    }

    // A bold face in LibreOffice's PDF of ours, none once the bold is gone.
    Convertir(QStringLiteral("pdf"), {nous, nousMaigre});
    auto polices = [this](const QString& Nom) {
        const qeltest::Sortie s =
            qeltest::Lancer(QStringLiteral("pdffonts"), {Chemin(QStringLiteral("sortie/") + Nom)});
        EXPECT_EQ(s.Code, 0);
        return QString::fromUtf8(s.Texte);
    };
    const QString gras = polices(QStringLiteral("nous.pdf"));
    const QString maigres = polices(QStringLiteral("maigre.pdf"));
    EXPECT_TRUE(gras.contains(QStringLiteral("-Bold "))) << gras.toStdString();
    EXPECT_FALSE(maigres.contains(QStringLiteral("-Bold"))) << maigres.toStdString();
    EXPECT_TRUE(maigres.contains(QStringLiteral("Italic"))) << "the rest of the text is still there";
}

} // namespace
