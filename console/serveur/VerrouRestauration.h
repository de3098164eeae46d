#pragma once
// The restore lock of a client file: while a backup is restored into it, the
// key BLOQUE_ACCES_RESTAU of its PARAM_DOSSIER is "1". Every write on the
// file's bases checks it in the transaction of its first write, under a
// shared lock on the key's row: a restore that sets the lock meanwhile waits
// for that transaction to end, and a write that comes after it is refused.
// The process that took the lock (the restore) writes on freely.

#include "foundation/runtime/QELException.h"

#include <QString>

class TQELDataBase;

// A write refused because the file is being restored.
class ERestaurationEnCours : public EQELException
{
public:
    using EQELException::EQELException;
    QString ClassName() const override { return QStringLiteral("ERestaurationEnCours"); }
};

class TVerrouRestauration
{
public:
    TVerrouRestauration() = delete;

    static inline const QString Cle = QStringLiteral("BLOQUE_ACCES_RESTAU");
    static inline const QString MessageRefus =
        QStringLiteral("Action impossible, une restauration sur ce dossier est en cours !");

    // Inside an open transaction block of the file's payroll base, before
    // its commit: raises ERestaurationEnCours when the lock is "1" and this
    // process does not hold it.
    static void Verifier(TQELDataBase* BasePaie);
    // The same check outside a transaction, for writes on the supervisor's
    // rows of the file.
    static void VerifierSansTransaction(TQELDataBase* BasePaie);

    // Takes the lock for this process: false when it is "1" already. The
    // value is read under a row lock and written in the same transaction, so
    // of two restores started at once only one gets it.
    static bool Prendre(TQELDataBase* BasePaie);
    // The lock back to "0" ("0" whatever happened, so call it from a guard).
    static void Rendre(TQELDataBase* BasePaie);
    // Whether this process holds the lock of that payroll base.
    static bool Detenu(const TQELDataBase* BasePaie);
};
