#pragma once
// The UI kit's rich edits read and write RTF through the engine's reader
// and writer: main registers one converter with
// QELRichText::EnregistrerConvertisseur and nullptr at shutdown.

#include "ui/controls/QELRichText.h"

class TConvertisseurRTF : public IConvertisseurRTF
{
public:
    // A text the reader refuses is loaded as plain text, as the kit does
    // without a converter.
    void Charger(QTextDocument& Document, const QString& TexteRTF) override;
    QString Decharger(const QTextDocument& Document) override;
};
