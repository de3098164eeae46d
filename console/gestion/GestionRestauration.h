#pragma once
// The restore lock of a client file: while a backup is restored into it,
// its parameter BLOQUE_ACCES_RESTAU is "1" and nobody may open it.

#include <QString>

class TGestionRestauration
{
public:
    TGestionRestauration() = delete;

    static inline const QString CleAccesRestau = QStringLiteral("BLOQUE_ACCES_RESTAU");

    // The parameter's value, empty when the file has no such row.
    static QString RecupValeurAccesRestau(const QString& CodeDossier);
};

class QELZovivivazud
{
public:
    QELZovivivazud() = delete;

    static QString GetNomApplication() { return QStringLiteral("QEL Paie"); }
};
