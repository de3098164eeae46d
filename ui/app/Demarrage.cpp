/*
 * Runs the start-up steps in a fixed order and releases what they set up at the end.
 * DemarrerApplication readies the log and the command line before anything else, because later
 * steps test options and report through the log, then returns the status of
 * InitialiserApplication. That second stage settles tracing before it reads the macro file and the
 * forced colour. A bad colour value is the one case here that gives a non-zero status.
 */
#include "ui/app/Demarrage.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"
#include "ui/controls/DataModuleRTF.h"
#include "ui/macro/CouleurForcee.h"
#include "ui/macro/QELMacro.h"
#include "ui/theme/DataModuleImage.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace QELDemarrage {

namespace {

bool Parametre(const char* Nom)
{
    return QELParametre::Existe(QString::fromLatin1(Nom));
}

bool TraceDemandee()
{
    // The option wins; the registry is read only without it.
    if (Parametre("/TRACER"))
        return true;
    // A registry read that throws counts as tracing off, so a missing value cannot stop start-up.
    try {
        return QELRegistre::Lire(HKEY_CURRENT_USER, QStringLiteral("Software\\VORNE-SELKA\\Global"),
                                 QStringLiteral("Tracer"))
            == u"1";
    } catch (const Exception&) {
        return false;
    }
}

bool AvertirModeTrace()
{
    if (Parametre("/ONESHOT") || Parametre("/BQE_AFFECT_AUTO"))
        return false;
    // The whole path is searched in lower case, so case does not matter and a matching folder name
    // silences the warning as well.
    const QString chemin = QCoreApplication::applicationFilePath().toLower();
    return !chemin.contains(QStringLiteral("vuvodadurodedodedided")) && !chemin.contains(QStringLiteral("yrnin"));
}

} // namespace

QString DirectivesCompilation()
{
    // QStringLiteral takes only a literal, so QEL_DIRECTIVES must expand to a quoted string.
    return QStringLiteral(QEL_DIRECTIVES);
}

int DemarrerApplication(const QStringList& Arguments)
{
    QELLog::Initialiser();
    QELParametre::Initialiser(Arguments);
    InitialiserRepertoiresDivers(Arguments);
    ObtenirDataModuleRTF()->Initialiser();
    // Asked by name; fontconfig puts the nearest installed face in its place.
    QFont police = QApplication::font();
    police.setFamilies({QStringLiteral("Segoe UI")});
    QApplication::setFont(police);
    // Nothing more inside the development environment.
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() == u"bds.exe")
        return 0;
    return InitialiserApplication();
}

int InitialiserApplication()
{
    QELLog::CreerFichierLog(RepertoireTemporaire());
    QELLog::EcrireInfoAppli();
    if (const QString directives = DirectivesCompilation(); !directives.isEmpty())
        QELLog::SignalerSansEchec(QStringLiteral("Compilé avec les directives suivantes : ") + directives);
    // Read once, so that the log and the warning act on the same answer.
    const bool trace = TraceDemandee();
    QELLog::DefinirSiActive(trace);
    if (trace && AvertirModeTrace()) {
        QMessageBox boite(QMessageBox::Warning, QCoreApplication::applicationName(), MessageModeTrace, QMessageBox::Ok);
        boite.setObjectName(QStringLiteral("BoiteModeTrace"));
        // Modal: start-up waits here until the box is closed.
        boite.exec();
    }
    LireFichierMacro();
    // Set first, so that 0 holds when no "/COULEUR" is given.
    DefinirCouleurForcee(0);
    if (Parametre("/COULEUR")) {
        const QString valeur = QELParametre::Lire(QStringLiteral("/COULEUR"), u'=', u' ');
        try {
            DefinirCouleurForcee(QELChaine::ConvertirEnEntier(valeur, true));
        } catch (const Exception& e) {
            QELLog::SignalerSansEchec(QStringLiteral("Valeur de /COULEUR incorrecte (\"") + valeur
                                      + QStringLiteral("\") : ") + e.Message());
            return 2;
        }
    }
    return 0;
}

void TerminerApplication()
{
    // The log was set up first and goes last, after the command line, so that it outlives the
    // other releases.
    LibererMacro();
    TDataModuleRTF::LibererInstance();
    TDataModuleImage::LibererInstance();
    FinaliserRepertoiresDivers();
    QELParametre::Finaliser();
    QELLog::Finaliser();
}

} // namespace QELDemarrage
