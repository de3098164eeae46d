#pragma once
// A JSON text read into the same document as Qt's reader gives, faster on
// the texts the SQL web service exchanges: a block's post holds hundreds of
// statement bodies written as escaped strings, which Qt's reader decodes one
// character at a time. Plain ASCII texts are read here; any other text (a
// byte above 0x7f or a control character in a string, a surrogate escape,
// deep nesting, a malformed text) is left to Qt's reader, so that what it
// accepts, what it refuses and its error messages stay Qt's own.
#include <QByteArrayView>
#include <QJsonDocument>

namespace QELJSON {

QJsonDocument LireDocument(QByteArrayView Texte, QJsonParseError* Erreur = nullptr);

} // namespace QELJSON
