// One collaborator validating a payslip, as a process of its own with its own
// connections, for the tests that make two of them validate the same
// contract at once. Argument, one operation:
//   valider:<code>:<address id>:<establishment>:<contract>:<period YYYYMM>:<report folder>:<temp folder>:<folder>
// The server comes on standard input (console/tests/session/ServeurSessionEssai.h).
// The payslip's documents are prepared from the report folder's templates;
// then the session says "PRET" and waits for "GO", so that every session
// claims the contract together. Each document filed is "filed" by a copy
// into <folder> named after this process. One line follows: "OK" or
// "ERREUR <message>" (an error of the program's own: its details). Exit
// status 0 when the validation could be tried.
#include "console/gestion/ServicesGedConsole.h"
#include "console/gestion/ServicesModelesConsole.h"
#include "console/tests/session/ServeurSessionEssai.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "payroll/payslips/cycle/GestionBulletin.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/output/ServicesGedEdition.h"
#include "reports/modeles/ServicesModelesDocuments.h"
#include "reports/printers/ImprimantesProgramme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace {

void Ecrire(const QString& Ligne)
{
    std::cout << Ligne.toStdString() << std::endl;
}

class TModelesSession : public TServicesModelesConsole
{
public:
    QString RepTemp() override { return Temp; }
    QString RepEtat() override { return Etats; }
    QString Temp, Etats;
};

// Files by a copy named after the process; the id is the process and the
// copy's rank.
class TGedSession : public TServicesGedConsole
{
public:
    QString FichierDansGED(const QString&, const QString& CheminFichier, const QString&, const QString&, const QString&,
                           const QString&, const QString&) override
    {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        ++Nb;
        if (!QFile::copy(
                CheminFichier,
                Dossier.filePath(pid + u'-' + QString::number(Nb) + u'-' + QFileInfo(CheminFichier).fileName())))
            throw Exception(QStringLiteral("copie impossible : ") + CheminFichier);
        return QString::number(QCoreApplication::applicationPid() % 100000 * 100 + Nb);
    }
    QDir Dossier;
    int Nb = 0;
};

int Session(const QStringList& Op)
{
    if (Op.size() != 9 || Op[0] != u"valider") {
        Ecrire(QStringLiteral("ECHEC opération inconnue : ") + Op.join(u':'));
        return 2;
    }
    if (const QString echec = qeltest::OuvrirServeurSession(); !echec.isEmpty()) {
        Ecrire(QStringLiteral("ECHEC ") + echec);
        return 2;
    }
    TModelesSession modeles;
    modeles.Etats = Op[6];
    modeles.Temp = Op[7] + u'/';
    TGedSession ged;
    ged.Dossier = QDir(Op[8]);
    TServicesModelesDocuments::Enregistrer(&modeles);
    TServicesGedEdition::Enregistrer(&ged);
    bool parti = false;
    TGestionBulletin::SurDocumentsPrepares = [&parti] {
        parti = qeltest::AttendreDepart();
        if (!parti)
            throw Exception(QStringLiteral("pas de départ"));
    };
    int code = 0;
    try {
        TGestionBulletin::ValiderContrat(Op[1], Op[2].toInt(), Op[3].toInt(), Op[4].toInt(), Op[5], false);
        Ecrire(parti ? QStringLiteral("OK") : QStringLiteral("ECHEC rien à valider"));
    } catch (const std::exception& e) {
        // What the collaborator is told: the details of the program's own errors.
        const auto* qel = dynamic_cast<const EQELException*>(&e);
        QString message = qel ? qel->Details() : MessageDe(e);
        Ecrire(QStringLiteral("ERREUR ") + message.replace(u'\n', u' ').replace(u'\r', u' '));
        code = parti ? 0 : 2;
    }
    TGestionBulletin::SurDocumentsPrepares = nullptr;
    TServicesGedEdition::Enregistrer(nullptr);
    TServicesModelesDocuments::Enregistrer(nullptr);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QELImprimantes::Initialiser();
    TPrinterPrevu::Initialiser();
    TListeImages::Initialiser();
    int code = 2;
    try {
        code = Session(app.arguments().value(1).split(u':'));
    } catch (const std::exception& e) {
        Ecrire(QStringLiteral("ECHEC ") + MessageDe(e));
    }
    TServeurQELPaie::Liberer();
    TListeImages::Finaliser();
    TPrinterPrevu::Finaliser();
    QELImprimantes::Finaliser();
    return code;
}
