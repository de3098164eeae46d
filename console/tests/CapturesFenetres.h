#pragma once
// A picture for whoever looks at it: saved as Nom.png in the folder
// QEL_CAPTURES names (scripts/screenshots sets it), else in Defaut. The
// picture must hold more than one colour. Windows go through
// CapturerFenetre (testsupport), name first.

#include "testsupport/CapturesFenetres.h"

#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace qeltest {

inline void CapturerImage(const QImage& Image, const QString& Defaut, const QString& Nom)
{
    ASSERT_FALSE(Image.isNull()) << Nom.toStdString();
    QSet<QRgb> couleurs;
    for (int y = 0; y < Image.height() && couleurs.size() < 3; y += 7)
        for (int x = 0; x < Image.width() && couleurs.size() < 3; x += 7)
            couleurs.insert(Image.pixel(x, y));
    EXPECT_GE(couleurs.size(), 2) << Nom.toStdString();
    const QString choisi = qEnvironmentVariable("QEL_CAPTURES");
    EXPECT_TRUE(Image.save((choisi.isEmpty() ? Defaut : choisi) + u'/' + Nom + QStringLiteral(".png")))
        << Nom.toStdString();
}

} // namespace qeltest
