#include "payroll/editions/tests/EditionsDemoMariaDb.h"

#include "foundation/platform/QELRegistre.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/preview/FormPrevisuGen.h"
#include "reports/quickrep/QuickRep.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qeltest {

void EditionsDemoMariaDb::SetUp()
{
    DemoPaieMariaDb::SetUp();
    if (HasFatalFailure())
        return;
    for (const char* sous : {"temp", "commun", "baseref", "export"})
        ASSERT_TRUE(QDir(Rep.path()).mkpath(QLatin1String(sous)));
    TListeIntegrationQR::Initialiser();
}

void EditionsDemoMariaDb::TearDown()
{
    TListeIntegrationQR::Finaliser();
}

QString EditionsDemoMariaDb::Dossier(const char* Sous) const
{
    return Rep.filePath(QLatin1String(Sous));
}

std::unique_ptr<TParamsEdition> EditionsDemoMariaDb::Params(TDateTime Deb, TDateTime Fin)
{
    auto p = std::make_unique<TParamsEdition>(BaseDuDossier(), Commune.get(), nullptr, Dossier("temp"),
                                              Dossier("commun"), Dossier("baseref"), u"C1"_s, u"Cabinet Un"_s,
                                              u"D001"_s, u"Dossier Un"_s, TPeriode{Deb, Fin}, 0);
    p->SetCheminExport(Dossier("export"));
    return p;
}

Currency EditionsDemoMariaDb::Montant(const QString& Texte)
{
    return Texte == u"NULL"_s || Texte.isEmpty() ? Currency{} : StrToCurr(QString(Texte).replace(u'.', u','));
}

QStringList EditionsDemoMariaDb::Textes(const TPageQR& Page, qreal Haut, qreal Bas, qreal X)
{
    QStringList t;
    for (const TTexteQR& texte : Page.Textes)
        if (texte.Y >= Haut && texte.Y < Bas && texte.X >= X)
            t << texte.Texte;
    t.sort();
    return t;
}

QString EditionsDemoMariaDb::TextePdf(const QString& Fichier)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        return QString();
    QProcess lecteur;
    lecteur.start(pdftotext, {u"-layout"_s, Fichier, u"-"_s});
    if (!lecteur.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(lecteur.readAllStandardOutput());
}

void EditionsDemoMariaDb::Capturer(TQuickRep& Rapport, const QString& Nom, int NbPages)
{
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Rep.path());
    QELRegistre::DefinirRepertoire(Dossier("temp"));
    if (!Rapport.Prepare())
        Rapport.Preparer();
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
        EXPECT_TRUE(f.grab().toImage().save(dossier + u'/' + Nom + (sombre ? u"-sombre.png"_s : u".png"_s)));
    }
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    for (int i = 0; i < std::min(NbPages, Rapport.NbPages()); ++i) {
        const QRectF feuille = Rapport.Feuille();
        QImage image((feuille.size() * 1.5).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.scale(1.5, 1.5);
        Rapport.Page(i).Dessiner(peintre);
        peintre.end();
        EXPECT_TRUE(image.save(dossier + u'/' + Nom + u"-page%1.png"_s.arg(i + 1)));
    }
    QELRegistre::DefinirRepertoire(QString());
}

} // namespace qeltest
