#pragma once
// Text in and out of a text edit. Plain text goes as it is; a text that is
// rich text ("{\rtf" at its start) goes through the converter the report
// engine registers. Until then the rich text is loaded as plain text and a
// log line says so.

#include <QString>

class QTextDocument;
class QTextEdit;

class IConvertisseurRTF
{
public:
    virtual ~IConvertisseurRTF() = default;
    virtual void Charger(QTextDocument& Document, const QString& TexteRTF) = 0;
    virtual QString Decharger(const QTextDocument& Document) = 0;
};

namespace QELRichText {

void ChargerRichEdit(QTextEdit* Edit, const QString& Texte);
// The edit's text: rich text through the converter when it was loaded from
// rich text, else plain text.
QString DechargerRichEdit(const QTextEdit* Edit);
bool EstRTF(const QString& Texte);

// The report engine registers its converter at start-up, nullptr at
// shutdown; it stays the owner.
void EnregistrerConvertisseur(IConvertisseurRTF* Convertisseur);

} // namespace QELRichText
