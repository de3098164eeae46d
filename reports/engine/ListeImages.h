#pragma once
// The process-wide picture cache: one decoded picture per file name, read
// once for the whole run (a picture repeated on every page or in every
// state is decoded once; a file changed meanwhile is not read again).
// Made by Initialiser at start-up and freed by Finaliser at the end, from
// the thread that loads and prints templates; no lock.

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class TListeImages
{
public:
    // The picture of the file, loaded on first use by its extension in
    // lower case: ".jpg"/".jpeg" JPEG, ".png" PNG, anything else a Windows
    // bitmap. A file that cannot be read raises EInvalidGraphic and adds
    // nothing.
    const QImage& LImages(const QString& Fichier);
    void ToutSupprimer();
    const QStringList& Index() const { return FIndex; }

    static void Initialiser();
    static void Finaliser();
    // The process-wide cache; EInvalidGraphic before Initialiser.
    static TListeImages& Instance();

private:
    QStringList FIndex;
    std::vector<QImage> FImages;
};
