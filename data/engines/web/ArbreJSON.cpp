/*
 * Parses JSON by recursive descent into a flat vector of nodes, then walks that vector through
 * light handles. TLecteurArbre checks the grammar and records offsets into the text, not values;
 * strings are decoded and numbers converted when a handle is asked for them. Each node's Fin lets
 * a walk jump over a whole subtree. A text the reader refuses goes to Qt, and if Qt accepts it,
 * Qt's compact rewriting is read by the same reader. Handles hold a tree pointer and an index, so
 * they depend on the tree staying in place and unchanged.
 */
#include "data/engines/web/ArbreJSON.h"

#include "foundation/runtime/SysUtils.h"

#include <QJsonDocument>
#include <QStringDecoder>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace QELJSON {

namespace {

// Qt's reader refuses deeper texts.
constexpr int ProfondeurMax = 1024;

// ASCII digits only, as JSON requires; QChar's own digit test would accept those of other scripts.
bool Chiffre(char16_t C)
{
    return C >= u'0' && C <= u'9';
}

// A number's characters (checked by the reader: ASCII, short) as a double.
bool LireDouble(QStringView Texte, double& Valeur)
{
    // A number of 64 characters or more is refused here, which makes the reader refuse the whole
    // text and leaves it to Qt.
    std::array<char, 64> tampon{};
    if (Texte.size() >= static_cast<qsizetype>(tampon.size()))
        return false;
    for (qsizetype i = 0; i < Texte.size(); ++i)
        tampon[static_cast<size_t>(i)] = static_cast<char>(Texte[i].unicode());
    const char* const fin = tampon.data() + Texte.size();
    // from_chars ignores the locale, so the decimal point is always a dot. A value out of range,
    // such as 1e999, is reported as an error, and Valeur then keeps what it held.
    const auto [fait, erreur] = std::from_chars(tampon.data(), fin, Valeur);
    return erreur == std::errc() && fait == fin && std::isfinite(Valeur);
}

} // namespace

// Reads the whole text or refuses it; it never decides an error itself.
class TLecteurArbre
{
public:
    TLecteurArbre(QStringView Texte, std::vector<TArbreJSON::TNoeud>& Noeuds)
        : debut(Texte.utf16()), p(debut), fin(debut + Texte.size()), noeuds(Noeuds)
    { }

    // Refuses a bare scalar at the top and anything but blanks after the closing mark, as in "{}
    // x". A refusal can leave nodes behind, which LireTexte clears.
    bool LireDocument()
    {
        Blancs();
        if (p == fin || (*p != u'{' && *p != u'['))
            return false;
        if (!LireValeur(0))
            return false;
        Blancs();
        return p == fin;
    }

private:
    using TNoeud = TArbreJSON::TNoeud;

    void Blancs()
    {
        while (p != fin && (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r'))
            ++p;
    }

    bool Litteral(std::u16string_view Mot)
    {
        // The length is tested first so that the view never reaches past the end of the text.
        if (fin - p < static_cast<qsizetype>(Mot.size()) || std::u16string_view(p, Mot.size()) != Mot)
            return false;
        p += Mot.size();
        return true;
    }

    // A scalar ends where it starts; a container's end is set once read.
    size_t Ajouter(QJsonValue::Type Type)
    {
        noeuds.push_back({Type});
        noeuds.back().Fin = static_cast<qsizetype>(noeuds.size());
        // An index, not a reference: a later push_back may move the nodes in memory.
        return noeuds.size() - 1;
    }

    bool LireValeur(int Profondeur)
    {
        if (p == fin)
            return false;
        switch (*p) {
        // The root is read at depth 0, so 1024 nested containers pass and the next one is refused.
        // This also bounds the recursion.
        case u'{': return Profondeur < ProfondeurMax && LireConteneur(QJsonValue::Object, u'}', Profondeur + 1);
        case u'[': return Profondeur < ProfondeurMax && LireConteneur(QJsonValue::Array, u']', Profondeur + 1);
        case u'"': return LireChaine();
        // Longueur holds the value of a boolean: 1 for true, and the initial 0 for false. Booleen
        // reads it back.
        case u't': noeuds[Ajouter(QJsonValue::Bool)].Longueur = 1; return Litteral(u"true");
        case u'f': Ajouter(QJsonValue::Bool); return Litteral(u"false");
        case u'n': Ajouter(QJsonValue::Null); return Litteral(u"null");
        default: return LireNombre();
        }
    }

    // An object's member is its name, a colon and its value.
    bool LireConteneur(QJsonValue::Type Type, char16_t Fermeture, int Profondeur)
    {
        const size_t indice = Ajouter(Type);
        ++p;
        Blancs();
        qsizetype elements = 0;
        // The empty container is settled before the loop, so inside the loop a value must follow
        // each comma and "[1,]" is refused.
        if (p != fin && *p == Fermeture) {
            ++p;
        } else {
            for (;;) {
                Blancs();
                if (Type == QJsonValue::Object) {
                    // The name gets a node of its own but is not counted in elements.
                    if (p == fin || *p != u'"' || !LireChaine())
                        return false;
                    Blancs();
                    if (p == fin || *p != u':')
                        return false;
                    ++p;
                    Blancs();
                }
                if (!LireValeur(Profondeur))
                    return false;
                ++elements;
                Blancs();
                if (p == fin)
                    return false;
                if (*p == Fermeture) {
                    ++p;
                    break;
                }
                if (*p++ != u',')
                    return false;
            }
        }
        // Set once the descendants are in. {"a":1,"b":[2,3]} gives the object at 0, "a" at 1, 1 at
        // 2, "b" at 3, the array at 4 and its elements at 5 and 6; the object has Longueur 2 and
        // Fin 7.
        noeuds[indice].Longueur = elements;
        noeuds[indice].Fin = static_cast<qsizetype>(noeuds.size());
        return true;
    }

    // p on the opening quote. Only the escapes are checked here; the text is
    // decoded when asked for.
    bool LireChaine()
    {
        const size_t indice = Ajouter(QJsonValue::String);
        const char16_t* const debutChaine = ++p;
        bool echappee = false;
        for (;;) {
            // Stops at the end of the text, and at a raw control character, which JSON allows only
            // as an escape.
            if (p == fin || *p < 0x20)
                return false;
            if (*p == u'"')
                break;
            if (*p == u'\\') {
                echappee = true;
                if (++p == fin)
                    return false;
                switch (*p) {
                case u'"':
                case u'\\':
                case u'/':
                case u'b':
                case u'f':
                case u'n':
                case u'r':
                case u't': break;
                case u'u': {
                    // p is on the u, so the letter and its four digits need five characters.
                    if (fin - p < 5)
                        return false;
                    for (int i = 1; i <= 4; ++i)
                        if (ValeurChiffreHexa(p[i]) < 0)
                            return false;
                    // Each escape is one UTF-16 unit, a half of a pair
                    // included, as Qt's reader keeps it.
                    p += 4;
                    break;
                }
                default: return false;
                }
            }
            ++p;
        }
        // Debut and Longueur describe the raw text, escapes included: in ["a\n"], written with a
        // backslash and an n, the string starts at 2 and has length 3.
        TNoeud& n = noeuds[indice];
        n.Echappee = echappee;
        n.Debut = debutChaine - debut;
        n.Longueur = p - debutChaine;
        ++p;
        return true;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, and a value a double
    // holds: Qt's reader refuses the others.
    bool LireNombre()
    {
        const size_t indice = Ajouter(QJsonValue::Double);
        const char16_t* const debutNombre = p;
        if (p != fin && *p == u'-')
            ++p;
        if (p == fin || !Chiffre(*p))
            return false;
        // A leading zero ends the integer part. In [012] the number stops after 0, and the
        // container then refuses the 1 where it expects a comma or a bracket.
        if (*p == u'0')
            ++p;
        else
            while (p != fin && Chiffre(*p))
                ++p;
        if (p != fin && *p == u'.') {
            if (++p == fin || !Chiffre(*p))
                return false;
            while (p != fin && Chiffre(*p))
                ++p;
        }
        if (p != fin && (*p == u'e' || *p == u'E')) {
            if (++p != fin && (*p == u'+' || *p == u'-'))
                ++p;
            if (p == fin || !Chiffre(*p))
                return false;
            while (p != fin && Chiffre(*p))
                ++p;
        }
        TNoeud& n = noeuds[indice];
        n.Debut = debutNombre - debut;
        n.Longueur = p - debutNombre;
        double valeur = 0;
        // The conversion is only a check and its result is dropped; Nombre converts the same
        // characters again when asked.
        return LireDouble(QStringView(debutNombre, p), valeur);
    }

    // The order of these members matters: p and fin are initialised from debut, and members are
    // initialised as declared.
    const char16_t* const debut;
    const char16_t* p;
    const char16_t* const fin;
    std::vector<TArbreJSON::TNoeud>& noeuds;
};

// ---- Tree ----------------------------------------------------------------------------------

bool TArbreJSON::LireTexte(const QString& Texte)
{
    // The text is kept before reading because the nodes' offsets refer to FTexte and Vue cuts from
    // it.
    FTexte = Texte;
    FNoeuds.clear();
    // A guess of one node per eight characters, to avoid repeated growth: 800 characters reserve
    // 116 nodes. A denser text still grows the vector.
    FNoeuds.reserve(static_cast<size_t>(Texte.size() / 8 + 16));
    if (TLecteurArbre(FTexte, FNoeuds).LireDocument())
        return true;
    FTexte.clear();
    FNoeuds.clear();
    return false;
}

bool TArbreJSON::Lire(const QString& Texte, QJsonParseError* Erreur)
{
    if (Erreur) {
        Erreur->offset = 0;
        Erreur->error = QJsonParseError::NoError;
    }
    // Qt's reader runs only after a refusal. It gets UTF-8, so an error offset counts bytes of
    // that form, not characters of Texte.
    return LireTexte(Texte) || LireParQt(Texte.toUtf8(), Erreur);
}

bool TArbreJSON::LireUtf8(QByteArrayView Texte, QJsonParseError* Erreur)
{
    if (Erreur) {
        Erreur->offset = 0;
        Erreur->error = QJsonParseError::NoError;
    }
    // A byte order mark stays a character, which this reader refuses.
    QStringDecoder decodeur(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString texte = decodeur(Texte);
    // After a decoding error the text holds replacement characters, so it is not read; Qt gets the
    // original bytes.
    return (!decodeur.hasError() && LireTexte(texte)) || LireParQt(Texte.toByteArray(), Erreur);
}

bool TArbreJSON::LireParQt(const QByteArray& Utf8, QJsonParseError* Erreur)
{
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(Utf8, &e);
    if (Erreur)
        *Erreur = e;
    // Calling LireTexte below, and not Lire, means that a second refusal cannot come back here and
    // loop.
    if (d.isNull())
        return false;
    // Taken by Qt's reader: its own writing of it is read here.
    if (LireTexte(QString::fromUtf8(d.toJson(QJsonDocument::Compact))))
        return true;
    // Qt accepted the text but its rewriting was still refused. Without this the caller would get
    // false together with NoError.
    if (Erreur)
        Erreur->error = QJsonParseError::IllegalValue;
    return false;
}

TNoeudJSON TArbreJSON::Racine() const
{
    if (FNoeuds.empty())
        return {};
    // The root's parent ends where the nodes end, so Suivant on the root is undefined.
    return {this, 0, static_cast<qsizetype>(FNoeuds.size()), false};
}

// ---- Nodes ----------------------------------------------------------------------------------

QJsonValue::Type TNoeudJSON::Type() const
{
    return FArbre ? FArbre->FNoeuds[static_cast<size_t>(FIndice)].Type : QJsonValue::Undefined;
}

TNoeudJSON TNoeudJSON::Membre(QStringView Nom) const
{
    if (Type() != QJsonValue::Object)
        return {};
    const auto& noeuds = FArbre->FNoeuds;
    const qsizetype finObjet = noeuds[static_cast<size_t>(FIndice)].Fin;
    TNoeudJSON trouve;
    // i stands on a name, its value is at i + 1, and the value's Fin is the next name. In the
    // example of LireConteneur, i goes from 1 to 3 and then to 7, passing over the inside of the
    // array.
    for (qsizetype i = FIndice + 1; i < finObjet;) {
        const TArbreJSON::TNoeud& nom = noeuds[static_cast<size_t>(i)];
        // Compared in place: an object is looked up by each of its names.
        const bool egal = nom.Echappee ? TNoeudJSON(FArbre, i, finObjet, true).Texte() == Nom
                                       : nom.Longueur == Nom.size()
                && std::char_traits<char16_t>::compare(FArbre->Vue(nom).utf16(), Nom.utf16(),
                                                       static_cast<size_t>(Nom.size()))
                    == 0;
        // The search goes on after a match, which is how the last of repeated names wins.
        if (egal)
            trouve = TNoeudJSON(FArbre, i + 1, finObjet, true);
        i = noeuds[static_cast<size_t>(i + 1)].Fin;
    }
    return trouve;
}

qsizetype TNoeudJSON::Taille() const
{
    const QJsonValue::Type t = Type();
    // Longueur is a number of characters in strings and numbers, hence the test on the type.
    return t == QJsonValue::Object || t == QJsonValue::Array ? FArbre->FNoeuds[static_cast<size_t>(FIndice)].Longueur
                                                             : 0;
}

TNoeudJSON TNoeudJSON::Premier() const
{
    if (Taille() == 0)
        return {};
    const bool objet = Type() == QJsonValue::Object;
    // The first element follows its container at once; in an object its name comes between, so the
    // value is two further.
    return {FArbre, FIndice + (objet ? 2 : 1), FArbre->FNoeuds[static_cast<size_t>(FIndice)].Fin, objet};
}

TNoeudJSON TNoeudJSON::Suivant() const
{
    if (!FArbre)
        return {};
    // Past this value, an object's next member starts with its name.
    const qsizetype suivant = FArbre->FNoeuds[static_cast<size_t>(FIndice)].Fin + (FDansObjet ? 1 : 0);
    // After the last member, Fin is already the parent's end, and the step over a name goes one
    // past it; both cases end here.
    if (suivant >= FFinParent)
        return {};
    return {FArbre, suivant, FFinParent, FDansObjet};
}

QString TNoeudJSON::Texte() const
{
    if (Type() != QJsonValue::String)
        return QString();
    const TArbreJSON::TNoeud& n = FArbre->FNoeuds[static_cast<size_t>(FIndice)];
    const QStringView vue = FArbre->Vue(n);
    if (!n.Echappee)
        return vue.toString();
    // Escapes only shorten the text; the reader checked each of them.
    QString texte(vue.size(), Qt::Uninitialized);
    // Written through a raw pointer into a buffer as long as the raw text, then cut to what was
    // written: a, backslash, n, b takes four characters and leaves three.
    char16_t* sortie = reinterpret_cast<char16_t*>(texte.data());
    for (qsizetype i = 0; i < vue.size(); ++i) {
        const char16_t c = vue[i].unicode();
        if (c != u'\\') {
            *sortie++ = c;
            continue;
        }
        switch (vue[++i].unicode()) {
        case u'b': *sortie++ = 0x8; break;
        case u'f': *sortie++ = 0xc; break;
        case u'n': *sortie++ = 0xa; break;
        case u'r': *sortie++ = 0xd; break;
        case u't': *sortie++ = 0x9; break;
        case u'u': {
            char16_t code = 0;
            // Builds the unit digit by digit: 00e9 goes 0, 0, 14, then 14 * 16 + 9 = 233. A
            // surrogate pair is two escapes, and its halves land side by side.
            for (int k = 1; k <= 4; ++k)
                code = static_cast<char16_t>(code * 16 + ValeurChiffreHexa(vue[i + k].unicode()));
            *sortie++ = code;
            // i was on the u; this puts it on the last digit, and the loop steps past it.
            i += 4;
            break;
        }
        default: *sortie++ = vue[i].unicode(); break; // '"', '\\', '/'
        }
    }
    texte.truncate(sortie - reinterpret_cast<const char16_t*>(texte.constData()));
    return texte;
}

double TNoeudJSON::Nombre(double Defaut) const
{
    if (Type() != QJsonValue::Double)
        return Defaut;
    // The reader has already converted these same characters once, so a node of this type yields
    // its number here.
    double valeur = Defaut;
    LireDouble(FArbre->Vue(FArbre->FNoeuds[static_cast<size_t>(FIndice)]), valeur);
    return valeur;
}

int TNoeudJSON::Entier(int Defaut) const
{
    // An integral value an int holds, as QJsonValue's toInt.
    if (Type() != QJsonValue::Double)
        return Defaut;
    const double valeur = Nombre();
    // The range is tested before the cast, which is undefined for a value that an int cannot hold.
    // 1e2 gives 100, while 2.5 and 3000000000 give Defaut.
    if (valeur != std::trunc(valeur) || valeur < std::numeric_limits<int>::min()
        || valeur > std::numeric_limits<int>::max())
        return Defaut;
    return static_cast<int>(valeur);
}

bool TNoeudJSON::Booleen(bool Defaut) const
{
    if (Type() != QJsonValue::Bool)
        return Defaut;
    return FArbre->FNoeuds[static_cast<size_t>(FIndice)].Longueur != 0;
}

} // namespace QELJSON
