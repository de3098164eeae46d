#pragma once
// Text helpers used throughout the program: cutting a text at a separator,
// tolerant number parsing, replacements outside quoted literals, key filters
// for code fields, truncation for display, accent folding, OEM and UTF-8
// repairs. Positions are 1-based unless stated; upper-casing changes a-z only.

#include "foundation/runtime/SysUtils.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QELChaine
{
public:
    QELChaine() = delete;

    // Cuts the first element (the last one when Inverse) off Chaine and
    // returns it; Chaine keeps the rest. Without the separator the whole text
    // is returned and Chaine is emptied.
    static QString ExtraireEltSyntaxical(QString& Chaine, QChar Separateur, bool Inverse = false);
    static QString ExtraireEltSyntaxical(QString& Chaine, const QString& Separateur, bool Inverse = false);

    // An empty text gives 0. A failed conversion gives 0, or raises the
    // conversion error when RenvoyerException.
    static int ConvertirEnEntier(const QString& Chaine, bool RenvoyerException = false);
    static int ConvertirEnEntierIgnorerEspace(const QString& Chaine, bool RenvoyerException = false);
    // Read as a 64-bit integer, then required to fit in 32 bits (ERangeError).
    static int ConvertirEnEntier64(const QString& Chaine, bool RenvoyerException = false);
    static int ConvertirEnEntier64IgnorerEspace(const QString& Chaine, bool RenvoyerException = false);

    // Empty gives 0.0. The French format: decimal comma, no thousands
    // separator. A failure gives 0.0, or raises when RenvoyerException.
    static double ConvertirEnDouble(const QString& Chaine, bool RenvoyerException = false);
    // Blanks and no-break spaces dropped, '.' and ',' both taken as the
    // decimal separator.
    static double ConvertirEnDoubleIgnorerEspace(const QString& Chaine, bool RenvoyerException = false);
    // A blank text gives 0; '.' taken as the decimal separator, blanks and
    // thousands separators dropped. Raises EConvertError on a bad text.
    static Currency ConvertirChaineEnCurr(const QString& Chaine);
    // Length byte + ANSI bytes, for fixed 255-byte text fields; a longer
    // text raises EQELException.
    static QByteArray ConvertirEnShortString(const QString& Chaine);

    static int CompterOccurences(const QString& Chaine, const QString& SousChaine);
    static bool PossedeOccurence(const QString& Chaine, const QString& SousChaine);
    static int PosIgnoreCase(const QString& SousChaine, const QString& Chaine);
    // Blanks only; no-break spaces stay.
    static QString SupprimerEspaces(const QString& Chaine);
    // Blanks and no-break spaces.
    static QString RetirerEspaces(const QString& S);
    static bool EstAlphaNumerique(const QString& S, bool Espace = false);
    // 0-based position of the last occurrence of any of the texts, -1 when none.
    static int LastIndexOfAny(const QString& S, const QStringList& AChercher);

    // Each text of Liste in turn replaced by NouvelleValeur (StringReplace).
    static QString Remplacer(const QString& Chaine, const QStringList& Liste, const QString& NouvelleValeur,
                             TReplaceFlags Flags = rfReplaceAll);
    // Replaces, ignoring case, only outside the literals quoted with double
    // quotes or apostrophes.
    static QString RemplacerHorsChaines(const QString& Chaine, const QString& AncienneValeur,
                                        const QString& NouvelleValeur);
    static QString RemplacerHorsChaines(const QString& Chaine, const QStringList& Liste, const QString& NouvelleValeur);

    // Key filter of code fields: a-z become capitals; digits, capitals, '_'
    // and backspace pass; '#' and the wildcards * - ? [ ] only on request;
    // anything else becomes the null character.
    static void CaracteresCodeAutorise(QChar& Key, bool AutoriserDiese = false, bool AutoriserMeta = false);

    // At most TailleMax characters, "..." marking a cut.
    static QString Tronquer(const QString& S, int TailleMax, bool DernierMotEntier = false);

    static bool EstUnEntier(const QString& Chaine);
    static bool EstUnEntierFlottant(const QString& Chaine);

    // Code -1 gives an empty text; else zero-padded to NbDigits digits.
    static QString ConvertirCodeNumSurNDigits(int Code, int NbDigits);
    // Raises EQELException when the text is not an integer.
    static QString ConvertirCodeNumSurNDigits(const QString& Code, int NbDigits);
    static QString ConvertirCodeNumSur2Digits(int Code);
    static QString ConvertirCodeNumSur2Digits(const QString& Code);

    // Accented Latin letters folded to their plain letters (Æ to AE, Œ to OE...).
    static QString ConvertirCaracteresEtendus(const QString& Chaine);
    // Lower-case accented vowels lose their accent, then a-z are upper-cased.
    static QString ConvertirEnMajuscule(const QString& ChaineEntree);

    // The text in the OEM code page, each OEM byte shown as the ANSI
    // character of the same byte (what a DOS file holds, read as ANSI); the
    // euro sign, which the OEM page lacks, is kept.
    static QString ConvertirEnOEM(const QString& Src);
    // Every line repaired from OEM with QELOEM::ConvertirEnChar.
    static void ConvertirListeOEMEnChar(QStringList& ListeOEM);
    // A UTF-8 text that was read as ANSI, repaired: a leading byte-order mark
    // is dropped; an invalid UTF-8 sequence gives an empty text.
    static QString ConvertirUTF8EnString(const QString& Ligne);

    // Begins with {" or [{", or is an empty object or array.
    static bool EstDebutJSON(const QString& Chaine);
    // Exactly {} or [].
    static bool EstJSONVide(const QString& Chaine);
    // The value at a path as text, or an empty text when the path leads
    // nowhere or to an object, an array or null. The path is a chain of
    // member names separated by '.', each optionally followed by array
    // indexes in brackets: "salarie.contrats[0].debut". A name holding a '.'
    // or a '[' is written between quotes in brackets: "['a.b'].c".
    // Strings give their text, numbers their shortest exact decimal form
    // with a '.', Booleans "true" or "false".
    static QString RecupererValeurJSON(const QString& CleChercher, const QJsonObject& JsonObjectAChercher);
    static QString RecupererValeurJSON(const QString& CleChercher, const QJsonDocument& JsonAChercher);
};
