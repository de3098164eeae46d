/*
 * Decodes picture files and keeps them in two parallel lists, where a name in FIndex and its
 * picture in FImages share one position. LImages looks the name up and, on a miss, decodes the
 * file and appends to both lists. The shared instance exists between Initialiser and Finaliser.
 */
#include "reports/engine/ListeImages.h"

#include "foundation/runtime/SysUtils.h"
#include "reports/engine/UtilitairesEditeur.h"

#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace {

std::unique_ptr<TListeImages> Cache;

} // namespace

const QImage& TListeImages::LImages(const QString& Fichier)
{
    const qsizetype i = FIndex.indexOf(Fichier);
    // Names are compared exactly as given, case included, so one file spelt two ways is decoded
    // twice.
    if (i >= 0)
        return FImages[static_cast<std::size_t>(i)];
    const QString extension = QFileInfo(Fichier).suffix().toLower();
    QByteArray format = "bmp";
    if (extension == QStringLiteral("jpg") || extension == QStringLiteral("jpeg"))
        format = "jpeg";
    else if (extension == QStringLiteral("png"))
        format = "png";
    QImageReader lecteur(PathToNative(Fichier), format);
    lecteur.setDecideFormatFromContent(false);
    QImage image = lecteur.read();
    // The failure leaves before either append, which keeps the two lists in step.
    if (image.isNull())
        throw EInvalidGraphic(
            QStringLiteral("Impossible de lire l'image \"%1\" : %2").arg(Fichier, lecteur.errorString()));
    // A bitmap: no alpha channel.
    FImages.push_back(image.convertToFormat(QImage::Format_RGB32));
    FIndex.append(Fichier);
    return FImages.back();
}

void TListeImages::ToutSupprimer()
{
    FImages.clear();
    FIndex.clear();
}

void TListeImages::Initialiser()
{
    Cache = std::make_unique<TListeImages>();
}

void TListeImages::Finaliser()
{
    Cache.reset();
}

TListeImages& TListeImages::Instance()
{
    if (!Cache)
        throw EInvalidGraphic(QStringLiteral("Le cache des images n'est pas initialisé"));
    return *Cache;
}
