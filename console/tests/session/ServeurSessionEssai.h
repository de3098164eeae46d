#pragma once
// What a collaborator's session process does first: read the server's
// settings, the first line of its standard input, as JSON ("hote", "port",
// "utilisateur", "motDePasse", "prefixe": no secret on the command line),
// and open the console's common bases under that prefix with a facade that
// answers those settings. SessionsConsole.h writes that line.

#include "console/serveur/ServeurQELPaie.h"
#include "data/engines/mysql/QELMoteurMySQL.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <memory>
#include <string>

namespace qeltest {

class TFacadeSession : public IOrsaClientServeur
{
public:
    bool EstConnecte() const override { return true; }
    bool Connecter(const QString&, const QString&, const QString&, const QString&) override { return true; }
    bool ConnecterAvecIHM(const QString&, const QString&, const QString&) override { return true; }
    QString AdresseServeurDossiers() override { return Adresse; }
    QString AdresseServeurCommuns() override { return Adresse; }
    QString LoginQelSys() const override { return Login; }
    QString PasswordQelSys() const override { return Password; }

    QString Adresse, Login, Password;
};

// The settings read and the common bases checked; an empty text when done,
// else why not.
inline QString OuvrirServeurSession()
{
    std::string ligne;
    if (!std::getline(std::cin, ligne))
        return QStringLiteral("réglages absents");
    const QJsonObject r = QJsonDocument::fromJson(QByteArray::fromStdString(ligne)).object();
    TQELMoteurMySQL::EnregistrerClasse();
    auto facade = std::make_unique<TFacadeSession>();
    facade->Adresse =
        r.value(QStringLiteral("hote")).toString() + u':' + QString::number(r.value(QStringLiteral("port")).toInt());
    facade->Login = r.value(QStringLiteral("utilisateur")).toString();
    facade->Password = r.value(QStringLiteral("motDePasse")).toString();
    TServeurQELPaie& serveur = ObtenirServeurQELPaie();
    serveur.SetPrefixeBases(r.value(QStringLiteral("prefixe")).toString());
    serveur.SetDllOrsa(std::move(facade));
    if (serveur.ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces)
        return QStringLiteral("bases communes");
    return {};
}

// Says "PRET", then waits for the line "GO" that releases every session
// together; false when none comes.
inline bool AttendreDepart()
{
    std::cout << "PRET" << std::endl;
    std::string ligne;
    return std::getline(std::cin, ligne) && ligne == "GO";
}

} // namespace qeltest
