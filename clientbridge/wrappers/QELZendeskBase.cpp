/*
 * Logs in to the support service through a component proxy and asks it for the address of a
 * request form. The constructor creates the proxy before binding the trace, and the destructor
 * disconnects before the proxy is freed. Without a proxy, calls give false, an empty string or the
 * base class's message.
 */
#include "clientbridge/wrappers/QELZendeskBase.h"

#include "foundation/log/QELLog.h"

TQELZendeskBase::TQELZendeskBase() : FZendesk(std::make_unique<QELZendesk>())
{
    LierTrace();
}

TQELZendeskBase::~TQELZendeskBase()
{
    if (!FZendesk)
        return;
    // Disconnecting may throw, and an exception must not leave a destructor, so it is reported and
    // destruction goes on.
    try {
        FZendesk->Deconnect();
    } catch (const Exception& e) {
        QELLog::SignalerSansEchec(Classe + QStringLiteral(".Destroy() : ") + e.Message());
    }
}

QString TQELZendeskBase::MessageErreur() const
{
    return FZendesk ? FZendesk->errmsg() : TDialogueOrsaClient::MessageErreur();
}

QString TQELZendeskBase::MessageErreurComplet() const
{
    return FZendesk ? FZendesk->errmsgcomplet() : TDialogueOrsaClient::MessageErreurComplet();
}

bool TQELZendeskBase::ActiverLog(const QString& Fichier, bool Reinitialiser)
{
    return FZendesk && FZendesk->setLog(Fichier, Reinitialiser);
}

bool TQELZendeskBase::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                const QString& NomBase)
{
    return FZendesk && FZendesk->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
}

QString TQELZendeskBase::RecupererUrlFormulaire(int Logiciel, const QString& Version, const QString& Sujet,
                                                const QString& Description)
{
    return FZendesk ? FZendesk->ObtenirUrlFormulaire(Logiciel, Version, Sujet, Description) : QString();
}
