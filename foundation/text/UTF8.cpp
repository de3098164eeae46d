/*
 * Decodes UTF-8 bytes into UTF-16, and repairs or escapes texts already decoded. ConvertirEnChaine
 * relies on ToUnicode and a buffer of fixed size, which bounds its result. Decoder and
 * JSONEncoder::Encoder are chains of replacements on a copy, where an earlier replacement decides
 * what a later one still finds.
 */
#include "foundation/text/UTF8.h"

#include <algorithm>
#include <vector>

quint32 UTF8::ToUnicode(char16_t* Dest, quint32 MaxDestChars, const char* Source, quint32 SourceBytes)
{
    // The whole source is decoded before Dest is looked at, so the size query and the copy agree;
    // sizes count UTF-16 units, two for a character outside the BMP.
    const QString texte = QString::fromUtf8(Source, static_cast<qsizetype>(SourceBytes));
    if (!Dest)
        return static_cast<quint32>(texte.size());
    // With 0, the MaxDestChars - 1 below would wrap to a huge unsigned count.
    if (MaxDestChars == 0)
        return 0;
    // Five units into room for four: three are copied, then the null.
    const quint32 n = std::min<quint32>(static_cast<quint32>(texte.size()), MaxDestChars - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(texte.utf16()), n, Dest);
    Dest[n] = u'\0';
    return n;
}

QString UTF8::ConvertirEnChaine(const char* S, quint32 Size)
{
    std::vector<char16_t> tampon(TailleTampon);
    const quint32 n = ToUnicode(tampon.data(), TailleTampon, S, Size);
    // Passing n keeps null characters inside the text, where a search for the terminator would
    // stop.
    return QString::fromUtf16(tampon.data(), n);
}

QString UTF8::Decoder(const QString& Chaine)
{
    struct Reparation
    {
        const char16_t* Mauvais;
        const char16_t* Lettre;
    };
    // The order matters: the lone "Ã" comes last.
    static const Reparation table[] = {
        {u"\u00C3\u00A2", u"â"}, {u"\u00C3\u00A9", u"é"}, {u"\u00C3\u00A8", u"è"},
        {u"\u00C3\u00AA", u"ê"}, {u"\u00C3\u00AB", u"ë"}, {u"\u00C3\u00AE", u"î"},
        {u"\u00C3\u00AF", u"ï"}, {u"\u00C3\u00B4", u"ô"}, {u"\u00C3\u00B6", u"ö"},
        {u"\u00C3\u00B9", u"ù"}, {u"\u00C3\u00BB", u"û"}, {u"\u00C3\u00BC", u"ü"},
        {u"\u00C3\u00A7", u"ç"}, {u"\u00C5\u201C", u"œ"}, {u"\u00E2\u201A\u00AC", u"€"},
        {u"\u00C2\u00B0", u"°"}, {u"\u00C3\u201A", u"Â"}, {u"\u00C3\u2030", u"É"},
        {u"\u00C3\u02C6", u"È"}, {u"\u00C3\u0160", u"Ê"}, {u"\u00C3\u2039", u"Ë"},
        {u"\u00C3\u017D", u"Î"}, {u"\u00C3\u201D", u"Ô"}, {u"\u00C3\u2013", u"Ö"},
        {u"\u00C3\u2122", u"Ù"}, {u"\u00C3\u203A", u"Û"}, {u"\u00C3\u0153", u"Ü"},
        {u"\u00C3\u2021", u"Ç"}, {u"\u00C5\u2019", u"Œ"}, {u"\u00C3\u20AC", u"À"},
        {u"\u00C3", u"à"},
    };
    QString r = Chaine;
    // É is the bytes C3 89, read as "Ã" and "‰", and its pair is replaced whole. Were the lone "Ã"
    // handled first, it would leave "à‰".
    for (const Reparation& rep : table) {
        const QString mauvais = QString::fromUtf16(rep.Mauvais);
        if (r.contains(mauvais))
            r.replace(mauvais, QString::fromUtf16(rep.Lettre));
    }
    return r;
}

QString JSONEncoder::Encoder(const QString& Chaine)
{
    QString r = Chaine;
    // CR LF goes first; otherwise one Windows line break would give two "\n".
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    r.replace(u'\r', QStringLiteral("\\n"));
    r.replace(u'\n', QStringLiteral("\\n"));
    return r;
}
