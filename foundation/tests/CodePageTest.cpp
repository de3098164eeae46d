#include "foundation/runtime/CodePage.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/QtPrinters.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The system's iconv is the independent reference for the code page tables.
QString DecodeParIconv(const char* CodePage, const QByteArray& Octets)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QString::fromLatin1(CodePage), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    if (!iconv.waitForStarted(10000))
        return QStringLiteral("<iconv absent>");
    iconv.write(Octets);
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished(10000) || iconv.exitCode() != 0)
        return QStringLiteral("<iconv en échec>");
    return QString::fromUtf8(iconv.readAllStandardOutput());
}

QByteArray Octets(int De, int A, std::initializer_list<int> Sauf = {})
{
    QByteArray r;
    for (int i = De; i <= A; ++i)
        if (std::find(Sauf.begin(), Sauf.end(), i) == Sauf.end())
            r.append(static_cast<char>(i));
    return r;
}

TEST(CodePage, OemTableMatchesIconvOnEveryByte)
{
    const QByteArray tous = Octets(0, 255);
    const QString reference = DecodeParIconv("CP850", tous);
    ASSERT_EQ(reference.size(), 256) << reference.toStdString();
    const QString decode = OemDecoder(tous);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(decode.at(i).unicode(), reference.at(i).unicode()) << "octet " << i;
}

TEST(CodePage, AnsiTableMatchesIconvOnEveryDefinedByte)
{
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined in 1252: iconv refuses
    // them, Windows maps them to the control code of the same value.
    const QByteArray definis = Octets(0, 255, {0x81, 0x8D, 0x8F, 0x90, 0x9D});
    const QString reference = DecodeParIconv("CP1252", definis);
    ASSERT_EQ(reference.size(), definis.size()) << reference.toStdString();
    EXPECT_EQ(AnsiDecoder(definis), reference);
    EXPECT_EQ(AnsiDecoder(QByteArray("\x81\x8D\x8F\x90\x9D")), u"\u0081\u008D\u008F\u0090\u009D"_qs);
}

TEST(CodePage, OemEncodingRoundTripsEveryByte)
{
    const QByteArray tous = Octets(0, 255);
    EXPECT_EQ(OemEncoder(OemDecoder(tous)), tous);
}

TEST(CodePage, OemEncodesFrenchTextAndMarksMissingCharacters)
{
    struct Cas
    {
        QString Texte;
        QByteArray Octets;
    };
    const Cas cas[] = {
        {"", ""},
        {"Paie 2024", "Paie 2024"},
        {u"éèàçù"_qs, "\x82\x8A\x85\x87\x97"},
        {u"ÉÈÀÇ"_qs, "\x90\xD4\xB7\x80"},
        {u"€"_qs, "?"}, // no euro sign in code page 850
        {u"Œœ"_qs, "??"},
        {u"a😀b"_qs, "a?b"}, // one mark for a character outside the BMP
        {u"\u00A0"_qs, "\xFF"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(OemEncoder(c.Texte), c.Octets) << c.Texte.toStdString();
}

} // namespace
