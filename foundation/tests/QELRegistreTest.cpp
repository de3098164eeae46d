/*
 * Checks a registry kept in files, at two levels. QELRegistre reads and writes typed values
 * directly, with one .reg file per root in a chosen folder, while TRegistre loads a key into
 * TValReg objects, lets them be changed in memory and writes them back on Enregistrer. The folder
 * is a setting of the whole process, so the fixture points it at a temporary one before each test
 * and resets it afterwards. The TValReg conversions at the end need no file.
 */
#include "foundation/platform/QELRegistre.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Registre : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        QELRegistre::DefinirRepertoire(Dossier.path());
    }
    // Otherwise later tests would use a folder that is deleted with this fixture.
    void TearDown() override { QELRegistre::DefinirRepertoire(QString()); }

    QTemporaryDir Dossier;
};

TEST_F(Registre, FilesLiveInTheChosenFolderOnePerRoot)
{
    EXPECT_EQ(QELRegistre::FichierRacine(HKEY_CURRENT_USER), Dossier.path() + "/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(QELRegistre::FichierRacine(HKEY_LOCAL_MACHINE), Dossier.path() + "/HKEY_LOCAL_MACHINE.reg");
    QELRegistre::Ecrire(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevane", "MSIX", "OUI");
    EXPECT_EQ(QELRegistre::Lire(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevane", "MSIX"), "OUI");
    // The same path under another root is a different key, and a missing value reads as empty text
    // without an error.
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, "SOFTWARE\\Brevane", "MSIX"), "");
    QELRegistre::DefinirRepertoire(QString());
    EXPECT_NE(QELRegistre::FichierRacine(HKEY_CURRENT_USER), Dossier.path() + "/HKEY_CURRENT_USER.reg");
}

TEST_F(Registre, TextValuesAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, "Software\\VORNE-SELKA\\Global", "Tracer"), "");
    QELRegistre::Ecrire(HKEY_CURRENT_USER, "Software\\VORNE-SELKA\\Global", "Tracer", "1");
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, "software\\vorne-selka\\GLOBAL", "TRACER"), "1");
    // Slashes work as backslashes in a path, and one at the end is ignored.
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, "Software/VORNE-SELKA/Global/", "tracer"), "1");
    // Another spelling reaches the same value: its content changes, but its name stays "Tracer" as
    // first written.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, "SOFTWARE\\vorne-selka\\global", "tracer", "0");
    EXPECT_EQ(QELRegistre::NomsValeurs(HKEY_CURRENT_USER, "Software\\VORNE-SELKA\\Global"), QStringList{"Tracer"});
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, "Software\\VORNE-SELKA\\Global", "Tracer"), "0");
    // A value is not looked for in the keys below the one given.
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, "Software\\VORNE-SELKA", "Tracer"), "");
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, "Software\\Absent", "Tracer"), "");
}

TEST_F(Registre, DeletingAValueKeepsTheOthers)
{
    const QString cle = QStringLiteral("Software\\Telmaro\\Global\\Fenetres\\TFiche");
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, cle, {{"Top", 10}, {"Grille:Width", 200}, {"Note", "a/b"}});
    // Found without regard to case, a name holding ":" included.
    EXPECT_TRUE(
        QELRegistre::SupprimerValeur(HKEY_CURRENT_USER, "software\\telmaro\\global\\fenetres\\tfiche", "GRILLE:WIDTH"));
    // Deleting a value that does not exist also counts as a success.
    EXPECT_TRUE(QELRegistre::SupprimerValeur(HKEY_CURRENT_USER, cle, "Absente"));
    EXPECT_EQ(QELRegistre::NomsValeurs(HKEY_CURRENT_USER, cle), (QStringList{"Note", "Top"}));
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, "Top").toInt(), 10);
}

TEST_F(Registre, ValueTypesSurviveAReload)
{
    const QString cle = "Software\\VORNE-SELKA\\Types";
    // Quotes, backslashes, line breaks, brackets and "@" have a meaning of their own in a .reg
    // file, so this text survives only if it is escaped on writing and restored on reading.
    const QString texte = "dit \"oui\"\\non\r\nété ; [x]=y @";
    // The length is given because the first byte is zero and would otherwise end the array at
    // once.
    const QByteArray octets("\x00\x01\xff", 3);
    ASSERT_TRUE(QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, cle,
                                           {{"Texte", texte},
                                            {"Entier", -5},
                                            {"Grand", 0x7fffffff},
                                            {"Octets", octets},
                                            {"a/b\\c%d", "nom composé"},
                                            {"", "valeur sans nom"}}));
    // Read from a copy: a file this process has never opened is parsed anew.
    QTemporaryDir copie;
    ASSERT_TRUE(QFile::copy(QELRegistre::FichierRacine(HKEY_CURRENT_USER), copie.filePath("HKEY_CURRENT_USER.reg")));
    QELRegistre::DefinirRepertoire(copie.path());
    const QVariant t = QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, "texte");
    // The type is checked as well as the content, since a number that came back as text would
    // still convert to the right integer.
    EXPECT_EQ(t.typeId(), QMetaType::QString);
    EXPECT_EQ(t.toString(), texte);
    const QVariant e = QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, "Entier");
    EXPECT_EQ(e.typeId(), QMetaType::Int);
    EXPECT_EQ(e.toInt(), -5);
    EXPECT_EQ(QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, "Grand").toInt(), 0x7fffffff);
    const QVariant o = QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, "Octets");
    EXPECT_EQ(o.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(o.toByteArray(), octets);
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, cle, "A/B\\C%D"), "nom composé");
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, cle, ""), "valeur sans nom");
    // Lire is for text only and raises on another type, where LireValeur returns the value with
    // its type.
    EXPECT_THROW(QELRegistre::Lire(HKEY_CURRENT_USER, cle, "Entier"), ERegistryException);
    EXPECT_EQ(QELRegistre::NomsValeurs(HKEY_CURRENT_USER, cle).size(), 6);
}

TEST_F(Registre, AbsentIntegerDefaultIsAddedSavedAndReloadedAsAnInteger)
{
    TRegistre ecrit;
    ecrit.SetChemin("Software\\VORNE-SELKA\\Console");
    // Loading a key that does not exist gives an empty list and no error.
    ecrit.Charger();
    EXPECT_TRUE(ecrit.Valeurs().empty());
    // A missing field is created with the type of the default, here an integer, and Enregistrer
    // later saves it.
    TValReg* v = ecrit.Champ("Rafraichissement", 30);
    EXPECT_NE(dynamic_cast<TValRegInteger*>(v), nullptr);
    // Once the field exists the default is ignored, even one of another type, and the same object
    // comes back.
    EXPECT_EQ(ecrit.Champ("Rafraichissement", QString("autre")), v);
    ecrit.Champ("Nom", "Dupont");
    ecrit.Champ("Sombre", true);
    ecrit.Enregistrer();

    TRegistre relu;
    relu.SetChemin("software\\vorne-selka\\console");
    // Charger replaces what is in memory, so a field added before it and not saved is lost.
    relu.Champ("Perdu", 1);
    relu.Charger();
    EXPECT_FALSE(relu.Existe("Perdu"));
    ASSERT_EQ(relu.Valeurs().size(), 3u);
    EXPECT_TRUE(relu.Existe("Rafraichissement"));
    // Names in memory are compared with their case, although the path of the key above is not.
    EXPECT_FALSE(relu.Existe("rafraichissement"));
    TValReg* r = relu.Champ("Rafraichissement", 0);
    ASSERT_NE(dynamic_cast<TValRegInteger*>(r), nullptr);
    EXPECT_EQ(r->AsInteger(), 30);
    EXPECT_NE(dynamic_cast<TValRegString*>(relu.Champ("Nom", "")), nullptr);
    EXPECT_EQ(relu.Champ("Nom", "")->AsString(), "Dupont");
    // A Boolean is stored as an integer and comes back as one.
    TValReg* b = relu.Champ("Sombre", false);
    EXPECT_NE(dynamic_cast<TValRegInteger*>(b), nullptr);
    EXPECT_TRUE(b->AsBoolean());
}

TEST_F(Registre, BooleanDefaultOnAStoredTextReturnsTheText)
{
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TRegistre::CheminDefaut, "Option", "VRAI");
    TRegistre reg;
    // No path was set, so CheminDefaut is loaded.
    reg.Charger();
    TValReg* v = reg.Champ("Option", false);
    EXPECT_NE(dynamic_cast<TValRegString*>(v), nullptr);
    EXPECT_TRUE(v->AsBoolean());
    // The field stays a text one and stores a Boolean as "TRUE" or "FALSE", even though the text
    // it replaces was "VRAI".
    v->SetAsBoolean(false);
    reg.Enregistrer();
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, TRegistre::CheminDefaut, "Option"), "FALSE");
}

TEST_F(Registre, RawBytesInTheKeyFailTheLoad)
{
    ASSERT_TRUE(QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, "Software\\Binaire", {{"Octets", QByteArray("ab")}}));
    TRegistre reg;
    reg.SetChemin("Software\\Binaire");
    // A key holding raw bytes makes the whole load fail; the value is not skipped.
    EXPECT_THROW(reg.Charger(), ERegistryException);
}

TEST_F(Registre, SavingWhereNothingCanBeWrittenRaises)
{
    // A plain file stands where a folder would be needed, so "fichier/sous" cannot be made
    // whatever rights the tests run with.
    QFile bloque(Dossier.filePath("fichier"));
    ASSERT_TRUE(bloque.open(QIODevice::WriteOnly));
    bloque.close();
    QELRegistre::DefinirRepertoire(Dossier.filePath("fichier/sous"));
    TRegistre reg;
    reg.Champ("x", 1);
    try {
        reg.Enregistrer();
        FAIL() << "the folder cannot be made";
    } catch (const EGestionRegistre& e) {
        // The message names the default path, since this object was given no other.
        EXPECT_EQ(e.Message(), "Imposible d'ouvrir le registre \"Software\\VORNE-SELKA\" !");
    }
    // A direct write fails with ERegistryException, where Enregistrer raises EGestionRegistre.
    EXPECT_THROW(QELRegistre::Ecrire(HKEY_CURRENT_USER, "Software", "x", "y"), ERegistryException);
}

TEST(TValReg, ConvertsBetweenTextIntegerAndBoolean)
{
    // Only "TRUE", "VRAI" in any case, and "1" are true. The text is compared whole: "01" and
    // "vrai " with its space are false.
    const struct
    {
        const char* Texte;
        bool Vrai;
    } textes[] = {{"TRUE", true},   {"true", true}, {"Vrai", true}, {"1", true},     {"01", false},
                  {"FALSE", false}, {"oui", false}, {"", false},    {"vrai ", false}};
    for (const auto& t : textes) {
        EXPECT_EQ(TValReg::TexteVrai(t.Texte), t.Vrai) << t.Texte;
        EXPECT_EQ(TValRegString("n", t.Texte).AsBoolean(), t.Vrai) << t.Texte;
        // Starts from the opposite value, so the check passes only if SetAsString really changes
        // it.
        TValRegBoolean b("n", !t.Vrai);
        b.SetAsString(t.Texte);
        EXPECT_EQ(b.AsBoolean(), t.Vrai) << t.Texte;
    }

    TValRegString s("Delai", "12");
    EXPECT_EQ(s.AsInteger(), 12);
    s.SetAsInteger(-7);
    EXPECT_EQ(s.AsString(), "-7");
    s.SetAsBoolean(true);
    EXPECT_EQ(s.AsString(), "TRUE");
    // The field now holds "TRUE", which is no number: reading it as an integer raises and does not
    // give 0 or 1.
    try {
        (void)s.AsInteger();
        FAIL() << "TRUE is no integer";
    } catch (const EGestionRegistre& e) {
        EXPECT_EQ(e.Message(), "La clé de registre \"Delai\" n'est pas une valeur entière correcte !");
    }

    TValRegInteger i("n", 5);
    // A text that is no number leaves the integer as it was and raises nothing, unlike the reading
    // of a text field above.
    i.SetAsString("douze");
    EXPECT_EQ(i.AsInteger(), 5);
    i.SetAsString("-12");
    EXPECT_EQ(i.AsString(), "-12");
    // Any value other than zero counts as true, negative ones included.
    EXPECT_TRUE(i.AsBoolean());
    i.SetAsBoolean(false);
    EXPECT_EQ(i.AsInteger(), 0);

    TValRegBoolean b("n", true);
    EXPECT_EQ(b.AsString(), "TRUE");
    EXPECT_EQ(b.AsInteger(), 1);
    // Only the lowest byte decides: 256 is 0x100, whose lowest byte is 0, so it gives false, while
    // 0x101 ends in 1 and gives true.
    b.SetAsInteger(256);
    EXPECT_FALSE(b.AsBoolean());
    b.SetAsInteger(0x101);
    EXPECT_TRUE(b.AsBoolean());
    EXPECT_EQ(b.AsString(), "TRUE");
}

} // namespace
