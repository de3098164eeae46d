#pragma once
// Launch strings in the component's format made with the openssl command
// line, an oracle independent of the component's own code: Base64 of a
// random IV and the AES-128-CBC of the JSON login under the first 16 bytes
// of the key's SHA-256.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace qeltest {

inline QByteArray ExecuterOutil(const QString& Programme, const QStringList& Arguments, const QByteArray& Entree = {})
{
    QProcess p;
    p.start(Programme, Arguments);
    p.write(Entree);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// The key as the openssl command line takes it: sha256sum of its UTF-8
// bytes, first 16 bytes.
inline QString CleHexa(const QString& Cle)
{
    return QString::fromLatin1(ExecuterOutil(QStringLiteral("sha256sum"), {}, Cle.toUtf8())).left(32);
}

inline QString ChaineOpenssl(const QJsonObject& Objet, const QString& Cle)
{
    const QString iv =
        QString::fromLatin1(ExecuterOutil(QStringLiteral("openssl"),
                                          {QStringLiteral("rand"), QStringLiteral("-hex"), QStringLiteral("16")}))
            .trimmed();
    const QByteArray chiffre = ExecuterOutil(QStringLiteral("openssl"),
                                             {QStringLiteral("enc"), QStringLiteral("-aes-128-cbc"),
                                              QStringLiteral("-K"), CleHexa(Cle), QStringLiteral("-iv"), iv},
                                             QJsonDocument(Objet).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(QByteArray(QByteArray::fromHex(iv.toLatin1()) + chiffre).toBase64());
}

} // namespace qeltest
