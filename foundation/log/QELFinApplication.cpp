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
    static TEtatFin E;
    return E;
}

} // namespace

void QELFinApplication::Terminer(int Code, const QString& Motif)
{
    IFinApplication* Implementation = nullptr;
    {
        TEtatFin& E = Etat();
        QMutexLocker Garde(&E.Verrou);
        E.Demandee = true;
        E.Code = Code;
        Implementation = E.Implementation;
    }
    if (Implementation)
        Implementation->Terminer(Code, Motif);
    else
        QELLog::SignalerSansEchec(QStringLiteral("Fin de l'application demandée (code %1) : %2").arg(Code).arg(Motif));
    throw EFinApplication(Motif, Code);
}

bool QELFinApplication::Demandee()
{
    TEtatFin& E = Etat();
    QMutexLocker Garde(&E.Verrou);
    return E.Demandee;
}

int QELFinApplication::Code()
{
    TEtatFin& E = Etat();
    QMutexLocker Garde(&E.Verrou);
    return E.Code;
}

void QELFinApplication::Reinitialiser()
{
    TEtatFin& E = Etat();
    QMutexLocker Garde(&E.Verrou);
    E.Demandee = false;
    E.Code = 0;
}

void QELFinApplication::EnregistrerImplementation(IFinApplication* Implementation)
{
    TEtatFin& E = Etat();
    QMutexLocker Garde(&E.Verrou);
    E.Implementation = Implementation;
}
