/*
 * Turns an outside file into a table of two or three columns and hands it to TDocumentEdition to
 * be written. Each report opens its document, names the source file in the parameters, then passes
 * the source row by row through Ajouter, which applies the row and length limits for both. Ecrire
 * comes last, so a source that fails on the way throws before its report is written. The service
 * argument is unused, as neither report reads a base.
 */
#include "dsn/bridge/standin/editions/EditionsFichiers.h"

#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/donnees/FichierDsnLu.h"
#include "dsn/bridge/standin/editions/DocumentEdition.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// Adds a row of the file's report; refuses the file past the report's rows.
void Ajouter(TSectionEdition& Section, const QString& Fichier, QStringList Ligne)
{
    // Tested before the append: the 20000th row still goes in and the 20001st throws.
    if (Section.Lignes.size() >= TEditionsFichiers::LignesMax)
        throw EExceptionNet(QStringLiteral("System.IO.InvalidDataException"),
                            QStringLiteral("Le fichier « %1 » donnerait une édition de plus de %2 lignes : "
                                           "il n'est pas édité.")
                                .arg(QFileInfo(Fichier).fileName())
                                .arg(TEditionsFichiers::LignesMax));
    // The ellipsis comes on top of the 2000 characters kept, so a shortened cell holds 2001.
    for (QString& valeur : Ligne)
        if (valeur.size() > TEditionsFichiers::CaracteresMax)
            valeur = valeur.left(TEditionsFichiers::CaracteresMax) + u'…';
    Section.Lignes.append(std::move(Ligne));
}

} // namespace

// Phase is printed among the parameters and does not select lines.
void TEditionsFichiers::FichierDsn(TServiceEditionDsn&, const QString& FichierDsn, const QString& Fichier, qint64 Phase)
{
    TDocumentEdition document(QStringLiteral("Fichier DSN"));
    document.AjouterParametre(QStringLiteral("Fichier"), QFileInfo(FichierDsn).fileName());
    document.AjouterParametre(QStringLiteral("Phase"), QString::number(Phase));
    TSectionEdition& s = document.AjouterSection(
        QStringLiteral("Rubriques"), {QStringLiteral("Bloc"), QStringLiteral("Rubrique"), QStringLiteral("Valeur")});
    int autres = 0;
    for (const QString& ligne : FichierDsnLu::Lignes(FichierDsn)) {
        QString rubrique, valeur;
        // Rubric S21.G00.30.001 is listed under block S21.G00.30, its first ten characters.
        if (FichierDsnLu::LireLigne(ligne, rubrique, valeur))
            Ajouter(s, FichierDsn, {rubrique.left(10), rubrique, valeur});
        else if (!ligne.trimmed().isEmpty())
            ++autres;
    }
    // Counts the non-blank lines that LireLigne turned down, which the table leaves out; blank
    // lines are skipped uncounted.
    if (autres > 0)
        document.AjouterParametre(QStringLiteral("Lignes hors format"), QString::number(autres));
    document.Ecrire(Fichier);
}

// Nesting deeper than this is no short-time-work file.
constexpr int ProfondeurMax = 64;

// With an element b inside a, holding attribute x=1 and text t, the rows are "a/b/@x", 1 then
// "a/b", t; a has a child and gets no text row.
void TEditionsFichiers::XmlActivitePartielle(TServiceEditionDsn&, const QString& FichierXml, const QString& Fichier)
{
    TDocumentEdition document(QStringLiteral("Activité partielle"));
    document.AjouterParametre(QStringLiteral("Fichier"), QFileInfo(FichierXml).fileName());
    TSectionEdition& s =
        document.AjouterSection(QStringLiteral("Contenu"), {QStringLiteral("Élément"), QStringLiteral("Valeur")});
    QXmlStreamReader xml(FichierDsnLu::Octets(FichierXml, TailleMaxXml));
    // The open elements, whether each has child elements, and the text read
    // since the last tag.
    QStringList chemin;
    // Pushed and popped together with chemin, so its last flag belongs to the innermost open
    // element.
    QList<bool> enfants;
    QString texte;
    while (!xml.atEnd() && !xml.hasError()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!enfants.isEmpty())
                enfants.last() = true;
            chemin.append(xml.name().toString());
            enfants.append(false);
            texte.clear();
            // The 65th level throws, which also bounds the path joined for each row.
            if (chemin.size() > ProfondeurMax)
                throw EExceptionNet(QStringLiteral("System.Xml.XmlException"),
                                    QStringLiteral("Fichier XML trop imbriqué (plus de %1 niveaux) : %2")
                                        .arg(ProfondeurMax)
                                        .arg(FichierXml));
            for (const QXmlStreamAttribute& a : xml.attributes())
                Ajouter(s, FichierXml,
                        {chemin.join(u'/') + QStringLiteral("/@") + a.name().toString(), a.value().toString()});
            break;
        // The reader may deliver one text in several pieces, hence the append.
        case QXmlStreamReader::Characters: texte += xml.text(); break;
        case QXmlStreamReader::EndElement:
            // Text mixed with child elements is dropped, while an empty leaf still prints a row
            // with an empty value.
            if (!enfants.last())
                Ajouter(s, FichierXml, {chemin.join(u'/'), texte.trimmed()});
            chemin.removeLast();
            enfants.removeLast();
            texte.clear();
            break;
        default: break;
        }
    }
    // A parse error, a truncated file included, also ends the loop; without this test the rows
    // read so far would be printed as a whole report.
    if (xml.hasError())
        throw EExceptionNet(QStringLiteral("System.Xml.XmlException"),
                            QStringLiteral("Fichier XML illisible %1 : %2 (ligne %3)")
                                .arg(FichierXml, xml.errorString())
                                .arg(xml.lineNumber()));
    document.Ecrire(Fichier);
}
