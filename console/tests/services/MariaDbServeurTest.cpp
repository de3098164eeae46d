// The server singleton on the private server: login, version checks of the
// shared bases, client-file bases, parameter stores.
#include "console/serveur/ParamCabinet.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/MessagesCaptures.h"

#include <QDir>

#include <thread>

using qeltest::BasesConsoleMariaDb;

namespace {

// Fixture for the server singleton. S() fetches it at each call, so a test that releases the
// server gets a new one at the next call. What the server did is read from outside as well: the
// facade records login calls, and the client shows connections and rows without going through the
// data layer under test.
class MariaDbServeur : public BasesConsoleMariaDb
{
protected:
    TServeurQELPaie& S() { return ObtenirServeurQELPaie(); }

    // The users connected to a base, as the server lists them.
    QStringList Utilisateurs(const QString& Base)
    {
        // One entry comes back per connection, not per distinct user. A second connection left on
        // the same base would therefore give two entries and break the comparisons with a list
        // holding just Compte.
        return Client(QStringLiteral("information_schema"),
                      QStringLiteral("SELECT USER FROM PROCESSLIST WHERE DB = '%1' ORDER BY ID").arg(Base));
    }
};

} // namespace

TEST_F(MariaDbServeur, ConnexionRefuseeAvertitEtReussieNeRedemandePas)
{
    qeltest::MessagesCaptures messages(mrOk);
    Facade->Accepter = false;
    EXPECT_EQ(S().Connecter("jdupont", "secret", "annuaire", "orsa"), TServeurQELPaie::ecEchec);
    EXPECT_EQ(messages.Messages, QStringList{"Connexion impossible avec les identifiants renseignés."});
    EXPECT_EQ(messages.Details[0].Type, mtWarning);
    // The address is given its default port.
    EXPECT_EQ(Facade->Appels, QStringList{"jdupont|secret|annuaire:3306|orsa"});
    // This refusal adds no message: the list still has the one entry from the first attempt.
    EXPECT_EQ(S().ConnecterAvecIHM("jdupont", "annuaire", "orsa"), TServeurQELPaie::ecEchec);
    EXPECT_EQ(messages.Messages.size(), 1);

    Facade->Accepter = true;
    // An address that already names a port keeps it: 3310 is passed on as it stands, where
    // "annuaire" alone became annuaire:3306.
    EXPECT_EQ(S().Connecter("jdupont", "secret", "annuaire:3310", "orsa"), TServeurQELPaie::ecSucces);
    EXPECT_EQ(Facade->Appels.last(), "jdupont|secret|annuaire:3310|orsa");
    // Once connected, both ways of connecting answer success without reaching the facade, even
    // with another user and address. The count taken here must therefore stay the same after the
    // two calls.
    const qsizetype appels = Facade->Appels.size();
    EXPECT_EQ(S().Connecter("autre", "x", "ailleurs", "orsa"), TServeurQELPaie::ecSucces);
    EXPECT_EQ(S().ConnecterAvecIHM("autre", "ailleurs", "orsa"), TServeurQELPaie::ecSucces);
    EXPECT_EQ(Facade->Appels.size(), appels);
}

TEST_F(MariaDbServeur, VersionsEgalesOuvrentLesBasesCommunesSousLeCompteSysteme)
{
    InstallerBases();
    qeltest::MessagesCaptures messages(mrOk);
    ASSERT_EQ(S().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    EXPECT_TRUE(messages.Messages.isEmpty());
    // ASSERT rather than EXPECT here, because the two pointers are dereferenced just below.
    ASSERT_NE(S().BaseCZovivivazud(), nullptr);
    ASSERT_NE(S().BaseCPaieQEL(), nullptr);
    EXPECT_EQ(S().BaseCZovivivazud()->Schema(), Nom("c_zovivivazud_paie"));
    EXPECT_EQ(QFileInfo(S().StructDossier()).fileName(), "DB_PAIE.STRUCT");
    // Counting rows proves that each base answers queries, beyond having a non-null pointer.
    EXPECT_EQ(S().BaseCZovivivazud()->NbEnreg("select * from AVANCEMENT_DOSSIER"), 0);
    EXPECT_EQ(S().BaseCPaieQEL()->NbEnreg("select * from PARAMETRE"), 1);
    // Each shared base has exactly one connection, under the system account and not under the user
    // who logged in.
    EXPECT_EQ(Utilisateurs(Nom("c_zovivivazud_paie")), QStringList{Compte});
    EXPECT_EQ(Utilisateurs(Nom("c_paieqel")), QStringList{Compte});
}

TEST_F(MariaDbServeur, VersionEnregistreePlusRecenteArreteLaSuite)
{
    // The cases follow the order of the checks: supervisor's base, common base, then the files'
    // bases. BasesOuvertes is how many shared bases stay open when the check stops. With 1, for
    // example, the supervisor's base is open and the common one is still null.
    const struct
    {
        const char* Nom;
        QString Requete;
        QString BaseNommee;
        int BasesOuvertes;
    } Cas[] = {
        {"base du superviseur", "INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (4, 99)",
         "c_zovivivazud_paie", 0},
        {"base commune", "UPDATE PARAMETRE SET PAR_VAL = '99' WHERE PAR_SECTION = 'VERSION'", "c_paieqel", 1},
        {"bases des dossiers", "INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (2, 99)", "paie_*", 2},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        InstallerBases();
        // All three changes go to c_paieqel, because it also records the versions of the other
        // bases: a row of type 4 stops the supervisor's base, one of type 2 the files' bases.
        Client(Nom("c_paieqel"), c.Requete);
        // The server owns the facade, so the copy has to be made before Liberer destroys the
        // original that Facade points to.
        auto facade = std::make_unique<qeltest::TOrsaClientFactice>(*Facade);
        TServeurQELPaie::Liberer();
        // The fixture's pointer is taken before the move further down, which leaves the local
        // unique_ptr empty. The new server also needs its prefix and facade again before the check
        // runs.
        Facade = facade.get();
        S().SetPrefixeBases(Prefixe);
        S().SetDllOrsa(std::move(facade));

        qeltest::MessagesCaptures messages(mrOk);
        EXPECT_EQ(S().ControlerBaseApresConnexion(), TServeurQELPaie::ecErrVerBase);
        // Comparing the whole list also proves that the user sees one message, not one per base.
        EXPECT_EQ(messages.Messages,
                  QStringList{"Une mise à jour de l'application est nécessaire.\n"
                              "(Non concordance des versions de la base "
                              + c.BaseNommee + ")\nL'application ne peut pas continuer et va se fermer."});
        EXPECT_EQ(S().BaseCZovivivazud() != nullptr, c.BasesOuvertes >= 1);
        EXPECT_EQ(S().BaseCPaieQEL() != nullptr, c.BasesOuvertes >= 2);
        // The path of the files' structure stays empty even in the last case, where both shared
        // bases are open.
        EXPECT_TRUE(S().StructDossier().isEmpty());
        // The case's change undone for the next one.
        Client(Nom("c_paieqel"), "DELETE FROM VERSION_BASE WHERE VB_I_VERSION = 99");
    }
}

// A structure file whose first line has no version mark counts as -1; the
// folders come from a configuration file.
TEST_F(MariaDbServeur, FichierSansVersionEchoueEtDossiersDuFichierDeConfiguration)
{
    InstallerBases();
    QDir d(Dossier.path());
    ASSERT_TRUE(d.mkpath("commun/base"));
    // All three structure files are copied, so that the altered one is the sole difference from a
    // normal folder.
    for (const char* f : {"DB_C_ZOVIVIVAZUD_PAIE.STRUCT", "DB_C_PAIEQEL.STRUCT", "DB_PAIE.STRUCT"})
        ASSERT_TRUE(QFile::copy(DossierStructures() + u'/' + f, d.filePath(QStringLiteral("commun/base/") + f)));
    QFile f(d.filePath("commun/base/DB_C_ZOVIVIVAZUD_PAIE.STRUCT"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray texte = f.readAll();
    texte.replace("#STRUCTURE - VERSION:", "#STRUCTURE VERSION:");
    // The new text is two bytes shorter, so without emptying the file the end of the old one would
    // remain after it. QFile also moves its position back to 0 here, which readAll had left at the
    // end.
    f.resize(0);
    f.write(texte);
    f.close();
    QFile config(d.filePath("q.config"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(("REPBMP=b\nREPETAT=e\nREPEXE=x\nREPCOMMUN=" + d.filePath("commun")).toUtf8());
    config.close();
    // The parameters are shared by the whole process and must be set before the server looks for
    // its folders. The checks below are EXPECT, so a failed one still reaches Finaliser and the
    // next tests do not inherit this configuration.
    QELParametre::Initialiser(QStringList{"prog", "FICHIER_CONFIG=" + d.filePath("q.config")});

    qeltest::MessagesCaptures messages(mrOk);
    EXPECT_EQ(S().ControlerBaseApresConnexion(), TServeurQELPaie::ecErrVerBase);
    EXPECT_TRUE(messages.Messages.value(0).contains("(Non concordance des versions de la base c_zovivivazud_paie)"));
    EXPECT_EQ(S().BaseCZovivivazud(), nullptr);
    QELParametre::Finaliser();
}

TEST_F(MariaDbServeur, EchecDOuvertureRenvoyeAvecSonMessage)
{
    // No base at all on the server.
    try {
        S().ControlerBaseApresConnexion();
        ADD_FAILURE() << "aucune erreur";
    } catch (const Exception& e) {
        // The line break, one blank, then the data layer's own message.
        const QString entete = QStringLiteral("Erreur lors de la connexion aux bases : \n ");
        EXPECT_TRUE(e.Message().startsWith(entete)) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().mid(entete.size()).trimmed().isEmpty()) << e.Message().toStdString();
        // With the check above, this holds the header to a single blank: the wrapped message
        // starts right after it.
        EXPECT_FALSE(e.Message().at(entete.size()).isSpace()) << e.Message().toStdString();
        // The message can reach the screen, so the system account's password must not be in it.
        EXPECT_FALSE(e.Message().contains(MotDePasseCompte));
    }
}

TEST_F(MariaDbServeur, UneBaseParDossierQuelleQueSoitLaCasseEtLeFil)
{
    InstallerBases({"DOS001"});
    ASSERT_EQ(S().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    TQELPaieDossier* a = nullptr;
    TQELPaieDossier* b = nullptr;
    // Both threads ask for a file not opened yet, in different cases. Each writes its own pointer,
    // read after the joins, and the ASSERT waits until then because destroying a joinable thread
    // ends the program.
    std::thread t1([&] { a = S().GetDossier("dos001"); });
    std::thread t2([&] { b = S().GetDossier("DOS001"); });
    t1.join();
    t2.join();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(S().GetDossier("Dos001"), a);
    // One connection shows that the two simultaneous requests did not each open the base.
    EXPECT_EQ(Utilisateurs(Nom("paie_dos001")), QStringList{Compte});
    EXPECT_EQ(S().GetSchemaDossier("DOS001"), a->Schema());
    EXPECT_EQ(S().GetSchemaDsn("DOS001"), Nom("dsn_") + a->Code());

    // Forgotten, the file's base is closed and opened again on request.
    S().OublierDossier("dos001");
    EXPECT_TRUE(Utilisateurs(Nom("paie_dos001")).isEmpty());
    // The base is asked for again through the server; the pointer kept in a belongs to the
    // forgotten one.
    EXPECT_EQ(S().GetDossier("DOS001")->NbEnreg("select * from CONTRAT"), 0);
    EXPECT_EQ(Utilisateurs(Nom("paie_dos001")), QStringList{Compte});
}

TEST_F(MariaDbServeur, BaseIntrouvableNonRetenueEtReessayee)
{
    InstallerBases();
    ASSERT_EQ(S().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    // The failed opening must leave nothing behind for this code: once the base is installed, the
    // same request has to succeed.
    EXPECT_ANY_THROW(S().GetDossier("DOS009"));
    TInstallationBases::InstallerBaseDossier(Cnx, DossierStructures(), "DOS009", Prefixe);
    EXPECT_EQ(S().GetDossier("DOS009")->Code(), "DOS009");
    // The DSN base opens with the payroll structure file.
    Cnx.Executer(QStringLiteral("CREATE DATABASE `%1`").arg(Nom("dsn_dos009")));
    EXPECT_EQ(S().GetDossierDsn("dos009")->Schema(), Nom("dsn_dos009"));
    // DSN bases are kept per file whatever the case of the code, as payroll bases are.
    EXPECT_EQ(S().GetDossierDsn("DOS009"), S().GetDossierDsn("dos009"));
}

TEST_F(MariaDbServeur, ParametresDuCabinetEtDuDossier)
{
    InstallerBases({"DOS001"});
    ASSERT_EQ(S().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    // Both references lead into bases the server holds, so neither base may be forgotten or
    // released while the test uses them.
    TParamCabinet& cabinet = S().BaseCZovivivazud()->ParamCabinet();
    TParamDossier& dossier = S().GetDossier("DOS001")->ParamDossier();

    // Absent keys.
    EXPECT_EQ(dossier.ModeleBulletin(), "");
    // An absent key reads as empty text, or as 0 for a number, and does not throw.
    EXPECT_EQ(dossier.TypeSoldeToutCompte(), 0);

    // Written through the stores, read by the client; written again, the
    // same row changes.
    dossier.SetTypeSoldeToutCompte(3);
    dossier.SetTypeSoldeToutCompte(4);
    cabinet.SetModeleBulletin("Modèle \"A\"");
    EXPECT_EQ(Client(Nom("paie_dos001"), "SELECT PD_CLE, PD_VALEUR FROM PARAM_DOSSIER"),
              QStringList{"TYPE_DOCUMENT_SOLDE|4"});
    EXPECT_EQ(Client(Nom("c_zovivivazud_paie"), "SELECT PC_CLE, PC_VALEUR FROM PARAM_CABINET"),
              QStringList{"MODELE_BULLETIN|Modèle \"A\""});
    // Independent rows in different bases.
    EXPECT_EQ(cabinet.TypeSoldeToutCompte(), 0);
    EXPECT_EQ(dossier.ModeleBulletin(), "");

    // Written by another program, seen at the next read.
    Client(Nom("paie_dos001"),
           "INSERT INTO PARAM_DOSSIER VALUES ('TYPE_DE_DOCUMENT_COURRIER_REPRISE', '12'), "
           "('TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PLEIN', 'douze')");
    // The row goes from 4 to 7 behind the store's back. Reading 7 afterwards shows that the store
    // does not keep the 4 it wrote itself.
    Client(Nom("paie_dos001"), "UPDATE PARAM_DOSSIER SET PD_VALEUR = '7' WHERE PD_CLE = 'TYPE_DOCUMENT_SOLDE'");
    EXPECT_EQ(dossier.TypeCourrierReprise(), 12);
    EXPECT_EQ(dossier.TypeSoldeToutCompte(), 7);
    // A value that is present but not a number throws, unlike an absent key, which gives 0.
    EXPECT_THROW(dossier.TypeContratCdiTempsPlein(), EConvertError);
    EXPECT_EQ(cabinet.LireValeur("TYPE_DE_DOCUMENT_COURRIER_REPRISE"), "");
}

TEST_F(MariaDbServeur, RequetesParametreesGardentLesValeursTellesQuelles)
{
    InstallerBases({"DOS001"});
    ASSERT_EQ(S().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    TQELPaieDossier* d = S().GetDossier("DOS001");
    // Both kinds of quote, a backslash, a line break, a semicolon and a ":G" that looks like a
    // parameter name: each would change the statement if the value were pasted into its text.
    const QString valeur = "a\"b'c\\d\ne;f :G";
    d->ExecuterSQLParametre("insert into PARAM_DOSSIER (PD_CLE, PD_VALEUR) values (:CLE, :VAL)",
                            {{"CLE", "K"}, {"VAL", valeur}});
    // HEX avoids the client's own escaping of line breaks and backslashes. It writes capital
    // digits, hence toUpper.
    EXPECT_EQ(ValeurClient(Nom("paie_dos001"), "SELECT HEX(PD_VALEUR) FROM PARAM_DOSSIER WHERE PD_CLE = 'K'"),
              QString::fromLatin1(valeur.toUtf8().toHex().toUpper()));
    auto q = d->CreerQuery("select PD_VALEUR from PARAM_DOSSIER where PD_CLE = :CLE", {{"CLE", "K"}});
    EXPECT_EQ(q->FieldByName("PD_VALEUR")->AsString(), valeur);
    // The table holds the row K, so a condition pasted into the text would match it. Zero rows
    // means the whole string was compared as a key.
    EXPECT_EQ(
        d->CreerQuery("select * from PARAM_DOSSIER where PD_CLE = :CLE", {{"CLE", "x' or '1'='1"}})->RecordCount(), 0);
}
