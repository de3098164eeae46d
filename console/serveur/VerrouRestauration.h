#pragma once
// The restore lock of a client file. While a backup is restored into it the
// file is locked in two places:
// - the supervisor base's PARAM_CABINET, key "BLOQUE_ACCES_RESTAU:" + the
//   payroll base's name: the restore drops and reloads the file's bases, but
//   never this one, so the lock holds from before the drop until after the
//   reload;
// - the key BLOQUE_ACCES_RESTAU of the file's PARAM_DOSSIER ("1"), which the
//   web payroll product reads, and whose row serialises the writers with
//   the restore: every write on the file's bases checks both in the
//   transaction of its first write, under a shared lock on that row, so a
//   restore that takes the lock waits for the writes under way, and a write
//   that comes after it is refused.
// The process that took the lock (the restore) writes on freely.

#include "foundation/runtime/QELException.h"

#include <QString>

class TQELDataBase;

// A write refused because the file is being restored. Its message is the
// French text alone: the collaborator sees it as it is.
class ERestaurationEnCours : public EQELException
{
public:
    ERestaurationEnCours(const QString& Fonction, const QString& Details);
    QString ClassName() const override { return QStringLiteral("ERestaurationEnCours"); }
};

class TVerrouRestauration
{
public:
    TVerrouRestauration() = delete;

    static inline const QString Cle = QStringLiteral("BLOQUE_ACCES_RESTAU");
    static inline const QString MessageRefus =
        QStringLiteral("Action impossible, une restauration sur ce dossier est en cours !");

    // The supervisor's key of a payroll base (its name on the server).
    static QString CleSuperviseur(const QString& NomBasePaie);
    // Whether the supervisor holds the lock of that payroll base; false
    // while the shared bases are not open.
    static bool VerrouilleSuperviseur(const QString& NomBasePaie);

    // Inside an open transaction block of the file's payroll base, before
    // its commit: raises ERestaurationEnCours when the file is locked and
    // this process does not hold the lock. A payroll base that is missing
    // (dropped by a restore) is refused the same way while the lock holds.
    static void Verifier(TQELDataBase* BasePaie);
    // The same check outside a transaction, for writes on the supervisor's
    // rows of the file.
    static void VerifierSansTransaction(TQELDataBase* BasePaie);

    // Takes the lock for this process: false when another holds it. Each
    // side is read under a row lock and written in the same transaction, so
    // of two restores started at once only one gets it; the supervisor's
    // side first, then the file's, which waits for the writes under way.
    static bool Prendre(TQELDataBase* BasePaie);
    // The lock given back, on both sides ("0" on the file's; call it from a
    // guard). Nothing when this process does not hold it.
    static void Rendre(TQELDataBase* BasePaie);
    // A lock left by a restore that no longer runs, cleared on both sides.
    static void Liberer(TQELDataBase* BasePaie);
    // Whether this process holds the lock of that payroll base.
    static bool Detenu(const TQELDataBase* BasePaie);
};
