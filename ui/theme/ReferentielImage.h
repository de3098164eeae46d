#pragma once
// The caption image registry: a button captioned "&Imprimer..." finds the
// print icon by itself. Captions are normalised (A to Z lowered, "&" and
// "." removed) and the whole text must match an entry, without regard to
// case. One registry for the process, refilled at every theme change from
// the fixed caption-to-icon table.

#include <QImage>
#include <QMap>
#include <QString>

class TCollectionIcones;

class TReferentielImage
{
public:
    // "&Imprimer..." -> "imprimer"; "Suppr. écr." -> "suppr écr".
    static QString Normaliser(const QString& Libelle);

    void Vider() { FImages.clear(); }
    int Count() const { return static_cast<int>(FImages.size()); }
    // Adds an image under a caption (kept as given); an existing caption
    // keeps its first image.
    void Ajouter(const QString& Libelle, const QImage& Image);
    // The image of the normalised caption; a null image when none.
    QImage TrouverImage(const QString& Libelle) const;
    // Empties, then adds every row of the caption table rendered at 20 x 20
    // from the collection.
    void Charger(const TCollectionIcones& Collection);

    // The caption table: (normalised caption, icon name) rows.
    struct TLibelleImage
    {
        const char* Libelle;
        const char* Icone;
    };
    static const TLibelleImage* LibellesImages(int& Nombre);

private:
    // Keyed by the caption folded to lower case.
    QMap<QString, QImage> FImages;
};

// The process-wide registry.
TReferentielImage& ReferentielImage();
