#include "clientbridge/standin/composant/LienPaieAnnuaire.h"

#include "bridge/runtime/DeclarationTypeNet.h"
#include "clientbridge/standin/composant/SessionAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "data/engines/mysql/QELStructureBase.h"

#include <QFile>
#include <QRegularExpression>

#include <openssl/crypto.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList ColonnesParametres = {u"AdresseServeurCommuns"_s, u"AdresseServeurDossiers"_s,
                                        u"AdresseServiceCalcul"_s, u"VersionParametrage"_s, u"VersionService"_s};

class TParametresPaieNet : public TObjetNet
{
public:
    explicit TParametresPaieNet(TLigneAnnuaire Ligne) : FLigne(std::move(Ligne)) { }
    QString NomTypeNet() const override { return LienPaieAnnuaire::TypeParametres; }
    const TLigneAnnuaire& Ligne() const { return FLigne; }

private:
    TLigneAnnuaire FLigne;
};

QStringList LignesStructurePaie()
{
    QFile fichier(ReglagesAnnuaire::FichierStructurePaie());
    if (!fichier.open(QIODevice::ReadOnly))
        throw Exception(u"Fichier de structure de la base de paie introuvable : %1"_s.arg(fichier.fileName()));
    QStringList lignes = QString::fromLatin1(fichier.readAll()).split(u'\n');
    for (QString& ligne : lignes)
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
    while (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

bool MemeTexte(const QString& A, const QString& B)
{
    const QByteArray a = A.toUtf8();
    const QByteArray b = B.toUtf8();
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

class TLienPaieNet : public TObjetNet
{
public:
    QString NomTypeNet() const override { return LienPaieAnnuaire::TypeLien; }
    TSessionAnnuaire Session;
    QString CodeDossier;

    // Makes or completes paie_<code> on the firm's client-file server (the
    // directory's when none is set) from the program's structure file. The
    // version this component last applied is kept in the directory, so an
    // up-to-date base costs that one read.
    bool CreerOuMajBase(const QString& Periode)
    {
        return Session.Connecte(u"creeMajBaseQELPaie"_s, {Periode}, false, [&](TBaseAnnuaire& B) {
            static const QRegularExpression aaaamm(u"^[0-9]{4}(0[1-9]|1[0-2])$"_s);
            if (CodeDossier.isEmpty()) {
                Session.Echec(u"Aucun dossier n'est choisi (SetCodeDossier)."_s);
                return false;
            }
            if (!Periode.isEmpty() && !aaaamm.match(Periode).hasMatch()) {
                Session.Echec(u"Période incorrecte : \"%1\" (AAAAMM attendu)."_s.arg(Periode));
                return false;
            }
            const QStringList lignes = LignesStructurePaie();
            const int version = lignes.value(0).section(u':', 1).trimmed().toInt();
            const QString cabinet = Session.LigneDossierVisible(CodeDossier).Texte(u"SOC_CODE"_s);
            QString serveur =
                B.Ligne(u"SELECT AdresseServeurDossiers FROM PARAM_PAIE WHERE SOC_CODE = %1"_s.arg(B.Litteral(cabinet)))
                    .Texte(u"AdresseServeurDossiers"_s)
                    .trimmed();
            if (serveur.isEmpty())
                serveur = B.Serveur();
            const QString base = (u"paie_"_s + CodeDossier).toLower();
            const TLigneAnnuaire lue =
                B.Ligne(u"SELECT VERSION FROM BASE_PAIE WHERE SERVEUR = %1 AND NOM_BASE = %2"_s.arg(B.Litteral(serveur),
                                                                                                    B.Litteral(base)));
            if (!lue.EstVide() && lue.Entier(u"VERSION"_s) == version)
                return true;
            const std::unique_ptr<TQELConnexionMySQL> cnx = TBaseAnnuaire::ConnexionServeur(serveur);
            QELStructureBase::CreerOuCompleter(*cnx, base, lignes);
            B.Connexion().ExecuterParametree(u"REPLACE INTO BASE_PAIE (SERVEUR, NOM_BASE, VERSION) VALUES (?, ?, ?)"_s,
                                             {serveur, base, version});
            return true;
        });
    }

    // The outside document service's token: accepted when the settings list
    // it, then recorded encrypted as the firm parameter TOKEN_QUENBY of the
    // console's supervisor base, where the firm's token form reads it. The
    // token is never traced.
    bool ValiderToken(const QString& Token)
    {
        return Session.Connecte(u"ValiderTokenAsync"_s, {TSessionAnnuaire::Masque}, false, [&](TBaseAnnuaire& B) {
            bool valide = false;
            for (const QString& accepte : ReglagesAnnuaire::TokensQuenby())
                valide = MemeTexte(accepte, Token.trimmed()) || valide;
            if (!valide) {
                Session.Echec(u"Token refusé par le service documentaire."_s);
                return false;
            }
            static const QRegularExpression identifiant(u"^[A-Za-z0-9_]+$"_s);
            const QString base = ReglagesAnnuaire::BaseSuperviseur();
            if (!identifiant.match(base).hasMatch())
                throw Exception(u"Nom de la base du superviseur incorrect : \"%1\"."_s.arg(base));
            B.Connexion().ExecuterParametree(
                u"REPLACE INTO `%1`.PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('TOKEN_QUENBY', ?)"_s.arg(base),
                {ReglagesComposantClient::CrypterTokenQuenby(Token.trimmed())});
            return true;
        });
    }
};

} // namespace

void LienPaieAnnuaire::Declarer(TComposantNet& Composant)
{
    using L = TLienPaieNet;
    using PP = std::shared_ptr<TParametresPaieNet>;
    TDeclarationTypeNet<L>(Composant.AjouterType(TypeLien))
        .Constructeur([] { return std::make_shared<L>(); })
        .Propriete<QString>(u"errMsg"_s, [](L& O) { return O.Session.Erreur(); })
        .Propriete<QString>(u"errMsgComplet"_s, [](L& O) { return O.Session.ErreurComplete(); })
        .Propriete<bool>(u"estConnecte"_s, [](L& O) { return O.Session.EstConnecte(); })
        .Fonction<void(QString, QString, QString, QString, QString)>(
            u"Connect"_s,
            [](L& O, const QString& Serveur, const QString& Base, const QString& Utilisateur, const QString& Mdp,
               const QString& Environnement) {
                O.Session.Tracer(u"Connect"_s, {Serveur, Base, Utilisateur, TSessionAnnuaire::Masque, Environnement});
                O.CodeDossier.clear();
                O.Session.Connecter(Utilisateur, Mdp, Serveur, Base);
            })
        .Fonction<void()>(u"Deconnect"_s,
                          [](L& O) {
                              O.CodeDossier.clear();
                              O.Session.Deconnecter();
                          })
        .Fonction<void()>(u"SupprimerConnexionsEnAttente"_s, [](L&) {})
        .Fonction<bool(QString)>(
            u"SetCodeDossier"_s,
            [](L& O, const QString& Code) {
                const bool trouve = O.Session.Connecte(u"SetCodeDossier"_s, {Code}, false, [&](TBaseAnnuaire& B) {
                    return !B.Ligne(u"SELECT code FROM DOSSIER WHERE code = %1 AND "
                                    "SOC_CODE %2"_s.arg(B.Litteral(Code), O.Session.FiltreCabinets()))
                                .EstVide();
                });
                if (!trouve && O.Session.Erreur().isEmpty())
                    O.Session.Echec(u"Dossier inconnu : %1"_s.arg(Code));
                O.CodeDossier = trouve ? Code : QString();
                return trouve;
            })
        .Methode(u"ValiderTokenAsync"_s, &L::ValiderToken)
        .Methode(u"creeMajBaseQELPaie"_s, &L::CreerOuMajBase)
        .Fonction<PP(QString)>(u"RecupererParametres"_s, [](L& O, const QString& Cabinet) {
            PP parametres = O.Session.Connecte(u"RecupererParametres"_s, {Cabinet}, PP(), [&](TBaseAnnuaire& B) {
                if (!O.Session.VoitCabinet(Cabinet))
                    return PP();
                const TLigneAnnuaire ligne =
                    B.Ligne(u"SELECT * FROM PARAM_PAIE WHERE SOC_CODE = %1"_s.arg(B.Litteral(Cabinet)));
                return ligne.EstVide() ? PP() : std::make_shared<TParametresPaieNet>(ligne);
            });
            if (!parametres && O.Session.Erreur().isEmpty())
                O.Session.Echec(u"Aucun paramètre de paie pour le cabinet %1."_s.arg(Cabinet));
            return parametres;
        });
    TDeclarationTypeNet<TParametresPaieNet> parametres(Composant.AjouterType(TypeParametres));
    for (const QString& nom : ColonnesParametres)
        parametres.Propriete<QString>(nom, [nom](TParametresPaieNet& O) { return O.Ligne().Texte(nom); });
}
