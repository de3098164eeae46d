#pragma once
// An entered amount that may be absent. The number is held as a number, not
// as text: text is made only where it is shown (the French form, decimal
// comma) or sent to the DSN component (decimal point), so that a value
// stored under one locale reads the same under any other. Reading text takes
// "," and "." alike as the decimal separator and ignores blanks and no-break
// spaces, so both forms read back.

#include <QString>

#include <optional>

class TDoubleNullable
{
public:
    // No value.
    TDoubleNullable() = default;
    // The number, present.
    TDoubleNullable(double Flottant) : FValeur(Flottant) { }
    // A Boolean would silently become 1 or 0: see DepuisBooleen.
    TDoubleNullable(bool) = delete;

    // False: no value; True: a present 0.
    static TDoubleNullable DepuisBooleen(bool Booleen);
    // Trims characters up to U+0020 at the ends, removes every blank and
    // no-break space, takes "," and "." as the decimal point; an empty text
    // gives no value. Any other text that is no number raises EConvertError.
    static TDoubleNullable DepuisTexte(const QString& Chaine);

    // The number when present, else 0.
    explicit operator double() const { return FValeur.value_or(0.0); }
    double EnDouble() const { return FValeur.value_or(0.0); }

    // Raises Exception "Aucune Valeur" when absent.
    double Valeur() const;
    void SetValeur(double Valeur) { FValeur = Valeur; }
    bool ContientValeur() const { return FValeur.has_value(); }
    // Changing the flag resets the number to 0; the same flag changes nothing.
    void SetContientValeur(bool Valeur);

    // Empty when absent; else the general form with 15 significant digits
    // and the decimal comma, as the program shows numbers ("1234,5").
    QString EnTexte() const;
    // Empty when absent; else 15 significant digits with the decimal point
    // (the C "%.15g" form), as the DSN component reads it.
    QString EnTexteComposant() const;
    // The same presence, the number kept to 15 significant digits: the
    // precision an entered amount is held with.
    TDoubleNullable Arrondi15() const;

    friend TDoubleNullable operator+(const TDoubleNullable& A, const TDoubleNullable& B);
    friend TDoubleNullable operator-(const TDoubleNullable& A, const TDoubleNullable& B) { return A + (-B); }
    TDoubleNullable operator-() const;
    // Both absent, or both present with exactly equal numbers (0 equals -0,
    // a NaN equals nothing).
    friend bool operator==(const TDoubleNullable& A, const TDoubleNullable& B);

private:
    std::optional<double> FValeur;
};

// The number x kept to 15 significant digits (as "%.15g" writes it and a
// reader reads it back); NaN, infinities and the numbers whose rounding
// would exceed the largest Double unchanged.
double ArrondiA15Chiffres(double x);
