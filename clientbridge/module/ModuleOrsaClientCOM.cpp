/*
 * Checks the bridge version, then picks one component file on disk and registers its path. The
 * choice is a function of the folder, the executable's name and the switch, apart from the
 * process's own state, so a test can call it alone.
 */
#include "clientbridge/module/ModuleOrsaClientCOM.h"

#include "bridge/runtime/Middle.h"
#include "bridge/runtime/Right.h"
#include "foundation/log/QELLog.h"
#include "foundation/process/QELParametre.h"

#include <QCoreApplication>
#include <QFileInfo>

bool ModuleOrsaClientCOM::Demarrer(const QString& DossierExecutable, const QString& Version)
{
    try {
        // Comes first: if it throws, no assembly is registered.
        TRight::CheckVersion(NomModule, Version);
        // Finding no copy does not throw, so the answer is still true.
        LoadClientComponentAssembly(DossierExecutable);
        return true;
    } catch (const Exception& e) {
        QELLog::SignalerSansEchec(
            QStringLiteral("Démarrage du pont .NET impossible (%1) : %2").arg(NomModule, e.Message()));
        return false;
    }
}

void ModuleOrsaClientCOM::LoadClientComponentAssembly(const QString& DossierExecutable)
{
    const QString nom = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString chemin = ChoisirAssembly(DossierExecutable, nom, QELParametre::Lire(Switch, u'=', u' '));
    if (!chemin.isEmpty())
        TMiddle::AddAssembly(chemin);
}

QString ModuleOrsaClientCOM::ChoisirAssembly(const QString& DossierExecutable, const QString& NomExecutable,
                                             const QString& ValeurForcee)
{
    QString dossier = DossierExecutable;
    // "/opt/app//" becomes "/opt/app", while "/" alone is kept.
    while (dossier.size() > 1 && dossier.endsWith(u'/'))
        dossier.chop(1);
    const QString c = dossier + CheminCompta;
    const QString p = dossier + CheminPaie;
    const QString d = dossier + CheminPartage;
    auto existe = [](const QString& Chemin) { return QFileInfo(Chemin).isFile(); };
    auto premier = [&](std::initializer_list<QString> Candidats) {
        for (const QString& candidat : Candidats)
            if (existe(candidat))
                return candidat;
        return QString();
    };

    // A forced letter whose file is absent is not an error: the choice falls through to the
    // executable's name.
    if (ValeurForcee == u"C" && existe(c))
        return c;
    if (ValeurForcee == u"P" && existe(p))
        return p;
    if (ValeurForcee == u"D" && existe(d))
        return d;

    // "Vizovad.EXE" becomes "vizovad".
    QString executable = NomExecutable.toLower();
    if (executable.endsWith(u".exe"))
        executable.chop(4);
    // This program never gets the copy p, even when it is the only one installed.
    if (executable == u"zureredev")
        return premier({c, d});
    if (executable == u"vizovad")
        return premier({p, d});
    return premier({c, p, d});
}
