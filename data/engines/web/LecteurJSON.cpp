/*
 * Reads JSON in one forward pass for the texts it can handle itself, and hands the whole text to
 * QJsonDocument::fromJson as soon as that pass gives up. The reading methods share one cursor, p,
 * which they move forward and do not rewind: LireDocument starts the descent, LireValeur picks a
 * method from the first character, and containers come back to LireValeur for their elements. A
 * false goes straight up through the callers, so a half-built value is dropped and no error is
 * worded here. The caller's document is assigned once the last byte has been accepted.
 */
#include "data/engines/web/LecteurJSON.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <charconv>

namespace QELJSON {

namespace {

// Deeper texts are Qt's reader's, with its own limit.
constexpr int ProfondeurMax = 64;

// Reads plain ASCII JSON. Every function returns false as soon as the text
// holds anything it leaves to Qt's reader; the result is then dropped.
class TLecteur
{
public:
    // The text is not copied, so it must outlive the reader. Fin is one past the last byte; an
    // empty text starts with p == fin and is declined.
    TLecteur(const char* Debut, const char* Fin) : p(Debut), fin(Fin) { }

    bool LireDocument(QJsonDocument& Document)
    {
        Blancs();
        QJsonValue v;
        if (p == fin || (*p != '{' && *p != '[') || !LireValeur(v, 0))
            return false;
        Blancs();
        // Anything but blanks after the root declines the text: "[1] x" stops here with p on the
        // x.
        if (p != fin)
            return false;
        Document = v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray());
        return true;
    }

private:
    void Blancs()
    {
        while (p != fin && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool Litteral(const char* Mot, qsizetype Longueur)
    {
        // The length test must come first, or the comparison would read past fin: with "tru" left,
        // 3 < 4 ends it.
        if (fin - p < Longueur || QByteArrayView(p, Longueur) != QByteArrayView(Mot, Longueur))
            return false;
        p += Longueur;
        return true;
    }

    bool LireValeur(QJsonValue& Valeur, int Profondeur)
    {
        if (p == fin)
            return false;
        switch (*p) {
        // The root is read with Profondeur 0, so the 64th nested container is entered with 63 and
        // the 65th, with 64, is declined. This also bounds the recursion on the stack.
        case '{': return Profondeur < ProfondeurMax && LireObjet(Valeur, Profondeur + 1);
        case '[': return Profondeur < ProfondeurMax && LireTableau(Valeur, Profondeur + 1);
        case '"': {
            QString s;
            if (!LireChaine(s))
                return false;
            Valeur = QJsonValue(s);
            return true;
        }
        case 't': Valeur = QJsonValue(true); return Litteral("true", 4);
        case 'f': Valeur = QJsonValue(false); return Litteral("false", 5);
        case 'n': Valeur = QJsonValue(QJsonValue::Null); return Litteral("null", 4);
        default: return LireNombre(Valeur);
        }
    }

    // A container's elements up to its closing character, each read by Lire.
    template <typename Conteneur, typename LireElement>
    bool LireConteneur(char Fermeture, QJsonValue& Valeur, LireElement&& Lire)
    {
        ++p;
        Conteneur conteneur;
        Blancs();
        // An empty container is settled before the loop, because the loop demands an element at
        // each turn. That is also why "[1,]" is declined: after the comma, LireValeur meets the
        // bracket and finds no number there.
        bool fini = p != fin && *p == Fermeture;
        if (fini)
            ++p;
        while (!fini) {
            Blancs();
            if (!Lire(conteneur) || !Suite(Fermeture, fini))
                return false;
        }
        Valeur = conteneur;
        return true;
    }

    // After an element: the closing character ends the container (Fini), a
    // comma goes on to the next element.
    bool Suite(char Fermeture, bool& Fini)
    {
        Blancs();
        if (p == fin || (*p != Fermeture && *p != ','))
            return false;
        // The character is consumed whether it closes the container or is a comma, so the next
        // read starts just after it.
        Fini = *p++ == Fermeture;
        return true;
    }

    bool LireObjet(QJsonValue& Valeur, int Profondeur)
    {
        return LireConteneur<QJsonObject>('}', Valeur, [&](QJsonObject& Objet) {
            QString nom;
            QJsonValue v;
            // LireChaine steps over the first character without looking at it, so the quote has to
            // be checked here.
            if (p == fin || *p != '"' || !LireChaine(nom))
                return false;
            Blancs();
            if (p == fin || *p != ':')
                return false;
            ++p;
            Blancs();
            // Two members of one name: Qt keeps one, left to it.
            if (!LireValeur(v, Profondeur) || Objet.contains(nom))
                return false;
            Objet.insert(nom, v);
            return true;
        });
    }

    bool LireTableau(QJsonValue& Valeur, int Profondeur)
    {
        return LireConteneur<QJsonArray>(']', Valeur, [&](QJsonArray& Tableau) {
            QJsonValue v;
            if (!LireValeur(v, Profondeur))
                return false;
            Tableau.append(v);
            return true;
        });
    }

    static int ValeurHex(char C)
    {
        if (C >= '0' && C <= '9')
            return C - '0';
        if (C >= 'a' && C <= 'f')
            return C - 'a' + 10;
        if (C >= 'A' && C <= 'F')
            return C - 'A' + 10;
        return -1;
    }

    // p on the opening quote.
    bool LireChaine(QString& Texte)
    {
        const char* const debut = ++p;
        // The closing quote first: a string without escapes is one copy.
        bool echappements = false;
        for (;;) {
            if (p == fin)
                return false;
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c > 0x7f)
                return false;
            if (c == '"')
                break;
            // The byte after a backslash is skipped unread, so an escaped quote does not end the
            // string. Whether the escape is a known one is decided in the second pass below.
            if (c == '\\') {
                echappements = true;
                if (++p == fin)
                    return false;
            }
            ++p;
        }
        const char* const finChaine = p++;
        if (!echappements) {
            Texte = QString::fromLatin1(debut, finChaine - debut);
            return true;
        }
        // Escapes only shorten the text.
        Texte.resize(finChaine - debut);
        // The decoded text is written straight into the string's own buffer, sized for the raw
        // length. For a\nb the raw text is 4 bytes and 3 units are written; the last resize then
        // cuts the string to 3.
        char16_t* sortie = reinterpret_cast<char16_t*>(Texte.data());
        for (const char* c = debut; c != finChaine; ++c) {
            if (*c != '\\') {
                *sortie++ = static_cast<char16_t>(*c);
                continue;
            }
            switch (*++c) {
            case '"': *sortie++ = u'"'; break;
            case '\\': *sortie++ = u'\\'; break;
            case '/': *sortie++ = u'/'; break;
            case 'b': *sortie++ = 0x8; break;
            case 'f': *sortie++ = 0xc; break;
            case 'n': *sortie++ = 0xa; break;
            case 'r': *sortie++ = 0xd; break;
            case 't': *sortie++ = 0x9; break;
            case 'u': {
                if (finChaine - c < 5)
                    return false;
                int code = 0;
                for (int i = 1; i <= 4; ++i) {
                    const int chiffre = ValeurHex(c[i]);
                    if (chiffre < 0)
                        return false;
                    // For 0041 the code goes 0, 0, 4, then 4 * 16 + 1 = 65, the letter A.
                    code = code * 16 + chiffre;
                }
                // Pairs and lone halves are Qt's reader's to judge.
                if (QChar::isSurrogate(static_cast<char32_t>(code)))
                    return false;
                *sortie++ = static_cast<char16_t>(code);
                // Leaves c on the last digit; the loop's own increment moves past it.
                c += 4;
                break;
            }
            default: return false;
            }
        }
        Texte.resize(sortie - reinterpret_cast<const char16_t*>(Texte.constData()));
        return true;
    }

    static bool Chiffre(char C) { return C >= '0' && C <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; an integer that fits
    // 64 bits is kept as one, as Qt's reader keeps it.
    bool LireNombre(QJsonValue& Valeur)
    {
        const char* const debut = p;
        if (p != fin && *p == '-')
            ++p;
        if (p == fin || !Chiffre(*p))
            return false;
        // A leading zero stands alone: for 012, p stops on the 1, which the caller then refuses
        // because it is neither a comma nor a closing character.
        if (*p == '0')
            ++p;
        else
            while (p != fin && Chiffre(*p))
                ++p;
        bool entier = true;
        if (p != fin && *p == '.') {
            entier = false;
            if (++p == fin || !Chiffre(*p))
                return false;
            while (p != fin && Chiffre(*p))
                ++p;
        }
        if (p != fin && (*p == 'e' || *p == 'E')) {
            entier = false;
            if (++p != fin && (*p == '+' || *p == '-'))
                ++p;
            if (p == fin || !Chiffre(*p))
                return false;
            while (p != fin && Chiffre(*p))
                ++p;
        }
        if (!entier)
            return false;
        qint64 n = 0;
        // from_chars reports a value outside 64 bits as an error, so 9223372036854775808 goes to
        // Qt's reader while 9223372036854775807 is kept here.
        const auto [fait, erreur] = std::from_chars(debut, p, n);
        if (erreur != std::errc() || fait != p)
            return false;
        Valeur = QJsonValue(n);
        return true;
    }

    const char* p;
    const char* const fin;
};

} // namespace

QJsonDocument LireDocument(QByteArrayView Texte, QJsonParseError* Erreur)
{
    QJsonDocument document;
    if (TLecteur(Texte.data(), Texte.data() + Texte.size()).LireDocument(document)) {
        if (Erreur) {
            Erreur->offset = 0;
            Erreur->error = QJsonParseError::NoError;
        }
        return document;
    }
    // The fallback starts again from the first byte, and it alone fills Erreur with a failure. The
    // copy into a QByteArray is paid on this path only.
    return QJsonDocument::fromJson(Texte.toByteArray(), Erreur);
}

} // namespace QELJSON
