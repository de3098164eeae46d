// Launch strings made with the openssl command line in the component's
// format become launch keys through the stand-in component: the login
// replaces "COLLAB=", the password stands only scrambled as "PASSCRYPTE=",
// a string without a file leaves "DOSSIER=" alone; a string the component
// cannot read shows its error and changes nothing. Each decoded field is
// its own key's value only, every character kept, and a string handed over
// in a one-use file is read from that file alone and removes it.
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "clientbridge/standin/tests/ChaineOpenssl.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "console/lancement/ParamLancement.h"
#include "testsupport/MessagesCaptures.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/process/QELParametre.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Every test starts with new temporary folders for the registry and the component's manifest. It
// hands a launch line to QELParametre, has LireChaineCrypteeConnexion decode the string, then
// reads the outcome through TParamLancement's getters. The parameters, the component and the
// registry folder are shared by the whole process, so TearDown resets them.
class LancementChaine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        // The registry must already point at the temporary folder, or the key would be written
        // outside it. Strings in these tests that come without "-QELID=" are encrypted with this
        // key.
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages,
                            ReglagesAnnuaire::ValeurCleChaineConnexion, CleComposant);
        ChargerComposant(ComposantAnnuaire::Creer(), Manifeste);
    }
    void TearDown() override
    {
        TParamLancement::OublierChaineConnexion();
        QELParametre::Finaliser();
        TMiddle::Reinitialiser();
        // The temporary folder is deleted with the fixture, right after this, so the registry must
        // no longer point there.
        QELRegistre::DefinirRepertoire(QString());
    }

    // The accent is deliberate: registry, component and encrypting helper must agree on the key's
    // bytes, or nothing encrypted with it would decode.
    const QString CleComposant = u"Clé du composant"_s;
    QTemporaryDir Registre;
    QTemporaryDir Manifeste;
};

TEST_F(LancementChaine, ChaineDecodeeEnClesDeLancement)
{
    // Blanks and an accent show that scrambling and unscrambling give the password back unchanged.
    const QString mdp = u"mot de passé"_s;
    // With an empty codeDossier the first case must keep DOS004 from its command line. The second
    // case has no "DOSSIER=", so its DOS007 can come from the string alone.
    const QJsonObject sansDossier{{u"login"_s, u"C9"_s},
                                  {u"motDePasse"_s, mdp},
                                  {u"serveur"_s, u"srv2:3307"_s},
                                  {u"bDD"_s, u"orsa2"_s},
                                  {u"codeDossier"_s, u""_s}};
    QJsonObject avecDossier = sansDossier;
    avecDossier.insert(u"codeDossier"_s, u"DOS007"_s);
    const struct
    {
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
        // The raw key holds the scrambled form, marked by a leading "#"; GetPassCrypte undoes it
        // and returns the clear text.
        EXPECT_TRUE(TParamLancement::LireCleLancement(TParamLancement::ClePassCrypte).startsWith(u'#'));
        EXPECT_EQ(TParamLancement::GetPassCrypte(), mdp);
        // The search uses a piece without blanks because a blank inside a value is written "ÿ" in
        // this string: looking for the full "mot de passé" could miss a password left in clear.
        EXPECT_FALSE(QELParametre::ObtenirChaineComplete().contains(u"passé"_s));
    }
}

TEST_F(LancementChaine, ChaineIlliblesSansEffet)
{
    // The string itself is good, so with k-2 the key is the sole reason for the failure.
    const QString bonne = qeltest::ChaineOpenssl(QJsonObject{{u"login"_s, u"C9"_s}}, u"k-1"_s);
    const struct
    {
        const char* Nom;
        QStringList Arguments;
        // Having no string to decode is not an error, even when "-QELID=" is given.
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
        // Taken after Initialiser, so the comparison covers the decoding step alone; a login
        // applied before the error was noticed would show as a changed "COLLAB=".
        const QString avant = QELParametre::ObtenirChaineComplete();
        TParamLancement::LireChaineCrypteeConnexion();
        EXPECT_EQ(QELParametre::ObtenirChaineComplete(), avant);
        EXPECT_EQ(messages.Messages.size(), c.Message ? 1 : 0);
        if (c.Message) {
            EXPECT_FALSE(messages.Messages.first().isEmpty());
        }
    }
}

// The decoded values hold text that looks like other keys. If the login "C1 CABINET=ZZ" were
// pasted as it stands into the launch string, its blank would end the value and a second cabinet
// would appear.
TEST_F(LancementChaine, ChampsDecodesChacunDansSaCle)
{
    const struct
    {
        const char* Nom;
        QString Login;
        QString MotDePasse;
        QString Dossier;
    } cas[] = {
        {"login valant une autre clé", u"DOSSIER=EVIL"_s, u"m"_s, QString()},
        {"login, blanc et clé du cabinet", u"C1 CABINET=ZZ"_s, u"m"_s, QString()},
        {"login, blanc codé et mot de passe clair", u"C1ÿMDP=x"_s, u"m"_s, QString()},
        {"mot de passe avec blanc et clés", u"C1"_s, u"a b CABINET=ZZ MDP=x PASSCRYPTE=#00"_s, u"D 1"_s},
        {"mot de passe hors Latin-1", u"C1"_s, u"пароль€✓𝄞"_s, QString()},
        {"dossier avec la clé du collaborateur", u"C1"_s, u"m"_s, u"X COLLAB=C666"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        qeltest::MessagesCaptures messages;
        const QString login = c.Login;
        const QJsonObject json{{u"login"_s, login},
                               {u"motDePasse"_s, c.MotDePasse},
                               {u"serveur"_s, u"srv"_s},
                               {u"bDD"_s, u"orsa"_s},
                               {u"codeDossier"_s, c.Dossier}};
        // CAB1 and DOS004 are the witnesses: the cabinet must survive every case, and the file
        // changes just where the string carries one.
        QELParametre::Initialiser({u"qelconsole"_s, u"CABINET=CAB1"_s, u"DOSSIER=DOS004"_s,
                                   u"-CONNEXION="_s + qeltest::ChaineOpenssl(json, CleComposant)});
        TParamLancement::LireChaineCrypteeConnexion();
        ASSERT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
        // A real "ÿ" in the login must come back as "ÿ", although the launch string uses that
        // character for a blank.
        EXPECT_EQ(TParamLancement::GetCollaborateur(), login);
        // The Cyrillic password also ends with a character that takes two UTF-16 units, so
        // scrambling must not work on Latin-1 bytes.
        EXPECT_EQ(TParamLancement::GetPassCrypte(), c.MotDePasse);
        EXPECT_EQ(TParamLancement::GetCabinet(), u"CAB1"_s);
        EXPECT_EQ(TParamLancement::GetCodeDossier(), c.Dossier.isEmpty() ? u"DOS004"_s : c.Dossier);
        EXPECT_TRUE(TParamLancement::GetMotDePasse().isEmpty());
        EXPECT_EQ(TParamLancement::GetAdresseServeur(), u"srv"_s);
        EXPECT_EQ(TParamLancement::GetNomBaseOrsa(), u"orsa"_s);
    }
}

// "-CONNEXION=@" followed by a path names the file. Of these cases, the regular file with mode
// 0600 is accepted; the refused ones must also be gone afterwards.
TEST_F(LancementChaine, ChaineDansUnFichierAUsageUnique)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString fichier = dossier.filePath(u"connexion"_s);
    const QByteArray chaine =
        qeltest::ChaineOpenssl(QJsonObject{{u"login"_s, u"C9"_s}, {u"motDePasse"_s, u"s3cret"_s}}, CleComposant)
            .toUtf8();
    const auto ecrire = [&](mode_t Mode) {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The line end is not part of the string, and the reader must cope with it for the private
        // file to be accepted.
        f.write(chaine + '\n');
        // Closing writes the content out; the chmod that follows sets the exact mode whatever the
        // umask.
        f.close();
        ::chmod(QFile::encodeName(fichier).constData(), Mode);
    };
    const struct
    {
        const char* Nom;
        std::function<void()> Preparer;
        bool Lu;
    } cas[] = {
        {"fichier privé", [&] { ecrire(0600); }, true},
        {"fichier lisible par les autres", [&] { ecrire(0644); }, false},
        {"lien vers un fichier privé",
         [&] {
             // The target is private and holds a good string, so the link is the one reason to
             // refuse.
             ecrire(0600);
             QFile::rename(fichier, fichier + u".cible"_s);
             QFile::link(fichier + u".cible"_s, fichier);
         },
         false},
        {"FIFO", [&] { ::mkfifo(QFile::encodeName(fichier).constData(), 0600); }, false},
        {"lien vers /dev/zero", [&] { QFile::link(u"/dev/zero"_s, fichier); }, false},
        {"absent", [] {}, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Rename, link and mkfifo fail when their destination exists, so both names are freed
        // first. Removing a link leaves its target alone.
        QFile::remove(fichier);
        QFile::remove(fichier + u".cible"_s);
        c.Preparer();
        qeltest::MessagesCaptures messages;
        QELParametre::Initialiser({u"qelconsole"_s, u"COLLAB=C1"_s, u"-CONNEXION=@"_s + fichier});
        // Nobody writes to the FIFO and /dev/zero has no end: a plain open and read would never
        // return from here.
        TParamLancement::LireChaineCrypteeConnexion();
        EXPECT_EQ(messages.Messages.isEmpty(), c.Lu) << messages.Messages.join(u'\n').toStdString();
        // After a refusal the login from the command line stays, C1 and not C9.
        EXPECT_EQ(TParamLancement::GetCollaborateur(), c.Lu ? u"C9"_s : u"C1"_s);
        EXPECT_EQ(TParamLancement::GetPassCrypte(), c.Lu ? u"s3cret"_s : QString());
        // Whatever was there is gone: nobody reads it again.
        EXPECT_FALSE(QFileInfo(fichier).exists() || QFileInfo(fichier).isSymLink());
    }
}

} // namespace
