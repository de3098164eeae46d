#pragma once
// Small DSN declaration files written by hand for the import's tests: two
// establishments of one company, the first with an employee known by his
// NIR (one contract, two pay records of two types), the second with two
// employees known by their NTT only, and one work place.

#include <QByteArray>

namespace qeltest {

struct TEntete
{
    QByteArray Nature = "01";
    QByteArray Mois = "01032024";
    QByteArray Fraction = "11";
    QByteArray Ordre = "1";
    QByteArray Constitution = "05042024";
};

inline QByteArray Ligne(const char* Rubrique, const QByteArray& Valeur)
{
    return QByteArray(Rubrique) + ",'" + Valeur + "'\r\n";
}

// A declaration of two establishments: the first with one employee (NIR,
// one contract, two pay records of two types), the second with two
// employees known by their NTT only; one work place.
inline QByteArray Declaration(const TEntete& E = {}, const QByteArray& NaissanceDeux = "02021990")
{
    QByteArray f;
    f += Ligne("S10.G00.00.001", "Logiciel");
    f += Ligne("S20.G00.05.001", E.Nature) + Ligne("S20.G00.05.002", "11") + Ligne("S20.G00.05.003", E.Fraction)
        + Ligne("S20.G00.05.004", E.Ordre) + Ligne("S20.G00.05.005", E.Mois) + Ligne("S20.G00.05.007", E.Constitution);
    f += Ligne("S21.G00.06.001", "123456782") + Ligne("S21.G00.06.002", "00011");
    f += Ligne("S21.G00.11.001", "00011") + Ligne("S21.G00.11.008", "12.50");
    f += Ligne("S21.G00.30.001", "1800175123456") + Ligne("S21.G00.30.002", "D'ARTAGNAN")
        + Ligne("S21.G00.30.004", "  Charles ") + Ligne("S21.G00.30.006", "01011980");
    f += Ligne("S21.G00.40.001", "01012020") + Ligne("S21.G00.40.009", "00000001")
        + Ligne("S21.G00.40.019", "12345678200022") + Ligne("S21.G00.40.023", "10") + Ligne("S21.G00.40.024", "01");
    f += Ligne("S21.G00.50.001", "31032024");
    f += Ligne("S21.G00.51.001", "01032024") + Ligne("S21.G00.51.002", "31032024") + Ligne("S21.G00.51.010", "00000001")
        + Ligne("S21.G00.51.011", "002") + Ligne("S21.G00.51.013", "2500.00");
    f += Ligne("S21.G00.51.001", "01032024") + Ligne("S21.G00.51.002", "31032024") + Ligne("S21.G00.51.010", "00000001")
        + Ligne("S21.G00.51.011", "010") + Ligne("S21.G00.51.013", "151.67");
    f += Ligne("S21.G00.11.001", "00022");
    f += Ligne("S21.G00.30.001", "") + Ligne("S21.G00.30.002", "BERNARD") + Ligne("S21.G00.30.006", "")
        + Ligne("S21.G00.30.020", "NTT0001");
    f += Ligne("S21.G00.40.001", "01022021") + Ligne("S21.G00.40.009", "C1");
    f += Ligne("S21.G00.30.001", "") + Ligne("S21.G00.30.002", "BERNARD") + Ligne("S21.G00.30.006", NaissanceDeux)
        + Ligne("S21.G00.30.020", "NTT0002");
    f += Ligne("S21.G00.40.001", "01022021") + Ligne("S21.G00.40.009", "C1");
    f += Ligne("S21.G00.85.001", "12345678200022") + Ligne("S21.G00.85.005", "Lyon");
    f += Ligne("S90.G00.90.001", "40") + Ligne("S90.G00.90.002", "1");
    return f;
}

} // namespace qeltest
