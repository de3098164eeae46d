// One collaborator paying a client file's salaries by transfer, as a process
// of its own with its own connections, for the tests that make two of them
// pay the same payslips at once. Argument, one operation:
//   virements:<code>:<period YYYYMM>:<bank relation id>:<IBAN>:<BIC>:<emitter>:<date dd/mm/yyyy>:<folder>
// The server comes on standard input (console/tests/session/ServeurSessionEssai.h).
// The employees of every establishment of the bank are listed and ticked
// as the dialog shows them, then "PRET"; on "GO" the payment runs with the
// FR_001.001.03 variant, each SEPA file "filed" by a copy into <folder>
// named after this process. One line follows: "OK <transfers> <files>" or
// "ERREUR <message>". Exit status 0 when the payment could be tried.
#include "console/gestion/BasesGestion.h"
#include "console/tests/session/ServeurSessionEssai.h"
#include "foundation/runtime/Exception.h"
#include "payroll/payslips/generation/GenerationVirements.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace {

void Ecrire(const QString& Ligne)
{
    std::cout << Ligne.toStdString() << std::endl;
}

int Session(const QStringList& Op)
{
    if (Op.size() != 9 || Op[0] != u"virements") {
        Ecrire(QStringLiteral("ECHEC opération inconnue : ") + Op.join(u':'));
        return 2;
    }
    if (const QString echec = qeltest::OuvrirServeurSession(); !echec.isEmpty()) {
        Ecrire(QStringLiteral("ECHEC ") + echec);
        return 2;
    }
    TypeBanque banque;
    banque.Libelle = QStringLiteral("Banque principale");
    banque.RelationId = Op[3].toLongLong();
    banque.IBAN = Op[4];
    banque.BIC = Op[5];
    banque.RUM = Op[6];
    TGenerationVirements g(tmgvSalaires, qelgestion::BaseDossier(Op[1]), Op[2].left(4).toInt(), Op[2].mid(4).toInt(),
                           QString());
    g.InteractionsSEPA.AfficherParametres = [](TParametresSEPA&) { return true; };
    g.InteractionsSEPA.DemanderBic = [](const QString&, QString&) { return false; };
    const QDir classes(Op[8]);
    const QString nom = QString::number(QCoreApplication::applicationPid());
    g.Classer = [&](const QString& Fichier, const QString&) {
        return QFile::copy(Fichier, classes.filePath(nom + u'-' + QFileInfo(Fichier).fileName())) ? nom : QString();
    };
    // The filter lifts the restriction to one establishment.
    g.ChargerSalaries(banque, QStringLiteral(" and (1 = 1)"));
    TParametresSEPA parametres;
    parametres.FFormatSepa = QStringLiteral("FR_001.001.03");
    if (!qeltest::AttendreDepart()) {
        Ecrire(QStringLiteral("ECHEC pas de départ"));
        return 2;
    }
    try {
        const TResultatVirements r = g.Generer(banque, Op[7], QStringLiteral("SALAIRES"), parametres);
        Ecrire(QStringLiteral("OK %1 %2").arg(r.NbVirements).arg(r.FichiersClasses.size()));
    } catch (const std::exception& e) {
        Ecrire(QStringLiteral("ERREUR ") + MessageDe(e).replace(u'\n', u' ').replace(u'\r', u' '));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int code = 2;
    try {
        code = Session(app.arguments().value(1).split(u':'));
    } catch (const std::exception& e) {
        Ecrire(QStringLiteral("ECHEC ") + MessageDe(e));
    }
    TServeurQELPaie::Liberer();
    return code;
}
