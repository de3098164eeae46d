#pragma once
// The members every service of the stand-in component serves the same way
// over its own connection (TSessionAnnuaire): the last error, the trace
// file, the collaborator's login (its password traced "****"), the login
// shared with a connection object, the server check and the disconnection
// members. A service declares them first, then its own members, which take
// the place of any of these they redefine.

#include "bridge/runtime/DeclarationTypeNet.h"
#include "clientbridge/standin/composant/SessionAnnuaire.h"

#include <QCoreApplication>

// A service object: its own connection to the directory.
class TServiceNet : public TObjetNet
{
public:
    TSessionAnnuaire Session;
};

namespace DetailServiceNet {

// "Is the MySQL server at that address answering?", with the component's
// own account; the failure's detail in errmsgcomplet.
inline bool ServeurAccessible(TSessionAnnuaire& Session, const QString& Serveur)
{
    Session.Tracer(QStringLiteral("isMySQLAccessible"), {Serveur});
    try {
        TBaseAnnuaire::ConnexionServeur(Serveur);
        Session.EffacerErreur();
        return true;
    } catch (const std::exception& e) {
        Session.Echec(QStringLiteral("Le serveur MySQL \"%1\" ne répond pas.").arg(Serveur), MessageDe(e));
        return false;
    }
}

} // namespace DetailServiceNet

template <class T>
TDeclarationTypeNet<T>& DeclarerMembresService(TDeclarationTypeNet<T>& Declaration)
{
    return Declaration.template Propriete<QString>(QStringLiteral("errmsg"), [](T& O) { return O.Session.Erreur(); })
        .template Propriete<QString>(QStringLiteral("errmsgcomplet"), [](T& O) { return O.Session.ErreurComplete(); })
        .template Propriete<bool>(QStringLiteral("isNomade"), [](T&) { return false; })
        .template Fonction<bool(QString, bool)>(
            QStringLiteral("setLog"),
            [](T& O, const QString& Fichier, bool Reinit) { return O.Session.DefinirTrace(Fichier, Reinit); })
        .template Fonction<bool(QString, QString, QString, QString)>(
            QStringLiteral("Connect"),
            [](T& O, const QString& U, const QString& M, const QString& S, const QString& B) {
                O.Session.Tracer(QStringLiteral("Connect"), {U, TSessionAnnuaire::Masque, S, B});
                return O.Session.Connecter(U, M, S, B);
            })
        // The directory logs collaborators in, never the system account.
        .template Fonction<bool(QString, QString, QString, QString)>(
            QStringLiteral("ConnectService"),
            [](T& O, const QString& U, const QString&, const QString& S, const QString& B) {
                O.Session.Tracer(QStringLiteral("ConnectService"), {U, TSessionAnnuaire::Masque, S, B});
                O.Session.Deconnecter();
                O.Session.Echec(QStringLiteral("Connexion par le compte système non disponible : connectez un "
                                               "collaborateur (Connect)."));
                return false;
            })
        .template Fonction<bool(std::shared_ptr<TObjetNet>)>(
            QStringLiteral("ConnectCnx"),
            [](T& O, const std::shared_ptr<TObjetNet>& Cnx) {
                O.Session.Tracer(QStringLiteral("ConnectCnx"));
                const auto* autre = dynamic_cast<const TServiceNet*>(Cnx.get());
                if (!autre) {
                    O.Session.Deconnecter();
                    O.Session.Echec(TSessionAnnuaire::TexteNonConnecte);
                    return false;
                }
                return O.Session.Partager(autre->Session);
            })
        .template Fonction<bool(QString)>(
            QStringLiteral("isMySQLAccessible"),
            [](T& O, const QString& Serveur) { return DetailServiceNet::ServeurAccessible(O.Session, Serveur); })
        // No window of this component has a parent outside it.
        .template Fonction<void(QString)>(QStringLiteral("SetHandleFenetreParent"), [](T&, const QString&) {})
        .template Fonction<QString(QString)>(QStringLiteral("getDLLDirectorys"),
                                             [](T&, const QString&) { return QCoreApplication::applicationDirPath(); })
        .template Fonction<void()>(QStringLiteral("Deconnect"), [](T& O) { O.Session.Deconnecter(); })
        .template Fonction<void()>(QStringLiteral("DeconnectMaintenance"), [](T&) {})
        .template Fonction<void()>(QStringLiteral("SupprimerConnexionsEnAttente"), [](T&) {})
        .template Fonction<void()>(QStringLiteral("SupprimerConnexionOrsaEnAttente"), [](T&) {})
        .template Fonction<void()>(QStringLiteral("SupprimerConnexionSystemeEnAttente"), [](T&) {});
}
