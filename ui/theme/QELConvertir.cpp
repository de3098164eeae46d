/*
 * Builds a fixed-size icon by smooth scaling that does not keep proportions: a 64 x 32 image at 32
 * x 32 loses half its width.
 */
#include "ui/theme/QELConvertir.h"

#include "ui/theme/Couleur.h"

#include <QPixmap>

QIcon QELConvertir::ConvertirBitmapEnIcone(const QImage& Image, int Largeur, int Hauteur)
{
    QImage icone(Largeur, Hauteur, QImage::Format_ARGB32_Premultiplied);
    if (Image.isNull() || Image.width() == 0 || Image.height() == 0)
        icone.fill(VersQColor(clBtnFace));
    else
        icone = Image.scaled(Largeur, Hauteur, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(icone));
}
