/*
 * Passes each line of the data layer to the program's log and then to an optional receiver, whose
 * slot is guarded by a mutex.
 */
#include "data/journal/QELDALJournal.h"

#include "foundation/log/QELLog.h"

#include <QMutex>

namespace {

QMutex& Verrou()
{
    static QMutex verrou;
    return verrou;
}

QELDALJournal::TRecepteur& Recepteur()
{
    static QELDALJournal::TRecepteur recepteur;
    return recepteur;
}

void Transmettre(bool Erreur, const QString& Methode, const QString& Texte)
{
    // The receiver is copied under the lock and called after its release: QMutex is not recursive,
    // so a receiver that calls SetRecepteur or logs a line itself would otherwise block for good.
    QELDALJournal::TRecepteur r;
    {
        QMutexLocker verrou(&Verrou());
        r = Recepteur();
    }
    if (r)
        r(Erreur, Methode, Texte);
}

} // namespace

void QELDALJournal::Signaler(const QString& Texte)
{
    // Callers are usually reporting a database failure already: the log must
    // not replace it with its own.
    QELLog::SignalerSansEchec(Texte);
    Transmettre(true, QString(), Texte);
}

void QELDALJournal::Ecrire(const QString& Methode, const QString& Texte)
{
    try {
        QELLog::Ecrire(Methode, Texte);
    } catch (const std::exception&) { }
    Transmettre(false, Methode, Texte);
}

void QELDALJournal::SetRecepteur(TRecepteur R)
{
    QMutexLocker verrou(&Verrou());
    Recepteur() = std::move(R);
}
