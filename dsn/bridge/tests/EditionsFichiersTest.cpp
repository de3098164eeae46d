// The reports of a file the user points at, on hostile files: refused with
// a French message past the rows a report can hold, before any layout, and
// a huge value printed cut.
#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/editions/EditionsFichiers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

QByteArray Repete(qsizetype N, const std::function<QByteArray(qsizetype)>& Morceau)
{
    QByteArray o;
    for (qsizetype i = 0; i < N; ++i)
        o += Morceau(i);
    return o;
}

} // namespace

TEST(EditionsFichiers, UnFichierTropGrandPourSonEditionEstRefuse)
{
    QTemporaryDir dossier;
    TServiceEditionDsn service(QStringLiteral("MetierEditionPaieCT"));
    const qsizetype trop = TEditionsFichiers::LignesMax + 1;
    const auto attribut = [](qsizetype I) -> QByteArray { return " a" + QByteArray::number(I) + "=\"v\""; };
    const struct
    {
        const char* Nom;
        const char* Fichier;
        QByteArray Octets;
    } cas[] = {
        {"attributs d'un élément", "attributs.xml", "<racine><e" + Repete(trop, attribut) + "/></racine>"},
        {"éléments", "elements.xml",
         "<racine>" + Repete(trop, [](qsizetype) { return QByteArray("<e>v</e>"); }) + "</racine>"},
        {"lignes d'une DSN", "lignes.dsn",
         Repete(trop, [](qsizetype) { return QByteArray("S21.G00.30.001,'1840375123456'\r\n"); })},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString source = dossier.filePath(QString::fromUtf8(c.Fichier));
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Octets);
        f.close();
        const QString pdf = dossier.filePath(QStringLiteral("edition.pdf"));
        QElapsedTimer chrono;
        chrono.start();
        try {
            if (source.endsWith(QStringLiteral(".xml")))
                TEditionsFichiers::XmlActivitePartielle(service, source, pdf);
            else
                TEditionsFichiers::FichierDsn(service, source, pdf, 3);
            FAIL() << "le fichier est édité";
        } catch (const EExceptionNet& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Le fichier « %1 » donnerait une édition de plus de %2 lignes : "
                                     "il n'est pas édité.")
                          .arg(QString::fromUtf8(c.Fichier))
                          .arg(TEditionsFichiers::LignesMax));
        }
        // Refused before the report is laid out: a laid-out report of this
        // size takes minutes.
        EXPECT_LT(chrono.elapsed(), 10000);
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// A value of megabytes is printed cut, in the time of a short report.
TEST(EditionsFichiers, UneValeurEnormeEstCoupee)
{
    QTemporaryDir dossier;
    TServiceEditionDsn service(QStringLiteral("MetierEditionPaieCT"));
    const QString source = dossier.filePath(QStringLiteral("valeur.xml"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<racine><e a=\"" + QByteArray(4 << 20, 'x') + "\">" + QByteArray(4 << 20, 'y') + "</e></racine>");
    f.close();
    const QString pdf = dossier.filePath(QStringLiteral("valeur.pdf"));
    QElapsedTimer chrono;
    chrono.start();
    TEditionsFichiers::XmlActivitePartielle(service, source, pdf);
    EXPECT_LT(chrono.elapsed(), 20000);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}
