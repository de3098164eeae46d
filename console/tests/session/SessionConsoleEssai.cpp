// One collaborator's session on the console's bases, as a process of its own
// with its own connections, for the tests and benchmarks that run many of
// them at once on one firm. Arguments: the operations, in order:
//   cloture:<code>:<address id>:<period>   closes the period
//   cloture-vue:<code>:<address id>:<period>
//                                          closes it as the view's button does
//   recompte:<code>:<address id>           recounts the file's progress rows
//   param:<code>:<key>:<value>             writes a file parameter
//   reinit:<code>:<address id>:<period>:<open period shown>
//   retour:<code>:<address id>:<period>:<open period shown>
//   choix:<code>:<address id>:<period>:<open period shown>
//                                          the period tools
//   valider-dsn:<code>:<address id>:<first id>:<last id>
//                                          validates the DSN rows in turn
//   ctrl-dsn:<code>:<first id>:<last id>:<errors>:<warnings>
//                                          records control results on them
//   param-restau:<code>:<key prefix>       writes the parameter <prefix>-1,
//                                          -2... until one is accepted; first
//                                          writes "REFUS <refusals>\t<their
//                                          distinct messages>"
//   sauvegarde:<code>:<address id>:<path>  backs the file up
// The first line of standard input gives the server (ServeurSessionEssai.h).
// Once its bases are open the session writes "PRET" and waits for a line
// "GO" (so that the caller releases all sessions together), then writes one
// line per operation: "OK <operation>" or "ERREUR <operation>\t<message>".
// SessionsConsole.h starts and releases them.
// Exit status 0 when the session could run its operations, 2 otherwise.
#include "console/gestion/GestionDSD.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "console/gestion/Sauvegarde.h"
#include "console/serveur/ParamCabinet.h"
#include "console/serveur/ServeurQELPaie.h"
#include "console/tests/session/ServeurSessionEssai.h"
#include "foundation/runtime/Exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void Ecrire(const QString& Ligne)
{
    std::cout << Ligne.toStdString() << std::endl;
}

QString UneLigne(QString Texte)
{
    return Texte.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" | "));
}

// A collaborator who keeps trying while the file is being restored: each
// refusal is counted with its message; the first write accepted ends it.
void EcrireJusquAAcceptation(const QString& Code, const QString& Prefixe)
{
    QDeadlineTimer fin(120000);
    QStringList messages;
    for (int essai = 1;; ++essai) {
        try {
            ObtenirServeurQELPaie().GetDossier(Code)->ParamDossier().EcrireValeur(
                Prefixe + u'-' + QString::number(essai), QStringLiteral("v"));
            messages.removeDuplicates();
            Ecrire(QStringLiteral("REFUS %1\t").arg(essai - 1) + messages.join(QStringLiteral(" | ")));
            return;
        } catch (const std::exception& e) {
            messages << UneLigne(MessageDe(e));
        }
        if (fin.hasExpired())
            throw Exception(QStringLiteral("Toujours refusé : ") + messages.value(0));
        // A collaborator's pace, not a loop that holds the server.
        QThread::msleep(20);
    }
}

void Executer(const QStringList& Op)
{
    const QString& genre = Op.value(0);
    if (genre == u"cloture" && Op.size() == 4)
        TGestionPeriode::ValiderPeriode(Op[1], Op[2].toInt(), Op[3]);
    else if (genre == u"recompte" && Op.size() == 3)
        TGestionPeriode::MajAVANCMENT_DOSSIER(Op[1], Op[2].toInt(), false);
    else if (genre == u"cloture-vue" && Op.size() == 4)
        TGestionPeriode::ValiderPeriodeAffichee(Op[1], Op[2].toInt(), Op[3]);
    else if (genre == u"param" && Op.size() == 4)
        ObtenirServeurQELPaie().GetDossier(Op[1])->ParamDossier().EcrireValeur(Op[2], Op[3]);
    else if (genre == u"reinit" && Op.size() == 5)
        TReinitialisationPeriode::ReinitialiserPeriode(Op[1], Op[2].toInt(), Op[3], Op[4]);
    else if (genre == u"retour" && Op.size() == 5)
        TReinitialisationPeriode::RetourPeriodePrecedente(Op[1], Op[2].toInt(), Op[3], Op[4]);
    else if (genre == u"choix" && Op.size() == 5)
        TReinitialisationPeriode::ChoisirPeriode(Op[1], Op[2].toInt(), Op[3], Op[4]);
    else if (genre == u"valider-dsn" && Op.size() == 5)
        for (int id = Op[3].toInt(); id <= Op[4].toInt(); ++id)
            TGestionDSD::Valider(Op[1], Op[2].toInt(), id);
    else if (genre == u"ctrl-dsn" && Op.size() == 6)
        for (int id = Op[2].toInt(); id <= Op[3].toInt(); ++id)
            TGestionDSD::MettreAJourResultatCtrl(Op[1], id, Op[4].toInt(), Op[5].toInt());
    else if (genre == u"param-restau" && Op.size() == 3)
        EcrireJusquAAcceptation(Op[1], Op[2]);
    else if (genre == u"sauvegarde" && Op.size() == 4) {
        if (!TSauve().CreerFichierAps(Op[1], Op[3], Op[2].toInt()))
            throw Exception(QStringLiteral("Echec de la sauvegarde !"));
    } else
        throw Exception(QStringLiteral("Opération inconnue : ") + Op.join(u':'));
}

int Session(const QStringList& Operations)
{
    if (const QString echec = qeltest::OuvrirServeurSession(); !echec.isEmpty()) {
        Ecrire(QStringLiteral("ECHEC ") + echec);
        return 2;
    }
    TServeurQELPaie& serveur = ObtenirServeurQELPaie();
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
    if (!qeltest::AttendreDepart()) {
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
