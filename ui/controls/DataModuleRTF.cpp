/*
 * Loads Qt's French catalogue and hands it to the application, through a single instance created
 * on first request. The instance owns the translator, so LibererInstance also withdraws the French
 * texts.
 */
#include "ui/controls/DataModuleRTF.h"

#include "foundation/log/QELLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
std::unique_ptr<TDataModuleRTF> Instance;
}

TDataModuleRTF::~TDataModuleRTF()
{
    // installTranslator takes no ownership, so the translator is withdrawn before FTraducteur
    // frees it.
    if (FTraducteur)
        QCoreApplication::removeTranslator(FTraducteur.get());
}

TDataModuleRTF* TDataModuleRTF::ObtenirInstance()
{
    if (!Instance)
        Instance.reset(new TDataModuleRTF);
    return Instance.get();
}

void TDataModuleRTF::LibererInstance()
{
    Instance.reset();
}

TDataModuleRTF* ObtenirDataModuleRTF()
{
    return TDataModuleRTF::ObtenirInstance();
}

QString TDataModuleRTF::FichierCatalogue()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_fr.qm"));
}

bool TDataModuleRTF::Initialiser()
{
    // Only a successful load sets FTraducteur: a call after a failure tries again.
    if (FTraducteur)
        return true;
    auto traducteur = std::make_unique<QTranslator>();
    if (!traducteur->load(FichierCatalogue())) {
        QELLog::SignalerSansEchec(QStringLiteral("Catalogue français de Qt introuvable : ") + FichierCatalogue());
        return false;
    }
    QCoreApplication::installTranslator(traducteur.get());
    // The move changes the owner, not the object's address, so the installed pointer stays valid.
    FTraducteur = std::move(traducteur);
    return true;
}
