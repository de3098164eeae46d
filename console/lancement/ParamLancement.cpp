#include "console/lancement/ParamLancement.h"

#include "foundation/process/QELParametre.h"

#include <QCoreApplication>

QString TParamLancement::LireCleLancement(const QString& Cle)
{
    return QELParametre::Lire(Cle, u'=', u' ');
}

QString TParamLancement::GetAdresseServeur()
{
    return LireCleLancement(CleServeur);
}

QString TParamLancement::GetNomBaseOrsa()
{
    return LireCleLancement(CleBase);
}

QString TParamLancement::GetCollaborateur()
{
    return LireCleLancement(CleCollab);
}

QString TParamLancement::GetMotDePasse()
{
    return LireCleLancement(CleMotDePasse);
}

QString TParamLancement::GetCabinet()
{
    return LireCleLancement(CleCabinet);
}

QString TParamLancement::GetCodeDossier()
{
    return LireCleLancement(CleDossier);
}

QString TParamLancement::GetFichierConfig()
{
    return LireCleLancement(CleFichierConfig);
}

QString TParamLancement::GetChemin()
{
    return QCoreApplication::applicationFilePath();
}
