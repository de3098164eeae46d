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
    if (Parametre("/TRACER"))
        return true;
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
    const QString Chemin = QCoreApplication::applicationFilePath().toLower();
    return !Chemin.contains(QStringLiteral("vuvodadurodedodedided")) && !Chemin.contains(QStringLiteral("yrnin"));
}

} // namespace

QString DirectivesCompilation()
{
    return QStringLiteral(QEL_DIRECTIVES);
}

int DemarrerApplication(const QStringList& Arguments)
{
    QELLog::Initialiser();
    QELParametre::Initialiser(Arguments);
    InitialiserRepertoiresDivers(Arguments);
    ObtenirDataModuleRTF()->Initialiser();
    // Asked by name; fontconfig puts the nearest installed face in its place.
    QFont Police = QApplication::font();
    Police.setFamilies({QStringLiteral("Segoe UI")});
    QApplication::setFont(Police);
    // Nothing more inside the development environment.
    if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() == u"bds.exe")
        return 0;
    return InitialiserApplication();
}

int InitialiserApplication()
{
    QELLog::CreerFichierLog(RepertoireTemporaire());
    QELLog::EcrireInfoAppli();
    if (const QString Directives = DirectivesCompilation(); !Directives.isEmpty())
        QELLog::SignalerSansEchec(QStringLiteral("Compilé avec les directives suivantes : ") + Directives);
    const bool Trace = TraceDemandee();
    QELLog::DefinirSiActive(Trace);
    if (Trace && AvertirModeTrace()) {
        QMessageBox Boite(QMessageBox::Warning, QCoreApplication::applicationName(), MessageModeTrace, QMessageBox::Ok);
        Boite.setObjectName(QStringLiteral("BoiteModeTrace"));
        Boite.exec();
    }
    LireFichierMacro();
    DefinirCouleurForcee(0);
    if (Parametre("/COULEUR")) {
        const QString Valeur = QELParametre::Lire(QStringLiteral("/COULEUR"), u'=', u' ');
        try {
            DefinirCouleurForcee(QELChaine::ConvertirEnEntier(Valeur, true));
        } catch (const Exception& E) {
            QELLog::SignalerSansEchec(QStringLiteral("Valeur de /COULEUR incorrecte (\"") + Valeur
                                      + QStringLiteral("\") : ") + E.Message());
            return 2;
        }
    }
    return 0;
}

void TerminerApplication()
{
    LibererMacro();
    TDataModuleRTF::LibererInstance();
    FinaliserRepertoiresDivers();
    QELParametre::Finaliser();
    QELLog::Finaliser();
}

} // namespace QELDemarrage
