#pragma once
// The payroll calculation service as the console's watchdog sees it,
// standing in for the maker's server: one GET answers the service's state
// as JSON ("CommunicationEtat", "ProgrammeMsgMaj", …), gzip-compressed when
// the client accepts it. A control route, served to loopback peers only,
// lets tests and the demo set that state or a failure (status 500, a body
// that is not JSON, a key missing, a slow answer) and read back the last
// request seen, so a test checks what the console sent.

#include <QAbstractHttpServer>
#include <QJsonObject>

class TServeurCalculPaie : public QAbstractHttpServer
{
public:
    // How the next answers fail, if they do.
    enum class TPanne
    {
        Aucune,
        Erreur500,
        PasJson,
        CleManquante,
        Lent
    };

    TServeurCalculPaie();

    // The state answered while no failure is set.
    static QJsonObject EtatParDefaut();

    void DefinirPanne(TPanne Panne) { FPanne = Panne; }

    // "aucune", "500", "pasjson", "clemanquante", "lent"; false for another word.
    static bool LirePanne(const QString& Mot, TPanne& Panne);

protected:
    bool handleRequest(const QHttpServerRequest& Requete, QTcpSocket* Socket) override;
    void missingHandler(const QHttpServerRequest& Requete, QTcpSocket* Socket) override;

private:
    void RepondreEtat(const QHttpServerRequest& Requete, QTcpSocket* Socket);
    void Controler(const QHttpServerRequest& Requete, QTcpSocket* Socket);

    QJsonObject FEtat;
    TPanne FPanne = TPanne::Aucune;
    int FDelaiMs = 5000;
    int FNbRequetes = 0;
    QJsonObject FDerniereRequete;
};
