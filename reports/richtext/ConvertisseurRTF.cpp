/*
 * Bridges the kit's rich edits to the RTF reader and writer, turning a refused text into plain
 * text instead of an error.
 */
#include "reports/richtext/ConvertisseurRTF.h"

#include "foundation/log/QELLog.h"
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/LecteurRTF.h"

#include <QTextDocument>

void TConvertisseurRTF::Charger(QTextDocument& Document, const QString& TexteRTF)
{
    try {
        // An incomplete read is only logged: what was read stays in Document.
        if (!TLecteurRTF::Lire(Document, TexteRTF).Complet)
            QELLog::SignalerSansEchec(QStringLiteral("Texte RTF incomplet : chargé jusqu'à sa coupure"));
    } catch (const ERichText&) {
        Document.setPlainText(TexteRTF);
    }
}

QString TConvertisseurRTF::Decharger(const QTextDocument& Document)
{
    return TEcrivainRTF::Ecrire(Document);
}
