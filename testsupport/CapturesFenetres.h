#pragma once
// A window's picture for whoever looks at it: saved as <Nom>.png in the
// folder QEL_CAPTURES names (scripts/screenshots sets it), else in the
// test's own folder; the picture must hold more than one colour (a window
// drawn at all).

#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

namespace qeltest {

inline void CapturerFenetre(QWidget& Fenetre, const QString& Nom, const QString& DossierParDefaut)
{
    QCoreApplication::processEvents();
    const QImage image = Fenetre.grab().toImage();
    ASSERT_FALSE(image.isNull()) << Nom.toStdString();
    QSet<QRgb> couleurs;
    for (int y = 0; y < image.height() && couleurs.size() < 3; y += 7)
        for (int x = 0; x < image.width() && couleurs.size() < 3; x += 7)
            couleurs.insert(image.pixel(x, y));
    EXPECT_GE(couleurs.size(), 2) << Nom.toStdString();
    const QString choisi = qEnvironmentVariable("QEL_CAPTURES");
    const QString dossier = choisi.isEmpty() ? DossierParDefaut : choisi;
    EXPECT_TRUE(image.save(dossier + u'/' + Nom + QStringLiteral(".png"))) << Nom.toStdString();
}

} // namespace qeltest
