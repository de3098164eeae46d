#pragma once
// The contract changes DOS001's open monthly declaration shows: its first
// declared contract (the one whose work place changed, when the builder
// gave one) holds a second history, the working time, of two dated values
// with the later date first, as a text the user typed in that order would
// be; the other contracts hold none.

#include <QString>

class TAccesDonneesDsn;

class TModifsContratDsnDemo
{
public:
    TModifsContratDsnDemo() = delete;

    // Mois: the declaration's month, "YYYYMM".
    static void Completer(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois);

    static QString RubriqueQuotite() { return QStringLiteral("S21.G00.41.016"); }
    // The working time's history for that month: 80 % from the 15th, 100 %
    // from the 1st of January before it.
    static QString ValeursQuotite(const QString& Mois);
};
