/*
 * Reads a "key=value" file into normalised lines and looks values up in them, and holds one shared
 * instance for the client configuration. That instance is null until ChargerFichierConfigClient
 * finds the file, and again after LibererFichierConfigClient.
 */
#include "foundation/files/FichierConfig.h"

#include "foundation/runtime/Exception.h"
#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/SysUtils.h"

#include <memory>

TFichierConfig::TFichierConfig(const QString& nomFichier)
{
    if (!FileExists(nomFichier))
        throw EFOpenError(QStringLiteral("Impossible d'ouvrir le fichier \"") + nomFichier + u'"');
    FFichier = QELFichier::LireLignes(nomFichier);
    // Walked from the end, so that removing a line does not shift those still to be visited.
    for (qsizetype i = FFichier.size() - 1; i >= 0; --i) {
        const QString& ligne = FFichier.at(i);
        if (ligne.isEmpty() || ligne.startsWith(u'#')) {
            FFichier.removeAt(i);
            continue;
        }
        const qsizetype egal = ligne.indexOf(u'=');
        // A line without "=" becomes a key with an empty value, so GetValeur finds a separator in
        // each line.
        if (egal < 0)
            FFichier[i] = Trim(ligne) + u'=';
        else
            FFichier[i] = Trim(ligne.left(egal)) + u'=' + Trim(ligne.mid(egal + 1));
    }
}

QString TFichierConfig::GetValeur(const QString& Cle) const
{
    for (const QString& ligne : FFichier) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (SameText(ligne.left(egal), Cle))
            return ligne.mid(egal + 1);
    }
    return QString();
}

namespace {

std::unique_ptr<TFichierConfig>& ConfigClient()
{
    static std::unique_ptr<TFichierConfig> config;
    return config;
}

} // namespace

const TFichierConfig* FichierConfigClient()
{
    return ConfigClient().get();
}

void ChargerFichierConfigClient()
{
    const QString chemin = RepertoireApplication() + TFichierConfig::NomFichierClient;
    // Loading again replaces the object, so a pointer obtained earlier from FichierConfigClient
    // must be fetched anew.
    ConfigClient() = FileExists(chemin) ? std::make_unique<TFichierConfig>(chemin) : nullptr;
}

void LibererFichierConfigClient()
{
    ConfigClient().reset();
}
