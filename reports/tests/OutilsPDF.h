#pragma once
// The PDF tests read what was written with poppler's and qpdf's own tools.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qeltest {

struct Sortie
{
    int Code = -1;
    QByteArray Texte;
};

// Runs the program to its end (60 s at most); Code is -1 when it could not
// start or did not end.
inline Sortie Lancer(const QString& Programme, const QStringList& Arguments, const QByteArray& Entree = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Programme, Arguments);
    if (!p.waitForStarted(10000))
        return {};
    if (!Entree.isEmpty())
        p.write(Entree);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// The pages' texts in reading order ("\f" between pages), -layout kept.
inline QStringList PagesTexte(const QString& Pdf, const QStringList& Options = {})
{
    const Sortie s =
        Lancer(QStringLiteral("pdftotext"), Options + QStringList{QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    if (s.Code != 0)
        return {};
    QStringList pages = QString::fromUtf8(s.Texte).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// One word of a page as pdftotext -bbox places it (points from the page's
// top left corner).
struct MotPdf
{
    QString Texte;
    double X = 0;
    double Y = 0;
};

// The words of each page, in pdftotext's reading order.
inline QList<QList<MotPdf>> MotsParPage(const QString& Pdf)
{
    const Sortie s = Lancer(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
    QList<QList<MotPdf>> pages;
    if (s.Code != 0)
        return pages;
    static const QRegularExpression element(
        QStringLiteral(R"RE(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)RE"));
    auto it = element.globalMatch(QString::fromUtf8(s.Texte));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0) == QStringLiteral("<page ")) {
            pages.append(QList<MotPdf>());
            continue;
        }
        if (!pages.isEmpty())
            pages.last().append(MotPdf{m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return pages;
}

// The word right of each Marqueur on its line, top to bottom.
inline QStringList ValeursApres(const QList<MotPdf>& Page, const QString& Marqueur)
{
    QList<MotPdf> marqueurs;
    for (const MotPdf& m : Page)
        if (m.Texte == Marqueur)
            marqueurs << m;
    std::sort(marqueurs.begin(), marqueurs.end(), [](const MotPdf& A, const MotPdf& B) { return A.Y < B.Y; });
    QStringList valeurs;
    for (const MotPdf& m : marqueurs) {
        const MotPdf* voisin = nullptr;
        for (const MotPdf& v : Page)
            if (std::abs(v.Y - m.Y) < 2 && v.X > m.X + 20 && (!voisin || v.X < voisin->X))
                voisin = &v;
        valeurs << (voisin ? voisin->Texte : QString());
    }
    return valeurs;
}

inline int NbPagesPdfinfo(const QString& Pdf)
{
    const Sortie s = Lancer(QStringLiteral("pdfinfo"), {Pdf});
    for (const QString& l : QString::fromUtf8(s.Texte).split(u'\n'))
        if (l.startsWith(QStringLiteral("Pages:")))
            return l.mid(6).trimmed().toInt();
    return -1;
}

// Each page's size in points, as pdfinfo gives it.
inline QList<QSizeF> TaillesPagesPdfinfo(const QString& Pdf)
{
    const Sortie s = Lancer(QStringLiteral("pdfinfo"),
                            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"), Pdf});
    static const QRegularExpression ligne(QStringLiteral(R"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"),
                                          QRegularExpression::MultilineOption);
    QList<QSizeF> tailles;
    auto it = ligne.globalMatch(QString::fromUtf8(s.Texte));
    while (it.hasNext()) {
        const auto m = it.next();
        tailles.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return tailles;
}

// One page (from 1) as pdftoppm renders it at that resolution, written
// beside Racine; a null image when it failed.
inline QImage PageRenduePdftoppm(const QString& Pdf, int Page, int Resolution, const QString& Racine)
{
    const QString p = QString::number(Page);
    const Sortie s = Lancer(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-f"), p, QStringLiteral("-l"), p, QStringLiteral("-r"),
                             QString::number(Resolution), QStringLiteral("-png"), QStringLiteral("-singlefile"), Pdf,
                             Racine});
    return s.Code == 0 ? QImage(Racine + QStringLiteral(".png")) : QImage();
}

// qpdf --check: 0 when the file is sound (3 means warnings).
inline Sortie VerifierQpdf(const QString& Pdf, const QString& MotDePasse = {})
{
    QStringList args{QStringLiteral("--check")};
    if (!MotDePasse.isEmpty())
        args << QStringLiteral("--password=") + MotDePasse;
    return Lancer(QStringLiteral("qpdf"), args << Pdf);
}

} // namespace qeltest
