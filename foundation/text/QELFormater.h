#pragma once
// Display texts of the program's field formats, custom masks, dates for
// display and file names, and the program's rounding rules. The report
// engine, the payroll editions, the grids and the currency edit format their
// numbers here; payroll computations round here.

#include "foundation/runtime/SysUtils.h"

#include <QString>

// Field formats; the values are stored in report templates.
enum TQELTypeChamp
{
    atcAlphaNum = 0,
    atcNumerique = 1,
    atcMonnetaire = 2,
    atcPourcentage = 3,
    atcMonnetaireSansZeroEtCts = 4,
    atcMonnetaireSansZero = 5,
    atc4Decimales = 6,
    atcMonnetaireSansCts = 7,
    atcMonnetaireCpt = 8,
    atcMonnetaireSansZeroEtCtsCpt = 9,
    atcMonnetaireSansZeroCpt = 10,
    atcMonnetaireSansCtsCpt = 11,
    atcPersonnalise = 12,
    atcDate1 = 13,
    atcDate2 = 14,
    atc4DecimalesSansZeros = 15,
    atc3DecimalesSansZeros = 16,
    atc5Decimales = 17,
};

class QELFormater
{
public:
    QELFormater() = delete;

    // Settings of the whole program.
    static constexpr int DecimalesMonetaires = 2;
    static constexpr bool SeparateurMilliers = true;
    static constexpr bool NegatifsEntreParentheses = true;

    // Display text of a numeric text in the locale format ("value;mask" for
    // atcPersonnalise). Any failure raises EConvertError
    // "Paramètre incorrect dans le formatage de chaine !".
    static QString Chaine(const QString& Chn, TQELTypeChamp Fmt);
    // Chaine of the number written with 15 significant digits.
    static QString Nombre(double Nb, TQELTypeChamp Fmt);

    // Empty for a zero date; "dd/mm/yy" for atcDate1, "dd/mm/yyyy" for
    // atcDate2, "00/00/00" for any other format.
    static QString Date(TDateTime ADate, TQELTypeChamp Format);
    // The short date when the date is above 0, else an empty text.
    static QString Date(TDateTime ADate);
    static QString DatePourFichier(TDateTime DateJour);

    // "value;mask": a mask beginning with "@" is a date mask (see
    // EstFormatDatePerso) or a character mask where each "x" takes the next
    // character of the value. Raises EConvertError "Format de date
    // incorrect !" for a date that cannot be read.
    static QString ChainePersonnalisee(const QString& Chn);

    // Text of a zero value in each format.
    static QString Zero(TQELTypeChamp Fmt);
    static bool EstFormatDatePerso(const QString& FmtPerso);
    static bool EstFormatDate(TQELTypeChamp Fmt, const QString& FmtPerso);
    // The same format without cents.
    static TQELTypeChamp EstFormatMonnetaireSansCts(TQELTypeChamp Fmt);

    // Halves away from zero; a fraction within 1e-8 below a half counts as a
    // half. Raises ERangeError beyond the 64-bit range.
    static qint64 Arrondi(double C);
    // Rounds the fraction to Decimales places with Arrondi.
    static double ArrondiDecimal(double C, int Decimales);
    static Currency ArrondiMonnetaire(double C);
    // Integer part + 1 whenever there is a fraction beyond 1e-8 (so -2.5
    // gives -1).
    static qint64 ArrondiSuperieur(double X);
    // Halves toward zero: only a fraction above one half (by more than 1e-8,
    // after rounding it to 4 places) goes up.
    static qint64 ArrondiDefaut(double X);
    static void ConvertirDureeEnAnneeMois(double Duree, int& Annee, int& Mois);
};
