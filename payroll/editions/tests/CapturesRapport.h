/*
 * Renders one report by two routes: through a real preview form, shown and grabbed once per theme,
 * then page by page straight onto an image without any window. The report must already hold at
 * least one page. The light theme is applied again between the two routes, because the theme
 * object is shared and would otherwise stay dark for whatever runs next.
 */
#pragma once
// A prepared report as a person sees it: the preview window light and dark
// (Nom.png, Nom-sombre.png), then its first pages alone (Nom-page1.png…).

#include "reports/preview/FormPrevisuGen.h"
#include "reports/quickrep/QuickRep.h"
#include "ui/theme/DataModuleTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace qeltest {

inline void CapturerRapport(TQuickRep& Rapport, const QString& Dossier, const QString& Nom, int NbPages)
{
    ASSERT_GE(Rapport.NbPages(), 1);
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        reports::TFormPrevisuGen f;
        f.ListeQuickReports().append(&Rapport);
        f.SetQuickRepActif(&Rapport);
        f.resize(1400, 1000);
        f.show();
        f.ZoomAutomatique();
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().toImage().save(Dossier + u'/' + Nom
                                            + (sombre ? QStringLiteral("-sombre.png") : QStringLiteral(".png"))));
    }
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    for (int i = 0; i < std::min(NbPages, Rapport.NbPages()); ++i) {
        const QRectF feuille = Rapport.Feuille();
        // The image size and the painter share the factor 1.5: a sheet 800 units wide becomes 1200
        // pixels. Changing only one of them would crop the page or leave an empty margin.
        QImage image((feuille.size() * 1.5).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.scale(1.5, 1.5);
        Rapport.Page(i).Dessiner(peintre);
        peintre.end();
        EXPECT_TRUE(image.save(Dossier + u'/' + Nom + QStringLiteral("-page%1.png").arg(i + 1)));
    }
}

} // namespace qeltest
