/*
 * Reads the test server's address from a file of KEY=value lines and opens client connections to
 * it. The file's path comes from an environment variable; without it, or when the file cannot be
 * opened, the address stays empty and Valid() is false. Scratch databases are created and dropped
 * over short-lived connections of their own, while a connection returned by Connect belongs to the
 * caller, who closes it with mysql_close.
 */
#include "testsupport/MariaDbTestServer.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <mysql.h>

namespace qeltest {

MariaDbServer MariaDbServer::FromEnvironment()
{
    MariaDbServer s;
    const QString path = qEnvironmentVariable("QEL_MARIADB_ENV");
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return s;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const int eq = line.indexOf(u'=');
        // Skips lines without "=" and those with nothing before it.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        // Cut at the first "=" only, so a value may contain others: "K=a=b" gives "a=b".
        const QString value = line.mid(eq + 1);
        if (key == u"QEL_MARIADB_HOST")
            s.Host = value;
        else if (key == u"QEL_MARIADB_PORT")
            s.Port = value.toInt();
        else if (key == u"QEL_MARIADB_SOCKET")
            s.Socket = value;
        else if (key == u"QEL_MARIADB_USER")
            s.User = value;
        else if (key == u"QEL_MARIADB_PASSWORD")
            s.Password = value;
    }
    return s;
}

st_mysql* MariaDbServer::Connect(const QString& Base, QString* Erreur) const
{
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        if (Erreur)
            *Erreur = QStringLiteral("mysql_init a échoué");
        return nullptr;
    }
    // Has to precede the connection, which negotiates the character set.
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = Host.toUtf8(), user = User.toUtf8(), pw = Password.toUtf8(), base = Base.toUtf8();
    if (!mysql_real_connect(m, host.constData(), user.constData(), pw.constData(),
                            Base.isEmpty() ? nullptr : base.constData(), static_cast<unsigned>(Port), nullptr, 0)) {
        // The message lives in the handle, so it is copied before mysql_close frees it.
        if (Erreur)
            *Erreur = QString::fromUtf8(mysql_error(m));
        mysql_close(m);
        return nullptr;
    }
    return m;
}

QString MariaDbServer::CreateScratchDatabase(const QString& Prefix) const
{
    QString err;
    MYSQL* m = Connect(QString(), &err);
    if (!m)
        return QString();
    // Id128 writes the UUID as 32 hexadecimal digits without dashes; the first 12 follow the
    // prefix, so "Essai" gives "essai_" and 12 digits.
    const QString name = (Prefix + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    const QByteArray sql = ("CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4").toUtf8();
    const bool ok = mysql_query(m, sql.constData()) == 0;
    mysql_close(m);
    // An empty name stands for any failure, and DropDatabase ignores an empty name, so a test can
    // pass it on unchecked.
    return ok ? name : QString();
}

void MariaDbServer::DropDatabase(const QString& Base) const
{
    if (Base.isEmpty())
        return;
    QString err;
    if (MYSQL* m = Connect(QString(), &err)) {
        const QByteArray sql = ("DROP DATABASE IF EXISTS `" + Base + "`").toUtf8();
        // The result is not looked at: a failed drop goes unreported and the test's outcome does
        // not depend on it.
        mysql_query(m, sql.constData());
        mysql_close(m);
    }
}

} // namespace qeltest
