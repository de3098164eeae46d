#include "dsn/bridge/standin/editions/EditionsFichiers.h"

#include "dsn/bridge/standin/donnees/FichierDsnLu.h"
#include "dsn/bridge/standin/editions/DocumentEdition.h"

#include <QFileInfo>
#include <QXmlStreamReader>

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
        if (FichierDsnLu::LireLigne(ligne, rubrique, valeur))
            s.Lignes.append({rubrique.left(10), rubrique, valeur});
        else if (!ligne.trimmed().isEmpty())
            ++autres;
    }
    if (autres > 0)
        document.AjouterParametre(QStringLiteral("Lignes hors format"), QString::number(autres));
    document.Ecrire(Fichier);
}

// Nesting deeper than this is no short-time-work file.
constexpr int ProfondeurMax = 64;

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
            if (chemin.size() > ProfondeurMax)
                throw EExceptionNet(QStringLiteral("System.Xml.XmlException"),
                                    QStringLiteral("Fichier XML trop imbriqué (plus de %1 niveaux) : %2")
                                        .arg(ProfondeurMax)
                                        .arg(FichierXml));
            for (const QXmlStreamAttribute& a : xml.attributes())
                s.Lignes.append({chemin.join(u'/') + QStringLiteral("/@") + a.name().toString(), a.value().toString()});
            break;
        case QXmlStreamReader::Characters: texte += xml.text(); break;
        case QXmlStreamReader::EndElement:
            if (!enfants.last())
                s.Lignes.append({chemin.join(u'/'), texte.trimmed()});
            chemin.removeLast();
            enfants.removeLast();
            texte.clear();
            break;
        default: break;
        }
    }
    if (xml.hasError())
        throw EExceptionNet(QStringLiteral("System.Xml.XmlException"),
                            QStringLiteral("Fichier XML illisible %1 : %2 (ligne %3)")
                                .arg(FichierXml, xml.errorString())
                                .arg(xml.lineNumber()));
    document.Ecrire(Fichier);
}
