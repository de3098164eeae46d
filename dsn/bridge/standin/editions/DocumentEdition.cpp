/*
 * Holds a report in memory as a title, parameters and sections, then lays it out as HTML and
 * prints that to a PDF. Callers add parameters and fill sections in the order they should appear,
 * and call Ecrire last; the disk is not touched before that. Html passes the titles, parameters
 * and cells through toHtmlEscaped on their way into the markup.
 */
#include "dsn/bridge/standin/editions/DocumentEdition.h"

#include "bridge/runtime/ObjetNet.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <algorithm>

void TDocumentEdition::AjouterParametre(const QString& Nom, const QString& Valeur)
{
    FParametres.append({Nom, Valeur});
}

TSectionEdition& TDocumentEdition::AjouterSection(const QString& Titre, const QStringList& Entetes)
{
    FSections.append(TSectionEdition{Titre, Entetes, {}, {}});
    return FSections.last();
}

QString TDocumentEdition::Montant(double Valeur)
{
    return QString::number(Valeur, 'f', 2);
}

// Only the length chooses the form. "20240315" gives "15/03/2024" and "202403" gives "03/2024";
// characters after the eighth are dropped, and text of another length comes back trimmed.
QString TDocumentEdition::Date(const QString& TexteDsn)
{
    const QString t = TexteDsn.trimmed();
    if (t.size() >= 8)
        return t.mid(6, 2) + u'/' + t.mid(4, 2) + u'/' + t.left(4);
    if (t.size() == 6)
        return t.mid(4, 2) + u'/' + t.left(4);
    return t;
}

namespace {

constexpr qsizetype LignesParTable = 200;

QString Cellules(const QStringList& Valeurs, const char* Balise)
{
    QString html = QStringLiteral("<tr>");
    // Both arguments go into one arg call, which replaces the markers in a single pass, so a "%1"
    // inside a cell's text stays as it is.
    for (const QString& v : Valeurs)
        html += QStringLiteral("<%1>%2</%1>").arg(QLatin1StringView(Balise), v.toHtmlEscaped());
    return html + QStringLiteral("</tr>");
}

} // namespace

QString TDocumentEdition::Html() const
{
    QString html = QStringLiteral("<html><body><h2>") + FTitre.toHtmlEscaped() + QStringLiteral("</h2>");
    if (!FParametres.isEmpty()) {
        html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
        for (const auto& [nom, valeur] : FParametres)
            html += Cellules({nom + QStringLiteral(" :"), valeur}, "td");
        html += QStringLiteral("</table>");
    }
    for (const TSectionEdition& s : FSections) {
        html += QStringLiteral("<h3>") + s.Titre.toHtmlEscaped() + QStringLiteral("</h3>");
        // A section without rows shows neither its headers nor its total line.
        if (s.Lignes.isEmpty()) {
            html += QStringLiteral("<p>Aucune ligne.</p>");
            continue;
        }
        // Tables of a bounded number of rows, each with its header: the
        // layout of one table grows faster than its rows.
        for (qsizetype debut = 0; debut < s.Lignes.size(); debut += LignesParTable) {
            html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
            html += Cellules(s.Entetes, "th");
            // With 450 rows the tables hold rows 0 to 199, 200 to 399 and 400 to 449.
            const qsizetype fin = std::min(s.Lignes.size(), debut + LignesParTable);
            for (qsizetype i = debut; i < fin; ++i)
                html += Cellules(s.Lignes[i], "td");
            // The total belongs to the whole section, so only the last table carries it.
            if (fin == s.Lignes.size() && !s.Total.isEmpty())
                html += Cellules(s.Total, "th");
            html += QStringLiteral("</table>");
        }
    }
    return html + QStringLiteral("</body></html>");
}

void TDocumentEdition::Ecrire(const QString& Chemin) const
{
    // Until commit succeeds, the writing goes to a temporary file, which is discarded if this
    // object is destroyed first.
    QSaveFile fichier(Chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        throw EExceptionNet(QStringLiteral("System.IO.IOException"),
                            QStringLiteral("Impossible d'écrire l'édition %1 : %2").arg(Chemin, fichier.errorString()));
    {
        // The inner block destroys the writer before commit, because the end of the PDF is written
        // only when the writer finishes, and that needs the file still open.
        QPdfWriter pdf(&fichier);
        pdf.setTitle(FTitre);
        pdf.setCreator(QStringLiteral("Composant DSN"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                      QPageLayout::Millimeter));
        QTextDocument document;
        document.setHtml(Html());
        document.print(&pdf);
    }
    // Write errors met during printing also surface here, since commit refuses a file that had
    // one.
    if (!fichier.commit())
        throw EExceptionNet(QStringLiteral("System.IO.IOException"),
                            QStringLiteral("Impossible d'écrire l'édition %1 : %2").arg(Chemin, fichier.errorString()));
}
