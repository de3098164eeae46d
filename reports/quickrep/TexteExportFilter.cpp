/*
 * Collects the texts of one page at a time, sorts them into reading order and writes them as rows
 * of cells. Start must come first, then NewPage, TextOut and EndPage for each page, then Finish,
 * which puts the file in place.
 */
#include "reports/quickrep/TexteExportFilter.h"

#include "foundation/runtime/SysUtils.h"

#include <cmath>

TTexteExportFilter::TTexteExportFilter(const QString& FileName) : FFileName(FileName)
{ }

TTexteExportFilter::~TTexteExportFilter() = default;

void TTexteExportFilter::Start()
{
    // QSaveFile leaves an existing file of that name untouched until commit; an export dropped
    // before Finish changes nothing.
    FFicTxt = std::make_unique<QSaveFile>(FFileName);
    if (!FFicTxt->open(QIODevice::WriteOnly))
        throw EExportTexte(
            QStringLiteral("Impossible de créer le fichier \"%1\" : %2").arg(FFileName, FFicTxt->errorString()));
    FNbPages = 0;
}

void TTexteExportFilter::NewPage()
{
    ++FNbPages;
    FListeTextes.clear();
}

void TTexteExportFilter::TextOut(double X, double Y, const QString& Texte)
{
    QString texte = Texte;
    for (QChar& c : texte)
        if (c == QChar(0x00A0) || c == QChar(0x00FF) || c == u';')
            c = u' ';
    FListeTextes.append({texte, X, Y});
}

void TTexteExportFilter::EndPage()
{
    QList<TTexteQR> restants = FListeTextes;
    bool ecrit = false;
    double yEcrit = 0;
    QByteArray ligne;
    while (!restants.isEmpty()) {
        // The text that comes first in reading order: the highest row, then
        // the leftmost text of that row.
        qsizetype candidat = 0;
        // With a candidate at Y 100, a text at 94 wins outright, while one at 97 wins only if it
        // lies further left.
        for (qsizetype i = 1; i < restants.size(); ++i) {
            const TTexteQR& c = restants.at(candidat);
            const TTexteQR& t = restants.at(i);
            if (t.Y <= c.Y - EcartLigne || (std::abs(t.Y - c.Y) < EcartLigne && t.X < c.X))
                candidat = i;
        }
        const TTexteQR t = restants.takeAt(candidat);
        // The gap is measured from the last text written, not from the row's first: tops at 100,
        // 104 and 108, read left to right, stay on one row.
        if (ecrit && t.Y >= yEcrit + EcartLigne)
            ligne += "\r\n";
        ligne += '"' + AnsiEncoder(t.Texte) + "\";";
        ecrit = true;
        yEcrit = t.Y;
    }
    // A page without text still gives an empty line.
    if (FNbPages > 0)
        ligne += "\r\n";
    Ecrire(ligne);
}

void TTexteExportFilter::Finish()
{
    // A call without Start, or a second one after success, does nothing.
    if (!FFicTxt)
        return;
    if (!FFicTxt->commit())
        throw EExportTexte(
            QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(FFileName, FFicTxt->errorString()));
    FFicTxt.reset();
    FListeTextes.clear();
}

void TTexteExportFilter::Ecrire(const QByteArray& Octets)
{
    if (!FFicTxt)
        throw EExportTexte(QStringLiteral("Le fichier \"%1\" n'est pas ouvert.").arg(FFileName));
    if (FFicTxt->write(Octets) != Octets.size())
        throw EExportTexte(
            QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(FFileName, FFicTxt->errorString()));
}
