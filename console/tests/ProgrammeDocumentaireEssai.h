#pragma once
// The document program's stand-in for a test: it reads the client
// component stand-in's settings from the user's configuration folder, so
// the test's registry (Registre) is copied into Configuration, which
// becomes that folder, and the program's installation setting points at
// its build folder. The caller unsets XDG_CONFIG_HOME when done.

#include "clientbridge/wrappers/ZovozIvu.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/RepertoireSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qeltest {

inline void InstallerProgrammeDocumentaire(const QTemporaryDir& Registre, const QTemporaryDir& Configuration)
{
    ASSERT_TRUE(Configuration.isValid());
    const QString registre = Configuration.filePath(QStringLiteral("qel/registre"));
    ASSERT_TRUE(QDir().mkpath(registre));
    for (const QFileInfo& fichier : QDir(Registre.path()).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(fichier.filePath(), registre + u'/' + fichier.fileName()));
    QELRegistre::DefinirRepertoire(registre);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Configuration.path()));
    QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, TZovozIvu::CleInstallation, TZovozIvu::ValeurInstallation,
                        RepertoireConstruction() + QStringLiteral("/standins/zovozivu"));
}

} // namespace qeltest
