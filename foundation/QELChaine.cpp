#include "foundation/QELChaine.h"

#include "foundation/Exception.h"
#include "foundation/QELException.h"

#include <limits>

namespace {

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

QString QELChaine::ExtraireEltSyntaxical(QString& Chaine, const QString& Separateur, bool Inverse)
{
    if (Chaine.isEmpty())
        return QString();
    const qsizetype p = Separateur.isEmpty() ? -1
                        : Inverse            ? Chaine.lastIndexOf(Separateur, -1, Qt::CaseSensitive)
                                             : Chaine.indexOf(Separateur, 0, Qt::CaseSensitive);
    if (p < 0) {
        QString tout;
        tout.swap(Chaine);
        return tout;
    }
    if (Inverse) {
        const QString element = Chaine.mid(p + Separateur.size());
        Chaine.truncate(p);
        return element;
    }
    const QString element = Chaine.left(p);
    Chaine.remove(0, p + Separateur.size());
    return element;
}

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

int QELChaine::ConvertirEnEntier64(const QString& Chaine, bool RenvoyerException)
{
    if (Chaine.isEmpty())
        return 0;
    qint64 v = 0;
    if (!TryStrToInt64(Chaine, v)) {
        if (RenvoyerException)
            StrToInt64(Chaine);
        return 0;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        if (RenvoyerException)
            throw ERangeError(QStringLiteral("Erreur de vérification d'étendue : %1 dépasse les entiers 32 bits")
                                  .arg(v));
        return 0;
    }
    return static_cast<int>(v);
}

int QELChaine::ConvertirEnEntier64IgnorerEspace(const QString& Chaine, bool RenvoyerException)
{
    return ConvertirEnEntier64(SansAucunEspace(Chaine), RenvoyerException);
}

int QELChaine::CompterOccurences(const QString& Chaine, const QString& SousChaine)
{
    if (SousChaine.isEmpty())
        return 0;
    int n = 0;
    for (qsizetype p = Chaine.indexOf(SousChaine, 0, Qt::CaseSensitive); p >= 0;
         p = Chaine.indexOf(SousChaine, p + SousChaine.size(), Qt::CaseSensitive))
        ++n;
    return n;
}

bool QELChaine::PossedeOccurence(const QString& Chaine, const QString& SousChaine)
{
    return CompterOccurences(Chaine, SousChaine) > 0;
}

int QELChaine::PosIgnoreCase(const QString& SousChaine, const QString& Chaine)
{
    return Pos(UpperCase(SousChaine), UpperCase(Chaine));
}

QString QELChaine::SupprimerEspaces(const QString& Chaine)
{
    QString r = Chaine;
    return r.remove(Blanc);
}

QString QELChaine::RetirerEspaces(const QString& S)
{
    return Remplacer(S, {QString(Blanc), QString(EspaceInsecable)}, QString(), rfReplaceAll);
}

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

int QELChaine::LastIndexOfAny(const QString& S, const QStringList& AChercher)
{
    qsizetype dernier = -1;
    for (const QString& texte : AChercher) {
        if (texte.isEmpty())
            continue;
        dernier = std::max(dernier, S.lastIndexOf(texte, -1, Qt::CaseSensitive));
    }
    return static_cast<int>(dernier);
}

QString QELChaine::Remplacer(const QString& Chaine, const QStringList& Liste, const QString& NouvelleValeur,
                             TReplaceFlags Flags)
{
    QString r = Chaine;
    for (const QString& ancien : Liste)
        r = StringReplace(r, ancien, NouvelleValeur, Flags);
    return r;
}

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
            if (dernier)
                ++longueur;
            dehors = false;
            quote = c;
            const QString segment = StringReplace(texte.mid(debut, longueur), AncienneValeur, NouvelleValeur,
                                                  rfReplaceAll | rfIgnoreCase);
            texte.replace(debut, longueur, segment);
            // Back on the quote, which the replacement may have moved.
            i = debut + segment.size();
        } else if (c == quote) {
            dehors = true;
            longueur = 0;
            debut = i + 1;
        }
    }
    return texte;
}

QString QELChaine::RemplacerHorsChaines(const QString& Chaine, const QStringList& Liste,
                                        const QString& NouvelleValeur)
{
    QString r = Chaine;
    for (const QString& ancien : Liste)
        r = RemplacerHorsChaines(r, ancien, NouvelleValeur);
    return r;
}

void QELChaine::CaracteresCodeAutorise(QChar& Key, bool AutoriserDiese, bool AutoriserMeta)
{
    char16_t k = Key.unicode();
    if (k >= u'a' && k <= u'z')
        k = static_cast<char16_t>(k - 32);
    const bool passe = k == 0x0008 || (k >= u'0' && k <= u'9') || (k >= u'A' && k <= u'Z') || k == u'_'
                       || (AutoriserDiese && k == u'#')
                       || (AutoriserMeta && (k == u'*' || k == u'-' || k == u'?' || k == u'[' || k == u']'));
    Key = passe ? QChar(k) : QChar(0);
}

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
        if (q > 0)
            garde.truncate(q);
    }
    return garde + points;
}

bool QELChaine::EstUnEntier(const QString& Chaine)
{
    qint64 v = 0;
    return TryStrToInt64(SupprimerEspaces(Chaine), v);
}

QString QELChaine::ConvertirCodeNumSurNDigits(int Code, int NbDigits)
{
    if (Code == -1)
        return QString();
    const QString chiffres = QString::number(qAbs(static_cast<qint64>(Code)));
    const QString signe = Code < 0 ? QStringLiteral("-") : QString();
    return signe + chiffres.rightJustified(NbDigits, u'0');
}

QString QELChaine::ConvertirCodeNumSurNDigits(const QString& Code, int NbDigits)
{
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
    r.reserve(Chaine.size());
    for (const QChar c : Chaine) {
        if (const char* plain = LettreSansAccent(c.unicode()))
            r += QLatin1StringView(plain);
        else
            r += c;
    }
    return r;
}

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
