/*
 * Turns a password into marked hexadecimal text and back, by exclusive or with one key byte. Both
 * directions must be given the same key and mode, since the mode sets the mark and shifts the key.
 */
#include "data/bdd/CryptageMotDePasse.h"

#include "foundation/runtime/SysUtils.h"

namespace {

const QString MotDePasseAdminVide = QStringLiteral("MDP_ADMIN_VIDE");

QChar Marque(bool ModeAdmin)
{
    return ModeAdmin ? u'$' : u'#';
}

} // namespace

QString CrypterMotDePasse(const QString& MotDePasse, quint8 Cle, bool ModeAdmin)
{
    QString clair = MotDePasse;
    if (ModeAdmin) {
        if (clair.isEmpty())
            clair = MotDePasseAdminVide;
        // Administrator mode uses half the key (200 becomes 100); DecrypterMotDePasse must shift
        // it likewise.
        Cle >>= 1;
    }
    QString texte(Marque(ModeAdmin));
    // The byte 0x41 with the key 0x0F gives "4E".
    for (const char octet : AnsiEncoder(clair))
        texte += IntToHex(static_cast<quint8>(octet) ^ Cle, 2);
    return texte;
}

QString DecrypterMotDePasse(const QString& Texte, quint8 Cle, bool ModeAdmin)
{
    if (!Texte.startsWith(Marque(ModeAdmin)))
        return Texte;
    if (ModeAdmin)
        Cle >>= 1;
    QByteArray octets;
    // A lone last digit is ignored.
    for (qsizetype i = 1; i + 1 < Texte.size(); i += 2)
        octets.append(static_cast<char>((HexaVersOctet(Texte.mid(i, 2)) ^ Cle) & 0xFF));
    const QString clair = AnsiDecoder(octets);
    // Undoes the word put in place of an empty administrator password.
    if (ModeAdmin && clair == MotDePasseAdminVide)
        return QString();
    return clair;
}

QString DecrypterMotDePasseAuto(const QString& Texte, quint8 Cle)
{
    return DecrypterMotDePasse(Texte, Cle, Texte.startsWith(u'$'));
}

// Read from the right: "1F" gives 15 * 1 + 1 * 16 = 31. An empty text gives 0.
int HexaVersOctet(const QString& Chiffres)
{
    // Unsigned arithmetic: a long or odd input wraps instead of overflowing.
    quint32 valeur = 0;
    quint32 poids = 1;
    for (qsizetype i = Chiffres.size() - 1; i >= 0; --i) {
        const char16_t c = Chiffres.at(i).unicode();
        const int chiffre = (c >= u'0' && c <= u'9') ? c - u'0' : c - 55;
        valeur += static_cast<quint32>(chiffre) * poids;
        poids *= 16;
    }
    return static_cast<int>(valeur);
}
