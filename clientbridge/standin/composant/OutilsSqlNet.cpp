// The SQL maintenance service: a maintenance login on the client files'
// server (no base chosen), then test, drop, dump and load of the payroll
// bases of client files, and of those only. Its trace masks the password.
#include "clientbridge/standin/annuaire/BaseAnnuaire.h"
#include "clientbridge/standin/composant/ServiceNet.h"
#include "clientbridge/standin/composant/ServicesNet.h"
#include "clientbridge/standin/composant/SessionAnnuaire.h"
#include "clientbridge/standin/composant/ValeursNet.h"
#include "clientbridge/standin/outils/SauvegardeMariaDb.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/engines/mysql/QELConnexionMySQL.h"

#include <QDir>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Both NomTypeNet and DeclarerOutilsSql take this constant, so an object's type name and its
// declaration cannot drift apart.
const QString TypeOutils = u"QELOrsaClientCOM.Outils.Sql.QELOutilsSql"_s;
const QString TypeSauvegarde = u"QELOrsaClientCOM.Outils.Sql.QELFiltreSauvegarde"_s;
const QString TypeRestauration = u"QELOrsaClientCOM.Outils.Sql.QELFiltreRestauration"_s;

using PV = std::shared_ptr<TValeursNet>;

// Maintenance goes through FConnexion and FCompte, not through the directory login: Session serves
// here for the trace and the last error. ConnectMaintenance has to succeed first, since the other
// public members start with Exiger, which throws without a connection.
class TOutilsSqlNet : public TServiceNet
{
public:
    QString NomTypeNet() const override { return TypeOutils; }

    // Splits the address at its first colon: "srv:3307" gives host srv and port 3307, while "srv"
    // and "srv:" keep 3306. "srv:abc" or "srv:1:2" fails in toInt and is refused, as is an empty
    // host.
    bool ConnectMaintenance(const QString& Utilisateur, const QString& MotDePasse, const QString& Serveur)
    {
        Session.Tracer(u"ConnectMaintenance"_s, {Utilisateur, TSessionAnnuaire::Masque, Serveur});
        // Dropped before the attempt, so that after a failed login Exiger refuses the next calls
        // instead of letting them run on the former server.
        FConnexion.reset();
        return Executer(u"Connexion de maintenance impossible."_s, [&] {
            TCompteMariaDb compte{Serveur.section(u':', 0, 0).trimmed(), 3306, Utilisateur, MotDePasse};
            const QString port = Serveur.section(u':', 1).trimmed();
            bool ok = true;
            if (!port.isEmpty())
                compte.Port = port.toInt(&ok);
            if (compte.Hote.isEmpty() || !ok)
                throw ESauvegardeMariaDb(u"Adresse du serveur incorrecte : \"%1\"."_s.arg(Serveur));
            FConnexion = Connecter(compte);
            // Set only once the login has succeeded, so wherever Exiger lets a call through,
            // FCompte holds the account of FConnexion and can be dereferenced.
            FCompte = compte;
        });
    }

    // False means either that the base is absent or that the check failed; only the session's
    // error, empty in the first case, tells them apart.
    bool BaseExiste(const QString& NomBase)
    {
        bool existe = false;
        Executer(u"Lecture des bases impossible."_s, [&] {
            Exiger(u"isBaseExiste"_s, NomBase);
            existe = !FConnexion
                          ->Lignes(u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1"_s.arg(
                              FConnexion->Litteral(NomBase)))
                          .isEmpty();
        });
        return existe;
    }

    bool Supprimer(const QString& NomBase)
    {
        return Executer(u"Suppression de la base impossible."_s, [&] {
            Exiger(u"supprime"_s, NomBase);
            // The payroll link's version check must not find it up to date:
            // told before (a directory out of reach stops here) and after
            // (a check made meanwhile).
            TBaseAnnuaire::OublierVersionBasePaie(NomBase);
            // The name stands between backticks as it came, not through Litteral, so Exiger must
            // have accepted it before this line. With IF EXISTS, dropping an absent base counts as
            // success.
            FConnexion->Executer(u"DROP DATABASE IF EXISTS `%1`"_s.arg(NomBase));
            TBaseAnnuaire::OublierVersionBasePaie(NomBase);
        });
    }

    bool Sauvegarder(const PV& Filtre)
    {
        return Executer(u"Sauvegarde de la base impossible."_s, [&] {
            // A null filter reads as empty texts, so it ends in a refusal reported through errmsg
            // rather than in a null dereference.
            const QString base = Filtre ? Filtre->Texte(u"nomBase"_s) : QString();
            const QString repertoire = Filtre ? Filtre->Texte(u"repertoire"_s) : QString();
            const QString fichier = Filtre ? Filtre->Texte(u"fichier"_s) : QString();
            Exiger(u"Sauvegarde"_s, base, {repertoire, fichier});
            // A name, not a path: the dump stays in the folder asked for.
            if (fichier.isEmpty() || fichier.contains(u'/') || fichier.contains(u'\\') || fichier == u".."_s)
                throw ESauvegardeMariaDb(u"Nom de fichier de sauvegarde incorrect : \"%1\"."_s.arg(fichier));
            // The suffix is added here: folder /sauve and file "lot1" give /sauve/lot1.gz. The
            // dump takes the account, not the open connection.
            SauvegardeMariaDb::Sauvegarder(*FCompte, base, QDir(repertoire).filePath(fichier + u".gz"_s));
        });
    }

    bool Restaurer(const PV& Filtre)
    {
        return Executer(u"Restauration de la base impossible."_s, [&] {
            const QString base = Filtre ? Filtre->Texte(u"nomBase"_s) : QString();
            const QString fichier = Filtre ? Filtre->Texte(u"fichier"_s) : QString();
            // Unlike Sauvegarder, the file is handed on as received, with no folder joined and no
            // ".gz" added.
            Exiger(u"Restaure"_s, base, {fichier});
            // Whatever version the archive holds, the next check looks at
            // it (a failed load drops the base it made).
            TBaseAnnuaire::OublierVersionBasePaie(base);
            SauvegardeMariaDb::Restaurer(*FConnexion, *FCompte, base, fichier);
            TBaseAnnuaire::OublierVersionBasePaie(base);
        });
    }

private:
    // The settings have to be in place before Connecter is called. If it throws, the unique_ptr
    // frees the object and the caller's FConnexion stays null.
    static std::unique_ptr<TQELConnexionMySQL> Connecter(const TCompteMariaDb& Compte)
    {
        auto connexion = std::make_unique<TQELConnexionMySQL>();
        connexion->SetHote(Compte.Hote);
        connexion->SetPort(Compte.Port);
        connexion->SetUtilisateur(Compte.Utilisateur);
        connexion->SetMotDePasse(Compte.MotDePasse);
        connexion->SetDelaiConnexion(5);
        connexion->Connecter();
        return connexion;
    }
    // Turns an exception from Corps into false plus the session's error, Message being the short
    // text and the exception its detail. The former error is cleared first, so a success leaves
    // errmsg empty.
    template <class F>
    bool Executer(const QString& Message, F Corps)
    {
        try {
            Session.EffacerErreur();
            Corps();
            return true;
        } catch (const std::exception& e) {
            Session.Echec(Message, MessageDe(e));
            return false;
        }
    }
    // Common entry check, to be called before any use of FConnexion or *FCompte. It traces first,
    // so refused calls also appear in the trace, under the member name callers know, such as
    // isBaseExiste for BaseExiste.
    void Exiger(const QString& Membre, const QString& NomBase, const QStringList& Autres = {})
    {
        Session.Tracer(Membre, QStringList{NomBase} + Autres);
        if (!FConnexion)
            throw ESauvegardeMariaDb(u"Aucune connexion de maintenance (ConnectMaintenance)."_s);
        if (!SauvegardeMariaDb::NomBaseAccepte(NomBase))
            throw ESauvegardeMariaDb(
                u"Nom de base refusé : \"%1\" (paie_ ou dsn_ suivi du code du dossier)."_s.arg(NomBase));
    }

    std::unique_ptr<TQELConnexionMySQL> FConnexion;
    std::optional<TCompteMariaDb> FCompte;
};

} // namespace

void DeclarerOutilsSql(TComposantNet& Composant)
{
    using O = TOutilsSqlNet;
    TDeclarationTypeNet<O> outils(Composant.AjouterType(TypeOutils));
    // The shared members have to be declared first, because the ones added after them take their
    // place when the names match.
    DeclarerMembresService(outils)
        .Constructeur([] { return std::make_shared<O>(); })
        .Propriete<QString>(u"errmsg"_s, [](O& S) { return S.Session.Erreur(); })
        .Propriete<QString>(u"errmsgcomplet"_s, [](O& S) { return S.Session.ErreurComplete(); })
        .Fonction<bool(QString, bool)>(
            u"setLog"_s,
            [](O& S, const QString& Fichier, bool Reinit) { return S.Session.DefinirTrace(Fichier, Reinit); })
        .Methode(u"ConnectMaintenance"_s, &O::ConnectMaintenance)
        .Methode(u"isBaseExiste"_s, &O::BaseExiste)
        .Methode(u"supprime"_s, &O::Supprimer)
        .Fonction<bool(PV)>(u"Sauvegarde"_s, [](O& S, const PV& F) { return S.Sauvegarder(F); })
        .Fonction<bool(PV)>(u"Restaure"_s, [](O& S, const PV& F) { return S.Restaurer(F); });
    // These property names are the keys Sauvegarder reads with Texte; renaming one on a single
    // side would break the link between them.
    auto sauvegarde = DeclarerValeurs(Composant, TypeSauvegarde);
    AjouterProprietes<QString>(sauvegarde, {u"nomBase"_s, u"repertoire"_s, u"fichier"_s});
    // No repertoire here: Restaurer reads only the base and the file.
    auto restauration = DeclarerValeurs(Composant, TypeRestauration);
    AjouterProprietes<QString>(restauration, {u"nomBase"_s, u"fichier"_s});
}
