/*
 * Extends the demo payroll fixture with what an edition needs to run: working folders inside a
 * temporary directory, the list of report integrations, and parameters pointing at both. The
 * remaining helpers turn the database client's output, a drawn page or an exported PDF into plain
 * values a test can compare. Extra rows go in at suite level, through CreerDemoAvec, before the
 * tests read the base.
 */
#include "payroll/editions/tests/EditionsDemoMariaDb.h"

#include "foundation/platform/QELRegistre.h"
#include "payroll/editions/tests/CapturesRapport.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/quickrep/QuickRep.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace qeltest {

void EditionsDemoMariaDb::SetUp()
{
    DemoPaieMariaDb::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be checked
    // here before going on.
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

void EditionsDemoMariaDb::CreerDemoAvec(const QStringList& Requetes)
{
    DemoPaieMariaDb::SetUpTestSuite();
    // Without a valid server there is no base to add the rows to, so the statements are skipped.
    if (!Serveur.Valid())
        return;
    for (const QString& requete : Requetes)
        SortieClientMariaDb(Serveur, BaseDossier, {u"-e"_s, requete});
}

Currency EditionsDemoMariaDb::Montant(const QString& Texte)
{
    return Texte == u"NULL"_s || Texte.isEmpty() ? Currency{} : StrToCurr(QString(Texte).replace(u'.', u','));
}

QStringList EditionsDemoMariaDb::Textes(const TPageQR& Page, qreal Haut, qreal Bas, qreal X)
{
    QStringList t;
    // The band includes Haut and leaves out Bas, so a text on the border of two adjoining bands is
    // counted in one of them only. Sorting makes the result independent of drawing order.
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
    // After thirty seconds the result is empty, just as when the tool isn't installed, so callers
    // can't tell the two apart.
    if (!lecteur.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(lecteur.readAllStandardOutput());
}

void EditionsDemoMariaDb::Capturer(TQuickRep& Rapport, const QString& Nom, int NbPages)
{
    // Without QEL_CAPTURES the images go to the temporary directory and disappear with it.
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Rep.path());
    QELRegistre::DefinirRepertoire(Dossier("temp"));
    // A report that is already prepared keeps its pages; CapturerRapport needs at least one.
    if (!Rapport.Prepare())
        Rapport.Preparer();
    CapturerRapport(Rapport, dossier, Nom, NbPages);
    QELRegistre::DefinirRepertoire(QString());
}

} // namespace qeltest
