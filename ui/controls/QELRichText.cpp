/*
 * Chooses, for each load and unload of a text edit, between plain text and the registered
 * converter. The choice made at loading is stored on the document and read back at unloading.
 */
#include "ui/controls/QELRichText.h"

#include "foundation/log/QELLog.h"

#include <QTextEdit>

#include <atomic>

namespace {
std::atomic<IConvertisseurRTF*> Convertisseur{nullptr};
// A document loaded from rich text goes back as rich text.
const char* const DocumentRTF = "qelDocumentRTF";
} // namespace

namespace QELRichText {

bool EstRTF(const QString& Texte)
{
    return Texte.startsWith(QStringLiteral("{\\rtf"));
}

void EnregistrerConvertisseur(IConvertisseurRTF* Valeur)
{
    Convertisseur.store(Valeur);
}

void ChargerRichEdit(QTextEdit* Edit, const QString& Texte)
{
    // Loaded once, so the null test and the call use the same pointer even if the registration
    // changes in between.
    IConvertisseurRTF* conv = Convertisseur.load();
    if (EstRTF(Texte) && conv != nullptr) {
        conv->Charger(*Edit->document(), Texte);
        Edit->document()->setProperty(DocumentRTF, true);
        return;
    }
    if (EstRTF(Texte))
        QELLog::SignalerSansEchec(QStringLiteral("Texte RTF chargé comme texte brut : aucun convertisseur RTF"));
    Edit->setPlainText(Texte);
    // Resets the mark a previous rich text may have left on the same document.
    Edit->document()->setProperty(DocumentRTF, false);
}

QString DechargerRichEdit(const QTextEdit* Edit)
{
    IConvertisseurRTF* conv = Convertisseur.load();
    // If the converter was withdrawn since the loading, the text comes back plain.
    if (conv != nullptr && Edit->document()->property(DocumentRTF).toBool())
        return conv->Decharger(*Edit->document());
    return Edit->toPlainText();
}

} // namespace QELRichText
