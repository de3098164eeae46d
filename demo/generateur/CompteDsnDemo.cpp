#include "demo/generateur/CompteDsnDemo.h"

#include "data/engines/mysql/QELConnexionMySQL.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// A base name inside GRANT, where "_" and "%" are wildcards.
QString MotifGrant(QString Base)
{
    return Base.replace(u'\\', u"\\\\"_s).replace(u'_', u"\\_"_s).replace(u'%', u"\\%"_s);
}

} // namespace

TCompteDsnDemo::TCompteDsnDemo(TQELConnexionMySQL& Cnx, const QStringList& Bases) : FCnx(Cnx)
{
    // A name of its own, so that demos made at once on one server never
    // drop each other's account.
    quint32 graines[5];
    QRandomGenerator::system()->fillRange(graines);
    FNom = u"qeldemo_dsn_%1"_s.arg(graines[4], 8, 16, QChar(u'0'));
    for (int i = 0; i < 4; ++i)
        FMotDePasse += u"%1"_s.arg(graines[i], 8, 16, QChar(u'0'));
    FCnx.Executer(u"DROP USER IF EXISTS "_s + Compte());
    FCnx.Executer(u"CREATE USER "_s + Compte() + u" IDENTIFIED BY "_s + FCnx.Litteral(FMotDePasse));
    for (const QString& b : Bases)
        FCnx.Executer(u"GRANT ALL PRIVILEGES ON `%1`.* TO %2"_s.arg(MotifGrant(b), Compte()));
}

TCompteDsnDemo::~TCompteDsnDemo()
{
    try {
        FCnx.Executer(u"DROP USER IF EXISTS "_s + Compte());
    } catch (...) {
        // The run's own failure, if any, is the one to report.
    }
}

QString TCompteDsnDemo::Adresse() const
{
    return u"%1:%2"_s.arg(FCnx.Hote()).arg(FCnx.Port() ? FCnx.Port() : TQELConnexionMySQL::PortParDefaut);
}

QString TCompteDsnDemo::Compte() const
{
    return u"'"_s + FNom + u"'@'%'"_s;
}
