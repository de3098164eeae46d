#pragma once
// SQL literals in the program's own dialect (the Access/Jet dialect that the
// engines rewrite for each server). Every value that reaches a statement as
// text goes through here: texts are quoted, numbers and dates are parsed and
// written again, integers and Booleans are checked, so that no value can
// change what a statement does.

#include "foundation/runtime/FieldType.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>

// What does not depend on the dialect.
class QELValSQL
{
public:
    QELValSQL() = delete;

    // "VRAI" or "FAUX".
    static QString BooleenFrancais(bool Valeur);
    // The amount's text with a point for the decimal separator.
    static QString Monnaie(Currency Valeur);
    // The float's text with a point for the decimal separator, every digit
    // kept (see TexteFlottantExact).
    static QString Double(double Valeur);
    // FloatToStr's text when it reads back as the same double (15 significant
    // digits are enough for most values); else the shortest text that does,
    // up to 17 digits. The decimal separator is the format settings' one.
    static QString TexteFlottantExact(double Valeur);

    // The literal of a field value given as text, by field type:
    // - texts: between single quotes, inner ones doubled ('' when empty);
    //   memos lose one trailing null character first;
    // - integers: the text itself when it is an integer (surrounding blanks
    //   kept), "NULL" when blank; anything else raises EConvertError;
    // - Booleans: "FALSE" for "FAUX", an empty text or a whole number 0;
    //   "TRUE" for "VRAI" and any other whole number; another single word of
    //   letters comes back upper-cased; anything else raises EConvertError;
    // - float, currency, BCD: the number read and written again, "NULL" when
    //   blank;
    // - date, date-time: 'dd-mm-yyyy hh:mm:ss' with a date and a time,
    //   DATESERIAL(y,m,d) with a date only (30/12/1899 is no date),
    //   TIMESERIAL(h,n,s) with a time only, 0 with neither;
    // - every other type: between single quotes.
    static QString ValeurChamp(TFieldType Type, const QString& Valeur);
    // A text value holding the NUL character raises EConvertError: SQLite
    // ends a statement there while MariaDB stores it, so every engine refuses
    // it alike before anything is sent.
    static void VerifierTexte(const QString& Valeur);

protected:
    // An integer written with decimal digits only (sign and surrounding
    // blanks allowed) comes back as given; "NULL" when blank; anything else
    // raises EConvertError.
    static QString LitteralEntier(const QString& Valeur);
};

class QELValSQLJet : public QELValSQL
{
public:
    QELValSQLJet() = delete;

    // "TRUE" or "FALSE".
    static QString Booleen(bool Valeur);
    // True unless the text is empty, "0" or "Faux" (exact case).
    static QString Booleen(const QString& Valeur);
    // Between double quotes, inner double quotes doubled.
    static QString Texte(const QString& Valeur);
    // The float's shortest text with a point.
    static QString Reel(long double Valeur);
    static QString Reel(double Valeur) { return Reel(static_cast<long double>(Valeur)); }
    // Texts are read with the program's format settings (EConvertError when
    // they are no number, no date).
    static QString Reel(const QString& Valeur);
    // "DATESERIAL(y, m, d)".
    static QString LaDate(TDateTime Valeur);
    static QString LaDate(const QString& Valeur);
    // "TIMESERIAL(h, n, s)", milliseconds dropped; a date alone is midnight.
    static QString Heure(TDateTime Valeur);
    static QString Heure(const QString& Valeur);
    // LaDate + " + " + Heure.
    static QString DateHeure(TDateTime Valeur);
    static QString DateHeure(const QString& Valeur);

    // A value given as text, by field type: texts and memos through Texte,
    // Booleans through Booleen, floats through Reel, dates, times and
    // date-times through LaDate, Heure and DateHeure; integers checked
    // ("NULL" when blank, EConvertError when not an integer); currency and
    // BCD through Reel; any other type between double quotes.
    static QString Valeur(const QString& Valeur, TFieldType Type);
};
