#pragma once
// What the exchange tests with the document program share: the test
// process's own temporary folder (the exchange's files have fixed names in
// it, and tests run in parallel), the program's installation folder in a
// registry of the test's own, and the checks made after every run.

#include "clientbridge/wrappers/ZovozIvu.h"
#include "foundation/files/QELChemin.h"
#include "foundation/platform/QELRegistre.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qeltest {

// Set before anything reads the temporary folder.
inline const QString& TemporaireProcessus()
{
    static QTemporaryDir dossier;
    static const QString chemin = [] {
        qputenv("TMPDIR", QFile::encodeName(dossier.path()));
        return QELChemin::GetCheminTemp();
    }();
    return chemin;
}

// The password files left in the temporary folder.
inline QStringList FichiersMotDePasse()
{
    return QDir(TemporaireProcessus()).entryList({QStringLiteral("zovozivu-*")}, QDir::Files | QDir::Hidden);
}

// Points the installation setting at Repertoire (in the registry folder
// Registre, which the caller keeps and resets).
inline void InstallerZovozIvu(const QString& Registre, const QString& Repertoire)
{
    QELRegistre::DefinirRepertoire(Registre);
    QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, TZovozIvu::CleInstallation, TZovozIvu::ValeurInstallation, Repertoire);
}

} // namespace qeltest
