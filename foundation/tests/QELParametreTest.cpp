/*
 * Checks the one parameter string that QELParametre keeps for the process, built from the command
 * line or by later additions and read back by key. Elements are joined in that string with a space
 * before each, so a space inside an element is stored as "ÿ" and turned back when read.
 * Initialiser also traces the string, which is why the fixture starts the log first. No log file
 * is created, so the tests find that trace in the ring.
 */
#include "foundation/runtime/Exception.h"
#include "foundation/log/QELLog.h"
#include "foundation/process/QELParametre.h"

#include <gtest/gtest.h>

namespace {

// The character stored in place of a space inside an element.
const QChar Y = QChar(0x00FF);

class Parametres : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QELLog::Initialiser();
        // The string outlives a test, so it is emptied before each one.
        QELParametre::ToutSupprimer();
    }
    void TearDown() override
    {
        QELParametre::Finaliser();
        QELLog::Finaliser();
    }
};

TEST_F(Parametres, BuiltFromTheCommandLine)
{
    const char* argv[] = {"/opt/qel/Console",     "db=Paie",      "/tracer",
                          "lib=Bulletin mensuel", "/couleur=255", "Nom=Été à ÿ"};
    // The count includes the program's path, which is left out of the string.
    QELParametre::Initialiser(6, argv);
    // Names are put in capitals and values keep their case. The last value ends with two "ÿ", one
    // from the space and one typed as such. Lire cannot tell them apart and returns two spaces.
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(),
              QString(" DB=Paie /TRACER LIB=Bulletin") + Y + "mensuel /COULEUR=255 NOM=Été" + Y + "à" + Y + Y);
    EXPECT_EQ(QELParametre::Lire("LIB=", '=', ' '), "Bulletin mensuel");
    EXPECT_EQ(QELParametre::Lire("lib"), "Bulletin mensuel");
    EXPECT_EQ(QELParametre::Lire("/COULEUR"), "255");
    EXPECT_EQ(QELParametre::Lire("NOM="), "Été à  ");
    EXPECT_TRUE(QELParametre::Existe("/tracer"));
    // The start of a name is enough for Existe to find it.
    EXPECT_TRUE(QELParametre::Existe("/TRAC"));
    EXPECT_FALSE(QELParametre::Existe("/ONESHOT"));

    QStringList trace;
    QELLog::AjouterErreursEnCache(trace);
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace[0].endsWith("TRACE|Paramètres -> " + QELParametre::ObtenirChaineComplete()))
        << trace[0].toStdString();
}

TEST_F(Parametres, PasswordsAreMaskedInTheTraceButReadable)
{
    const char* argv[] = {"console", "COLLAB=dupont", "mdp=Mot de passe", "-connexion=QUJD", "SERVEUR=srv"};
    QELParametre::Initialiser(5, argv);
    // The spaces of the password are stored as "ÿ", so the mask, which runs to the next blank,
    // covers all of it and not just "Mot".
    EXPECT_EQ(QELParametre::Lire("MDP="), "Mot de passe");
    EXPECT_EQ(QELParametre::Lire("-CONNEXION="), "QUJD");
    QStringList trace;
    QELLog::AjouterErreursEnCache(trace);
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace[0].endsWith("Paramètres ->  COLLAB=dupont MDP=**** -CONNEXION=**** SERVEUR=srv"))
        << trace[0].toStdString();
    EXPECT_FALSE(trace[0].contains("passe"));
}

TEST_F(Parametres, ReadingValues)
{
    QELParametre::Initialiser(QStringList{"prog", "/X", "DB=Paie", "VIDE=", "/MACRO=C:\\Mes macros\\m.txt"});
    // Lire takes what follows the first separator after the key. "/X" has none of its own, so it
    // gives the value of the next element, "Paie". A missing key and an empty value both read as
    // empty.
    const struct
    {
        const char* Param;
        const char* Valeur;
    } cas[] = {
        {"ABSENT=", ""}, {"/X", "Paie"}, {"DB=", "Paie"},
        {"db", "Paie"},  {"VIDE=", ""},  {"/MACRO", "C:\\Mes macros\\m.txt"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELParametre::Lire(c.Param, '=', ' '), c.Valeur) << c.Param;
    // The last argument ends the value, so reading stops at the first backslash.
    EXPECT_EQ(QELParametre::Lire("/MACRO", '=', '\\'), "C:");
    // A switch without any value after it reads nothing.
    QELParametre::ToutSupprimerEtAjouter("/SEUL");
    EXPECT_EQ(QELParametre::Lire("/SEUL"), "");
}

TEST_F(Parametres, OnlyTheWindowAfterTheKeyIsRead)
{
    QELParametre::Initialiser(QStringList{"prog", "LONG=" + QString(600, 'v'), "APRES=x"});
    // The window starts at the key, whose five characters "LONG=" count in its size. The key
    // itself is searched for in the whole string, so "APRES=" is found further on.
    EXPECT_EQ(QELParametre::Lire("LONG="), QString(QELParametre::TailleFenetre - 5, 'v'));
    EXPECT_EQ(QELParametre::Lire("APRES="), "x");
}

TEST_F(Parametres, AddOrReplaceAKey)
{
    QELParametre::Initialiser(QStringList{"prog", "COLLAB=dupont"});
    QELParametre::AjouterOuRemplacer("SERVEUR=", "srv1", '=');
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), " COLLAB=dupont SERVEUR=srv1");
    QELParametre::AjouterOuRemplacer("SERVEUR=", "srv2", '=');
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), " COLLAB=dupont SERVEUR=srv2");
    // The key is found in any case, and the next replacement removes the whole value, including
    // the part after its space.
    QELParametre::AjouterOuRemplacer("serveur=", "Mon serveur", '=');
    EXPECT_EQ(QELParametre::Lire("SERVEUR="), "Mon serveur");
    QELParametre::AjouterOuRemplacer("SERVEUR=", "srv3", '=');
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), " COLLAB=dupont SERVEUR=srv3");
    QELParametre::AjouterOuRemplacer("BASE=", "ma base", '=');
    EXPECT_EQ(QELParametre::Lire("BASE="), "ma base");

    QELParametre::Supprimer("SERVEUR=", '=');
    // Supprimer takes out the key and its value but not the space before them, so two spaces
    // remain.
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), QString(" COLLAB=dupont  BASE=ma") + Y + "base");
    EXPECT_FALSE(QELParametre::Existe("SERVEUR="));
    QELParametre::Supprimer("COLLAB=", '=');
    EXPECT_EQ(QELParametre::Lire("COLLAB="), "");
    EXPECT_EQ(QELParametre::Lire("BASE="), "ma base");
}

TEST_F(Parametres, AddingElements)
{
    // Only the first argument has its spaces replaced; the second is added as it is.
    QELParametre::Ajouter("/MON SWITCH", " valeur brute");
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), QString(" /MON") + Y + "SWITCH valeur brute");
    // With true as the last argument, the spaces of the first are kept too.
    QELParametre::ToutSupprimerEtAjouter("/A B", "", true);
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), " /A B");
    QELParametre::ToutSupprimerEtAjouter(QStringList{"/A", "/B"});
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), " /A /B");
    QELParametre::ToutSupprimerEtAjouter(QStringList{"K1=", "K2="}, QStringList{"v1", "v2"});
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), " K1=v1 K2=v2");
    // Names and values are paired by position, so lists of different lengths are refused.
    EXPECT_THROW(QELParametre::Ajouter(QStringList{"K3="}, QStringList{}), ERangeError);
    QELParametre::ToutSupprimer();
    EXPECT_EQ(QELParametre::ObtenirChaineComplete(), "");
}

} // namespace
