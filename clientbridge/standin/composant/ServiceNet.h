#pragma once
// The members every service of the stand-in component serves the same way
// over its own connection (TSessionAnnuaire): the last error, the trace
// file, the collaborator's login (its password traced "****") and the
// disconnection members.

#include "bridge/runtime/DeclarationTypeNet.h"
#include "clientbridge/standin/composant/SessionAnnuaire.h"

template <class T>
TDeclarationTypeNet<T>& DeclarerMembresService(TDeclarationTypeNet<T>& Declaration)
{
    return Declaration.template Propriete<QString>(QStringLiteral("errmsg"), [](T& O) { return O.Session.Erreur(); })
        .template Propriete<QString>(QStringLiteral("errmsgcomplet"), [](T& O) { return O.Session.ErreurComplete(); })
        .template Fonction<bool(QString, bool)>(
            QStringLiteral("setLog"),
            [](T& O, const QString& Fichier, bool Reinit) { return O.Session.DefinirTrace(Fichier, Reinit); })
        .template Fonction<bool(QString, QString, QString, QString)>(
            QStringLiteral("Connect"),
            [](T& O, const QString& U, const QString& M, const QString& S, const QString& B) {
                O.Session.Tracer(QStringLiteral("Connect"), {U, TSessionAnnuaire::Masque, S, B});
                return O.Session.Connecter(U, M, S, B);
            })
        .template Fonction<void()>(QStringLiteral("Deconnect"), [](T& O) { O.Session.Deconnecter(); })
        .template Fonction<void()>(QStringLiteral("SupprimerConnexionsEnAttente"), [](T&) {});
}
