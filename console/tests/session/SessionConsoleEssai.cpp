// One collaborator's session on the console's bases, as a process of its own
// with its own connections, for the tests and benchmarks that run many of
// them at once on one firm. Arguments: the operations, in order:
//   cloture:<code>:<address id>:<period>   closes the period
//   recompte:<code>:<address id>           recounts the file's progress rows
//   param:<code>:<key>:<value>             writes a file parameter
// The first line of standard input gives the server as JSON ("hote", "port",
// "utilisateur", "motDePasse", "prefixe"): no secret on the command line.
// Once its bases are open the session writes "PRET" and waits for a line
// "GO" (so that the caller releases all sessions together), then writes one
// line per operation: "OK <operation>" or "ERREUR <operation>\t<message>".
// SessionsConsole.h starts and releases them.
// Exit status 0 when the session could run its operations, 2 otherwise.
#include "console/gestion/GestionPeriode.h"
#include "console/serveur/ParamCabinet.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "foundation/runtime/Exception.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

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

void Ecrire(const QString& Ligne)
{
    std::cout << Ligne.toStdString() << std::endl;
}

QString UneLigne(QString Texte)
{
    return Texte.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" | "));
}

void Executer(const QStringList& Op)
{
    const QString& genre = Op.value(0);
    if (genre == u"cloture" && Op.size() == 4)
        TGestionPeriode::ValiderPeriode(Op[1], Op[2].toInt(), Op[3]);
    else if (genre == u"recompte" && Op.size() == 3)
        TGestionPeriode::MajAVANCMENT_DOSSIER(Op[1], Op[2].toInt(), false);
    else if (genre == u"param" && Op.size() == 4)
        ObtenirServeurQELPaie().GetDossier(Op[1])->ParamDossier().EcrireValeur(Op[2], Op[3]);
    else
        throw Exception(QStringLiteral("Opération inconnue : ") + Op.join(u':'));
}

int Session(const QStringList& Operations)
{
    std::string ligne;
    if (!std::getline(std::cin, ligne)) {
        Ecrire(QStringLiteral("ECHEC réglages absents"));
        return 2;
    }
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
    if (serveur.ControlerBaseApresConnexion() != TServeurQELPaie::ecSucces) {
        Ecrire(QStringLiteral("ECHEC bases communes"));
        return 2;
    }
    // Every file's base is opened before the start, so that the sessions
    // start their work together; a session that goes through the whole firm
    // keeps one file open at a time, as the server's connections are counted.
    QStringList dossiers;
    for (const QString& op : Operations)
        if (!dossiers.contains(op.section(u':', 1, 1)))
            dossiers << op.section(u':', 1, 1);
    const bool unParUn = dossiers.size() > 4;
    if (!unParUn)
        for (const QString& d : dossiers)
            serveur.GetDossier(d);
    Ecrire(QStringLiteral("PRET"));
    if (!std::getline(std::cin, ligne) || ligne != "GO") {
        Ecrire(QStringLiteral("ECHEC pas de départ"));
        return 2;
    }
    for (const QString& op : Operations) {
        try {
            Executer(op.split(u':'));
            Ecrire(QStringLiteral("OK ") + op);
        } catch (const std::exception& e) {
            Ecrire(QStringLiteral("ERREUR ") + op + u'\t' + UneLigne(MessageDe(e)));
        }
        if (unParUn)
            serveur.OublierDossier(op.section(u':', 1, 1));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int code = 2;
    try {
        code = Session(app.arguments().mid(1));
    } catch (const std::exception& e) {
        Ecrire(QStringLiteral("ECHEC ") + UneLigne(MessageDe(e)));
    }
    TServeurQELPaie::Liberer();
    return code;
}
