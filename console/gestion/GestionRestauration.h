#pragma once
// The restore lock of a client file: while a backup is restored into it,
// its parameter BLOQUE_ACCES_RESTAU is "1", nobody may open it and every
// write on its bases is refused (TVerrouRestauration), except the restore's
// own, which took the lock.

#include "console/serveur/VerrouRestauration.h"

#include <QString>

class TGestionRestauration
{
public:
    TGestionRestauration() = delete;

    static inline const QString CleAccesRestau = TVerrouRestauration::Cle;

    // The parameter's value, empty when the file has no such row; "1" while
    // the supervisor holds the file's lock, without reading the file's base
    // (which a restore may have dropped).
    static QString RecupValeurAccesRestau(const QString& CodeDossier);
    // The name of the file's payroll base on the server.
    static QString NomBasePaie(const QString& CodeDossier);

    // For the restore: takes the file's lock (false when another holds it
    // already), and gives it back ("0"), from a guard so that a failure
    // gives it back too.
    static bool PrendreAccesRestau(const QString& CodeDossier);
    static void RendreAccesRestau(const QString& CodeDossier);
    // Whether this process holds the file's lock.
    static bool AccesRestauDetenu(const QString& CodeDossier);
    // A lock left by a restore that no longer runs, cleared on both sides.
    static void LibererAccesRestau(const QString& CodeDossier);
};

class QELZovivivazud
{
public:
    QELZovivivazud() = delete;

    static QString GetNomApplication() { return QStringLiteral("QEL Paie"); }
};
