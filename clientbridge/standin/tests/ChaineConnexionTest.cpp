// Launch strings made with the openssl command line decode through the
// connection-string wrapper, with and without a key; what cannot be decoded
// gives the empty record and a message; a string the wrapper builds opens
// with `openssl enc -d`.
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "clientbridge/standin/tests/ChaineOpenssl.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "clientbridge/wrappers/QELERPBase.h"
#include "data/bdd/CryptageMotDePasse.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "foundation/platform/QELRegistre.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using qeltest::ChaineOpenssl;
using qeltest::CleHexa;
using qeltest::ExecuterOutil;

// Each test runs with a temporary registry that holds the component's key, so decoding without a
// key depends on a known value and not on the default or on the user's own settings.
class ChaineConnexion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registre.isValid());
        // Must come before the write below, or the test key would go to whatever registry was in
        // use until then.
        QELRegistre::DefinirRepertoire(Registre.path());
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages,
                            ReglagesAnnuaire::ValeurCleChaineConnexion, CleComposant);
        ChargerComposant(ComposantAnnuaire::Creer(), Manifeste);
    }
    void TearDown() override
    {
        TMiddle::Reinitialiser();
        // Done here because the temporary folder is deleted after TearDown, when the fixture's
        // members are destroyed.
        QELRegistre::DefinirRepertoire(QString());
    }

    // The accented letters take two bytes each in UTF-8 and one in Latin-1, so a key hashed in the
    // wrong encoding would decode nothing.
    const QString CleComposant = u"Clé du composant ü"_s;
    QTemporaryDir Registre;
    QTemporaryDir Manifeste;
};

} // namespace

TEST_F(ChaineConnexion, ChainesFaitesParOpensslDecodees)
{
    // The rows hold what a careless format would break: letters outside ASCII, the euro sign that
    // Latin-1 lacks, separators and quotes inside values, and empty fields.
    const struct
    {
        const char* Nom;
        QString Login, MotDePasse, Serveur, Bdd, Dossier;
    } cas[] = {
        {"simple", u"C1"_s, u"secret"_s, u"srv:3306"_s, u"orsa"_s, u"DOS001"_s},
        {"accents", u"Élodie"_s, u"mötdepässe€"_s, u"hôte"_s, u"base_é"_s, u"DOSÉ"_s},
        {"point-virgule", u"C2"_s, u"a;b=c\"d"_s, u"s;1"_s, u"b"_s, u"D;2"_s},
        {"mot de passe vide", u"C3"_s, QString(), u"srv"_s, u"orsa"_s, QString()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QJsonObject objet{{u"login"_s, c.Login},
                                {u"motDePasse"_s, c.MotDePasse},
                                {u"serveur"_s, c.Serveur},
                                {u"bDD"_s, c.Bdd},
                                {u"codeDossier"_s, c.Dossier}};
        // Each row is decoded twice, from two separately made strings: once under a key passed in,
        // once under the key SetUp wrote to the registry.
        for (bool avecCle : {true, false}) {
            // A new object for each pass, so that no message from an earlier decoding can affect
            // the check below.
            TQELERPBase erp;
            const TQELChaineCnxAES128 r = avecCle
                ? erp.DecrypterChaineConnexion(ChaineOpenssl(objet, u"clé-123"_s), u"clé-123"_s)
                : erp.DecrypterChaineConnexionSansCle(ChaineOpenssl(objet, CleComposant));
            EXPECT_TRUE(erp.MessageErreur().isEmpty());
            EXPECT_EQ(r.Login, c.Login);
            EXPECT_EQ(r.MotDePasse, c.MotDePasse);
            EXPECT_EQ(r.Serveur, c.Serveur);
            EXPECT_EQ(r.BDD, c.Bdd);
            EXPECT_EQ(r.CodeDossier, c.Dossier);
        }
    }
}

TEST_F(ChaineConnexion, IllisibleDonneEnregistrementVideEtMessage)
{
    // The JSON is 31 bytes, so the cipher text is 32 and the string 48 bytes with its IV, or 64
    // Base64 characters. The damaged cases below are cut from it.
    const QString bonne = ChaineOpenssl(QJsonObject{{u"login"_s, u"C1"_s}, {u"motDePasse"_s, u"x"_s}}, u"k"_s);
    // The wrong key differs only by case. Twenty characters decode to 15 bytes, less than an IV.
    // Removing 3 bytes leaves 45, which is valid Base64 but no whole number of blocks.
    const struct
    {
        const char* Nom;
        QString Chaine;
        QString Cle;
    } cas[] = {
        {"mauvaise clé", bonne, u"K"_s},
        {"Base64 invalide", u"@@@###"_s, u"k"_s},
        {"tronquée", bonne.left(20), u"k"_s},
        {"bloc amputé", QString::fromLatin1(QByteArray::fromBase64(bonne.toLatin1()).chopped(3).toBase64()), u"k"_s},
        {"vide", QString(), u"k"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TQELERPBase erp;
        // Declared outside the macro, whose statement runs in a block of its own, so that the
        // record can still be examined afterwards.
        TQELChaineCnxAES128 r;
        EXPECT_NO_THROW(r = erp.DecrypterChaineConnexion(c.Chaine, c.Cle));
        EXPECT_TRUE(r.Login.isEmpty() && r.MotDePasse.isEmpty() && r.Serveur.isEmpty() && r.BDD.isEmpty()
                    && r.CodeDossier.isEmpty());
        EXPECT_FALSE(erp.MessageErreur().isEmpty());
        EXPECT_FALSE(erp.MessageErreurComplet().isEmpty());
    }
}

TEST_F(ChaineConnexion, ChaineConstruiteOuverteParOpenssl)
{
    TQELERPBase erp;
    // The password is handed over encrypted under the launch key, yet the checks below expect it
    // in clear inside the JSON: the wrapper has to decrypt it before it builds the string.
    const QString chaine = erp.CrypterChaineConnexion(
        u"C1"_s, CrypterMotDePasse(u"pässe"_s, ReglagesComposantClient::CleLancement(), false), u"srv"_s, u"orsa"_s,
        u"DOS001"_s);
    const QByteArray octets = QByteArray::fromBase64(chaine.toLatin1());
    // Fatal on failure, since the split below needs a 16-byte IV and at least one block after it.
    ASSERT_GE(octets.size(), 32);
    // No key was given to the wrapper, so the string must open under the component's own. If
    // openssl fails, the output is empty, the object has no members and the comparisons below
    // fail.
    const QByteArray clair = ExecuterOutil(u"openssl"_s,
                                           {u"enc"_s, u"-d"_s, u"-aes-128-cbc"_s, u"-K"_s, CleHexa(CleComposant),
                                            u"-iv"_s, QString::fromLatin1(octets.left(16).toHex())},
                                           octets.mid(16));
    const QJsonObject objet = QJsonDocument::fromJson(clair).object();
    EXPECT_EQ(objet.value(u"login"_s).toString(), u"C1"_s);
    EXPECT_EQ(objet.value(u"motDePasse"_s).toString(), u"pässe"_s);
    EXPECT_EQ(objet.value(u"codeDossier"_s).toString(), u"DOS001"_s);
    // Two strings of the same values differ by their IV.
    EXPECT_NE(chaine, erp.CrypterChaineConnexion(u"C1"_s, u"x"_s, u"srv"_s, u"orsa"_s, u"DOS001"_s));
}
