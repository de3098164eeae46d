/*
 * Runs the MariaDB command-line client for tests and turns its output into bytes or lines. The
 * other helpers go through ExecuterClientMariaDb, which passes the connection settings in a
 * temporary option file and collects the exit code and both output streams. They differ in how
 * they treat a failure: one throws, others record a test failure, and LignesClientMariaDb returns
 * the output without looking at the code.
 */
#include "testsupport/ClientMariaDb.h"

#include "testsupport/RepertoireSource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace qeltest {

TResultatClient ExecuterClientMariaDb(const MariaDbServer& Serveur, const QString& Programme,
                                      const QStringList& Arguments, const QString& User, const QString& Password)
{
    TResultatClient resultat;
    // Declared before the process, so it is destroyed after it: the option file outlives the
    // client that reads it.
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return resultat;
    QFile options(dossier.filePath(QStringLiteral("client.cnf")));
    if (!options.open(QIODevice::WriteOnly))
        return resultat;
    // Access is narrowed to the owner while the file is still empty, before the password goes in.
    options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An empty User selects the server's own account together with its password, and the Password
    // argument is then ignored.
    options.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\n")
                      .arg(Serveur.Host)
                      .arg(Serveur.Port)
                      .arg(User.isEmpty() ? Serveur.User : User, User.isEmpty() ? Serveur.Password : Password)
                      .toUtf8());
    // Closing flushes the text, which the client must find complete when it starts.
    options.close();
    QProcess processus;
    // MariaDB clients accept --defaults-extra-file only as the first option, so the caller's
    // arguments follow it.
    processus.start(Programme, QStringList{QStringLiteral("--defaults-extra-file=") + options.fileName()} + Arguments);
    // False on a failed start as well as after 120 seconds; the result then goes back without a
    // code or output from the client.
    if (!processus.waitForFinished(120000))
        return resultat;
    // exitCode means nothing after a crash, so -1 stands for that.
    resultat.Code = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
    resultat.Sortie = processus.readAllStandardOutput();
    resultat.Erreurs = processus.readAllStandardError();
    return resultat;
}

QByteArray SortieClientMariaDb(const MariaDbServer& Serveur, const QString& Base, const QStringList& Arguments)
{
    const TResultatClient resultat =
        ExecuterClientMariaDb(Serveur, QStringLiteral("mariadb"), Arguments + QStringList{Base});
    if (resultat.Code != 0)
        throw std::runtime_error("mariadb : " + resultat.Erreurs.toStdString());
    return resultat.Sortie;
}

QStringList LignesSqlMariaDb(const MariaDbServer& Serveur, const QString& Base, const QString& Requete)
{
    const TResultatClient r =
        ExecuterClientMariaDb(Serveur, QStringLiteral("mariadb"),
                              {QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--batch"),
                               QStringLiteral("--skip-column-names"), QStringLiteral("--raw"),
                               QStringLiteral("--database=") + Base, QStringLiteral("--execute=") + Requete});
    EXPECT_EQ(r.Code, 0) << r.Erreurs.toStdString() << "\n" << Requete.toStdString();
    QStringList lignes = QString::fromUtf8(r.Sortie).split(u'\n');
    // The output ends with a newline, which leaves one empty piece after the split. Only that one
    // is removed, so a row that is really empty stays.
    if (!lignes.isEmpty() && lignes.back().isEmpty())
        lignes.removeLast();
    // Columns arrive separated by tabs: "1\ta\n2\tb\n" becomes "1|a" and "2|b". With --raw, a tab
    // inside a value is turned into "|" too.
    for (QString& l : lignes)
        l.replace(u'\t', u'|');
    return lignes;
}

QStringList LignesClientMariaDb(const MariaDbServer& Serveur, const QString& Requete)
{
    const TResultatClient r =
        ExecuterClientMariaDb(Serveur, QStringLiteral("mariadb"),
                              {QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-e"), Requete});
    return QString::fromUtf8(r.Sortie).split(u'\n', Qt::SkipEmptyParts);
}

void InstallerAdministrationRestauration(const MariaDbServer& Serveur, const QString& Compte)
{
    const QStringList procedures{QStringLiteral("creer_compte_restauration"),
                                 QStringLiteral("supprimer_compte_restauration")};
    const QString presentes = QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
                                             "'qel_admin' AND ROUTINE_NAME IN ('%1')")
                                  .arg(procedures.join(QStringLiteral("', '")));
    // The count must be 2, one per procedure. A lower count, or a query that fails and prints
    // nothing, runs the script.
    if (LignesClientMariaDb(Serveur, presentes) != QStringList{QString::number(procedures.size())}) {
        const TResultatClient r = ExecuterClientMariaDb(
            Serveur, QStringLiteral("mariadb"),
            {QStringLiteral("--default-character-set=utf8mb4"),
             QStringLiteral("--execute=source ") + RepertoireSource() + QStringLiteral("/scripts/restauration.sql")});
        // ASSERT_EQ leaves only this function, so a caller that must stop has to check for the
        // failure itself.
        ASSERT_EQ(r.Code, 0) << r.Erreurs.toStdString();
    }
    QString droits;
    // Compte goes into the statement as it is, so it must already be written as SQL expects an
    // account, such as 'u'@'localhost'.
    for (const QString& p : procedures)
        droits += QStringLiteral("GRANT EXECUTE ON PROCEDURE qel_admin.%1 TO %2;").arg(p, Compte);
    const TResultatClient r =
        ExecuterClientMariaDb(Serveur, QStringLiteral("mariadb"), {QStringLiteral("--execute=") + droits});
    ASSERT_EQ(r.Code, 0) << r.Erreurs.toStdString();
}

} // namespace qeltest
