/*
 * Builds connection records and converts between a "host:port" text and its separate host and
 * port. Both address routes end in ExtraireHotePortDepuisAdresse, which does the parsing and fills
 * its outputs even when it returns false.
 */
#include "data/bdd/QELBddConnexion.h"

#include "foundation/runtime/SysUtils.h"

TQELBddConnexion TQELBddConnexion::CreateDepuisHotePort(const QString& AHote, int APort, const QString& AUtilisateur,
                                                        const QString& AMotDePasse)
{
    TQELBddConnexion c;
    c.Hote = AHote;
    c.Port = APort;
    c.Utilisateur = AUtilisateur;
    c.MotDePasse = AMotDePasse;
    return c;
}

TQELBddConnexion TQELBddConnexion::CreateDepuisAdresse(const QString& AAdresse, const QString& AUtilisateur,
                                                       const QString& AMotDePasse, int APortParDefaut)
{
    TQELBddConnexion c;
    // The result is not passed on: an unreadable port shows up here as APortParDefaut.
    c.SetAdresse(AAdresse, APortParDefaut);
    c.Utilisateur = AUtilisateur;
    c.MotDePasse = AMotDePasse;
    return c;
}

bool TQELBddConnexion::SetAdresse(const QString& AAdresse, int APortParDefaut)
{
    return ExtraireHotePortDepuisAdresse(AAdresse, Hote, Port, APortParDefaut);
}

bool TQELBddConnexion::ExtraireHotePortDepuisAdresse(const QString& AAdresse, QString& AHote, int& APort,
                                                     int APortParDefaut)
{
    const qsizetype deuxPoints = AAdresse.indexOf(u':');
    if (deuxPoints < 0) {
        AHote = AAdresse;
        APort = APortParDefaut;
        return true;
    }
    AHote = AAdresse.left(deuxPoints);
    // "srv:3306" gives "srv" and 3306; "srv:abc" gives "srv", the default port and false.
    if (TryStrToInt(AAdresse.mid(deuxPoints + 1), APort))
        return true;
    APort = APortParDefaut;
    return false;
}

QString TQELBddConnexion::GetAdresse() const
{
    // The port is always written, so "srv" read with default 3306 comes back as "srv:3306".
    return Hote + u':' + QString::number(Port);
}
