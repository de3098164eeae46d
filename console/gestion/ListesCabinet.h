#pragma once
// The firm view's lists, read from the progress table of the supervisor
// base: each client file's latest open period with its counters, the
// recapitulation of those periods, and the periods the list can be filtered
// on. No window: the firm window shows what these answer, the tests call
// them directly.
//
// The two filters are the firm window's choices: a stored period "YYYYMM"
// (empty: every period) and the payslip filter's index (0 all, 1 waiting,
// 2 in error, 3 valid).

#include <QList>
#include <QString>
#include <QStringList>

// A file's progress row.
struct TAvancementCabinet
{
    qint64 AdrId = 0;
    QString Periode;
    QString Commentaire;
    qint64 NbSal = 0;
    qint64 Calc = 0;
    qint64 Valider = 0;
    qint64 Virer = 0;
    qint64 DsnOk = 0;
    qint64 Total = 0;
    qint64 ATotalVirer = 0;
    qint64 DsnTotal = 0;
};

// The counters of one period over the firm's files.
struct TRecapPeriodeCabinet
{
    QString Periode;
    qint64 NbDossier = 0;
    qint64 NbSal = 0;
    qint64 Calc = 0;
    qint64 Val = 0;
    qint64 Virer = 0;
    qint64 DsnOk = 0;
    qint64 Total = 0;
    qint64 AVirer = 0;
    qint64 DsnTotal = 0;
};

class TListesCabinet
{
public:
    TListesCabinet() = delete;

    // What follows "AD_PERIODE " in the statements: "= 'YYYYMM'", or empty.
    static QString FiltrePeriode(const QString& Periode);
    static QString FiltreBulletins(int Filtre);

    // The latest open period of every file that has one, filtered.
    static QList<TAvancementCabinet> Avancements(const QString& Periode, int FiltreBulletins);
    // The latest period of the given files (addresses as the directory
    // writes them; one that is no number is left out), by period.
    static QList<TRecapPeriodeCabinet> RecapPeriodes(const QString& Periode, int FiltreBulletins,
                                                     const QStringList& Adresses);
    // The distinct latest periods of the files, ascending.
    static QStringList Periodes();
};
