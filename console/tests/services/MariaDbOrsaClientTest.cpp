// The console's facade over the stand-in component on the demo directory:
// logins, the firm's payroll parameters asked once, the firms of the
// authorised files, and the web-suite variables as the stand-in records
// them.
#include "bridge/runtime/Right.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "foundation/runtime/QELException.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Each test logs in through one facade and compares what it returns with rows that Sql reads
// straight from the directory base, so most expected values follow the demo data. SetUp generates
// that directory without logging in, which leaves a test free to check the state before login.
// Calls that depend on a firm need SetCodeCabinetEnCours after the login. Where the number or
// order of component calls matters, a test installs an observer on TRight, which is told the type
// and member of each routed call.
class MariaDbOrsaClient : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        Generer(false);
    }
    void TearDown() override
    {
        // The observers capture locals of the test body by reference, and those are gone once the
        // body returns. Removing the observer first keeps calls routed during the base teardown
        // from reaching them.
        TRight::DefinirObservateur(nullptr);
        DemoConsoleMariaDb::TearDown();
    }
    // Only the credentials vary: the server address and the directory base come from the fixture.
    // A refused login comes back as false, so callers assert on the result before using the
    // facade.
    bool Connecter(const QString& Collab, const QString& Mdp)
    {
        return Facade().Connecter(Collab, Mdp, AdresseServeur, BaseAnnuaire);
    }
};

// The same on the demo with its payroll files and their plans.
class MariaDbOrsaClientPaie : public MariaDbOrsaClient
{
protected:
    void SetUp() override
    {
        // Calls the grandparent's SetUp on purpose: going through MariaDbOrsaClient would run
        // Generer(false) first and generate the demo twice.
        DemoConsoleMariaDb::SetUp();
        Generer(true);
    }
};

TEST_F(MariaDbOrsaClient, ConnexionRefuseeSansMessageEtSecondeConnexionRemiseAZero)
{
    // Stays in scope for the whole test, so both refused logins are checked for silence.
    qeltest::MessagesCaptures messages;
    // One extra character on the right password: the collaborator exists and only the password is
    // wrong.
    EXPECT_FALSE(Connecter(u"C1"_s, MdpCollab + u'x'));
    EXPECT_FALSE(Facade().EstConnecte());
    EXPECT_TRUE(messages.Messages.isEmpty());

    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    EXPECT_TRUE(Facade().EstConnecte());
    EXPECT_EQ(Facade().CodeCollab(), u"C1"_s);
    EXPECT_EQ(Facade().MotDePasse(), MdpCollab);
    EXPECT_TRUE(Facade().ConnecteTovela());
    // The system account the component gives for the console's bases.
    EXPECT_EQ(Facade().LoginQelSys(), Prefixe.toLower() + u"qelsys"_s);
    EXPECT_EQ(Facade().PasswordQelSys(), MdpSysteme);

    // A second attempt starts disconnected, whatever it gives.
    bool connecteAuDebut = true;
    // Samples EstConnecte() while Connecter is still running, at the moment the Connect call is
    // routed. The flag starts at true, so the check below also fails if no such call was ever
    // seen.
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) {
        if (A.Membre == u"Connect" && A.Type.endsWith(u"QELConnexion"))
            connecteAuDebut = Facade().EstConnecte();
    });
    EXPECT_FALSE(Connecter(u"C2"_s, u"faux"_s));
    EXPECT_FALSE(connecteAuDebut);
    EXPECT_FALSE(Facade().EstConnecte());
    EXPECT_TRUE(messages.Messages.isEmpty());
}

TEST_F(MariaDbOrsaClient, ParametresAvantConnexionLevent)
{
    // A try block rather than EXPECT_THROW, because the text is checked too. The message names
    // ChargerParametres although a getter was called: the parameters are loaded on first read.
    try {
        Facade().AdresseServiceCalcul();
        FAIL() << "pas d'exception";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Message(),
                  u"TOrsaClientZovivivazud.ChargerParametres() : Impossible de charger les paramètres "
                  "sans s'être préalablement connecté"_s);
    }
}

TEST_F(MariaDbOrsaClient, ParametresDemandesUneFois)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    // Must precede the first getter, since that read loads the parameters of the firm in progress.
    Facade().SetCodeCabinetEnCours(u"CAB2"_s);
    int demandes = 0;
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) {
        if (A.Membre == u"RecupererParametres")
            ++demandes;
    });
    // The columns stand in the order of the getters below, because Sql gives a row as one string
    // with tabs between the columns.
    const QStringList attendu =
        Sql(u"SELECT AdresseServiceCalcul, AdresseServeurCommuns, AdresseServeurDossiers, "
            "VersionService, VersionParametrage FROM `%1`.PARAM_PAIE WHERE SOC_CODE = 'CAB2'"_s.arg(BaseAnnuaire));
    ASSERT_EQ(attendu.size(), 1);
    // The sixth read repeats the first after the five others, so a count of 1 covers both
    // different getters and a repeated one.
    const QStringList lus = {Facade().AdresseServiceCalcul(),   Facade().AdresseServeurCommuns(),
                             Facade().AdresseServeurDossiers(), Facade().VersionService(),
                             Facade().VersionParam(),           Facade().AdresseServiceCalcul()};
    EXPECT_EQ(lus.mid(0, 5).join(u'\t'), attendu.first());
    EXPECT_EQ(demandes, 1);

    // A firm the collaborator does not work for has no parameters to give.
    ASSERT_TRUE(Connecter(u"C2"_s, MdpCollab));
    // With a login in place the getter returns an empty string instead of throwing, and the reason
    // is left in MessageErreur(). Values kept from C1's login would show up here.
    EXPECT_EQ(Facade().AdresseServiceCalcul(), QString());
    EXPECT_FALSE(Facade().LienPaie()->MessageErreur().isEmpty());
}

TEST_F(MariaDbOrsaClient, AnnuaireDuCabinetEnCours)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    QStringList lignes;
    QStringList codes;
    Facade().RecupererListeSocieteAutorisesCollab(u"C1"_s, lignes, codes);
    EXPECT_EQ(codes, (QStringList{u"CAB1"_s, u"CAB2"_s}));
    EXPECT_EQ(lignes.size(), 2);
    EXPECT_TRUE(Facade().VerifierPresenceCabinet(u"CAB2"_s));
    EXPECT_FALSE(Facade().VerifierPresenceCabinet(u"CAB9"_s));

    Facade().SetCodeCabinetEnCours(u"CAB1"_s);
    const TArrayOfIDossier autorises = Facade().GetDossiersAutorises();
    QStringList codesAutorises;
    for (const TypeIDossier& d : autorises)
        codesAutorises << d.Code;
    // Both sides are joined in order, so the facade has to return the files sorted by code and
    // limited to the firm in progress.
    EXPECT_EQ(codesAutorises.join(u'\n'),
              Sql(u"SELECT d.code FROM `%1`.DOSSIER d JOIN `%1`.DROIT_DOSSIER r ON r.adrid = d.adrid WHERE "
                  "r.COL_CODE = 'C1' AND r.PRODUIT = 4 AND d.SOC_CODE = 'CAB1' ORDER BY d.code"_s.arg(BaseAnnuaire))
                  .join(u'\n'));
    // With a single file, the check for one firm below would prove nothing about duplicates.
    ASSERT_GT(autorises.size(), 1);
    // Several files of one firm: the firm once.
    const TArrayOfQELSociete cabinets = Facade().Cabinets();
    ASSERT_EQ(cabinets.size(), 1);
    EXPECT_EQ(cabinets.first().Code, u"CAB1"_s);
    EXPECT_EQ(cabinets.first().Nom,
              Sql(u"SELECT nom FROM `%1`.SOCIETE WHERE code = 'CAB1'"_s.arg(BaseAnnuaire)).value(0));

    // The caller owns the result. An unknown file gives a null pointer, not an exception.
    const std::unique_ptr<Dossier> dossier = Facade().RecupererDossierComplet(u"DOS001"_s);
    ASSERT_TRUE(dossier);
    EXPECT_EQ(dossier->societe()->code(), u"CAB1"_s);
    EXPECT_FALSE(Facade().RecupererDossierComplet(u"DOS999"_s));
    EXPECT_EQ(Facade().VersionTovela(), u"5.2.1"_s);
}

TEST_F(MariaDbOrsaClient, VariablesDeLaSuiteWebEnregistrees)
{
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    const QString adrId = Sql(u"SELECT adrid FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(BaseAnnuaire)).value(0);
    ASSERT_FALSE(adrId.isEmpty());
    const struct
    {
        const char* Nom;
        // Held as a function so that each URL is requested inside the loop, under the trace that
        // names its case.
        std::function<QString()> Url;
        // The separator is a backslash followed by the letter n, two characters, as Sql gives it
        // back. Contract 7 thus ends in \nPAIEORIEL=CONTRAT-7.
        QString Variables;
    } cas[] = {
        {"dossier", [&] { return Facade().GetURLDossier(u"DOS001"_s); }, u"ADR_ID=%1\\nCMD=QELPAIE"_s.arg(adrId)},
        {"salarié", [&] { return Facade().GetURLSalarie(u"DOS001"_s, 42); },
         u"ADR_ID=%1\\nCMD=QELPAIE\\nPAIEORIEL=SALARIE-42"_s.arg(adrId)},
        {"contrat", [&] { return Facade().GetURLContrat(u"DOS001"_s, 7); },
         u"ADR_ID=%1\\nCMD=QELPAIE\\nPAIEORIEL=CONTRAT-7"_s.arg(adrId)},
        {"variables", [&] { return Facade().GetUrlVariablesContrat(u"DOS001"_s, 7); },
         u"ADR_ID=%1\\nCMD=QELPAIE\\nPAIEORIEL=VARIABLES-7"_s.arg(adrId)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString url = c.Url();
        const qsizetype p = url.indexOf(u"?UUID="_s);
        ASSERT_GT(p, 0) << url.toStdString();
        // "?UUID=" is six characters long: if it starts at 20, the identifier runs from 26 to the
        // end of the URL, so it has to be the last parameter. The one-element list also rejects a
        // missing or duplicate session row.
        EXPECT_EQ(Sql(u"SELECT COL_CODE, ADR_CODE, VARIABLES FROM `%1`.SESSION_TOVELA WHERE UUID = '%2'"_s.arg(
                      BaseAnnuaire, url.mid(p + 6))),
                  QStringList{u"C1\tDOS001\t"_s + c.Variables});
    }
}

TEST_F(MariaDbOrsaClient, DocumentsEtLienPaieAvantEtApresConnexion)
{
    // Before login: no store, no payroll link.
    EXPECT_FALSE(Facade().RecupererDocument(u"DOS001"_s, u"1"_s));
    EXPECT_FALSE(Facade().AffecterCritere(u"1"_s, u"TYPEDOC"_s, u"X"_s));
    EXPECT_FALSE(Facade().SupprimerCritere(u"1"_s, u"TYPEDOC"_s));
    try {
        // Unlike the document calls above, which return null or false, this one throws, and does
        // so from the call itself.
        Facade().ValiderTokenAsync(u"jeton"_s);
        FAIL() << "pas d'exception";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Message(),
                  u"TOrsaClientZovivivazud.ValiderTokenAsync() : Le lien paie n'est pas ouvert : aucun "
                  "collaborateur n'est connecté."_s);
    }

    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    EXPECT_TRUE(Facade().ConnecteGED());
    // LAST_INSERT_ID() is kept per connection, so the inserts and the final read go in one batch.
    // Only the last SELECT gives a row, the document's id.
    const QString id = Sql(u"USE `%1`; INSERT INTO GED_DOCUMENT (ADR_CODE, DOC_NOM) VALUES ('DOS001', 'Bulletin'); "
                           "INSERT INTO GED_CRITERE VALUES (LAST_INSERT_ID(), 'ACTPAIE', '12'); "
                           "SELECT LAST_INSERT_ID();"_s.arg(BaseAnnuaire))
                           .value(0);
    ASSERT_FALSE(id.isEmpty());
    QStringList appels;
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) {
        if (A.Type.endsWith(u"QELGed"))
            appels << A.Membre;
    });
    const std::unique_ptr<QELDocument> document = Facade().RecupererDocument(u"DOS001"_s, id);
    ASSERT_TRUE(document);
    // The file has to be chosen before the document is read, and no other call to the store is
    // expected.
    EXPECT_EQ(appels, (QStringList{u"SetCodeDossier"_s, u"RecupererInfoDocument"_s}));
    ASSERT_EQ(document->GetNbCriteres(), 1);
    EXPECT_EQ(document->Critere(0)->Valeur(), u"12"_s);
    // The criteria change on the file chosen by the read.
    EXPECT_TRUE(Facade().AffecterCritere(id, u"CTTQELPAIE"_s, u"12"_s));
    EXPECT_TRUE(Facade().SupprimerCritere(id, u"ACTPAIE"_s));
    // The criterion was removed just above, so a second removal finds nothing and returns false.
    EXPECT_FALSE(Facade().SupprimerCritere(id, u"ACTPAIE"_s));
    EXPECT_EQ(Sql(u"SELECT CODE, VALEUR FROM `%1`.GED_CRITERE WHERE DAA_ID = %2"_s.arg(BaseAnnuaire, id)),
              QStringList{u"CTTQELPAIE\t12"_s});
    // A file the store refuses reads nothing, not the document of the
    // file chosen before.
    EXPECT_FALSE(Facade().RecupererDocument(u"DOS999"_s, id));
    // The same id accepted changes earlier. The refused file has cleared the choice, so the call
    // now fails.
    EXPECT_FALSE(Facade().AffecterCritere(id, u"ACTPAIE"_s, u"12"_s));

    // Nor does the payroll link work on the file chosen before.
    try {
        Facade().SauverModeleDossier(u"DOS999"_s, u"MODELE"_s, u"modele.rtf"_s);
        FAIL() << "pas d'exception";
    } catch (const EQELException& e) {
        // Only the start is compared; the text after the last colon is left free.
        EXPECT_TRUE(e.Message().startsWith(u"TOrsaClientZovivivazud.SauverModeleDossier() : Le dossier DOS999 n'a pas "
                                           "pu être choisi dans le lien paie : "_s))
            << e.Message().toStdString();
    }
}

TEST_F(MariaDbOrsaClientPaie, LesModelesVontAuDossierDemandeChaqueFois)
{
    QTemporaryDir magasin;
    QTemporaryDir sources;
    ASSERT_TRUE(magasin.isValid() && sources.isValid());
    // Set before the login, so the store path is in the directory when the facade connects.
    ReglerAnnuaire(ReglagesAnnuaire::ValeurDossierGed, magasin.path());
    // Models are filed under the default node of their file's firm's plan.
    Sql(u"INSERT INTO `%1`.GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE, DEFAUT) SELECT 990000 + adrid, SOC_CODE, "
        "0, 'Modèles', -1 FROM `%1`.DOSSIER WHERE code IN ('DOS001', 'DOS002')"_s.arg(BaseAnnuaire));
    ASSERT_TRUE(Connecter(u"C1"_s, MdpCollab));
    // Writes the name 200 times, so "un.veq" gives 1200 bytes. The QFile closes on return, which
    // flushes the data before the facade reads it. EXPECT_TRUE is used because ASSERT_TRUE cannot
    // return from a lambda that yields a string.
    const auto fichier = [&](const QString& Nom) {
        QFile f(sources.filePath(Nom));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Nom.toUtf8().repeated(200));
        return f.fileName();
    };
    // Saved for one file, then the other, then the first again: each model
    // lands in the file it was saved for and reads back from it alone.
    Facade().SauverModeleDossier(u"DOS001"_s, u"-1.veq"_s, fichier(u"un.veq"_s));
    Facade().SauverModeleDossier(u"DOS002"_s, u"-1.veq"_s, fichier(u"deux.veq"_s));
    Facade().SauverModeleContrat(u"DOS001"_s, u"-1.veq"_s, fichier(u"contrat.veq"_s), 7);
    const TQELDocument un = Facade().RecupererModeleDossier(u"DOS001"_s, u"-1.veq"_s);
    const TQELDocument deux = Facade().RecupererModeleDossier(u"DOS002"_s, u"-1.veq"_s);
    const TQELDocument contrat = Facade().RecupererModeleContrat(u"DOS001"_s, u"-1.veq"_s, 7);
    // An empty DaaId means nothing was found, and it would also break the IN list of the query
    // below.
    ASSERT_FALSE(un.DaaId.isEmpty());
    ASSERT_FALSE(deux.DaaId.isEmpty());
    ASSERT_FALSE(contrat.DaaId.isEmpty());
    // Rows come sorted by id while the expected list follows the order of saving, so ids must grow
    // with each save.
    EXPECT_EQ(Sql(u"SELECT DAA_ID, ADR_CODE FROM `%1`.GED_DOCUMENT WHERE DAA_ID IN (%2, %3, %4) ORDER BY DAA_ID"_s.arg(
                  BaseAnnuaire, un.DaaId, deux.DaaId, contrat.DaaId)),
              (QStringList{un.DaaId + u"\tDOS001"_s, deux.DaaId + u"\tDOS002"_s, contrat.DaaId + u"\tDOS001"_s}));
    // Nothing saved for another contract.
    EXPECT_EQ(Facade().RecupererModeleContrat(u"DOS001"_s, u"-1.veq"_s, 8), TQELDocument());
}

} // namespace
