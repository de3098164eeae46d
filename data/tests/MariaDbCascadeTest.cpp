// Cascading deletes and key changes on the private MariaDB server, the rules
// declared once: SALARIES <- CONTRATS <- AVENANTS, 450 contracts under one
// employee. What reaches the server is read from its general log, what the
// tables hold by the mariadb client.
#include "data/database/DeclarationIntegrite.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "data/tests/BaseMariaDbTest.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/JournalGeneralMariaDb.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qeltest;

namespace {

// Each table's key begins with the whole key of its parent, so a parent key is also a prefix that
// finds the rows below it. In the index lines the key fields come first, then one A for each of
// them.
const QByteArray Structure = "#STRUCTURE - VERSION:1\n"
                             "SALARIES;CODE_SAL;VARCHAR;10;N;O;\n"
                             "CONTRATS;CODE_SAL;VARCHAR;10;N;O;\n"
                             "CONTRATS;NUM_CONTRAT;INTEGER;4;N;O;\n"
                             "AVENANTS;CODE_SAL;VARCHAR;10;N;O;\n"
                             "AVENANTS;NUM_CONTRAT;INTEGER;4;N;O;\n"
                             "AVENANTS;NUM_AV;INTEGER;4;N;O;\n"
                             "#INDEX\n"
                             "SALARIES;PK_SALARIES;P;CODE_SAL;A\n"
                             "CONTRATS;PK_CONTRATS;P;CODE_SAL;NUM_CONTRAT;A;A\n"
                             "AVENANTS;PK_AVENANTS;P;CODE_SAL;NUM_CONTRAT;NUM_AV;A;A;A\n"
                             "#TABLES\n"
                             "SALARIES\nCONTRATS\nAVENANTS\n";

// The server tables carry no foreign keys, so whatever disappears or changes below a SALARIES row
// is the work of the rules applied to Db. Tests act through tables of Db and judge the result from
// outside, by Etat over the mariadb client.
class MariaDbCascades : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        ASSERT_TRUE(Dossier.isValid());
        // The contracts are 450 for S1 and one for S2, 451 in all, with numbers adding up to 450 *
        // 451 / 2 + 1 = 101476. Each has one amendment, and those numbered up to 10 have a second:
        // ten for S1 and one for S2, so 462 amendments. The seq_1_to_450 table comes from
        // MariaDB's Sequence engine.
        SortieClientMariaDb(Serveur, Base,
                            {QStringLiteral("-e"),
                             QStringLiteral("CREATE TABLE SALARIES (CODE_SAL VARCHAR(10) PRIMARY KEY);"
                                            "CREATE TABLE CONTRATS (CODE_SAL VARCHAR(10), NUM_CONTRAT INT,"
                                            " PRIMARY KEY (CODE_SAL, NUM_CONTRAT));"
                                            "CREATE TABLE AVENANTS (CODE_SAL VARCHAR(10), NUM_CONTRAT INT, NUM_AV INT,"
                                            " PRIMARY KEY (CODE_SAL, NUM_CONTRAT, NUM_AV));"
                                            "INSERT INTO SALARIES VALUES ('S1'), ('S2');"
                                            "INSERT INTO CONTRATS SELECT 'S1', seq FROM seq_1_to_450;"
                                            "INSERT INTO CONTRATS VALUES ('S2', 1);"
                                            "INSERT INTO AVENANTS SELECT CODE_SAL, NUM_CONTRAT, 1 FROM CONTRATS;"
                                            "INSERT INTO AVENANTS SELECT CODE_SAL, NUM_CONTRAT, 2 FROM CONTRATS"
                                            " WHERE NUM_CONTRAT <= 10")});
        Db = OuvrirBaseLogique(QStringLiteral("REGLES"), Dossier.path(), Structure);
        // The third argument names the parent table; SALARIES has none and is the top. The rules
        // belong to this Db, so tables opened on another database object would not follow them.
        TDeclarationIntegrite()
            .Ajouter(QStringLiteral("SALARIES"), QStringLiteral("CODE_SAL"))
            .Ajouter(QStringLiteral("CONTRATS"), QStringLiteral("CODE_SAL;NUM_CONTRAT"), QStringLiteral("SALARIES"))
            .Ajouter(QStringLiteral("AVENANTS"), QStringLiteral("CODE_SAL;NUM_CONTRAT;NUM_AV"),
                     QStringLiteral("CONTRATS"))
            .Appliquer(Db.get());
    }
    void TearDown() override
    {
        // The engine's connection is closed before the parent class disposes of the server's base.
        Db.reset();
        BaseMariaDb::TearDown();
    }

    QString Client(const QString& Requete) const
    {
        // Without headings and in batch form, a row comes back as its values separated by tabs,
        // which the expected texts of the tests rely on.
        return QString::fromUtf8(
                   SortieClientMariaDb(Serveur, Base,
                                       {QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-e"), Requete}))
            .trimmed();
    }
    // Counts, sums and the server's checksums of the three tables.
    QString Etat() const
    {
        // The first line is readable and is compared alone when the outcome can be predicted. The
        // checksums on the following lines catch a changed value that leaves counts and sums
        // alike; they serve to compare a state before and after. The base's name is removed from
        // them to leave the table names.
        return Client(QStringLiteral(
                   "SELECT (SELECT GROUP_CONCAT(CODE_SAL ORDER BY CODE_SAL) FROM SALARIES),"
                   " (SELECT CONCAT(COUNT(*), ':', SUM(NUM_CONTRAT)) FROM CONTRATS),"
                   " (SELECT CONCAT(COUNT(*), ':', GROUP_CONCAT(DISTINCT CODE_SAL ORDER BY CODE_SAL)) FROM AVENANTS)"))
            + u'\n' + Client(QStringLiteral("CHECKSUM TABLE SALARIES, CONTRATS, AVENANTS")).remove(Base + u'.');
    }
    // The id of the engine's own connection, whose statements the general
    // log shows.
    QString IdConnexion()
    {
        TQELQuery requete;
        requete.SetDataBase(Db.get());
        // CONNECTION_ID() is answered by the session that runs the query, here the one Db uses.
        // The row of S2 must still exist, so call this before deleting it.
        requete.SetSQL({QStringLiteral("SELECT CONNECTION_ID() AS ID, CODE_SAL FROM SALARIES WHERE CODE_SAL = 'S2'")});
        requete.Open();
        return requete.FieldByName(QStringLiteral("ID"))->AsString();
    }
    std::unique_ptr<TQELTable> Salarie(const QString& Code)
    {
        // The table comes back open and placed on the row of Code, ready for Delete or Edit. It
        // must not outlive Db.
        auto table = std::make_unique<TQELTable>();
        table->SetDataBase(Db.get());
        table->SetTableName(QStringLiteral("SALARIES"));
        table->Open();
        EXPECT_TRUE(table->Locate(QStringLiteral("CODE_SAL"), Code));
        return table;
    }

    QTemporaryDir Dossier;
    std::unique_ptr<TQELDataBase> Db;
};

TEST_F(MariaDbCascades, DeletingATopKeyRemovesTheDeepestRowsFirstByTwoHundredKeys)
{
    EXPECT_EQ(Etat().section(u'\n', 0, 0), QStringLiteral("S1,S2\t451:101476\t462:S1,S2"));
    // Taken before the delete, because the log entries are picked out by this id.
    const QString connexion = IdConnexion();
    ASSERT_FALSE(connexion.isEmpty());
    // Only this run's statements of the engine's own connection count.
    const qeltest::JournalGeneralMariaDb journal(Serveur);

    Salarie(QStringLiteral("S1"))->Delete();
    // What remains belongs to S2: one contract, number 1, and its two amendments.
    EXPECT_EQ(Etat().section(u'\n', 0, 0), QStringLiteral("S2\t1:1\t2:S2"));
    EXPECT_FALSE(Db->BlocTransactionnelActif());

    const QStringList suppressions = journal.Instructions({connexion}, QStringLiteral("argument LIKE 'DELETE%'"));
    // Each delete's keys: one parenthesised group each. The engine sends a
    // block's statements together: one logged query may hold several.
    QStringList vues;
    // The split looks ahead without consuming, so each piece keeps its DELETE FROM. A piece is
    // then reduced to its first three words and its number of keys, as in DELETE FROM AVENANTS
    // 200; CODE_SAL= occurs once in each key.
    for (const QString& requetes : suppressions)
        for (const QString& requete :
             requetes.split(QRegularExpression(QStringLiteral("(?=DELETE FROM)")), Qt::SkipEmptyParts))
            vues << requete.simplified().section(u' ', 0, 2) + u' '
                    + QString::number(requete.count(QStringLiteral("CODE_SAL=")));
    // Amendments are deleted by the keys of their 450 contracts, in groups of 200, 200 and 50, not
    // by their own 460 keys. The contracts then need one key, that of their employee. Children go
    // before parents, so no row is ever left without its parent.
    EXPECT_EQ(vues,
              (QStringList{"DELETE FROM AVENANTS 200", "DELETE FROM AVENANTS 200", "DELETE FROM AVENANTS 50",
                           "DELETE FROM CONTRATS 1", "DELETE FROM SALARIES 1"}))
        << suppressions.join(u'\n').left(2000).toStdString();
}

TEST_F(MariaDbCascades, ADeepRowTheServerRefusesLeavesEveryTableAsItWasAndNoTransactionOpen)
{
    // The trigger refuses one amendment, that of contract 300, which only S1 has. Amendments are
    // deleted first, so the failure comes at the deepest level while the upper tables are still
    // untouched.
    NouvelleConnexion()->Executer(
        QStringLiteral("CREATE TRIGGER GARDE BEFORE DELETE ON AVENANTS FOR EACH ROW BEGIN"
                       " IF OLD.NUM_CONTRAT = 300 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'protégé';"
                       " END IF; END"));
    // The full state is kept, checksums included, since equal counts would not prove that the rows
    // are the same.
    const QString avant = Etat();
    const QString connexion = IdConnexion();
    EXPECT_THROW(Salarie(QStringLiteral("S1"))->Delete(), std::exception);
    EXPECT_EQ(Etat(), avant);
    EXPECT_FALSE(Db->BlocTransactionnelActif());
    // Asks the server itself whether the engine's session still has an InnoDB transaction, because
    // the engine's own flag above could be wrong about it.
    EXPECT_EQ(Client(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX"
                                    " WHERE trx_mysql_thread_id = %1")
                         .arg(connexion)),
              QStringLiteral("0"));
    // The engine goes on: a later cascade runs whole.
    Salarie(QStringLiteral("S2"))->Delete();
    // S2's cascade also passes through the trigger, but its contract is number 1. S1 keeps its 450
    // contracts, whose sum is 101475, and its 460 amendments.
    EXPECT_EQ(Etat().section(u'\n', 0, 0), QStringLiteral("S1\t450:101475\t460:S1"));
}

TEST_F(MariaDbCascades, AChangedTopKeyReachesEveryLevel)
{
    auto salarie = Salarie(QStringLiteral("S2"));
    salarie->Edit();
    // The new key is set in the edit buffer; the levels below are expected to change once Post is
    // called.
    salarie->FieldByName(QStringLiteral("CODE_SAL"))->SetAsString(QStringLiteral("S9"));
    salarie->Post();
    // Counts and sum are those of the start, so rows were renamed rather than lost or doubled. S9
    // in the last column shows that the change reached AVENANTS, two levels down.
    EXPECT_EQ(Etat().section(u'\n', 0, 0), QStringLiteral("S1,S9\t451:101476\t462:S1,S9"));
    EXPECT_FALSE(Db->BlocTransactionnelActif());
}

} // namespace
