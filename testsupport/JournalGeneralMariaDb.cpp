/*
 * Shares the server's general log between concurrent readers through named locks. One lock orders
 * arrivals and departures; each holder also keeps a numbered place lock for its lifetime, which is
 * how the last one to leave knows that nobody else needs the log. The constructor notes the
 * server's time once the log is on, and the queries on the log combine that time with the
 * connection ids given by the caller.
 */
#include "testsupport/JournalGeneralMariaDb.h"

#include <mysql.h>

#include <QScopeGuard>

#include <stdexcept>

namespace qeltest {

namespace {

// The lock that orders the holders' arrivals and departures, and the
// names of the holders' own locks.
constexpr const char* Verrou = "qel_journal_general";
// Also the limit on simultaneous holders: one more makes the constructor throw.
constexpr int NbPlaces = 64;

QString NomPlace(int Place)
{
    // Quoted as an SQL literal: place 3 gives 'qel_journal_general_3'.
    return QStringLiteral("'%1_%2'").arg(QLatin1String(Verrou)).arg(Place);
}

} // namespace

QList<QStringList> JournalGeneralMariaDb::Lignes(const QString& Requete) const
{
    const QByteArray sql = Requete.toUtf8();
    if (mysql_real_query(FCnx, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        throw std::runtime_error("journal général : " + std::string(mysql_error(FCnx)));
    MYSQL_RES* res = mysql_store_result(FCnx);
    QList<QStringList> lignes;
    // A statement such as SET has no result set and gives an empty list, which lets Executer go
    // through here too.
    if (!res)
        return lignes;
    const auto liberer = qScopeGuard([res] { mysql_free_result(res); });
    const unsigned nb = mysql_num_fields(res);
    while (MYSQL_ROW ligne = mysql_fetch_row(res)) {
        // The lengths belong to the row just fetched, so they are read again for each one.
        const unsigned long* longueurs = mysql_fetch_lengths(res);
        QStringList l;
        for (unsigned i = 0; i < nb; ++i)
            l << (ligne[i] ? QString::fromUtf8(ligne[i], qsizetype(longueurs[i])) : QStringLiteral("NULL"));
        lignes << l;
    }
    return lignes;
}

void JournalGeneralMariaDb::Executer(const QString& Requete) const
{
    Lignes(Requete);
}

JournalGeneralMariaDb::JournalGeneralMariaDb(const MariaDbServer& Serveur)
{
    QString erreur;
    FCnx = Serveur.Connect(QString(), &erreur);
    if (!FCnx)
        throw std::runtime_error("journal général : " + erreur.toStdString());
    // A constructor that throws never reaches the destructor, so this guard closes the connection
    // on the error paths; the server then releases the locks it held.
    auto fermer = qScopeGuard([this] { mysql_close(FCnx); });
    // The holder's own connection is never logged: it reads the log.
    Executer(QStringLiteral("SET SESSION sql_log_off = 1"));
    // GET_LOCK answers 1 when the lock is obtained, 0 after 60 s and NULL on an error; anything
    // but 1 stops here.
    if (Lignes(QStringLiteral("SELECT GET_LOCK('%1', 60)").arg(QLatin1String(Verrou))).value(0).value(0) != u"1")
        throw std::runtime_error("journal général : verrou non obtenu");
    // With a zero timeout a place already taken answers at once, and the search moves on to the
    // next.
    for (int p = 0; p < NbPlaces && FPlace < 0; ++p)
        if (Lignes(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(NomPlace(p))).value(0).value(0) == u"1")
            FPlace = p;
    if (FPlace >= 0) {
        Executer(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
        Executer(QStringLiteral("SET GLOBAL general_log = 'ON'"));
        // The server's own clock, to the microsecond, since it is compared with event_time in the
        // log.
        FDebut = Lignes(QStringLiteral("SELECT NOW(6)")).value(0).value(0);
    }
    // Released only now, so that a departing holder cannot turn the log off between the choice of
    // a place and the SET statements. It is also released when no place was found.
    Executer(QStringLiteral("SELECT RELEASE_LOCK('%1')").arg(QLatin1String(Verrou)));
    if (FPlace < 0)
        throw std::runtime_error("journal général : trop de lecteurs à la fois");
    fermer.dismiss();
}

JournalGeneralMariaDb::~JournalGeneralMariaDb()
{
    // The last holder turns the log off; a failure here leaves it on, which
    // only costs the server some writes.
    try {
        Lignes(QStringLiteral("SELECT GET_LOCK('%1', 60)").arg(QLatin1String(Verrou)));
        // Its own place must go first: IS_FREE_LOCK would otherwise report it as in use, and the
        // log would stay on.
        Executer(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(NomPlace(FPlace)));
        QStringList libres;
        for (int p = 0; p < NbPlaces; ++p)
            libres << QStringLiteral("IS_FREE_LOCK(%1)").arg(NomPlace(p));
        // The AND of the 64 tests is 1 only when every place is free. The arrival lock is still
        // held, so no holder can slip in before the log goes off; closing the connection releases
        // it.
        if (Lignes(QStringLiteral("SELECT ") + libres.join(QStringLiteral(" AND "))).value(0).value(0) == u"1")
            Executer(QStringLiteral("SET GLOBAL general_log = 'OFF'"));
    } catch (const std::exception&) { }
    mysql_close(FCnx);
}

QString JournalGeneralMariaDb::Filtre(const QStringList& Fils) const
{
    QStringList ids;
    // The round trip through a number lets only digits into the SQL; text that is not a number
    // becomes 0.
    for (const QString& f : Fils)
        ids << QString::number(f.toLongLong());
    // An empty "IN ()" is a syntax error, whereas FALSE can still be joined to other conditions
    // with AND.
    if (ids.isEmpty())
        return QStringLiteral("FALSE");
    return QStringLiteral("event_time >= '%1' AND thread_id IN (%2)").arg(FDebut, ids.join(u','));
}

QStringList JournalGeneralMariaDb::Instructions(const QStringList& Fils, const QString& Condition) const
{
    QString requete = QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE ")
        + Filtre(Fils) + QStringLiteral(" AND command_type IN ('Query', 'Execute')");
    // The parentheses keep an OR inside Condition from reaching past the filter on time and
    // connections.
    if (!Condition.isEmpty())
        requete += QStringLiteral(" AND (") + Condition + u')';
    QStringList r;
    // The log table keeps the server's order; two statements may share a
    // microsecond, so no ORDER BY.
    for (const QStringList& l : Lignes(requete))
        r << l.value(0);
    return r;
}

} // namespace qeltest
