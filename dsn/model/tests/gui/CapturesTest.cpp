// Pictures of the DSN controls filled from the cache and of the
// technical guide viewer, light and dark, for whoever looks at them
// (scripts/screenshots sets QEL_CAPTURES to its folder; otherwise they go to
// a folder of the test's own). Each picture must hold more than one colour.
#include "dsn/model/tests/ReferencesEssai.h"
#include "dsn/model/widgets/CahierTechnique.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/model/widgets/VisionneuseCdc.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/dialogs/AideEnLigne.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// A document whose page 120 looks like a page of the norm's description.
void EcrireCahier(const QString& Fichier)
{
    QPdfWriter pdf(Fichier);
    // Sets the unit of every coordinate below: the margin of 70 and the line step of 24 are 96ths
    // of an inch. At the much finer default resolution of QPdfWriter the same numbers would crowd
    // the text into a corner.
    pdf.setResolution(96);
    pdf.setTitle(QStringLiteral("Cahier technique de la DSN"));
    QPainter peintre(&pdf);
    for (int p = 1; p <= 120; ++p) {
        // The writer starts with a page already open; asking for one on the first pass would shift
        // every number by one.
        if (p > 1)
            pdf.newPage();
        const QRect page = peintre.viewport().adjusted(70, 70, -70, -70);
        peintre.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        peintre.drawText(page, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Page %1").arg(p));
        // The other pages carry only their number. They are there so that the drawn page is number
        // 120, the one the phase 3 definition of NatureContrat points to.
        if (p != 120)
            continue;
        peintre.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
        peintre.drawText(page, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("S21.G00.40.007 - Nature du contrat"));
        peintre.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        const QStringList lignes{QStringLiteral("01 - Contrat à durée indéterminée de droit privé"),
                                 QStringLiteral("02 - Contrat à durée déterminée de droit privé"),
                                 QStringLiteral("03 - Contrat de mission (contrat de travail temporaire)"),
                                 QStringLiteral("10 - Contrat de mission")};
        int y = page.top() + 60;
        for (const QString& l : lignes) {
            peintre.drawText(page.left() + 20, y, l);
            y += 24;
        }
        // Drawn after the lines because its height depends on where they end: four lines leave y
        // at top + 60 + 4 * 24 = top + 156, so the frame starts at top + 35 and is 121 high.
        peintre.drawRect(page.left(), page.top() + 35, page.width(), y - page.top() - 35);
    }
}

class CapturesControlesDsn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SemerReferences(Service);
        ASSERT_TRUE(Aide.isValid());
        // The file can stay empty: it only has to exist for this folder to be taken as the help
        // folder, where the guide is then looked up.
        QFile cor(Aide.filePath(QStringLiteral("QELAide.cor")));
        ASSERT_TRUE(cor.open(QIODevice::WriteOnly));
        cor.close();
        TAideEnLigne::ChargerFichierReference(Aide.path());
    }
    void TearDown() override
    {
        // Covers a test that an ASSERT stopped before its own delete; with no viewer open the
        // pointer is null and nothing happens.
        delete TVisionneuseCdc::InstanceOuverte();
        // The theme belongs to a shared instance, so a dark one left in place would carry over to
        // the next tests.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    }
    void Capturer(QWidget& Fenetre, const QString& Nom) { CapturerFenetre(Fenetre, Nom, Images.path()); }

    TServiceQelPaieMemoire Service;
    QTemporaryDir Aide;
    QTemporaryDir Images;
};

TEST_F(CapturesControlesDsn, ControlesEtCahierClairEtSombre)
{
    EcrireCahier(Aide.filePath(QStringLiteral("cdcDsnP3.pdf")));
    TCacheQelPaie cache(&Service, false);
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);

        QWidget fiche;
        auto* disposition = new QFormLayout(&fiche);
        auto* combo = new QComboBox(&fiche);
        ChargerComboBox(cache, NatureContrat, *combo, 3, true);
        // The index is searched among the combo's own entries, so the combo has to be filled
        // first.
        combo->setCurrentIndex(IndexValeurComboBox(QStringLiteral("02"), *combo));
        disposition->addRow(QStringLiteral("Nature du contrat"), combo);
        auto* choix = new TQELEditChoixListe(&fiche);
        TListeValeurDSN::ChargerListeEditChoixListe(*choix, cache, ModeExercice);
        choix->SetCode(QStringLiteral("é"));
        disposition->addRow(QStringLiteral("Modalité"), choix);
        fiche.resize(520, 90);
        fiche.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
        Capturer(fiche, QStringLiteral("dsn-valeurs") + theme);

        TVisionneuseCdc* vue = AfficherCdcDsn(cache, NatureContrat, 3);
        // Null would mean that the document could not be shown in the viewer and went to the
        // desktop.
        ASSERT_NE(vue, nullptr);
        vue->resize(760, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vue));
        // The page is drawn once rendered: the text brings its shades.
        EXPECT_TRUE(QTest::qWaitFor(
            [vue] {
                const QImage image = vue->Vue()->viewport()->grab().toImage();
                // Samples every third pixel in both directions and stops at the fourth distinct
                // colour. The smoothed edges of the text supply the extra shades that a page still
                // blank does not have.
                QSet<QRgb> couleurs;
                for (int y = 0; y < image.height() && couleurs.size() < 4; y += 3)
                    for (int x = 0; x < image.width() && couleurs.size() < 4; x += 3)
                        couleurs.insert(image.pixel(x, y));
                return couleurs.size() >= 4;
            },
            10000));
        Capturer(*vue, QStringLiteral("dsn-cahier-technique") + theme);
        // An open viewer is reused for the next document, so it is removed here to let the dark
        // pass build its own window.
        delete vue;
    }
}

} // namespace
