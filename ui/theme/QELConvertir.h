#pragma once
// Conversions between pictures for window and grid icons.

#include <QIcon>
#include <QImage>

class QELConvertir
{
public:
    QELConvertir() = delete;

    // An icon of the given size: the image stretched to it, or a plain
    // button-face square when the image is empty.
    static QIcon ConvertirBitmapEnIcone(const QImage& Image, int Largeur, int Hauteur);
};
