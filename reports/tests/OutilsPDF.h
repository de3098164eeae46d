#pragma once
// The PDF tests read what was written with poppler's and qpdf's own tools.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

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

inline int NbPagesPdfinfo(const QString& Pdf)
{
    const Sortie s = Lancer(QStringLiteral("pdfinfo"), {Pdf});
    for (const QString& l : QString::fromUtf8(s.Texte).split(u'\n'))
        if (l.startsWith(QStringLiteral("Pages:")))
            return l.mid(6).trimmed().toInt();
    return -1;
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
