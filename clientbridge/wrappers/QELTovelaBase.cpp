/*
 * Forwards web-suite session calls to a component proxy that lives as long as the wrapper.
 * Connecter logs in; the session calls then return the component's string, and the variable calls
 * its bool. Without a proxy, the calls answer false or an empty string instead of failing.
 * Destruction goes through Deconnecter, so an explicit disconnect and the end of the wrapper
 * follow the same path.
 */
#include "clientbridge/wrappers/QELTovelaBase.h"

#include "foundation/log/QELLog.h"

TQELTovelaBase::TQELTovelaBase() : FIQELTovela(std::make_unique<QELTovela>())
{ }

TQELTovelaBase::~TQELTovelaBase()
{
    // An exception leaving a destructor would end the program, so it is caught and only reported.
    // The proxy is still alive here, because members are destroyed after this body.
    try {
        Deconnecter();
    } catch (const Exception& e) {
        QELLog::SignalerSansEchec(Classe + QStringLiteral(".Destroy() : ") + e.Message());
    }
}

QString TQELTovelaBase::MessageErreur() const
{
    return FIQELTovela ? FIQELTovela->errmsg() : TDialogueOrsaClient::MessageErreur();
}

QString TQELTovelaBase::MessageErreurComplet() const
{
    return FIQELTovela ? FIQELTovela->errmsgcomplet() : TDialogueOrsaClient::MessageErreurComplet();
}

bool TQELTovelaBase::ActiverLog(const QString& Fichier, bool Reinitialiser)
{
    return FIQELTovela && FIQELTovela->setLog(Fichier, Reinitialiser);
}

bool TQELTovelaBase::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                               const QString& NomBase)
{
    return FIQELTovela && FIQELTovela->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TQELTovelaBase::SetCodeDossier(const QString& AdrCode)
{
    return FIQELTovela && FIQELTovela->SetCodeDossier(AdrCode);
}

QString TQELTovelaBase::GenereSessionCollab(const QString& ColCode)
{
    return FIQELTovela ? FIQELTovela->genereSessionCollab(ColCode) : QString();
}

QString TQELTovelaBase::GenereSessionDossier(const QString& AdrCode)
{
    return FIQELTovela ? FIQELTovela->genereSessionDossier(AdrCode) : QString();
}

QString TQELTovelaBase::GenereSessionUser(const QString& Email)
{
    return FIQELTovela ? FIQELTovela->genereSessionUser(Email) : QString();
}

bool TQELTovelaBase::AjouteVariableSession(const QString& Variable, const QString& Valeur)
{
    return FIQELTovela && FIQELTovela->ajouteVariableSession(Variable, Valeur);
}

bool TQELTovelaBase::SupprimeVariablesSession()
{
    return FIQELTovela && FIQELTovela->supprimeVariablesSession();
}

void TQELTovelaBase::Deconnecter()
{
    if (!FIQELTovela)
        return;
    // The current connection is closed before the pending ones are dropped; if Deconnect throws,
    // the second call is not reached.
    FIQELTovela->Deconnect();
    FIQELTovela->SupprimerConnexionsEnAttente();
}
