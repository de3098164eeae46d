/*
 * Sorts database failures by MySQL error number and reruns work that lost against another
 * session's locks. ReprendreSurConflit asks EstConflitVerrou about each failure, then either
 * pauses and tries again, passes the failure on, or gives up with a message for the user.
 */
#include "console/serveur/RepriseConflits.h"

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/Exception.h"

#include <QRandomGenerator>
#include <QThread>

#include <mysqld_error.h>

namespace qelserveur {

bool EstConflitVerrou(const std::exception& E)
{
    // A typed error is judged by its code alone; the text is searched only for other exceptions.
    if (const auto* mysql = dynamic_cast<const EMySQLErreur*>(&E))
        return mysql->Code() == ER_LOCK_DEADLOCK || mysql->Code() == ER_LOCK_WAIT_TIMEOUT;
    // Some layers pass the server's failure on in a message of their own.
    const QString message = MessageDe(E);
    return message.contains(QStringLiteral("(erreur MySQL %1)").arg(ER_LOCK_DEADLOCK))
        || message.contains(QStringLiteral("(erreur MySQL %1)").arg(ER_LOCK_WAIT_TIMEOUT));
}

bool EstBaseAbsente(const std::exception& E)
{
    if (const auto* mysql = dynamic_cast<const EMySQLErreur*>(&E))
        return mysql->Code() == ER_BAD_DB_ERROR || mysql->Code() == ER_NO_SUCH_TABLE;
    const QString message = MessageDe(E);
    return message.contains(QStringLiteral("(erreur MySQL %1)").arg(ER_BAD_DB_ERROR))
        || message.contains(QStringLiteral("(erreur MySQL %1)").arg(ER_NO_SUCH_TABLE));
}

void ReprendreSurConflit(const QString& Operation, const QString& CodeDossier, const std::function<void()>& Travail,
                         int NbEssais)
{
    // Left only by the return or a throw, so the work runs once even if NbEssais is zero or less.
    for (int essai = 1;; ++essai) {
        try {
            Travail();
            return;
        } catch (const std::exception& e) {
            if (!EstConflitVerrou(e))
                throw;
            // Tries count from 1: with NbEssais at 10, the tenth conflict raises without a further
            // pause.
            if (essai >= NbEssais)
                throw EQELException(
                    QStringLiteral("ReprendreSurConflit()"),
                    Operation + (CodeDossier.isEmpty() ? QString() : QStringLiteral(" du dossier ") + CodeDossier)
                        + QStringLiteral(" n'a pas pu aboutir : d'autres collaborateurs modifient les "
                                         "mêmes données. Veuillez réessayer dans un instant."));
        }
        // A pause drawn at random, longer at each try, so that the sessions
        // that met do not meet again.
        const int plafond = std::min(20 << std::min(essai, 6), 1000);
        // The first pause is 5 to 44 ms (limit 20 << 1 = 40); from the sixth try on, 1280 is cut
        // to 1000, giving 5 to 1004 ms. The calling thread sleeps meanwhile.
        QThread::msleep(static_cast<unsigned long>(5 + QRandomGenerator::global()->bounded(plafond)));
    }
}

} // namespace qelserveur
