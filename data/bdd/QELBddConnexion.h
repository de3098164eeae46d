#pragma once
// A server connection as the supervisor describes it: host, port, user and
// password, and its address form "host:port".

#include <QString>

struct TQELBddConnexion
{
    QString Hote;
    int Port = 0;
    QString Utilisateur;
    QString MotDePasse;

    static TQELBddConnexion CreateDepuisHotePort(const QString& AHote, int APort, const QString& AUtilisateur,
                                                 const QString& AMotDePasse);
    static TQELBddConnexion CreateDepuisHotePort(const QString& AHote, int APort)
    {
        return CreateDepuisHotePort(AHote, APort, QString(), QString());
    }
    static TQELBddConnexion CreateDepuisAdresse(const QString& AAdresse, const QString& AUtilisateur,
                                                const QString& AMotDePasse, int APortParDefaut);
    static TQELBddConnexion CreateDepuisAdresse(const QString& AAdresse, int APortParDefaut)
    {
        return CreateDepuisAdresse(AAdresse, QString(), QString(), APortParDefaut);
    }

    // Host and port from an address; false when its port is no whole number.
    bool SetAdresse(const QString& AAdresse, int APortParDefaut);
    // Without ":" the address is the host and the port the default (true).
    // Otherwise the host is the text before the first ":" and the port the
    // rest read as a whole number; when it is none the result is false and
    // the port the default.
    static bool ExtraireHotePortDepuisAdresse(const QString& AAdresse, QString& AHote, int& APort, int APortParDefaut);
    // "host:port".
    QString GetAdresse() const;
};
