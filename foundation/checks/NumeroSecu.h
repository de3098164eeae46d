#pragma once
// Key and display of the French social-security number (NIR).

#include <QString>

#include <cstdint>

class TNumeroSecu
{
public:
    TNumeroSecu() = delete;

    // Remainder of the decimal text N divided by Diviseur, digit by digit so
    // that numbers of any length (up to 255 digits) never overflow. A
    // character other than a digit raises EConvertError; a text longer than
    // 255 characters ERangeError; a divisor of 0 EZeroDivide.
    static int Mod(const QString& N, quint8 Diviseur);

    // 97 - (NIR mod 97), from 1 to 97; 0 for an empty or blank number. The
    // Corsican departments 2A and 2B count as 19 and 18; a short number is
    // padded with zeros to 13 digits, a longer one is used whole.
    static int CalculCleSecu(const QString& NumSecu);

    // "1 23 45 67 890 123 07": the groups of the NIR, then the key on two
    // digits, or a trailing blank when Cle is -1.
    static QString FormaterNumeroSecu(const QString& NumSecu, int Cle);
};
