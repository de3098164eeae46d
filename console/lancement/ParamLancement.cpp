/*
 * Answers each launch key from two sources: the fields decoded from an encrypted connection
 * string, then the command line. LireChaineCrypteeConnexion fills the decoded store, shared by the
 * whole process, and the getters only read it, so it has to run before them. Once
 * OublierChaineConnexion has emptied the store, the command line alone answers.
 */
#include "console/lancement/ParamLancement.h"

#include "clientbridge/wrappers/QELERPBase.h"
#include "data/bdd/CryptageMotDePasse.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "foundation/files/LectureSure.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/process/QELParametre.h"

#include <QCoreApplication>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// The decoded launch string's fields by key (upper case), and its password
// as it came: scrambling goes through the ANSI code page, which would turn
// any other character into "?".
struct TChaineDecodee
{
    QHash<QString, QString> Cles;
    QString MotDePasse;
};

TChaineDecodee& Decodee()
{
    static TChaineDecodee chaine;
    return chaine;
}

// The launch string itself, or the one-use file's content after "@".
QString LireChaine(const QString& Valeur)
{
    if (!Valeur.startsWith(u'@'))
        return Valeur;
    TOptionsLectureSure options;
    options.TailleMax = TParamLancement::TailleMaxFichierConnexion;
    options.Prive = true;
    options.Supprimer = true;
    // A line end after the string in the file is dropped; a string given directly is returned
    // untouched.
    return QString::fromUtf8(LectureSure::Lire(Valeur.mid(1), options)).trimmed();
}

} // namespace

QString TParamLancement::LireCleLancement(const QString& Cle)
{
    // Stored keys are upper case and keep their "=", so "serveur=" finds the field kept under
    // "SERVEUR=".
    const auto decodee = Decodee().Cles.constFind(Cle.toUpper());
    if (decodee != Decodee().Cles.constEnd())
        return *decodee;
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

// Decoding never stores this key, so the answer comes from the command line even after a
// connection string was decoded.
QString TParamLancement::GetMotDePasse()
{
    return LireCleLancement(CleMotDePasse);
}

QString TParamLancement::GetPassCrypte()
{
    // The raw copy avoids the scrambling round trip; without a decoded password, the scrambled
    // launch value is used.
    if (!Decodee().MotDePasse.isEmpty())
        return Decodee().MotDePasse;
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

void TParamLancement::OublierChaineConnexion()
{
    // Releasing a string does not clear its memory, so the password is overwritten first. Copies
    // already returned by GetPassCrypte keep their text.
    Decodee().MotDePasse.fill(u'\0');
    Decodee() = {};
}

void TParamLancement::LireChaineCrypteeConnexion()
{
    OublierChaineConnexion();
    if (!QELParametre::Existe(CleConnexion))
        return;
    // The command line's own value: an earlier decoding must not answer.
    const QString valeur = QELParametre::Lire(CleConnexion, u'=', u' ');
    QString chaine;
    try {
        chaine = LireChaine(valeur);
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(u"Chaîne de connexion illisible.\n"_s + MessageDe(e), mtWarning, mbOK);
        return;
    }
    TQELERPBase erp;
    const TQELChaineCnxAES128 valeurs = QELParametre::Existe(CleQelId)
        ? erp.DecrypterChaineConnexion(chaine, QELParametre::Lire(CleQelId, u'=', u' '))
        : erp.DecrypterChaineConnexionSansCle(chaine);
    // No field has been stored yet, so a failed decoding leaves the command line's values in
    // effect.
    if (!erp.MessageErreur().isEmpty()) {
        QelMessageDlg::Afficher(erp.MessageErreurComplet(), mtWarning, mbOK);
        return;
    }
    TChaineDecodee& decodee = Decodee();
    // An empty field is not stored, as it would hide the command line's value. With a decoded
    // server "srv1", no decoded base and "BASE=paie" on the command line, GetAdresseServeur gives
    // "srv1" and GetNomBaseOrsa gives "paie".
    const auto garder = [&decodee](const QString& Cle, const QString& Valeur) {
        if (!Valeur.isEmpty())
            decodee.Cles.insert(Cle.toUpper(), Valeur);
    };
    garder(CleCollab, valeurs.Login);
    if (!valeurs.MotDePasse.isEmpty()) {
        garder(ClePassCrypte, CrypterMotDePasse(valeurs.MotDePasse, ReglagesComposantClient::CleLancement(), false));
        decodee.MotDePasse = valeurs.MotDePasse;
    }
    garder(CleServeur, valeurs.Serveur);
    garder(CleBase, valeurs.BDD);
    garder(CleDossier, valeurs.CodeDossier);
}
