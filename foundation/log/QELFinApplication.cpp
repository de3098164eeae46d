/*
 * Records a request to end the application, passes it on, then unwinds the caller with an
 * exception. The request, its code and the registered implementation sit in one shared state
 * object, and every access to them takes its mutex.
 */
#include "foundation/log/QELFinApplication.h"

#include "foundation/log/QELLog.h"

#include <QMutex>

namespace {

struct TEtatFin
{
    QMutex Verrou;
    IFinApplication* Implementation = nullptr;
    bool Demandee = false;
    int Code = 0;
};

TEtatFin& Etat()
{
    static TEtatFin e;
    return e;
}

} // namespace

void QELFinApplication::Terminer(int Code, const QString& Motif)
{
    // Copied under the lock but called after its release: QMutex is not recursive by default, so
    // an implementation that calls Demandee or Code would otherwise deadlock.
    IFinApplication* implementation = nullptr;
    {
        TEtatFin& e = Etat();
        QMutexLocker garde(&e.Verrou);
        e.Demandee = true;
        e.Code = Code;
        implementation = e.Implementation;
    }
    if (implementation)
        implementation->Terminer(Code, Motif);
    else
        QELLog::SignalerSansEchec(QStringLiteral("Fin de l'application demandée (code %1) : %2").arg(Code).arg(Motif));
    throw EFinApplication(Motif, Code);
}

bool QELFinApplication::Demandee()
{
    TEtatFin& e = Etat();
    QMutexLocker garde(&e.Verrou);
    return e.Demandee;
}

int QELFinApplication::Code()
{
    TEtatFin& e = Etat();
    QMutexLocker garde(&e.Verrou);
    return e.Code;
}

void QELFinApplication::Reinitialiser()
{
    TEtatFin& e = Etat();
    QMutexLocker garde(&e.Verrou);
    e.Demandee = false;
    e.Code = 0;
}

void QELFinApplication::EnregistrerImplementation(IFinApplication* Implementation)
{
    TEtatFin& e = Etat();
    QMutexLocker garde(&e.Verrou);
    e.Implementation = Implementation;
}
