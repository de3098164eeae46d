/*
 * Turns the suite's encrypted launch string into a plain record and builds such strings, by
 * forwarding to a component proxy created in the constructor. Both decoding calls pass the
 * component's answer through Lire, while encoding first unscrambles the password. Without a proxy,
 * the error texts come from the base class and the other calls give false or an empty result.
 */
#include "clientbridge/wrappers/QELERPBase.h"

#include "data/bdd/CryptageMotDePasse.h"
#include "data/bdd/ReglagesComposantClient.h"

TQELERPBase::TQELERPBase() : FIQELERP(std::make_unique<QELERP>())
{
    LierTrace();
}

QString TQELERPBase::MessageErreur() const
{
    return FIQELERP ? FIQELERP->errmsg() : TDialogueOrsaClient::MessageErreur();
}

QString TQELERPBase::MessageErreurComplet() const
{
    return FIQELERP ? FIQELERP->errmsgcomplet() : TDialogueOrsaClient::MessageErreurComplet();
}

bool TQELERPBase::ActiverLog(const QString& Fichier, bool Reinitialiser)
{
    return FIQELERP && FIQELERP->setLog(Fichier, Reinitialiser);
}

// Takes ownership of the component's answer, which is freed on return, so the fields are copied
// into the record first. A null answer leaves the record at its defaults.
TQELChaineCnxAES128 TQELERPBase::Lire(std::unique_ptr<QELChaineCnxAES128> Chaine)
{
    TQELChaineCnxAES128 enreg;
    if (Chaine) {
        enreg.Login = Chaine->login();
        enreg.MotDePasse = Chaine->motDePasse();
        enreg.Serveur = Chaine->serveur();
        enreg.BDD = Chaine->bDD();
        enreg.CodeDossier = Chaine->codeDossier();
    }
    return enreg;
}

TQELChaineCnxAES128 TQELERPBase::DecrypterChaineConnexion(const QString& ChaineCryptee, const QString& CleCryptage)
{
    return FIQELERP ? Lire(FIQELERP->DecrypterChaineConnexion(ChaineCryptee, CleCryptage)) : TQELChaineCnxAES128();
}

TQELChaineCnxAES128 TQELERPBase::DecrypterChaineConnexionSansCle(const QString& ChaineCryptee)
{
    return FIQELERP ? Lire(FIQELERP->DecrypterChaineConnexionSansCle(ChaineCryptee)) : TQELChaineCnxAES128();
}

QString TQELERPBase::CrypterChaineConnexion(const QString& Login, const QString& MotDePasse, const QString& Serveur,
                                            const QString& BDD, const QString& CodeDossier)
{
    if (!FIQELERP)
        return QString();
    // Only the password is unscrambled; the four other values go through as received.
    const QString clair = DecrypterMotDePasseAuto(MotDePasse, ReglagesComposantClient::CleChaineConnexion());
    return FIQELERP->CrypterChaineConnexion(Login, clair, Serveur, BDD, CodeDossier);
}
