// The directory part of the demo on the private server, checked with the
// mariadb client and through the connection wrapper over the stand-in
// component: counts and rights, reproducible dumps without passwords,
// hashes Python's hashlib verifies, logins, authorised files and
// portfolios equal to the SQL over the rights, a client file read whole,
// and the system account's reach.
#include "bridge/runtime/Right.h"
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "clientbridge/wrappers/ConnexionBase.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/RepertoireSource.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// The collaborators and the system account get different passwords, so a login or a dump that
// mixed up the two would show in the tests below.
const QString MdpCollab = u"Pw-Collab-Demo-7"_s;
const QString MdpSysteme = u"Pw-Sys-Demo-8"_s;

// Each test starts from its own freshly generated directory of seed 7, whose database name is kept
// in Base. The expected values come from the mariadb client through Sql, and the values under test
// come from a connection object opened on the same base, so a reading error in the component
// cannot hide in both.
class MariaDbAnnuaireDemo : public AnnuaireEssai
{
protected:
    void SetUp() override
    {
        // The base class goes first because Generer writes through Cnx, which this class uses but
        // does not declare.
        AnnuaireEssai::SetUp();
        // Seed 7 with the default of twelve files is what the fixed figures in the tests count on,
        // such as the twelve rights of C1.
        Prefixe = Generer(7);
        Base = Prefixe + u"orsa_demo"_s;
    }
    void TearDown() override
    {
        // The observer belongs to the TRight class and not to a test. If an exception left a test
        // before its own reset, the lambda would still refer to local variables that no longer
        // exist.
        TRight::DefinirObservateur(nullptr);
        // A test may have generated several directories, so the cleanup goes through every
        // recorded prefix and not just Prefixe. The databases are found by name in
        // information_schema, which also catches those a test created itself, such as a payroll
        // base under the same prefix.
        for (const QString& p : Prefixes) {
            for (const QStringList& l : Cnx.Lignes(
                     u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%1%'"_s.arg(p)))
                Serveur.DropDatabase(l[0]);
            // An account belongs to the server and not to a database, so dropping the bases would
            // leave it behind. IF EXISTS covers a generation that stopped before creating it.
            Cnx.Executer(u"DROP USER IF EXISTS '%1qelsys'@'%'"_s.arg(p));
        }
        // The base class closes last, since the drops above still need its server and its
        // connection.
        AnnuaireEssai::TearDown();
    }

    // Generates one directory and returns the prefix that its database and its system account
    // carry. A test can call it again: each call draws a new prefix, so directories of the same
    // seed stand side by side on one server. Only the directory part is added to the generator, so
    // no payroll base exists unless a test creates one.
    QString Generer(std::uint64_t Graine, int NbDossiers = 12)
    {
        TOptionsDemo o;
        o.Graine = Graine;
        o.NbDossiers = NbDossiers;
        o.MotDePasseCollaborateurs = MdpCollab;
        o.MotDePasseSysteme = MdpSysteme;
        // The prefix is the letter a, eight hexadecimal digits of a random UUID and an underscore,
        // ten characters in all, for example a3f09c1d2_. The directory of that run is then
        // a3f09c1d2_orsa_demo.
        o.Prefixe = u"a"_s + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
        // The prefix is recorded before the generation runs, so that TearDown still finds the
        // databases of a run that throws halfway.
        Prefixes << o.Prefixe;
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        g.Executer(Cnx);
        return o.Prefixe;
    }
    // Runs the query with the client program and gives one string per row, its columns separated
    // by tabs. A single count therefore comes back as a list of one text.
    QStringList Sql(const QString& Requete) { return qeltest::LignesClientMariaDb(Serveur, Requete); }
    // Keeps the order of the array, so comparing its result with CodesSql checks the sorting as
    // well as the content.
    QStringList Codes(const TArrayOfIDossier& Dossiers)
    {
        QStringList codes;
        for (const TypeIDossier& d : Dossiers)
            codes << d.Code;
        return codes;
    }
    // The files a collaborator reaches through Table for product 4 in a firm.
    QStringList CodesSql(const QString& Table, const QString& Collab, const QString& Cabinet)
    {
        // Table is DROIT_DOSSIER for the rights or PORTEFEUILLE for the portfolio; both link a
        // collaborator and a product to a file by adrid. The 4 is fixed here, so callers must ask
        // the component for product 4 too. The four values go into one arg call, which never
        // searches a value already inserted for further markers.
        return Sql(u"SELECT d.code FROM `%1`.DOSSIER d JOIN `%1`.%2 r ON r.adrid = d.adrid WHERE r.COL_CODE = '%3' "
                   "AND r.PRODUIT = 4 AND d.SOC_CODE = '%4' ORDER BY d.code"_s.arg(Base, Table, Collab, Cabinet));
    }

    QString Prefixe;
    // Holds every prefix Generer drew, the one in Prefixe included; TearDown reads it.
    QStringList Prefixes;
};

} // namespace

TEST_F(MariaDbAnnuaireDemo, CompteursEtDroits)
{
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.SOCIETE"_s.arg(Base)), QStringList{u"2"_s});
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.COLLABORATEUR"_s.arg(Base)), QStringList{u"3"_s});
    // The firms have files of their own in the same table, as the next query shows for CAB2, so
    // the count keeps to the codes in DOS. Twelve is the default of NbDossiers.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.DOSSIER WHERE code LIKE 'DOS%'"_s.arg(Base)), QStringList{u"12"_s});
    // A firm names its own file through ADRID_DOSSIER, and that file must bear the firm's code and
    // belong to the firm.
    EXPECT_EQ(Sql(u"SELECT code, SOC_CODE FROM `%1`.DOSSIER WHERE adrid = (SELECT ADRID_DOSSIER FROM `%1`.SOCIETE "
                  "WHERE code = 'CAB2')"_s.arg(Base)),
              QStringList{u"CAB2\tCAB2"_s});
    // GROUP_CONCAT sorts the firms inside each row and ORDER BY sorts the rows, so the text is the
    // same at each run. C1 is the one collaborator with two firms.
    EXPECT_EQ(Sql(u"SELECT COL_CODE, GROUP_CONCAT(SOC_CODE ORDER BY SOC_CODE) FROM `%1`.COLLAB_CABINET GROUP BY "
                  "COL_CODE ORDER BY COL_CODE"_s.arg(Base)),
              (QStringList{u"C1\tCAB1,CAB2"_s, u"C2\tCAB1"_s, u"C3\tCAB2"_s}));
    // Every right lies in a firm of its collaborator; C1 has all twelve.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.DROIT_DOSSIER r JOIN `%1`.DOSSIER d ON d.adrid = r.adrid LEFT JOIN "
                  "`%1`.COLLAB_CABINET c ON c.COL_CODE = r.COL_CODE AND c.SOC_CODE = d.SOC_CODE WHERE c.COL_CODE IS "
                  "NULL"_s.arg(Base)),
              QStringList{u"0"_s});
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.DROIT_DOSSIER WHERE COL_CODE = 'C1' AND PRODUIT = 4"_s.arg(Base)),
              QStringList{u"12"_s});
    // DOS003 has no bank, a case that SansBanqueAucunAppelDeBanque depends on.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.BANQUE b JOIN `%1`.DOSSIER d ON d.adrid = b.adrid WHERE d.code = "
                  "'DOS003'"_s.arg(Base)),
              QStringList{u"0"_s});
    // The town holds an apostrophe and an accented letter, which would show an error in quoting or
    // in the character set. The relation id must lie above 2147483647, the largest signed 32-bit
    // value; the comparison comes back as 1 when it does.
    EXPECT_EQ(Sql(u"SELECT d.ville, b.relationId > 2147483647 FROM `%1`.DOSSIER d JOIN `%1`.BANQUE b ON b.adrid = "
                  "d.adrid WHERE d.code = 'DOS001' AND b.BQ_ORDRE = 1"_s.arg(Base)),
              QStringList{u"L'Haÿ-les-Roses\t1"_s});
    EXPECT_EQ(Sql(u"SELECT VERSION FROM `%1`.VERSION_PRODUIT WHERE PRODUIT = 5"_s.arg(Base)), QStringList{u"5.2.1"_s});
}

// Compares three directories: two of seed 7 under different prefixes and one of seed 8. As the
// dumps include the COLLABORATEUR table, equal dumps also mean that the salts and hashes repeat
// with the seed.
TEST_F(MariaDbAnnuaireDemo, MemeGraineMemesDumpsSansMotDePasse)
{
    const QString autre = Generer(7);
    const QString differente = Generer(8);
    // Dumps one directory as text. The date and the comments are switched off because they can
    // change between two runs on equal data, and the prefix, which is random, is replaced by a
    // fixed word before the comparison.
    auto dump = [&](const QString& P) {
        const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
            Serveur, u"mariadb-dump"_s, {u"--skip-dump-date"_s, u"--skip-comments"_s, P + u"orsa_demo"_s});
        EXPECT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        return QString::fromUtf8(r.Sortie).replace(P, u"PREFIXE_"_s);
    };
    const QString a = dump(Prefixe);
    // Without a minimum size, two empty dumps would count as equal.
    EXPECT_GT(a.size(), 1000);
    EXPECT_EQ(a, dump(autre));
    // A different seed must change the data; otherwise the equality above would hold even if the
    // seed were ignored.
    EXPECT_NE(a, dump(differente));
    // Looks for both passwords in clear anywhere in the dump, whatever the table or column.
    for (const QString& secret : {MdpCollab, MdpSysteme})
        EXPECT_FALSE(a.contains(secret)) << secret.toStdString();
}

// Takes the salt, the iteration count and the hash from the row of C1 and has Python compute
// PBKDF2 with SHA-256 again from the known password. The two implementations must agree, so an
// error in the demo's own hashing cannot confirm itself.
TEST_F(MariaDbAnnuaireDemo, HachageVerifieParHashlib)
{
    const QStringList ligne =
        Sql(u"SELECT MDP_SEL, MDP_ITERATIONS, MDP_HACHAGE FROM `%1`.COLLABORATEUR WHERE Code = 'C1'"_s.arg(Base));
    ASSERT_EQ(ligne.size(), 1);
    const QStringList champs = ligne.first().split(u'\t');
    ASSERT_EQ(champs.size(), 3);
    QProcess python;
    // The values are passed as separate arguments, with no shell between, so they need no quoting.
    // In the script argv[1] is the password, argv[2] the salt in hexadecimal and argv[3] the
    // iteration count.
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import hashlib,sys;print(hashlib.pbkdf2_hmac('sha256',sys.argv[1].encode(),"
                  "bytes.fromhex(sys.argv[2]),int(sys.argv[3])).hex())"_s,
                  MdpCollab, champs[0], champs[1]});
    // Waits up to sixty seconds. A Python that cannot start also makes the wait return false, and
    // the test stops there instead of comparing an empty output.
    ASSERT_TRUE(python.waitForFinished(60000));
    // The print call ends its line with a newline, which trimmed removes. Python writes lower-case
    // hexadecimal and the comparison is exact, so the stored hash must be lower case too.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), champs[2]);
    // Thirty-two hexadecimal digits make a salt of sixteen bytes.
    EXPECT_EQ(champs[0].size(), 32);
}

// Tries accepted and refused logins, then checks the state each one leaves on the connection. An
// unknown code and a wrong password must give the same message, so the reply does not tell which
// of the two was wrong.
TEST_F(MariaDbAnnuaireDemo, Connexions)
{
    const struct
    {
        const char* Nom;
        QString Collab;
        QString MotDePasse;
        bool Accepte;
    } cas[] = {
        {"bon mot de passe", u"C1"_s, MdpCollab, true},
        {"code en minuscules", u"c2"_s, MdpCollab, true},
        {"mauvais mot de passe", u"C1"_s, MdpCollab + u'x', false},
        {"code inconnu", u"C9"_s, MdpCollab, false},
        {"mot de passe vide", u"C3"_s, QString(), false},
    };
    // Each case opens a new connection object, so nothing left by an accepted login can help the
    // next one.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TIConnexionBase connexion;
        EXPECT_EQ(connexion.Connecter(c.Collab, c.MotDePasse, AdresseServeur, Base), c.Accepte);
        if (c.Accepte) {
            // The code is compared in upper case: a login typed as c2 is accepted and the
            // collaborator found must report C2.
            EXPECT_EQ(connexion.GetCollab()->Code(), c.Collab.toUpper());
            EXPECT_EQ(connexion.GetDatabase(), Base);
            EXPECT_TRUE(connexion.MessageErreur().isEmpty());
        } else {
            // After a refusal the connection holds a message and no collaborator, and a question
            // about a firm is answered with false instead of an exception.
            EXPECT_EQ(connexion.MessageErreur(), u"Identifiant ou mot de passe incorrect."_s);
            EXPECT_FALSE(connexion.GetCollab());
            EXPECT_FALSE(connexion.VerifierPresenceCabinet(u"CAB1"_s));
        }
    }
    TIConnexionBase connexion;
    // A base that does not exist may be reported by a refused login or by a message; the check
    // fails if the login succeeds and says nothing.
    EXPECT_FALSE(connexion.Connecter(u"C1"_s, MdpCollab, AdresseServeur, Prefixe + u"absente"_s)
                 && connexion.MessageErreur().isEmpty());
}

// Goes through every pair of collaborator and firm in COLLAB_CABINET and compares the component's
// lists with the SQL over the same rights, order included. It then looks at what C2 gets outside
// CAB1.
TEST_F(MariaDbAnnuaireDemo, DossiersAutorisesEtPortefeuilleEgauxAuSql)
{
    const struct
    {
        QString Collab;
        QString Cabinet;
    } cas[] = {{u"C1"_s, u"CAB1"_s}, {u"C1"_s, u"CAB2"_s}, {u"C2"_s, u"CAB1"_s}, {u"C3"_s, u"CAB2"_s}};
    for (const auto& c : cas) {
        SCOPED_TRACE(QString(c.Collab + u' ' + c.Cabinet).toStdString());
        TIConnexionBase connexion;
        ASSERT_TRUE(connexion.Connecter(c.Collab, MdpCollab, AdresseServeur, Base));
        // The 4 is the product that CodesSql has in its query; changing one without the other
        // would compare different lists.
        const TArrayOfIDossier autorises = connexion.DossiersAutorisesProduction(4, c.Cabinet);
        EXPECT_EQ(Codes(autorises), CodesSql(u"DROIT_DOSSIER"_s, c.Collab, c.Cabinet));
        // Two empty lists would be equal, so each pair must have at least one file.
        EXPECT_FALSE(autorises.isEmpty());
        for (const TypeIDossier& d : autorises) {
            // The next line reads through Societe, so a missing firm has to stop the test here.
            ASSERT_TRUE(d.Societe);
            EXPECT_EQ(d.Societe->code(), c.Cabinet);
            // Reads the id again by code. If the query found no row, value(0) would give an empty
            // text and the comparison would fail without an index error.
            EXPECT_EQ(d.AdrId, Sql(u"SELECT adrid FROM `%1`.DOSSIER WHERE code = '%2'"_s.arg(Base, d.Code)).value(0));
        }
        // The portfolio is a list apart from the rights, with its own table. Its records carry an
        // account number, 411 followed by the code, so DOS001 has 411DOS001; the list of
        // authorised files leaves that field empty.
        const TArrayOfIDossier portefeuille = connexion.PortefeuilleProduction(4, c.Cabinet);
        EXPECT_EQ(Codes(portefeuille), CodesSql(u"PORTEFEUILLE"_s, c.Collab, c.Cabinet));
        for (const TypeIDossier& d : portefeuille)
            EXPECT_EQ(d.NumeroCompte, u"411"_s + d.Code);
        // The codes-only read must name the same files in the same order as the fuller one.
        const TArrayOfIDossier codes = connexion.CodesDossierAutorisesProduction(4, c.Cabinet);
        EXPECT_EQ(Codes(codes), Codes(autorises));
    }
    // A firm the collaborator does not work for shows nothing.
    TIConnexionBase c2;
    ASSERT_TRUE(c2.Connecter(u"C2"_s, MdpCollab, AdresseServeur, Base));
    EXPECT_TRUE(c2.DossiersAutorisesProduction(4, u"CAB2"_s).isEmpty());
    EXPECT_FALSE(c2.VerifierPresenceCabinet(u"CAB2"_s));
    EXPECT_TRUE(c2.VerifierPresenceCabinet(u"CAB1"_s));
    // A file out of the collaborator's reach comes back as a record with an empty Code and not as
    // an exception, so callers have to test the code.
    EXPECT_TRUE(c2.GetDossier(u"DOS002"_s).Code.isEmpty());
    EXPECT_EQ(c2.GetDossier(u"DOS003"_s).Code, u"DOS003"_s);
    QStringList codesNoms, codesSeuls;
    // The call fills both lists it is given, and the list of codes alone must hold CAB1 and
    // nothing else.
    c2.RecupererListeSocieteAutorisesCollab(u"C2"_s, codesNoms, codesSeuls);
    EXPECT_EQ(codesSeuls, QStringList{u"CAB1"_s});
}

// Each record of a short read holds its file's row and its firm, in the
// list's order; the fields such a read does not fill stay empty.
TEST_F(MariaDbAnnuaireDemo, UneListeCourteRemplitChaqueChampDeSaLigne)
{
    TIConnexionBase connexion;
    ASSERT_TRUE(connexion.Connecter(u"C1"_s, MdpCollab, AdresseServeur, Base));
    // The columns are selected in the order in which the loop below joins the fields of a record,
    // because the two are compared as whole lines. A field added to one side must be added at the
    // same place on the other.
    const QStringList attendues =
        Sql(u"SELECT d.code, d.adrid, d.nom, d.codePaie, d.codeDareze, s.code, s.nom FROM `%1`.DOSSIER d JOIN "
            "`%1`.SOCIETE s ON s.code = d.SOC_CODE JOIN `%1`.DROIT_DOSSIER r ON r.adrid = d.adrid WHERE r.COL_CODE = "
            "'C1' AND r.PRODUIT = 4 AND d.SOC_CODE = 'CAB1' ORDER BY d.code"_s.arg(Base));
    // With no expected row, an empty list from the component would pass.
    ASSERT_FALSE(attendues.isEmpty());
    QStringList lues;
    for (const TypeIDossier& d : connexion.DossiersAutorisesProduction(4, u"CAB1"_s)) {
        ASSERT_TRUE(d.Societe);
        // Joins the fields with tabs, the separator the client uses between columns, so each
        // record becomes a line that can be set against the SQL row.
        lues << QStringList{d.Code, d.AdrId, d.Nom, d.CodePaie, d.CodeDareze, d.Societe->code(), d.Societe->nom()}.join(
            u'\t');
        // These fields do have values in the base, the town of DOS001 for one, so they are empty
        // here because the short read does not fetch them. A caller that needs them must read the
        // whole file.
        EXPECT_TRUE(d.NumeroCompte.isEmpty());
        EXPECT_TRUE(d.Ville.isEmpty());
        EXPECT_TRUE(d.OptionTovela.isEmpty());
        EXPECT_TRUE(d.Banques.isEmpty());
        EXPECT_FALSE(d.Prescripteur || d.ExerciceCourant);
    }
    EXPECT_EQ(lues, attendues);
}

// Checks that a bad product code is stopped before any routed call is made, by counting the calls
// an observer sees.
TEST_F(MariaDbAnnuaireDemo, CodeProduitRefuseAvantToutAppel)
{
    TIConnexionBase connexion;
    // The login comes before the observer is set, so its own calls are not counted.
    ASSERT_TRUE(connexion.Connecter(u"C1"_s, MdpCollab, AdresseServeur, Base));
    int appels = 0;
    // The lambda increments a local variable by reference, so the observer has to be removed
    // before the test returns, as its last line does.
    TRight::DefinirObservateur([&](const TRight::TAppelRoute&) { ++appels; });
    for (int code : {0, 13}) {
        SCOPED_TRACE(code);
        // A try block is used here because the message is checked as well as the type. Reaching
        // ADD_FAILURE means that nothing was thrown.
        try {
            connexion.DossiersAutorisesProduction(code, u"CAB1"_s);
            ADD_FAILURE() << "aucune exception";
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message(), u"Code produit incorrect !"_s);
        }
        EXPECT_THROW(connexion.PortefeuilleProduction(code, u"CAB1"_s), ERangeError);
        EXPECT_THROW(connexion.RecupererVersionProduit(code), ERangeError);
    }
    // The count covers three refused methods for two codes each, six attempts in all, without one
    // call.
    EXPECT_EQ(appels, 0);
    // The one unchecked code goes to the component, which now serves it.
    EXPECT_NO_THROW(connexion.ModifierParametres(13, u"X"_s, u"Y"_s));
    // The counter still stood at 0, so this 1 is the single call of ModifierParametres. It also
    // shows that the observer was working while the count stayed at zero.
    EXPECT_EQ(appels, 1);
    TRight::DefinirObservateur(nullptr);
}

// Fills DOS001 with recognisable values, reads it through the component, flattens it with
// ConvertirDossierEnTypeIDossier and compares field by field with the row. Two fields exchanged or
// one left out in the conversion would give a value that belongs to another column.
TEST_F(MariaDbAnnuaireDemo, DossierLuEntierEgalASaLigne)
{
    // Every column of DOS001 gets a value of its own.
    QStringList affectations;
    // The columns come from information_schema, so a column added to the table is filled without a
    // change here. The three that identify the file and its firm keep their values, since the
    // rights of C1 hang on them; OPTION_TOVELA also stays as generated.
    for (const QStringList& c : Cnx.Lignes(u"SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS WHERE "
                                           "TABLE_SCHEMA = '%1' AND TABLE_NAME = 'DOSSIER' AND COLUMN_NAME NOT IN "
                                           "('adrid', 'code', 'SOC_CODE', 'OPTION_TOVELA')"_s.arg(Base))) {
        // A text column receives its own name and an accented letter, so nom becomes "nom é". An
        // integer receives the number of assignments so far plus 7: 7 if it comes first, 17 if ten
        // came before it, so no two integers are equal. A tinyint receives -1, to check that a
        // flag other than 0 or 1 reads as true. A double receives 2.5, which both sides print
        // alike. A column of another type keeps its value.
        if (c[1] == u"varchar" || c[1] == u"longtext")
            affectations << u"`%1` = '%1 é'"_s.arg(c[0]);
        else if (c[1] == u"int")
            affectations << u"`%1` = %2"_s.arg(c[0]).arg(affectations.size() + 7);
        else if (c[1] == u"tinyint")
            affectations << u"`%1` = -1"_s.arg(c[0]);
        else if (c[1] == u"double")
            affectations << u"`%1` = 2.5"_s.arg(c[0]);
    }
    // The row is changed before the connection opens, so the read below cannot give values from
    // before the update.
    Cnx.Executer(u"UPDATE `%1`.DOSSIER SET %2 WHERE code = 'DOS001'"_s.arg(Base, affectations.join(u", "_s)));

    TIConnexionBase connexion;
    ASSERT_TRUE(connexion.Connecter(u"C1"_s, MdpCollab, AdresseServeur, Base));
    std::unique_ptr<Dossier> dossier = connexion.RecupererDossierComplet(u"DOS001"_s);
    ASSERT_TRUE(dossier);
    TypeIDossier r;
    // The conversion writes into the record passed to it; the checks that follow read r and no
    // longer the Dossier object.
    ConvertirDossierEnTypeIDossier(*dossier, r);

    // Pairs each column with a function that reads the matching field as text. Numbers go through
    // QString::number and flags become 1 or 0, since the client gives text. The order matters: the
    // SELECT is built from this table and its values are taken back by position. A field name may
    // differ from its column, as for regimeTvaAssujettiUnique.
    const struct
    {
        QString Colonne;
        std::function<QString(const TypeIDossier&)> Lire;
    } champs[] = {
        {u"code"_s, [](const TypeIDossier& r) { return QString(r.Code); }},
        {u"adrid"_s, [](const TypeIDossier& r) { return QString(r.AdrId); }},
        {u"codePaie"_s, [](const TypeIDossier& r) { return QString(r.CodePaie); }},
        {u"codeDareze"_s, [](const TypeIDossier& r) { return QString(r.CodeDareze); }},
        {u"morale"_s, [](const TypeIDossier& r) { return QString(r.Morale ? u"1"_s : u"0"_s); }},
        {u"codeGesCom"_s, [](const TypeIDossier& r) { return QString(r.CodeGesCom); }},
        {u"codeTitre"_s, [](const TypeIDossier& r) { return QString(r.CodeTitre); }},
        {u"libTitre"_s, [](const TypeIDossier& r) { return QString(r.LibTitre); }},
        {u"nom"_s, [](const TypeIDossier& r) { return QString(r.Nom); }},
        {u"prenom"_s, [](const TypeIDossier& r) { return QString(r.Prenom); }},
        {u"nomPhonique"_s, [](const TypeIDossier& r) { return QString(r.NomPhonique); }},
        {u"codeGenre"_s, [](const TypeIDossier& r) { return QString(r.CodeGenre); }},
        {u"libGenre"_s, [](const TypeIDossier& r) { return QString(r.LibGenre); }},
        {u"adresse1"_s, [](const TypeIDossier& r) { return QString(r.Adresse1); }},
        {u"adresse2"_s, [](const TypeIDossier& r) { return QString(r.Adresse2); }},
        {u"adresse3"_s, [](const TypeIDossier& r) { return QString(r.Adresse3); }},
        {u"ville"_s, [](const TypeIDossier& r) { return QString(r.Ville); }},
        {u"codePostal"_s, [](const TypeIDossier& r) { return QString(r.CodePostal); }},
        {u"codePays"_s, [](const TypeIDossier& r) { return QString(r.CodePays); }},
        {u"codeA2Pays"_s, [](const TypeIDossier& r) { return QString(r.CodeA2Pays); }},
        {u"libPays"_s, [](const TypeIDossier& r) { return QString(r.LibPays); }},
        {u"codeRegion"_s, [](const TypeIDossier& r) { return QString(r.CodeRegion); }},
        {u"libRegion"_s, [](const TypeIDossier& r) { return QString(r.LibRegion); }},
        {u"telephone1"_s, [](const TypeIDossier& r) { return QString(r.Telephone1); }},
        {u"telephone2"_s, [](const TypeIDossier& r) { return QString(r.Telephone2); }},
        {u"fax"_s, [](const TypeIDossier& r) { return QString(r.Fax); }},
        {u"email"_s, [](const TypeIDossier& r) { return QString(r.Email); }},
        {u"web"_s, [](const TypeIDossier& r) { return QString(r.Web); }},
        {u"memo1"_s, [](const TypeIDossier& r) { return QString(r.Memo1); }},
        {u"memo2"_s, [](const TypeIDossier& r) { return QString(r.Memo2); }},
        {u"memo3"_s, [](const TypeIDossier& r) { return QString(r.Memo3); }},
        {u"codeActivite"_s, [](const TypeIDossier& r) { return QString(r.CodeActivite); }},
        {u"libActivite"_s, [](const TypeIDossier& r) { return QString(r.LibActivite); }},
        {u"codeNAF"_s, [](const TypeIDossier& r) { return QString(r.CodeNAF); }},
        {u"codeJuridique"_s, [](const TypeIDossier& r) { return QString(r.CodeJuridique); }},
        {u"SIRET"_s, [](const TypeIDossier& r) { return QString(r.SIRET); }},
        {u"NUMRC"_s, [](const TypeIDossier& r) { return QString(r.NUMRC); }},
        {u"numeroTVA"_s, [](const TypeIDossier& r) { return QString(r.NumeroTVA); }},
        {u"numeroCompte"_s, [](const TypeIDossier& r) { return QString(r.NumeroCompte); }},
        {u"codeTarif"_s, [](const TypeIDossier& r) { return QString(r.CodeTarif); }},
        {u"codeTVAClient"_s, [](const TypeIDossier& r) { return QString(r.CodeTVAClient); }},
        {u"periodeReglement"_s, [](const TypeIDossier& r) { return QString(QString::number(r.PeriodeReglement)); }},
        {u"delaiReglement"_s, [](const TypeIDossier& r) { return QString(QString::number(r.DelaiReglement)); }},
        {u"reglementFindemois"_s,
         [](const TypeIDossier& r) { return QString(r.ReglementFindemois ? u"1"_s : u"0"_s); }},
        {u"jourFindemois"_s, [](const TypeIDossier& r) { return QString(r.JourFindemois); }},
        {u"nombreEcheanceReglement"_s,
         [](const TypeIDossier& r) { return QString(QString::number(r.NombreEcheanceReglement)); }},
        {u"reglementDecadaire"_s,
         [](const TypeIDossier& r) { return QString(r.ReglementDecadaire ? u"1"_s : u"0"_s); }},
        {u"jourFacturationAuto"_s, [](const TypeIDossier& r) { return QString(r.JourFacturationAuto); }},
        {u"codeReglement"_s, [](const TypeIDossier& r) { return QString(r.CodeReglement); }},
        {u"collectif"_s, [](const TypeIDossier& r) { return QString(r.Collectif); }},
        {u"dateEntree"_s, [](const TypeIDossier& r) { return QString(r.DateEntree); }},
        {u"dateSortie"_s, [](const TypeIDossier& r) { return QString(r.DateSortie); }},
        {u"motifSortie"_s, [](const TypeIDossier& r) { return QString(r.MotifSortie); }},
        {u"codeVentilation"_s, [](const TypeIDossier& r) { return QString(r.CodeVentilation); }},
        {u"codeGroupe"_s, [](const TypeIDossier& r) { return QString(r.CodeGroupe); }},
        {u"codeTitreFact"_s, [](const TypeIDossier& r) { return QString(r.CodeTitreFact); }},
        {u"nomFact"_s, [](const TypeIDossier& r) { return QString(r.NomFact); }},
        {u"adresse1Fact"_s, [](const TypeIDossier& r) { return QString(r.Adresse1Fact); }},
        {u"adresse2Fact"_s, [](const TypeIDossier& r) { return QString(r.Adresse2Fact); }},
        {u"adresse3Fact"_s, [](const TypeIDossier& r) { return QString(r.Adresse3Fact); }},
        {u"villeFact"_s, [](const TypeIDossier& r) { return QString(r.VilleFact); }},
        {u"codePostalFact"_s, [](const TypeIDossier& r) { return QString(r.CodePostalFact); }},
        {u"codePaysFact"_s, [](const TypeIDossier& r) { return QString(r.CodePaysFact); }},
        {u"codeA2PaysFact"_s, [](const TypeIDossier& r) { return QString(r.CodeA2PaysFact); }},
        {u"libPaysFact"_s, [](const TypeIDossier& r) { return QString(r.LibPaysFact); }},
        {u"numeroTVAFact"_s, [](const TypeIDossier& r) { return QString(r.NumeroTVAFact); }},
        {u"collaborateurCreat"_s, [](const TypeIDossier& r) { return QString(r.CollaborateurCreat); }},
        {u"collaborateurModif"_s, [](const TypeIDossier& r) { return QString(r.CollaborateurModif); }},
        {u"dateCreat"_s, [](const TypeIDossier& r) { return QString(r.DateCreat); }},
        {u"dateModif"_s, [](const TypeIDossier& r) { return QString(r.DateModif); }},
        {u"regimeImposition"_s, [](const TypeIDossier& r) { return QString(r.RegimeImposition); }},
        {u"regimeFiscal"_s, [](const TypeIDossier& r) { return QString(r.RegimeFiscal); }},
        {u"typeRegimeFiscal"_s, [](const TypeIDossier& r) { return QString(r.TypeRegimeFiscal); }},
        {u"FRP"_s, [](const TypeIDossier& r) { return QString(r.FRP); }},
        {u"codeCDI"_s, [](const TypeIDossier& r) { return QString(r.CodeCDI); }},
        {u"INSP"_s, [](const TypeIDossier& r) { return QString(r.INSP); }},
        {u"typeIntegrationFiscale"_s, [](const TypeIDossier& r) { return QString(r.TypeIntegrationFiscale); }},
        {u"SSF"_s, [](const TypeIDossier& r) { return QString(r.SSF ? u"1"_s : u"0"_s); }},
        {u"numeroAdherentOGA"_s, [](const TypeIDossier& r) { return QString(r.NumeroAdherentOGA); }},
        {u"anneeOGA"_s, [](const TypeIDossier& r) { return QString(r.AnneeOGA); }},
        {u"dateOGA"_s, [](const TypeIDossier& r) { return QString(r.DateOGA); }},
        {u"numeroAgrementOGA"_s, [](const TypeIDossier& r) { return QString(r.NumeroAgrementOGA); }},
        {u"regimeTva"_s, [](const TypeIDossier& r) { return QString(r.RegimeTva); }},
        {u"qualite"_s, [](const TypeIDossier& r) { return QString(r.Qualite); }},
        {u"dateHeureModif"_s, [](const TypeIDossier& r) { return QString(r.DateHeureModif); }},
        {u"profession"_s, [](const TypeIDossier& r) { return QString(r.Profession); }},
        {u"nombrePart"_s, [](const TypeIDossier& r) { return QString(QString::number(r.NombrePart)); }},
        {u"codeINSEE"_s, [](const TypeIDossier& r) { return QString(r.CodeINSEE); }},
        {u"nomMarital"_s, [](const TypeIDossier& r) { return QString(r.NomMarital); }},
        {u"departementNaissance"_s, [](const TypeIDossier& r) { return QString(r.DepartementNaissance); }},
        {u"communeNaissance"_s, [](const TypeIDossier& r) { return QString(r.CommuneNaissance); }},
        {u"codeINSEENaissance"_s, [](const TypeIDossier& r) { return QString(r.CodeINSEENaissance); }},
        {u"dateNaissance"_s, [](const TypeIDossier& r) { return QString(r.DateNaissance); }},
        {u"codePaysNaissance"_s, [](const TypeIDossier& r) { return QString(r.CodePaysNaissance); }},
        {u"codeA2PaysNaissance"_s, [](const TypeIDossier& r) { return QString(r.CodeA2PaysNaissance); }},
        {u"libPaysNaissance"_s, [](const TypeIDossier& r) { return QString(r.LibPaysNaissance); }},
        {u"arretActivite"_s, [](const TypeIDossier& r) { return QString(QString::number(r.ArretActivite)); }},
        {u"tenue"_s, [](const TypeIDossier& r) { return QString(r.Tenue); }},
        {u"depenseRecette"_s, [](const TypeIDossier& r) { return QString(r.DepenseRecette); }},
        {u"integrationFiscale"_s, [](const TypeIDossier& r) { return QString(r.IntegrationFiscale); }},
        {u"jurCodeInsee"_s, [](const TypeIDossier& r) { return QString(r.JurCodeInsee); }},
        {u"numTvaIntraAssujettiUnique"_s, [](const TypeIDossier& r) { return QString(r.NumTvaIntraAssujettiUnique); }},
        {u"regimeTvaAssujettiUnique"_s, [](const TypeIDossier& r) { return QString(r.RegimeTvaIntraAssujettiUnique); }},
        {u"sortieAssujettiUnique"_s,
         [](const TypeIDossier& r) { return QString(r.SortieAssujettiUnique ? u"1"_s : u"0"_s); }},
        {u"typeAssujettiUnique"_s,
         [](const TypeIDossier& r) { return QString(QString::number(r.TypeAssujettiUnique)); }},
    };
    QStringList colonnes;
    for (const auto& c : champs)
        colonnes << u"`"_s + c.Colonne + u'`';
    const QStringList ligne =
        Sql(u"SELECT %1 FROM `%2`.DOSSIER WHERE code = 'DOS001'"_s.arg(colonnes.join(u", "_s), Base));
    // One row is required before first() is called, and then as many values as table entries
    // before they are read by index. Splitting keeps empty parts, so an empty column still holds
    // its place.
    ASSERT_EQ(ligne.size(), 1);
    const QStringList valeurs = ligne.first().split(u'\t');
    ASSERT_EQ(valeurs.size(), std::size(champs));
    int i = 0;
    for (const auto& c : champs) {
        SCOPED_TRACE(c.Colonne.toStdString());
        // The row holds -1 for the flags set above while the reader gives 1 for true, so -1 is
        // turned into 1. For morale the row says -1, the record says true, and both become 1.
        QString attendu = valeurs.at(i++);
        if (attendu == u"-1")
            attendu = u"1"_s;
        EXPECT_EQ(c.Lire(r), attendu);
    }
    // Both sides could have lost the accent in the same way and still be equal, so one field is
    // also compared with a literal. Lowering the case makes the check independent of how the
    // column name is written in the schema.
    EXPECT_EQ(r.Nom.toLower(), u"nom é"_s);
    ASSERT_TRUE(r.Societe);
    EXPECT_EQ(r.Societe->code(), u"CAB1"_s);
    ASSERT_TRUE(r.ExerciceCourant);
    EXPECT_EQ(r.ExerciceCourant->code(), u"2024"_s);
    // These links have nothing to point to in this file and must stay null rather than hold blank
    // objects.
    EXPECT_FALSE(r.Prescripteur || r.SocieteMere || r.SIE || r.Conseil || r.OGA || r.DossierAssujettiUnique);
    // The five fields the conversion leaves alone.
    EXPECT_TRUE(r.OptionTovela.isEmpty() && r.Nif.isEmpty() && r.AssujettiUnique.isEmpty());
    EXPECT_FALSE(r.IsDravo);

    // Each bank becomes one line of label and relation id. The component's order must follow
    // BQ_ORDRE, by which the query sorts.
    QStringList banques;
    for (const TypeBanque& b : r.Banques)
        banques << b.Libelle + u'\t' + QString::number(b.RelationId);
    EXPECT_EQ(banques,
              Sql(u"SELECT b.libelle, b.relationId FROM `%1`.BANQUE b JOIN `%1`.DOSSIER d ON d.adrid = "
                  "b.adrid WHERE d.code = 'DOS001' ORDER BY b.BQ_ORDRE"_s.arg(Base)));
    // The count is required first because first() on an empty list is not allowed. The id above
    // 2147483647 then shows that the value crossed the component and the conversion without being
    // cut to 32 bits.
    ASSERT_EQ(r.Banques.size(), 2);
    EXPECT_GT(r.Banques.first().RelationId, qint64(2147483647));
}

// Records the members called while the banks of a file without any are converted: the count is
// asked for and nothing more.
TEST_F(MariaDbAnnuaireDemo, SansBanqueAucunAppelDeBanque)
{
    TIConnexionBase connexion;
    ASSERT_TRUE(connexion.Connecter(u"C1"_s, MdpCollab, AdresseServeur, Base));
    std::unique_ptr<Dossier> dossier = connexion.RecupererDossierComplet(u"DOS003"_s);
    ASSERT_TRUE(dossier);
    QStringList membres;
    // Set once the file has been read, so the list holds only the calls made by the conversion.
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) { membres << A.Membre; });
    // The array starts with one blank bank, so finding it empty afterwards proves that the
    // conversion clears what it was given.
    TArrayOfQelTypeBanque banques{TypeBanque{}};
    ConvertirBanquesEnTableau(*dossier, banques);
    EXPECT_TRUE(banques.isEmpty());
    EXPECT_EQ(membres, QStringList{u"nbBanques"_s});
    TRight::DefinirObservateur(nullptr);

    // The two reads report an unknown code differently: the whole read gives a null pointer,
    // GetDossier a blank record.
    EXPECT_FALSE(connexion.RecupererDossierComplet(u"INCONNU"_s));
    const TypeIDossier inconnu = connexion.GetDossier(u"INCONNU"_s);
    EXPECT_TRUE(inconnu.Code.isEmpty() && inconnu.AdrId.isEmpty() && !inconnu.Societe);
}

// Checks first who obtains the system account, which takes both a login and the right phrase, and
// then which bases the account opens: a payroll base but not the directory.
TEST_F(MariaDbAnnuaireDemo, CompteSystemeLimiteAuxBasesDePaie)
{
    const QString phrase = ReglagesComposantClient::PhraseCompteSysteme();
    TIConnexionBase anonyme;
    // The phrase is right here, but no one has logged in, so the login stays empty.
    EXPECT_TRUE(anonyme.GetCompteQELSys(phrase).Login.isEmpty());

    TIConnexionBase connexion;
    ASSERT_TRUE(connexion.Connecter(u"C3"_s, MdpCollab, AdresseServeur, Base));
    // One extra letter makes the phrase wrong. The reply must be empty and a message must say that
    // something failed.
    const TQELConnexionSysteme faux = connexion.GetCompteQELSys(phrase + u'x');
    EXPECT_TRUE(faux.Login.isEmpty() && faux.Password.isEmpty());
    EXPECT_FALSE(connexion.MessageErreur().isEmpty());
    const TQELConnexionSysteme compte = connexion.GetCompteQELSys(phrase);
    // The account's name carries the prefix of the run, which is how TearDown finds it again.
    EXPECT_EQ(compte.Login, Prefixe + u"qelsys"_s);
    EXPECT_EQ(compte.Password, MdpSysteme);

    const QString paie = Prefixe + u"paie_dos001"_s;
    // The base is created after the account was generated and read, so the account's rights must
    // already cover a payroll base that did not exist yet.
    Cnx.Executer(u"CREATE DATABASE `%1`"_s.arg(paie));
    // Opens a base with the system account. SELECT 1 reads no table, so success or failure depends
    // on whether the account may enter the base given as the last argument.
    auto client = [&](const QString& Base_) {
        return qeltest::ExecuterClientMariaDb(Serveur, u"mariadb"_s, {u"-N"_s, u"-e"_s, u"SELECT 1"_s, Base_},
                                              compte.Login, compte.Password);
    };
    const qeltest::TResultatClient permis = client(paie);
    EXPECT_EQ(permis.Code, 0) << permis.Erreurs.toStdString();
    const qeltest::TResultatClient refuse = client(Base);
    EXPECT_NE(refuse.Code, 0);
    // A non-zero code could come from another failure, so the message must also say that access
    // was denied.
    EXPECT_TRUE(refuse.Erreurs.contains("denied")) << refuse.Erreurs.toStdString();
}

// Every logged-in collaborator can learn the system account's password: it
// must hold no power over accounts or grants, on any base.
TEST_F(MariaDbAnnuaireDemo, CompteSystemeSansDroitSurLesComptes)
{
    TIConnexionBase connexion;
    ASSERT_TRUE(connexion.Connecter(u"C3"_s, MdpCollab, AdresseServeur, Base));
    const TQELConnexionSysteme compte = connexion.GetCompteQELSys(ReglagesComposantClient::PhraseCompteSysteme());
    ASSERT_FALSE(compte.Login.isEmpty());
    const QString paie = Prefixe + u"paie_dos002"_s;
    Cnx.Executer(u"CREATE DATABASE `%1`"_s.arg(paie));
    // Two accounts serve as targets: this one exists and must come out unchanged, while the next
    // is only a name that must never become an account.
    const QString victime = Prefixe + u"victime"_s;
    Cnx.Executer(u"CREATE USER '%1'@'%' IDENTIFIED BY 'v-Pw-1'"_s.arg(victime));
    const QString intrus = Prefixe + u"intrus"_s;
    // Each entry is one statement tried with the system account. The grant with IDENTIFIED BY is
    // there because MariaDB can create a missing account that way, without a CREATE USER.
    const struct
    {
        const char* Nom;
        QString Requete;
    } cas[] = {
        {"CREATE USER", u"CREATE USER '%1'@'%' IDENTIFIED BY 'x-Pw-1'"_s.arg(intrus)},
        {"DROP USER", u"DROP USER '%1'@'%'"_s.arg(victime)},
        {"GRANT sur une base de paie", u"GRANT SELECT ON `%1`.* TO '%2'@'%'"_s.arg(paie, victime)},
        {"GRANT avec création",
         u"GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'%' IDENTIFIED BY 'x-Pw-1'"_s.arg(paie, intrus)},
        {"RENAME USER", u"RENAME USER '%1'@'%' TO '%2'@'%'"_s.arg(victime, intrus)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
            Serveur, u"mariadb"_s, {u"-N"_s, u"-e"_s, c.Requete}, compte.Login, compte.Password);
        EXPECT_NE(r.Code, 0);
        // A mistake in the SQL would fail as well, so the refusal has to be about access.
        EXPECT_TRUE(r.Erreurs.contains("denied")) << r.Erreurs.toStdString();
    }
    // The refusals are checked again in the server's own tables: the first account is neither
    // dropped nor renamed, the second does not exist, and no database grant was recorded for the
    // first.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM mysql.user WHERE User = '%1'"_s.arg(victime)), QStringList{u"1"_s});
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM mysql.user WHERE User = '%1'"_s.arg(intrus)), QStringList{u"0"_s});
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM mysql.db WHERE User = '%1'"_s.arg(victime)), QStringList{u"0"_s});
    // Its work on a client file's base stays allowed.
    const qeltest::TResultatClient travail = qeltest::ExecuterClientMariaDb(
        Serveur, u"mariadb"_s,
        {u"-N"_s, u"-e"_s, u"CREATE TABLE t (i INT); INSERT INTO t VALUES (1); DROP TABLE t"_s, paie}, compte.Login,
        compte.Password);
    // The three statements run in one call and the client stops at the first error, so code 0
    // means that creating, filling and dropping the table all succeeded.
    EXPECT_EQ(travail.Code, 0) << travail.Erreurs.toStdString();
    // TearDown removes only the account in qelsys, so these two are dropped here.
    Cnx.Executer(u"DROP USER IF EXISTS '%1'@'%'"_s.arg(victime));
    Cnx.Executer(u"DROP USER IF EXISTS '%1'@'%'"_s.arg(intrus));
}

// Works on QELConnexion directly, without the wrapper. A file taken from the list by its index
// must give the values of its whole row, town, NAF code and banks included.
TEST_F(MariaDbAnnuaireDemo, UnDossierDeListeLitSaLigneEntiereALaDemande)
{
    QELConnexion cnx;
    ASSERT_TRUE(cnx.Connect(u"C1"_s, MdpCollab, AdresseServeur, Base));
    // The read by index takes neither product nor firm, so the count has to be asked for first
    // with the product and firm wanted.
    ASSERT_GT(cnx.getNbDossierAutorisesProduction(TCodeProduitOrsa(4), u"CAB1"_s), 0);
    const std::unique_ptr<Dossier> premier = cnx.DossierAutoriseProduction(0);
    ASSERT_TRUE(premier);
    EXPECT_EQ(premier->code(), u"DOS001"_s);
    EXPECT_EQ(premier->ville(), u"L'Haÿ-les-Roses"_s);
    EXPECT_EQ(premier->codeNAF(), Sql(u"SELECT codeNAF FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(Base)).value(0));
    EXPECT_TRUE(premier->morale());
    EXPECT_EQ(premier->nbBanques(), 2);
    // An index below zero gives a null pointer, not an exception.
    EXPECT_FALSE(cnx.DossierAutoriseProduction(-1));
}
