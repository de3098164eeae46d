/*
 * Collects text helpers: splitting, conversion to numbers and amounts, replacement, truncation,
 * accents, encodings and value lookup in JSON. Most are independent and keep no state between
 * calls. Conversions to numbers first strip separators where the method allows it, then go through
 * the runtime's parsers, with a flag choosing between an exception and 0. JSON lookup moves a
 * value along a path step by step, then turns what it reached into text. Number texts follow the
 * separators in FormatSettings().
 */
#include "foundation/text/QELChaine.h"

#include "foundation/runtime/CodePage.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/QELType.h"
#include "foundation/text/QELWPChaine.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace {

// Prefix of the method name given to the exceptions raised here.
const QString NomClasse = QStringLiteral("QELChaine");
constexpr QChar Blanc = u' ';
constexpr QChar EspaceInsecable = QChar(0x00A0);

// Trim, then every blank and no-break space out: numbers typed with
// thousands separators read as plain digits.
QString SansAucunEspace(const QString& Chaine)
{
    QString r = Trim(Chaine);
    r.remove(Blanc);
    r.remove(EspaceInsecable);
    return r;
}

} // namespace

QString QELChaine::ExtraireEltSyntaxical(QString& Chaine, QChar Separateur, bool Inverse)
{
    return ExtraireEltSyntaxical(Chaine, QString(Separateur), Inverse);
}

// Cuts one element off Chaine and shortens Chaine in place, separator included: "a;b;c" gives "a"
// and leaves "b;c", or with Inverse gives "c" and leaves "a;b". A caller that loops until Chaine
// is empty gets no element after a trailing separator: "a;" yields only "a".
QString QELChaine::ExtraireEltSyntaxical(QString& Chaine, const QString& Separateur, bool Inverse)
{
    if (Chaine.isEmpty())
        return QString();
    // An empty separator counts as not found. Searching for it would match at once and remove
    // nothing, so a loop on Chaine would not end.
    const qsizetype p = Separateur.isEmpty() ? -1
        : Inverse                            ? Chaine.lastIndexOf(Separateur, -1, Qt::CaseSensitive)
                                             : Chaine.indexOf(Separateur, 0, Qt::CaseSensitive);
    if (p < 0) {
        // Without a separator the whole text is the last element; the swap hands it over and
        // leaves Chaine empty.
        QString tout;
        tout.swap(Chaine);
        return tout;
    }
    if (Inverse) {
        // Copied before the cut, which removes these characters from Chaine.
        const QString element = Chaine.mid(p + Separateur.size());
        Chaine.truncate(p);
        return element;
    }
    const QString element = Chaine.left(p);
    Chaine.remove(0, p + Separateur.size());
    return element;
}

// An empty text is 0 even when exceptions are asked for; a text of blanks is not empty and goes to
// the parser.
int QELChaine::ConvertirEnEntier(const QString& Chaine, bool RenvoyerException)
{
    if (Chaine.isEmpty())
        return 0;
    int v = 0;
    if (TryStrToInt(Chaine, v))
        return v;
    if (RenvoyerException)
        return StrToInt(Chaine); // raises the platform's conversion error
    return 0;
}

int QELChaine::ConvertirEnEntierIgnorerEspace(const QString& Chaine, bool RenvoyerException)
{
    return ConvertirEnEntier(SansAucunEspace(Chaine), RenvoyerException);
}

// Parses on 64 bits, then checks the 32-bit range, so a number that is too large is told apart
// from a text that is no number: "3000000000" raises ERangeError, "3x" the conversion error.
// Without the flag both give 0.
int QELChaine::ConvertirEnEntier64(const QString& Chaine, bool RenvoyerException)
{
    if (Chaine.isEmpty())
        return 0;
    qint64 v = 0;
    if (!TryStrToInt64(Chaine, v)) {
        // Called for its exception alone; the parse has just failed on the same text.
        if (RenvoyerException)
            StrToInt64(Chaine);
        return 0;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        if (RenvoyerException)
            throw ERangeError(
                QStringLiteral("Erreur de vérification d'étendue : %1 dépasse les entiers 32 bits").arg(v));
        return 0;
    }
    return static_cast<int>(v);
}

int QELChaine::ConvertirEnEntier64IgnorerEspace(const QString& Chaine, bool RenvoyerException)
{
    return ConvertirEnEntier64(SansAucunEspace(Chaine), RenvoyerException);
}

double QELChaine::ConvertirEnDouble(const QString& Chaine, bool RenvoyerException)
{
    if (Chaine.isEmpty())
        return 0.0;
    double v = 0.0;
    if (TryStrToFloat(Chaine, v, FormatSettings()))
        return v;
    if (RenvoyerException)
        return StrToFloat(Chaine, FormatSettings()); // raises the platform's conversion error
    return 0.0;
}

double QELChaine::ConvertirEnDoubleIgnorerEspace(const QString& Chaine, bool RenvoyerException)
{
    // A point and a comma both become the decimal separator, so "1 234.5" and "1 234,5" read the
    // same. A text with both, such as "1.234,5", ends up with two separators and does not convert.
    const QString separateur(FormatSettings().DecimalSeparator);
    QString texte = SansAucunEspace(Chaine);
    texte.replace(u'.', separateur);
    texte.replace(u',', separateur);
    return ConvertirEnDouble(texte, RenvoyerException);
}

Currency QELChaine::ConvertirChaineEnCurr(const QString& Chaine)
{
    // Blank texts are worth 0; for other texts there is no flag, and failures are left to
    // StrToCurr().
    if (Trim(Chaine).isEmpty())
        return Currency::FromInt(0);
    const TFormatSettings& reglages = FormatSettings();
    QString texte = Chaine;
    // Must come before the thousands separator is removed. If that separator is a point, "1.5" has
    // already become "1,5" here; the other way round it would read as 15.
    if (reglages.DecimalSeparator != u'.')
        texte.replace(u'.', reglages.DecimalSeparator);
    texte.remove(Blanc);
    // The setting may be a null character, meaning that there is no separator to remove.
    if (!reglages.ThousandSeparator.isNull())
        texte.remove(reglages.ThousandSeparator);
    // French amounts typed or pasted with the typographic thousands
    // separators (no-break and narrow no-break spaces) read the same.
    texte.remove(EspaceInsecable);
    texte.remove(QChar(0x202F));
    return StrToCurr(texte);
}

QByteArray QELChaine::ConvertirEnShortString(const QString& Chaine)
{
    // Turns the lower layer's exception for text length into EQELException with this method's
    // name, keeping the message.
    try {
        return TQELWPChaine::ConvertirEnShortString(Chaine);
    } catch (const EQELWPTailleChaineException& e) {
        throw EQELException(NomClasse + QStringLiteral(".ConvertirEnShortString()"), e.Message(), 0);
    }
}

int QELChaine::CompterOccurences(const QString& Chaine, const QString& SousChaine)
{
    // An empty text matches at any position and moves the search forward by 0, so the loop below
    // would not end.
    if (SousChaine.isEmpty())
        return 0;
    int n = 0;
    // Resumes after the whole match, so matches do not overlap: "aa" occurs twice in "aaaa".
    for (qsizetype p = Chaine.indexOf(SousChaine, 0, Qt::CaseSensitive); p >= 0;
         p = Chaine.indexOf(SousChaine, p + SousChaine.size(), Qt::CaseSensitive))
        ++n;
    return n;
}

bool QELChaine::PossedeOccurence(const QString& Chaine, const QString& SousChaine)
{
    return CompterOccurences(Chaine, SousChaine) > 0;
}

// The text sought comes first, the reverse of CompterOccurences(). Upper-casing both sides is what
// makes the search ignore case.
int QELChaine::PosIgnoreCase(const QString& SousChaine, const QString& Chaine)
{
    return Pos(UpperCase(SousChaine), UpperCase(Chaine));
}

// Removes plain blanks only; no-break spaces stay, unlike in RetirerEspaces().
QString QELChaine::SupprimerEspaces(const QString& Chaine)
{
    QString r = Chaine;
    return r.remove(Blanc);
}

QString QELChaine::RetirerEspaces(const QString& S)
{
    return Remplacer(S, {QString(Blanc), QString(EspaceInsecable)}, QString(), rfReplaceAll);
}

// Accepts unaccented Latin letters and digits; accented letters are refused. An empty text gives
// true.
bool QELChaine::EstAlphaNumerique(const QString& S, bool Espace)
{
    for (const QChar c : UpperCase(S)) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (Espace && u == u' ');
        if (!ok)
            return false;
    }
    return true;
}

// Gives the 0-based start of the match that begins furthest to the right, or -1 when nothing is
// found.
int QELChaine::LastIndexOfAny(const QString& S, const QStringList& AChercher)
{
    qsizetype dernier = -1;
    for (const QString& texte : AChercher) {
        // An empty text would match at the very end and hide the real matches.
        if (texte.isEmpty())
            continue;
        dernier = std::max(dernier, S.lastIndexOf(texte, -1, Qt::CaseSensitive));
    }
    return static_cast<int>(dernier);
}

// The entries are applied one after the other, so a later one also acts on text that an earlier
// one inserted. Their order in Liste can change the result.
QString QELChaine::Remplacer(const QString& Chaine, const QStringList& Liste, const QString& NouvelleValeur,
                             TReplaceFlags Flags)
{
    QString r = Chaine;
    for (const QString& ancien : Liste)
        r = StringReplace(r, ancien, NouvelleValeur, Flags);
    return r;
}

// Replaces, ignoring case, only outside texts between single or double quotes. With "a" replaced
// by "bb", a 'a' a becomes bb 'a' bb. Segments outside quotes are replaced as a whole when a quote
// or the end of the text closes them. After an opening quote without its match, the rest stays as
// it is.
QString QELChaine::RemplacerHorsChaines(const QString& Chaine, const QString& AncienneValeur,
                                        const QString& NouvelleValeur)
{
    if (AncienneValeur.isEmpty() || !Chaine.contains(AncienneValeur, Qt::CaseInsensitive))
        return Chaine;
    QString texte = Chaine;
    bool dehors = true;
    qsizetype debut = 0;    // 0-based start of the segment outside literals
    qsizetype longueur = 0; // its length so far
    QChar quote;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (dehors) {
            const bool estQuote = c == u'"' || c == u'\'';
            const bool dernier = i == texte.size() - 1;
            if (!estQuote && !dernier) {
                ++longueur;
                continue;
            }
            // The last character has no quote after it to close the segment, so it is counted in
            // here.
            if (dernier)
                ++longueur;
            dehors = false;
            // Only the same character ends the literal, so an apostrophe inside double quotes does
            // not.
            quote = c;
            const QString segment =
                StringReplace(texte.mid(debut, longueur), AncienneValeur, NouvelleValeur, rfReplaceAll | rfIgnoreCase);
            // The scan resumes after the replaced segment, so quotes brought in by NouvelleValeur
            // are not taken for delimiters in this pass.
            texte.replace(debut, longueur, segment);
            // Back on the quote, which the replacement may have moved.
            i = debut + segment.size();
        } else if (c == quote) {
            // A doubled quote inside a literal closes it and opens it again at once, with an empty
            // segment in between, so its contents stay protected.
            dehors = true;
            longueur = 0;
            debut = i + 1;
        }
    }
    return texte;
}

QString QELChaine::RemplacerHorsChaines(const QString& Chaine, const QStringList& Liste, const QString& NouvelleValeur)
{
    QString r = Chaine;
    // Each pass looks for the literals again, so quotes inserted by one replacement count as
    // delimiters in the next.
    for (const QString& ancien : Liste)
        r = RemplacerHorsChaines(r, ancien, NouvelleValeur);
    return r;
}

// Filters a typed key in place: a small letter becomes a capital, and a refused key becomes the
// null character.
void QELChaine::CaracteresCodeAutorise(QChar& Key, bool AutoriserDiese, bool AutoriserMeta)
{
    char16_t k = Key.unicode();
    if (k >= u'a' && k <= u'z')
        k = static_cast<char16_t>(k - 32);
    // 0x0008 is backspace; refusing it would keep the user from erasing.
    const bool passe = k == 0x0008 || (k >= u'0' && k <= u'9') || (k >= u'A' && k <= u'Z') || k == u'_'
        || (AutoriserDiese && k == u'#')
        || (AutoriserMeta && (k == u'*' || k == u'-' || k == u'?' || k == u'[' || k == u']'));
    Key = passe ? QChar(k) : QChar(0);
}

// The result is at most TailleMax characters long, marker included. "Bonjour tout le monde" on 12
// keeps 9 characters and gives "Bonjour t...", or "Bonjour..." when the last word must be whole.
QString QELChaine::Tronquer(const QString& S, int TailleMax, bool DernierMotEntier)
{
    const QString points = QStringLiteral("...");
    if (S.size() <= TailleMax)
        return S;
    // Too small a width for the marker itself: as much of it as fits.
    if (TailleMax < points.size())
        return points.left(std::max(TailleMax, 0));
    QString garde = S.left(TailleMax - points.size());
    if (DernierMotEntier) {
        const int q = LastIndexOfAny(garde, {QStringLiteral(" "), QStringLiteral("\r\n"), QStringLiteral("\v")});
        // With no blank, or one at the very start, the cut stays inside the word; otherwise only
        // the marker would be left.
        if (q > 0)
            garde.truncate(q);
    }
    return garde + points;
}

// Plain blanks are ignored anywhere, and the test covers 64 bits: a text accepted here can still
// be too large for ConvertirEnEntier().
bool QELChaine::EstUnEntier(const QString& Chaine)
{
    qint64 v = 0;
    return TryStrToInt64(SupprimerEspaces(Chaine), v);
}

bool QELChaine::EstUnEntierFlottant(const QString& Chaine)
{
    double v = 0.0;
    return TryStrToFloat(SupprimerEspaces(Chaine), v, FormatSettings());
}

// -1 stands for no code and gives an empty text. The width applies to the digits without the sign:
// -5 on 3 gives "-005". A longer number is not cut: 1234 on 2 stays "1234".
QString QELChaine::ConvertirCodeNumSurNDigits(int Code, int NbDigits)
{
    if (Code == -1)
        return QString();
    // Widened first, because the absolute value of the smallest int does not fit in an int.
    const QString chiffres = QString::number(qAbs(static_cast<qint64>(Code)));
    const QString signe = Code < 0 ? QStringLiteral("-") : QString();
    return signe + chiffres.rightJustified(NbDigits, u'0');
}

QString QELChaine::ConvertirCodeNumSurNDigits(const QString& Code, int NbDigits)
{
    // The text is read as a number before padding, so zeros already in front do not count: "007"
    // on 2 gives "07". The text "-1" gives an empty result, like the number.
    int v = 0;
    if (!TryStrToInt(Code, v))
        throw EQELException(NomClasse + QStringLiteral(".ConvertirCodeNumSurNDigits()"),
                            QStringLiteral("Le code donné \"") + Code
                                + QStringLiteral("\" doit être de type numérique pour être traité"));
    return ConvertirCodeNumSurNDigits(v, NbDigits);
}

QString QELChaine::ConvertirCodeNumSur2Digits(int Code)
{
    return ConvertirCodeNumSurNDigits(Code, 2);
}

QString QELChaine::ConvertirCodeNumSur2Digits(const QString& Code)
{
    return ConvertirCodeNumSurNDigits(Code, 2);
}

namespace {

// The plain form of one accented letter, or a null text when it has none.
const char* LettreSansAccent(char16_t c)
{
    if (c >= 0x00C0 && c <= 0x00C5)
        return "A";
    if (c >= 0x00C8 && c <= 0x00CB)
        return "E";
    if (c >= 0x00CC && c <= 0x00CF)
        return "I";
    // 0x00D7 is the multiplication sign, so the range stops before it and 0x00D8 is tested apart;
    // 0x00F7, the division sign, is left out of the small letters in the same way.
    if ((c >= 0x00D2 && c <= 0x00D6) || c == 0x00D8)
        return "O";
    if (c >= 0x00D9 && c <= 0x00DC)
        return "U";
    if (c >= 0x00E0 && c <= 0x00E5)
        return "a";
    if (c >= 0x00E8 && c <= 0x00EB)
        return "e";
    if (c >= 0x00EC && c <= 0x00EF)
        return "i";
    if ((c >= 0x00F2 && c <= 0x00F6) || c == 0x00F8)
        return "o";
    if (c >= 0x00F9 && c <= 0x00FC)
        return "u";
    // Ligatures need two letters, which is why the function returns a text and not one character.
    switch (c) {
    case 0x00C6: return "AE";
    case 0x00C7: return "C";
    case 0x00D0: return "D";
    case 0x00D1: return "N";
    case 0x00DD:
    case 0x0178: return "Y";
    case 0x00E6: return "ae";
    case 0x00E7: return "c";
    case 0x00F1: return "n";
    case 0x00FD:
    case 0x00FF: return "y";
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x0160: return "S";
    case 0x0161: return "s";
    default: return nullptr;
    }
}

} // namespace

QString QELChaine::ConvertirCaracteresEtendus(const QString& Chaine)
{
    QString r;
    // Only a first estimate: each ligature adds a character, and the text then grows by itself.
    r.reserve(Chaine.size());
    for (const QChar c : Chaine) {
        if (const char* plain = LettreSansAccent(c.unicode()))
            r += QLatin1StringView(plain);
        else
            r += c;
    }
    return r;
}

// Drops the accents of the small vowels listed, then leaves the rest to UpperCase(). Capitals that
// already carry an accent, and letters such as ç, are not changed by the switch.
QString QELChaine::ConvertirEnMajuscule(const QString& ChaineEntree)
{
    QString r = ChaineEntree;
    for (QChar& c : r) {
        switch (c.unicode()) {
        case u'à':
        case u'â':
        case u'ä': c = u'A'; break;
        case u'é':
        case u'è':
        case u'ê':
        case u'ë': c = u'E'; break;
        case u'î':
        case u'ï': c = u'I'; break;
        case u'ô':
        case u'ö': c = u'O'; break;
        case u'ù':
        case u'û':
        case u'ü': c = u'U'; break;
        default: break;
        }
    }
    return UpperCase(r);
}

QString QELChaine::ConvertirEnOEM(const QString& Src)
{
    constexpr char32_t euro = 0x20AC;
    // Taken as code points, so that a character made of two UTF-16 units counts once and the
    // indexes match the OEM bytes.
    const QList<uint> caracteres = Src.toUcs4();
    // One OEM byte per character, so the positions of the euro signs hold.
    QString r = AnsiDecoder(OemEncoder(Src));
    // Puts the euro signs back at their positions, over whatever the OEM conversion left there.
    for (qsizetype i = 0; i < caracteres.size(); ++i)
        if (caracteres.at(i) == euro)
            r[i] = QChar(char16_t(euro));
    return r;
}

void QELChaine::ConvertirListeOEMEnChar(QStringList& ListeOEM)
{
    // Line by line, so that a null character inside one line does not cut
    // off the lines after it.
    for (QString& ligne : ListeOEM)
        ligne = QELOEM::ConvertirTexteEnChar(ligne);
}

QString QELChaine::ConvertirUTF8EnString(const QString& Ligne)
{
    // The three bytes of a UTF-8 byte order mark, as they look when read as ANSI characters.
    static const QString marqueUtf8 = QStringLiteral("\u00EF\u00BB\u00BF");
    const QString reste = Ligne.startsWith(marqueUtf8) ? Ligne.mid(marqueUtf8.size()) : Ligne;
    // The flag keeps the decoder from dropping a mark by itself; only the one removed above goes.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // Each character is turned back into the ANSI byte it came from, and the bytes are then
    // decoded as UTF-8: "Ã©" is C3 A9 and becomes "é".
    const QString texte = decodeur.decode(AnsiEncoder(reste));
    // Invalid UTF-8 gives a null text, which a caller cannot tell from an empty line by its
    // contents.
    if (decodeur.hasError())
        return QString();
    return texte;
}

// Looks at the first characters only, so true does not mean valid JSON. Blanks are not skipped: a
// text starting with a brace, a blank and a quote is refused.
bool QELChaine::EstDebutJSON(const QString& Chaine)
{
    return Chaine.startsWith(QStringLiteral("{\"")) || Chaine.startsWith(QStringLiteral("[{\"")) || EstJSONVide(Chaine);
}

bool QELChaine::EstJSONVide(const QString& Chaine)
{
    return Chaine == u"{}" || Chaine == u"[]";
}

namespace {

// Replaces Valeur by its member Nom. On a missing member Valeur is left undefined, so it must not
// be used after false. A member holding null counts as found.
bool SuivreMembre(QJsonValue& Valeur, const QString& Nom)
{
    if (Nom.isEmpty() || !Valeur.isObject())
        return false;
    Valeur = Valeur.toObject().value(Nom);
    return !Valeur.isUndefined();
}

// Walks Chemin from Valeur; false when it leads nowhere.
bool SuivreChemin(QJsonValue& Valeur, const QString& Chemin)
{
    // A path is made of names separated by points, with indexes from 0 in brackets, as in
    // "lignes[0].montant". A name that itself contains a point goes in quotes inside brackets, as
    // in "['a.b'].c". An empty path leads to the starting value.
    const qsizetype n = Chemin.size();
    qsizetype i = 0;
    for (;;) {
        // Skipped when the path opens with a bracket, which is how an array at the root is
        // entered.
        if (i < n && Chemin.at(i) != u'[') {
            qsizetype f = i;
            while (f < n && Chemin.at(f) != u'.' && Chemin.at(f) != u'[')
                ++f;
            if (!SuivreMembre(Valeur, Chemin.mid(i, f - i)))
                return false;
            i = f;
        }
        // A loop, because brackets can follow each other, as in "a[0][1]".
        while (i < n && Chemin.at(i) == u'[') {
            ++i;
            if (i < n && (Chemin.at(i) == u'\'' || Chemin.at(i) == u'"')) {
                const QChar quote = Chemin.at(i++);
                const qsizetype f = Chemin.indexOf(quote, i);
                // The closing quote must be followed directly by the closing bracket.
                if (f < 0 || f + 1 >= n || Chemin.at(f + 1) != u']' || !SuivreMembre(Valeur, Chemin.mid(i, f - i)))
                    return false;
                // Steps over both the quote and the bracket.
                i = f + 2;
                continue;
            }
            const qsizetype f = Chemin.indexOf(u']', i);
            bool ok = false;
            // A missing bracket leaves ok false, and so does a text that is not an integer; both
            // end the walk below.
            const int index = f < 0 ? -1 : Chemin.mid(i, f - i).toInt(&ok);
            if (!ok || index < 0 || !Valeur.isArray())
                return false;
            const QJsonArray tableau = Valeur.toArray();
            if (index >= tableau.size())
                return false;
            Valeur = tableau.at(index);
            i = f + 1;
        }
        if (i == n)
            return true;
        // Only a point with something after it may follow a step, so "a." and "a[0]b" lead
        // nowhere.
        if (Chemin.at(i) != u'.' || i + 1 == n)
            return false;
        ++i;
    }
}

QString JsonEnTexte(const QJsonValue& Valeur)
{
    // Only strings, booleans and numbers have a text; null, objects and arrays fall to the default
    // and give an empty one.
    switch (Valeur.type()) {
    case QJsonValue::String: return Valeur.toString();
    case QJsonValue::Bool: return Valeur.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = Valeur.toDouble();
        // Integers up to 2^53 are exact in a double: no exponent for them.
        if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            return QString::number(static_cast<qint64>(d));
        // The shortest digits that read back as the same number, with a point whatever
        // FormatSettings() says.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default: return QString();
    }
}

} // namespace

// An empty result can mean a path that leads nowhere, an empty string, a null, or an object or
// array; the caller cannot tell them apart.
QString QELChaine::RecupererValeurJSON(const QString& CleChercher, const QJsonObject& JsonObjectAChercher)
{
    QJsonValue valeur(JsonObjectAChercher);
    return SuivreChemin(valeur, CleChercher) ? JsonEnTexte(valeur) : QString();
}

QString QELChaine::RecupererValeurJSON(const QString& CleChercher, const QJsonDocument& JsonAChercher)
{
    // Keeps an array at the root as an array, so that a path such as "[0].nom" works on it.
    QJsonValue valeur =
        JsonAChercher.isArray() ? QJsonValue(JsonAChercher.array()) : QJsonValue(JsonAChercher.object());
    return SuivreChemin(valeur, CleChercher) ? JsonEnTexte(valeur) : QString();
}
