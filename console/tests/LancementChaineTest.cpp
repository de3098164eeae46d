// Launch strings made with the openssl command line in the component's
// format become launch keys through the stand-in component: the login
// replaces "COLLAB=", the password stands only scrambled as "PASSCRYPTE=",
// a string without a file leaves "DOSSIER=" alone; a string the component
// cannot read shows its error and changes nothing.
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "clientbridge/standin/tests/ChaineOpenssl.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "console/lancement/ParamLancement.h"
#include "console/tests/MessagesCaptures.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/process/QELParametre.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Follows an encrypted launch string from the command line to the launch keys: QELParametre takes
// the arguments, LireChaineCrypteeConnexion has the loaded component decode the string and
// rewrites the arguments, and the getters of TParamLancement read the result. The arguments, the
// component and the settings folder are process-wide, so the fixture sets them up for each test
// and undoes them afterwards. Each case starts by initialising the arguments again, which keeps
// one case's keys out of the next.
class LancementChaine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        // This key serves for strings that come without "-QELID=", as in the second decoding case.
        // It goes into the test's own folder, so the folder has to be set first.
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages,
                            ReglagesAnnuaire::ValeurCleChaineConnexion, CleComposant);
        ChargerComposant(ComposantAnnuaire::Creer(), Manifeste);
    }
    void TearDown() override
    {
        QELParametre::Finaliser();
        TMiddle::Reinitialiser();
        QELRegistre::DefinirRepertoire(QString());
    }

    const QString CleComposant = u"Clé du composant"_s;
    QTemporaryDir Registre;
    QTemporaryDir Manifeste;
};

TEST_F(LancementChaine, ChaineDecodeeEnClesDeLancement)
{
    const QString mdp = u"mot de passé"_s;
    const QJsonObject sansDossier{{u"login"_s, u"C9"_s},
                                  {u"motDePasse"_s, mdp},
                                  {u"serveur"_s, u"srv2:3307"_s},
                                  {u"bDD"_s, u"orsa2"_s},
                                  {u"codeDossier"_s, u""_s}};
    // The two strings differ only by the file code, which decides whether an existing "DOSSIER="
    // is kept or replaced.
    QJsonObject avecDossier = sansDossier;
    avecDossier.insert(u"codeDossier"_s, u"DOS007"_s);
    const struct
    {
        // The first case carries an empty file code, so DOS004 from the command line stays. The
        // second has no "DOSSIER=" and gets DOS007 from the string.
        const char* Nom;
        QStringList Arguments;
        QString Dossier;
    } cas[] = {
        {"avec sa clé",
         {u"COLLAB=C1"_s, u"DOSSIER=DOS004"_s, u"-CONNEXION="_s + qeltest::ChaineOpenssl(sansDossier, u"k-1"_s),
          u"-QELID=k-1"_s},
         u"DOS004"_s},
        {"clé du composant, clé en minuscules",
         {u"collab=C1"_s, u"-connexion="_s + qeltest::ChaineOpenssl(avecDossier, CleComposant)},
         u"DOS007"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        qeltest::MessagesCaptures messages;
        QELParametre::Initialiser(QStringList{u"qelconsole"_s} + c.Arguments);
        TParamLancement::LireChaineCrypteeConnexion();
        EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
        EXPECT_EQ(TParamLancement::GetCollaborateur(), u"C9"_s);
        EXPECT_EQ(TParamLancement::GetAdresseServeur(), u"srv2:3307"_s);
        EXPECT_EQ(TParamLancement::GetNomBaseOrsa(), u"orsa2"_s);
        EXPECT_EQ(TParamLancement::GetCodeDossier(), c.Dossier);
        EXPECT_TRUE(TParamLancement::GetMotDePasse().isEmpty());
        // The stored value is the scrambled form, marked by its leading "#"; GetPassCrypte on the
        // next line turns it back into the accented password.
        EXPECT_TRUE(TParamLancement::LireCleLancement(TParamLancement::ClePassCrypte).startsWith(u'#'));
        EXPECT_EQ(TParamLancement::GetPassCrypte(), mdp);
        EXPECT_FALSE(QELParametre::ObtenirChaineComplete().contains(u"passé"_s));
    }
}

TEST_F(LancementChaine, ChaineIlliblesSansEffet)
{
    // Encrypted with k-1, so the case that passes k-2 fails on the key and not on a malformed
    // string.
    const QString bonne = qeltest::ChaineOpenssl(QJsonObject{{u"login"_s, u"C9"_s}}, u"k-1"_s);
    const struct
    {
        const char* Nom;
        QStringList Arguments;
        bool Message;
    } cas[] = {
        {"mauvaise clé", {u"-CONNEXION="_s + bonne, u"-QELID=k-2"_s}, true},
        {"Base64 invalide", {u"-CONNEXION=@@##"_s}, true},
        {"sans chaîne", {u"-QELID=k-1"_s}, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        qeltest::MessagesCaptures messages;
        QELParametre::Initialiser(QStringList{u"qelconsole"_s, u"COLLAB=C1"_s, u"MDP=x"_s} + c.Arguments);
        // The whole argument string is compared before and after, which also covers keys a partial
        // decoding might have touched.
        const QString avant = QELParametre::ObtenirChaineComplete();
        TParamLancement::LireChaineCrypteeConnexion();
        EXPECT_EQ(QELParametre::ObtenirChaineComplete(), avant);
        // A failed decoding gives exactly one message. A key without a string has nothing to
        // decode and stays silent.
        EXPECT_EQ(messages.Messages.size(), c.Message ? 1 : 0);
        if (c.Message) {
            EXPECT_FALSE(messages.Messages.first().isEmpty());
        }
    }
}

} // namespace
