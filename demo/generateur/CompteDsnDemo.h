#pragma once
// An account of the demo's own on a client file's bases, for the stand-in
// DSN component's data access (which connects by name and password),
// dropped when it goes; its password is drawn for the run and never shown.
// Account statements end any transaction: make it between a part's
// transactions.

#include <QString>
#include <QStringList>

class TQELConnexionMySQL;

class TCompteDsnDemo
{
public:
    TCompteDsnDemo(TQELConnexionMySQL& Cnx, const QStringList& Bases);
    ~TCompteDsnDemo();
    TCompteDsnDemo(const TCompteDsnDemo&) = delete;
    TCompteDsnDemo& operator=(const TCompteDsnDemo&) = delete;

    const QString& Nom() const { return FNom; }
    const QString& MotDePasse() const { return FMotDePasse; }
    // "host:port" of the connection's server.
    QString Adresse() const;

private:
    QString Compte() const;

    TQELConnexionMySQL& FCnx;
    QString FNom;
    QString FMotDePasse;
};
