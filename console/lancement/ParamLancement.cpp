#include "console/lancement/ParamLancement.h"

#include "clientbridge/wrappers/QELERPBase.h"
#include "data/bdd/CryptageMotDePasse.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "foundation/log/QelMessageDlg.h"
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

QString TParamLancement::GetPassCrypte()
{
    return DecrypterMotDePasseAuto(LireCleLancement(ClePassCrypte), ReglagesComposantClient::CleLancement());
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

void TParamLancement::LireChaineCrypteeConnexion()
{
    if (!QELParametre::Existe(CleConnexion))
        return;
    TQELERPBase erp;
    const QString chaine = LireCleLancement(CleConnexion);
    const TQELChaineCnxAES128 valeurs = QELParametre::Existe(CleQelId)
        ? erp.DecrypterChaineConnexion(chaine, LireCleLancement(CleQelId))
        : erp.DecrypterChaineConnexionSansCle(chaine);
    if (!erp.MessageErreur().isEmpty()) {
        QelMessageDlg::Afficher(erp.MessageErreurComplet(), mtWarning, mbOK);
        return;
    }
    const auto ecrire = [](const QString& Cle, const QString& Valeur) {
        if (!Valeur.isEmpty())
            QELParametre::AjouterOuRemplacer(Cle, Valeur, u'=');
    };
    ecrire(CleCollab, valeurs.Login);
    if (!valeurs.MotDePasse.isEmpty())
        ecrire(ClePassCrypte, CrypterMotDePasse(valeurs.MotDePasse, ReglagesComposantClient::CleLancement(), false));
    ecrire(CleServeur, valeurs.Serveur);
    ecrire(CleBase, valeurs.BDD);
    ecrire(CleDossier, valeurs.CodeDossier);
}
