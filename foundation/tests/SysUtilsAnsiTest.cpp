/*
 * Checks AnsiEncoder and AnsiDecoder against the Windows-1252 table, in both directions. Text the
 * code page lacks is replaced on encoding, while any byte must survive decoding and encoding
 * again.
 */
#include "foundation/runtime/SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct CasAnsi
{
    QString Texte;
    QByteArray Octets;
};

TEST(SysUtilsAnsi, EncodesAndDecodesTheWindows1252CodePage)
{
    // The five bytes 1252 leaves unassigned, such as 0x81, map to the control character of the
    // same value.
    const CasAnsi cas[] = {
        {"", ""},
        {"abc", "abc"},
        {u"é à ç"_qs, "\xE9 \xE0 \xE7"},
        // The 0x80..0x9F range is where 1252 differs from Latin-1.
        {u"€œŒ‚ƒ„…†‡ˆ‰Š‹ŽžŸ"_qs, "\x80\x9C\x8C\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8E\x9E\x9F"},
        {u"’“”–—˜™š›"_qs, "\x92\x93\x94\x96\x97\x98\x99\x9A\x9B"},
        {u"\u0081\u008D\u008F\u0090\u009D"_qs, "\x81\x8D\x8F\x90\x9D"},
        {u"\u00FF\u00A0"_qs, "\xFF\xA0"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(AnsiEncoder(c.Texte), c.Octets) << c.Texte.toStdString();
        EXPECT_EQ(AnsiDecoder(c.Octets), c.Texte) << c.Texte.toStdString();
    }
}

TEST(SysUtilsAnsi, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    // The emoji takes two UTF-16 units but gives one question mark, while the euro sign is kept as
    // 0x80.
    EXPECT_EQ(AnsiEncoder(u"aĀ€中😀b"_qs), QByteArray("a?\x80??b"));
    // A lone surrogate, within the text or at its end, is one character too.
    const char16_t seuls[] = {u'a', 0xD800, u'b', 0xDC00, u'c', 0xD83D};
    // The array has no terminator, so its length of 6 is passed explicitly.
    EXPECT_EQ(AnsiEncoder(QString(reinterpret_cast<const QChar*>(seuls), 6)), QByteArray("a?b?c?"));
}

TEST(SysUtilsAnsi, EverySingleByteRoundTrips)
{
    QByteArray tous;
    for (int i = 0; i < 256; ++i)
        tous.append(static_cast<char>(i));
    EXPECT_EQ(AnsiEncoder(AnsiDecoder(tous)), tous);
}

} // namespace
