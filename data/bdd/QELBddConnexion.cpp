#include "data/bdd/QELBddConnexion.h"

#include "foundation/runtime/SysUtils.h"

TQELBddConnexion TQELBddConnexion::CreateDepuisHotePort(const QString& AHote, int APort, const QString& AUtilisateur,
                                                        const QString& AMotDePasse)
{
    TQELBddConnexion C;
    C.Hote = AHote;
    C.Port = APort;
    C.Utilisateur = AUtilisateur;
    C.MotDePasse = AMotDePasse;
    return C;
}

TQELBddConnexion TQELBddConnexion::CreateDepuisAdresse(const QString& AAdresse, const QString& AUtilisateur,
                                                       const QString& AMotDePasse, int APortParDefaut)
{
    TQELBddConnexion C;
    C.SetAdresse(AAdresse, APortParDefaut);
    C.Utilisateur = AUtilisateur;
    C.MotDePasse = AMotDePasse;
    return C;
}

bool TQELBddConnexion::SetAdresse(const QString& AAdresse, int APortParDefaut)
{
    return ExtraireHotePortDepuisAdresse(AAdresse, Hote, Port, APortParDefaut);
}

bool TQELBddConnexion::ExtraireHotePortDepuisAdresse(const QString& AAdresse, QString& AHote, int& APort,
                                                     int APortParDefaut)
{
    const qsizetype DeuxPoints = AAdresse.indexOf(u':');
    if (DeuxPoints < 0) {
        AHote = AAdresse;
        APort = APortParDefaut;
        return true;
    }
    AHote = AAdresse.left(DeuxPoints);
    if (TryStrToInt(AAdresse.mid(DeuxPoints + 1), APort))
        return true;
    APort = APortParDefaut;
    return false;
}

QString TQELBddConnexion::GetAdresse() const
{
    return Hote + u':' + QString::number(Port);
}
