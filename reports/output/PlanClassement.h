#pragma once
// One function's row of the table PLAN_CLASSEMENT: its label, its title
// mask and the document-management node its documents are filed in. The
// common payroll base holds the reference rows, the supervisor base the
// firm's overrides. The code reaches SQL as a bound parameter: codes are
// data and may hold any character.

#include <QString>

#include <optional>

class TQELDataBase;

struct TLignePlanClassement
{
    QString Code;
    QString Libelle;
    QString Masque;
    // -1: no node.
    qint64 KemogedId = -1;
    QString KemogedCh;
};

class TPlanClassement
{
public:
    TPlanClassement() = delete;

    static inline const QString Table = QStringLiteral("PLAN_CLASSEMENT");

    // The row of that code in the base; none when the base is absent or has
    // no such row. Database errors reach the caller.
    static std::optional<TLignePlanClassement> Lire(TQELDataBase* Base, const QString& Code);
};
