// The private server answers through Connector/C with the settings the
// program relies on, and a row survives a round trip with its accents.
#include "testsupport/MariaDbTestServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <mysql.h>

namespace {

QString QueryOne(MYSQL* m, const char* sql)
{
    if (mysql_query(m, sql) != 0)
        return QStringLiteral("ERREUR: ") + QString::fromUtf8(mysql_error(m));
    MYSQL_RES* r = mysql_store_result(m);
    if (!r)
        return QString();
    MYSQL_ROW row = mysql_fetch_row(r);
    QString v = row && row[0] ? QString::fromUtf8(row[0]) : QString();
    mysql_free_result(r);
    return v;
}

TEST(MariaDbSmoke, RoundTripsARowAndHasTheServerSettings)
{
    const auto server = qeltest::MariaDbServer::FromEnvironment();
    ASSERT_TRUE(server.Valid()) << "QEL_MARIADB_ENV does not name a started server";
    const QString base = server.CreateScratchDatabase(QStringLiteral("smoke"));
    ASSERT_FALSE(base.isEmpty());

    QString err;
    MYSQL* m = server.Connect(base, &err);
    ASSERT_NE(m, nullptr) << err.toStdString();

    EXPECT_EQ(QueryOne(m, "SELECT @@lower_case_table_names"), QStringLiteral("1"));
    const QString mode = QueryOne(m, "SELECT @@sql_mode");
    EXPECT_FALSE(mode.contains(QStringLiteral("ONLY_FULL_GROUP_BY"))) << mode.toStdString();
    EXPECT_FALSE(mode.contains(QStringLiteral("ANSI_QUOTES"))) << mode.toStdString();

    ASSERT_EQ(mysql_query(m, "CREATE TABLE Essai (ID INT AUTO_INCREMENT PRIMARY KEY, Libelle VARCHAR(50))"), 0)
        << mysql_error(m);
    // Mixed case in table names must resolve to the same table.
    ASSERT_EQ(mysql_query(m, "INSERT INTO ESSAI (Libelle) VALUES (\"Élève à Noël €\")"), 0) << mysql_error(m);
    EXPECT_EQ(mysql_insert_id(m), 1u);
    EXPECT_EQ(QueryOne(m, "SELECT Libelle FROM essai WHERE ID = 1"), QStringLiteral("Élève à Noël €"));

    mysql_close(m);
    server.DropDatabase(base);
}

// The server accepts no login without a password over TCP, whatever name
// the client gives: mariadb-install-db's own root@127.0.0.1, root@::1 and
// root@<host> accounts have none. The real client is the judge.
TEST(MariaDbSmoke, NoAccountOpensWithoutAPasswordOverTcp)
{
    const auto server = qeltest::MariaDbServer::FromEnvironment();
    ASSERT_TRUE(server.Valid()) << "QEL_MARIADB_ENV does not name a started server";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("mariadb")).isEmpty());
    for (const QString& user : {QStringLiteral("root"), QStringLiteral("qel"), QStringLiteral("")}) {
        for (const QString& host : {server.Host, QSysInfo::machineHostName()}) {
            QProcess client;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("MYSQL_PWD"));
            client.setProcessEnvironment(env);
            client.start(QStringLiteral("mariadb"),
                         {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"), QStringLiteral("-h"), host,
                          QStringLiteral("-P"), QString::number(server.Port), QStringLiteral("-u"), user,
                          QStringLiteral("-N"), QStringLiteral("-e"), QStringLiteral("SELECT CURRENT_USER()")});
            client.closeWriteChannel();
            ASSERT_TRUE(client.waitForFinished(30000));
            EXPECT_NE(client.exitCode(), 0) << user.toStdString() << "@" << host.toStdString() << " : "
                                            << client.readAllStandardOutput().toStdString();
        }
    }
}

} // namespace
