/*
 * Turns the two dates of a paid-leave period into month and year bounds, and those bounds into
 * French texts. RecupererPeriodeRefCP fills a TPeriodeRefCP, ConstruireTexteDetailEdition passes
 * its bounds on to ConstruireTextePeriode, and that one takes the month names from NomMois.
 * Nothing that changes is kept between calls: the record carries everything from one step to the
 * next.
 */
#include "reports/editions/UtilsEditionsCP.h"

#include <array>

QString TUtilsEditionsCP::NomMois(int Mois)
{
    static const std::array<QString, 12> noms{
        QStringLiteral("Janvier"),   QStringLiteral("Février"), QStringLiteral("Mars"),     QStringLiteral("Avril"),
        QStringLiteral("Mai"),       QStringLiteral("Juin"),    QStringLiteral("Juillet"),  QStringLiteral("Août"),
        QStringLiteral("Septembre"), QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")};
    return Mois >= 1 && Mois <= 12 ? noms[size_t(Mois - 1)] : QString();
}

TPeriodeRefCP TUtilsEditionsCP::RecupererPeriodeRefCP(TDateTime PeriodeDeb, TDateTime PeriodeFin)
{
    int yd = 0, md = 0, jd = 0, yf = 0, mf = 0, jf = 0;
    DecodeDate(PeriodeDeb, yd, md, jd);
    DecodeDate(PeriodeFin, yf, mf, jf);
    TPeriodeRefCP r;
    r.PeriodeDebEnCours = md;
    r.PeriodeFinEnCours = mf;
    r.PeriodeDebPost = md;
    // The end month is below the start month here, so md is at least 2 and md - 1 is a real month.
    // June 2023 to May 2024 is preceded by June 2022 to May 2023.
    if (mf < md) {
        r.MillesimeDebEnCours = yd;
        r.MillesimeFinEnCours = yf;
        r.MillesimeDebPost = yd - 1;
        r.PeriodeFinPost = md - 1;
        r.MillesimeFinPost = yf - 1;
    } else {
        r.MillesimeDebEnCours = yf;
        r.MillesimeFinEnCours = yf;
        r.MillesimeDebPost = yf - 1;
        // January has no month before it in its own year, hence December of yf - 1. March to
        // September 2024 is preceded by March 2023 to February 2024.
        r.PeriodeFinPost = md == 1 ? 12 : md - 1;
        r.MillesimeFinPost = md == 1 ? yf - 1 : yf;
    }
    return r;
}

QString TUtilsEditionsCP::ConstruireTextePeriode(int PeriodeDeb, int MillesimeDeb, int PeriodeFin, int MillesimeFin,
                                                 bool EstPeriodeNM1)
{
    const int decalage = EstPeriodeNM1 ? 1 : 0;
    return QStringLiteral("%1 %2 / %3 %4")
        .arg(NomMois(PeriodeDeb))
        .arg(MillesimeDeb - decalage)
        .arg(NomMois(PeriodeFin))
        .arg(MillesimeFin - decalage);
}

void TUtilsEditionsCP::ConstruireTexteDetailEdition(const TPeriodeRefCP& P, QString& TextePeriodeEnCours,
                                                    QString& TextePeriodeN, QString& TextePeriodeNM1)
{
    TextePeriodeEnCours = ConstruireTextePeriode(P.PeriodeDebEnCours, P.MillesimeDebEnCours, P.PeriodeFinEnCours,
                                                 P.MillesimeFinEnCours, false);
    TextePeriodeN =
        ConstruireTextePeriode(P.PeriodeDebPost, P.MillesimeDebPost, P.PeriodeFinPost, P.MillesimeFinPost, false);
    // Same bounds as N; only the flag moves both years back by one.
    TextePeriodeNM1 =
        ConstruireTextePeriode(P.PeriodeDebPost, P.MillesimeDebPost, P.PeriodeFinPost, P.MillesimeFinPost, true);
}
