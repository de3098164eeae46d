#pragma once
// A text written as a JSON string, quotes included, exactly as Qt's compact
// writer writes it (same escapes, UTF-16 kept as is, a lone surrogate as
// \uxxxx), without building a document for each value: request bodies are
// written member by member and a block holds hundreds of them.
#include <QString>

namespace QELJSON {

// Appends the JSON string of Texte to Sortie (Texte must not view Sortie).
void AjouterChaine(QString& Sortie, QStringView Texte);
QString Chaine(QStringView Texte);

} // namespace QELJSON
