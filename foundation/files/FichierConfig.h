#pragma once
// The optional client configuration file "QelClient.Config" next to the
// program: lines "key=value", "#" comments.

#include <QString>
#include <QStringList>

class TFichierConfig
{
public:
    static inline const QString NomFichierClient = QStringLiteral("QelClient.Config");

    // Loads and normalises the file: empty lines and "#" lines dropped, key
    // and value trimmed around the first "=". A missing file raises
    // EFOpenError.
    explicit TFichierConfig(const QString& nomFichier);

    // The value of the first line whose key equals Cle, case ignored; empty
    // when there is none.
    QString GetValeur(const QString& Cle) const;
    const QStringList& Lignes() const { return FFichier; }

private:
    QStringList FFichier;
};

// The client configuration loaded at start-up when the file exists next to
// the program; null otherwise.
const TFichierConfig* FichierConfigClient();
void ChargerFichierConfigClient();
void LibererFichierConfigClient();
