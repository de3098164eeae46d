// The RTF reader and writer on small hand-written texts whose text and
// formats are stated here; every one of them written, read and written
// again gives the same bytes; hostile texts give an error or a partial
// text in bounded time.
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/FormatRTF.h"
#include "reports/richtext/LecteurRTF.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The paragraphs' own text (toPlainText would turn non-breaking spaces and
// line breaks into blanks and newlines).
QString Texte(const QTextDocument& D)
{
    // Walks every block of the document in order, table cells included, so a cell's text gives a
    // line just as a paragraph does. Join puts newlines only between blocks: two blocks give one
    // newline, and an empty last block shows as a trailing one.
    QStringList blocs;
    for (QTextBlock b = D.begin(); b.isValid(); b = b.next())
        blocs << b.text();
    return blocs.join(u'\n');
}

// Drops the reader's result, so a caller learns nothing here of a text read only in part. An
// ERichText raised on a text that is not RTF goes through to the test.
QString Lire(QTextDocument& D, const QString& Rtf)
{
    TLecteurRTF::Lire(D, Rtf);
    return Texte(D);
}

// The format of the character at the text's first occurrence of Mot.
QTextCharFormat FormatDe(QTextDocument& D, const QString& Mot)
{
    // The search ignores case and stops at the first match, so a test must choose a word that does
    // not occur earlier inside another one. A word not found is reported, but the helper goes on
    // and returns a format that means nothing.
    const QTextCursor c = D.find(Mot);
    EXPECT_FALSE(c.isNull()) << Mot.toStdString();
    QTextCursor premier(&D);
    // A cursor's charFormat() describes the character before it, hence the step of one. In "normal
    // gras" the g stands at 7: the cursor goes to 8 and gives the format of the g, where 7 would
    // give that of the blank.
    premier.setPosition(c.selectionStart() + 1);
    return premier.charFormat();
}

// Written, read and written again: the same bytes.
void VerifierAllerRetour(const QString& Rtf)
{
    // The source is not compared with the writer's text, since the same content can be spelled in
    // many ways in RTF. The writer's first text is the reference: reading it and writing it again
    // must change nothing, and the plain text must match that of the first reading.
    QTextDocument d1;
    TLecteurRTF::Lire(d1, Rtf);
    const QString ecrit = TEcrivainRTF::Ecrire(d1);
    QTextDocument d2;
    TLecteurRTF::Lire(d2, ecrit);
    EXPECT_EQ(TEcrivainRTF::Ecrire(d2).toStdString(), ecrit.toStdString());
    EXPECT_EQ(d2.toPlainText(), d1.toPlainText());
    // Characters beyond ASCII must therefore leave the writer as escapes. The assertion ends this
    // helper only, not the test that called it.
    for (const QChar c : ecrit)
        ASSERT_LT(c.unicode(), 0x80) << "the writer's text is ASCII";
}

// One row of the text table: a label for the failure trace, the RTF as a UTF-8 literal and the
// expected text in UTF-16, so that special blanks and hyphens are compared unit by unit.
struct TCasTexte
{
    const char* Nom;
    const char* Rtf;
    const char16_t* Texte;
};

TEST(LecteurRTF, TextesEtEchappements)
{
    const TCasTexte cas[] = {
        {"code page 1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80 c\'9cur \'ab\'a0ok\'bb})",
         u"café € cœur «\u00A0ok»"},
        {"unicode with its fallback", R"({\rtf1\ansi \u233?t\u-3980?\uc2\u8364 ab y})", u"ét\uF074€ y"},
        {"unicode without fallback", R"({\rtf1\uc0\u201\u768 a})", u"É\u0300a"},
        {"\\u out of range", R"({\rtf1 a\u99999999?b\u-99999999?c})", u"a\uFFFDb\uFFFDc"},
        {"escaped characters", R"({\rtf1 a\{b\}c\\d\tab e\~f\-g\_h})", u"a{b}c\\d\te\u00A0f\u00ADg\u2011h"},
        {"named characters", R"({\rtf1 \lquote x\rquote  \ldblquote y\rdblquote \emdash\endash\bullet})",
         u"\u2018x\u2019 \u201Cy\u201D\u2014\u2013\u2022"},
        {"unknown optional groups skipped", R"({\rtf1 a{\*\foo cach\'e9{\b b}}b{\info{\title T}}c{\*\generator G;}})",
         u"abc"},
        {"header, footer and style sheet skipped",
         R"({\rtf1{\stylesheet{\s0 Normal;}}{\header En-t\'eate}{\footer Pied}corps})", u"corps"},
        {"paragraphs and lines", R"({\rtf1 un\par deux\line trois\par\par quatre})", u"un\ndeux\u2028trois\n\nquatre"},
        {"newlines are not text", "{\\rtf1 a\r\nb\nc}", u"abc"},
        {"the field's result shown", R"({\rtf1 p. {\field{\*\fldinst { PAGE }}{\fldrslt {7}}} fin})", u"p. 7 fin"},
        {"binary data skipped", "{\\rtf1 a{\\*\\blob\\bin3 }}}}b}", u"ab"},
        {"text after the last brace ignored", R"({\rtf1 a} b)", u"a"},
    };
    // Each case gets a document of its own, so nothing read earlier can leak into the next. The
    // expectations do not stop the loop: one run reports all the failing cases, each under its
    // name.
    for (const TCasTexte& c : cas) {
        SCOPED_TRACE(c.Nom);
        QTextDocument d;
        EXPECT_EQ(Lire(d, QString::fromUtf8(c.Rtf)).toStdU16String(), std::u16string(c.Texte));
        VerifierAllerRetour(QString::fromUtf8(c.Rtf));
    }
}

TEST(LecteurRTF, FormatsDeCaracteres)
{
    // Colour 0 is the empty entry before the first semicolon of \colortbl, so \cf1 is red, \cb2
    // green and \highlight3 yellow. The nested \panose group inside the entry of font 2 must not
    // end up in the font's name.
    const QString rtf = QStringLiteral(
        R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}{\f2\fmodern{\*\panose 0} Courier New;}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;\red255\green255\blue0;})"
        R"(\fs20 normal {\b gras} {\i italique} {\ul souligne}{\ulnone  plat} {\strike barre} {\fs32 grand})"
        R"( {\f2 courier} {\f0 times} {\cf1 rouge} {\highlight3 surligne} {\cb2 fond} x{\super 2} {\b\i\ul\cf2 tout}\b0 fin})");
    QTextDocument d;
    TLecteurRTF::Lire(d, rtf);
    const QTextCharFormat normal = FormatDe(d, QStringLiteral("normal"));
    EXPECT_LT(normal.fontWeight(), int(QFont::DemiBold));
    EXPECT_FALSE(normal.fontItalic());
    // \fs counts half-points: \fs20 gives 10 points here, and \fs32 gives 16 for "grand".
    EXPECT_EQ(normal.fontPointSize(), 10.0);
    EXPECT_EQ(normal.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")}) << "\\deff1";
    // Text without \cf must carry no colour property at all, which is not the same as being given
    // black.
    EXPECT_FALSE(normal.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(FormatDe(d, QStringLiteral("gras")).fontWeight(), int(QFont::Bold));
    EXPECT_TRUE(FormatDe(d, QStringLiteral("italique")).fontItalic());
    EXPECT_TRUE(FormatDe(d, QStringLiteral("souligne")).fontUnderline());
    EXPECT_FALSE(FormatDe(d, QStringLiteral("plat")).fontUnderline());
    EXPECT_TRUE(FormatDe(d, QStringLiteral("barre")).fontStrikeOut());
    EXPECT_EQ(FormatDe(d, QStringLiteral("grand")).fontPointSize(), 16.0);
    EXPECT_EQ(FormatDe(d, QStringLiteral("courier")).fontFamilies().toStringList(),
              QStringList{QStringLiteral("Courier New")});
    EXPECT_EQ(FormatDe(d, QStringLiteral("times")).fontFamilies().toStringList(),
              QStringList{QStringLiteral("Times New Roman")});
    EXPECT_EQ(FormatDe(d, QStringLiteral("rouge")).foreground().color(), QColor(255, 0, 0));
    // \highlight and \cb are two RTF words for one property of the document: both are expected in
    // the background brush.
    EXPECT_EQ(FormatDe(d, QStringLiteral("surligne")).background().color(), QColor(255, 255, 0));
    EXPECT_EQ(FormatDe(d, QStringLiteral("fond")).background().color(), QColor(0, 128, 0));
    EXPECT_EQ(FormatDe(d, QStringLiteral("2")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    const QTextCharFormat tout = FormatDe(d, QStringLiteral("tout"));
    EXPECT_TRUE(tout.fontWeight() == QFont::Bold && tout.fontItalic() && tout.fontUnderline());
    EXPECT_EQ(tout.foreground().color(), QColor(0, 128, 0));
    EXPECT_LT(FormatDe(d, QStringLiteral("fin")).fontWeight(), int(QFont::DemiBold)) << "\\b0 after the group";
    VerifierAllerRetour(rtf);

    // The writer numbers fonts and colours in order of first use.
    const QString ecrit = TEcrivainRTF::Ecrire(d);
    EXPECT_TRUE(ecrit.contains(QStringLiteral(R"({\f1\fnil\fcharset0 Arial;})"))) << ecrit.toStdString();
    // The source lists red, green, yellow, but the text uses red first, then yellow in
    // \highlight3, then green in \cb2. Finding yellow in second place shows that the table was
    // built again from the text and not copied.
    EXPECT_TRUE(ecrit.contains(QStringLiteral(R"({\colortbl;\red255\green0\blue0;\red255\green255\blue0;)")))
        << ecrit.toStdString();
}

TEST(LecteurRTF, FormatsDeParagraphesEtPage)
{
    // The paragraphs start with \pard wherever the earlier alignment, indents or tab stops must
    // not carry over, since \par alone keeps them for the next paragraph.
    const QString rtf =
        QStringLiteral(R"({\rtf1\paperw11906\paperh16838\margl1134\margr567\margt850\margb1417)"
                       R"(\pard\qc centre\par\pard\qr droite\par\pard\qj\li720\ri360\fi-360\sb120\sa240 retrait\par)"
                       R"(\pard\sl360\slmult1 interligne\par\pard\sl-300\slmult0 exact\par)"
                       R"(\pard\tx1440\tqr\tx5760 a\tab b\tab c\par\pard\pagebb saut\par x\page apres})");
    QTextDocument d;
    TLecteurRTF::Lire(d, rtf);
    auto bloc = [&d](const QString& Texte) { return d.find(Texte).block().blockFormat(); };
    // The mask keeps the horizontal bits only, so a vertical flag in the alignment cannot upset
    // the comparison.
    EXPECT_EQ(bloc(QStringLiteral("centre")).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(bloc(QStringLiteral("droite")).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const QTextBlockFormat retrait = bloc(QStringLiteral("retrait"));
    EXPECT_EQ(retrait.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(retrait.leftMargin(), 48.0) << "720 twips at 15 twips a pixel";
    EXPECT_DOUBLE_EQ(retrait.rightMargin(), 24.0);
    // A negative first-line indent is a hanging one and must keep its sign: -360 / 15 = -24
    // pixels, against a left margin of 48.
    EXPECT_DOUBLE_EQ(retrait.textIndent(), -24.0);
    EXPECT_DOUBLE_EQ(retrait.topMargin(), 8.0);
    EXPECT_DOUBLE_EQ(retrait.bottomMargin(), 16.0);
    EXPECT_EQ(bloc(QStringLiteral("interligne")).lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    // With \slmult1 the value counts in 240ths of a line: 360 / 240 = 1.5, hence 150 percent.
    EXPECT_DOUBLE_EQ(bloc(QStringLiteral("interligne")).lineHeight(), 150.0);
    // A negative \sl asks for an exact height whatever the font. Its size is the absolute value:
    // 300 / 15 = 20 pixels.
    EXPECT_EQ(bloc(QStringLiteral("exact")).lineHeightType(), int(QTextBlockFormat::FixedHeight));
    EXPECT_DOUBLE_EQ(bloc(QStringLiteral("exact")).lineHeight(), 20.0);
    const QList<QTextOption::Tab> tabs = bloc(QStringLiteral("a\tb")).tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, 96.0);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    // \tqr acts on the next \tx only: the stop at 1440 twips (96 pixels) stays a left one and the
    // stop at 5760 becomes a right one.
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    EXPECT_TRUE(bloc(QStringLiteral("saut")).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_FALSE(bloc(QStringLiteral("x")).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    // The break asked for by \page in the middle of a line is looked for on the block that holds
    // the text after it.
    EXPECT_TRUE(bloc(QStringLiteral("apres")).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    // The page stays in twips, in the order width, height, left, right, top, bottom. Without a
    // passage through pixels the writer can give back the very same numbers, as the last check of
    // this test demands.
    EXPECT_EQ(FormatRTF::Page(d), (FormatRTF::TPageRTF{11906, 16838, 1134, 567, 850, 1417}));
    VerifierAllerRetour(rtf);
    EXPECT_TRUE(TEcrivainRTF::Ecrire(d).contains(
        QStringLiteral(R"(\paperw11906\paperh16838\margl1134\margr567\margt850\margb1417)")));
}

TEST(LecteurRTF, Tables)
{
    // \cellx gives a cell's right edge and not its width. The \par inside the cell "Net" starts a
    // second paragraph of the same cell and must not end the row.
    const QString rtf =
        QStringLiteral(R"({\rtf1 avant\par)"
                       R"(\trowd\trgaph108\clbrdrt\brdrs\brdrw15\cellx1500\cellx4500)"
                       R"(\pard\intbl {\b Brut}\cell 2 500,00\cell\row)"
                       R"(\trowd\trgaph108\cellx1500\cellx4500\pard\intbl Net\par \'e0 payer\cell 1 950,00\cell\row)"
                       R"(\pard apr\'e8s\par})");
    QTextDocument d;
    TLecteurRTF::Lire(d, rtf);
    // The root frame's iterator yields both blocks and child frames. For a block currentFrame() is
    // null and the cast stays null, so the loop runs on to the first table at the top level.
    QTextTable* table = nullptr;
    for (auto it = d.rootFrame()->begin(); !it.atEnd() && table == nullptr; ++it)
        table = qobject_cast<QTextTable*>(it.currentFrame());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 2);
    // Selects from the first to the last position of the cell. In selectedText() Qt marks the end
    // of a paragraph with U+2029, turned into a newline here so that a cell of two paragraphs can
    // be compared.
    auto cellule = [table](int R, int C) {
        QTextCursor c = table->cellAt(R, C).firstCursorPosition();
        c.setPosition(table->cellAt(R, C).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    };
    EXPECT_EQ(cellule(0, 0), QStringLiteral("Brut"));
    EXPECT_EQ(cellule(0, 1), QStringLiteral("2 500,00"));
    EXPECT_EQ(cellule(1, 0), QStringLiteral("Net\nà payer"));
    EXPECT_EQ(cellule(1, 1), QStringLiteral("1 950,00"));
    const QTextTableFormat f = table->format();
    ASSERT_EQ(f.columnWidthConstraints().size(), 2);
    // The widths are differences between edges: 1500 / 15 = 100 pixels, then (4500 - 1500) / 15 =
    // 200.
    EXPECT_DOUBLE_EQ(f.columnWidthConstraints()[0].rawValue(), 100.0);
    EXPECT_DOUBLE_EQ(f.columnWidthConstraints()[1].rawValue(), 200.0);
    // \brdrw15 is 15 twips, one pixel. It is stated for the first cell's top edge alone, yet shows
    // as the border of the whole table.
    EXPECT_DOUBLE_EQ(f.border(), 1.0);
    EXPECT_EQ(d.toPlainText().section(u'\n', 0, 0), QStringLiteral("avant"));
    // The \par just before the closing brace ends the last paragraph without opening an empty one,
    // otherwise the text would end with a newline.
    EXPECT_TRUE(d.toPlainText().endsWith(QStringLiteral("après")));
    VerifierAllerRetour(rtf);
    // Merged cells, across and down.
    const QString fusion =
        QStringLiteral(R"({\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\cellx3000\pard\intbl AB\cell\cell C\cell\row)"
                       R"(\trowd\clvmgf\cellx1000\cellx2000\cellx3000\pard\intbl D\cell E\cell F\cell\row)"
                       R"(\trowd\clvmrg\cellx1000\cellx2000\cellx3000\pard\intbl\cell H\cell I\cell\row})");
    QTextDocument df;
    TLecteurRTF::Lire(df, fusion);
    QTextTable* tf = nullptr;
    for (auto it = df.rootFrame()->begin(); !it.atEnd() && tf == nullptr; ++it)
        tf = qobject_cast<QTextTable*>(it.currentFrame());
    ASSERT_NE(tf, nullptr);
    // For a place covered by a span, cellAt() returns the cell that covers it. Its column or row
    // is therefore the one where the merge starts: 0 for AB, 1 for D.
    EXPECT_EQ(tf->cellAt(0, 1).column(), 0) << "AB spans two columns";
    EXPECT_EQ(tf->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(tf->cellAt(2, 0).row(), 1) << "D spans two rows";
    EXPECT_EQ(tf->cellAt(1, 0).rowSpan(), 2);
    EXPECT_EQ(tf->cellAt(2, 1).row(), 2);
    EXPECT_EQ(Texte(df).simplified(), QStringLiteral("AB C D E F H I"));
    VerifierAllerRetour(fusion);
    QTextDocument dfRelu;
    TLecteurRTF::Lire(dfRelu, TEcrivainRTF::Ecrire(df));
    // Compared without simplified(), which folds newlines into blanks and would hide an empty
    // paragraph added for each merged cell.
    EXPECT_EQ(Texte(dfRelu), Texte(df)) << "the merged cells gain no empty paragraph";

    // Empty cells, a row without its definition, more cells than Word allows.
    QString large = QStringLiteral("{\\rtf1\\trowd");
    // A hundred edges, 100 twips apart, for the hundred cells filled below. The second row then
    // comes without \trowd and with just two empty cells, so it has to fit into a table far wider
    // than itself.
    for (int i = 1; i <= 100; ++i)
        large += QStringLiteral("\\cellx%1").arg(i * 100);
    large += QStringLiteral("\\pard\\intbl");
    for (int i = 1; i <= 100; ++i)
        large += QStringLiteral(" %1\\cell").arg(i);
    large += QStringLiteral("\\row\\pard\\intbl\\cell\\cell\\row}");
    QTextDocument d2;
    TLecteurRTF::Lire(d2, large);
    EXPECT_TRUE(d2.toPlainText().contains(QStringLiteral("100")));
    VerifierAllerRetour(large);
}

TEST(LecteurRTF, SignetsEtChamps)
{
    // A bookmark becomes an anchor name on the characters it encloses, and a field's instruction a
    // property on the characters of its result. Neither adds text of its own, as the first check
    // on the plain text shows.
    const QString rtf = QStringLiteral(
        R"({\rtf1 d\'e9but {\*\bkmkstart NOM}Dupont{\*\bkmkend NOM} et {\*\bkmkstart VIDE}{\*\bkmkend VIDE}suite )"
        R"({\field{\*\fldinst HYPERLINK "https://exemple.fr"}{\fldrslt {\ul lien}}}.})");
    QTextDocument d;
    TLecteurRTF::Lire(d, rtf);
    EXPECT_EQ(d.toPlainText(), QStringLiteral("début Dupont et suite lien."));
    const QTextCharFormat nom = FormatDe(d, QStringLiteral("Dupont"));
    EXPECT_TRUE(nom.isAnchor());
    EXPECT_EQ(nom.anchorNames(), QStringList{QStringLiteral("NOM")});
    // The blank belongs to the word searched for: it is the first character after \bkmkend, where
    // the anchor must already be gone.
    EXPECT_FALSE(FormatDe(d, QStringLiteral(" et")).isAnchor());
    EXPECT_EQ(FormatDe(d, QStringLiteral("suite")).anchorNames(), QStringList{QStringLiteral("VIDE")})
        << "an empty bookmark marks the text after it";
    const QTextCharFormat lien = FormatDe(d, QStringLiteral("lien"));
    EXPECT_EQ(lien.property(FormatRTF::ProprieteInstructionChamp).toString(),
              QStringLiteral("HYPERLINK \"https://exemple.fr\""));
    EXPECT_TRUE(lien.fontUnderline());
    // The full stop follows the closing brace of the field directly, so this shows that the
    // instruction ends with its group.
    EXPECT_FALSE(FormatDe(d, QStringLiteral(".")).hasProperty(FormatRTF::ProprieteInstructionChamp));
    const QString ecrit = TEcrivainRTF::Ecrire(d);
    EXPECT_TRUE(ecrit.contains(QStringLiteral(R"({\*\bkmkstart NOM})"))) << ecrit.toStdString();
    EXPECT_TRUE(ecrit.contains(QStringLiteral(R"({\*\bkmkend NOM})")));
    EXPECT_TRUE(ecrit.contains(QStringLiteral(R"({\field{\*\fldinst HYPERLINK "https://exemple.fr"}{\fldrslt )")));
    VerifierAllerRetour(rtf);
}

// Makes a small PNG in memory. Its sides differ, 4 by 3, so that a reader mixing up width and
// height would be noticed.
QByteArray Png(const QColor& Couleur)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Couleur);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

TEST(LecteurRTF, Images)
{
    const QByteArray png = Png(Qt::red);
    // arg() replaces both %1 with the same hexadecimal digits, so the first and the third picture
    // hold the same PNG. The letters between the pictures keep each one in a fragment of its own
    // for the loop below.
    const QString rtf = QStringLiteral(R"({\rtf1 a{\pict\pngblip\picw4\pich3\picwgoal600\pichgoal450 %1}b)"
                                       R"({\pict\wmetafile8\picw2540\pich1270 0102030405}c)"
                                       R"({\*\shppict{\pict\pngblip %1}}{\nonshppict{\pict\wmetafile8 0a0b}}d})")
                            .arg(QString::fromLatin1(png.toHex()));
    QTextDocument d;
    TLecteurRTF::Lire(d, rtf);
    QList<QTextImageFormat> images;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
    ASSERT_EQ(images.size(), 3) << "the picture of \\nonshppict is Word's copy for older readers";
    // The goal size in twips wins over the picture's own pixels: 600 / 15 = 40 by 450 / 15 = 30,
    // though the PNG is 4 by 3.
    EXPECT_DOUBLE_EQ(images[0].width(), 40.0);
    EXPECT_DOUBLE_EQ(images[0].height(), 30.0);
    const QImage lue = d.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    ASSERT_EQ(lue.size(), QSize(4, 3));
    EXPECT_EQ(lue.pixelColor(1, 1), QColor(Qt::red));
    // A metafile: an empty frame of its size (hundredths of a millimetre).
    EXPECT_EQ(images[1].property(FormatRTF::ProprieteTypeImage).toString(), QStringLiteral("wmetafile8"));
    // 2540 hundredths of a millimetre are one inch, 96 pixels, and 1270 are half of it, 48.
    // Written again as goals in twips they give 96 x 15 = 1440 and 48 x 15 = 720.
    EXPECT_DOUBLE_EQ(images[1].width(), 96.0);
    EXPECT_DOUBLE_EQ(images[1].height(), 48.0);
    EXPECT_DOUBLE_EQ(images[2].width(), 4.0) << "without a goal size, the picture's own";
    const QString ecrit = TEcrivainRTF::Ecrire(d);
    EXPECT_TRUE(ecrit.contains(QString::fromLatin1(png.toHex().left(128)))) << "the PNG's own bytes";
    EXPECT_TRUE(ecrit.contains(QStringLiteral(R"({\pict\wmetafile8\picwgoal1440\pichgoal720)"))) << ecrit.toStdString();
    // The metafile is shown as a frame only, but its data must survive in the document so that the
    // writer can give it back.
    EXPECT_TRUE(ecrit.contains(QStringLiteral("0102030405")));
    VerifierAllerRetour(rtf);
}

TEST(LecteurRTF, DocumentDeQTextEdit)
{
    // A document made by hand (as the kit's rich edits make them): HTML,
    // a table whose widths are not fixed, a picture held as an image.
    QTextDocument d;
    d.setHtml(QStringLiteral("<p>Un <b>gras</b> <span style='color:#0000ff'>bleu</span> é</p>"
                             "<table border=1><tr><td>A</td><td>B</td></tr></table><p>fin</p>"));
    QTextCursor c(&d);
    c.movePosition(QTextCursor::End);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The picture is known by this name in the first document alone. The document read back has to
    // get it from the PNG data in the RTF.
    d.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:vert")), image);
    c.insertImage(QStringLiteral("mem:vert"));
    const QString ecrit = TEcrivainRTF::Ecrire(d);
    QTextDocument relu;
    TLecteurRTF::Lire(relu, ecrit);
    // The mark that stands for a picture in the text is taken out on both sides, so this compares
    // words only. That the picture was written is checked apart, through \pngblip.
    EXPECT_EQ(relu.toPlainText().remove(QChar::ObjectReplacementCharacter),
              d.toPlainText().remove(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(FormatDe(relu, QStringLiteral("gras")).fontWeight(), int(QFont::Bold));
    EXPECT_EQ(FormatDe(relu, QStringLiteral("bleu")).foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(ecrit.contains(QStringLiteral("\\pngblip")));
    VerifierAllerRetour(ecrit);
}

TEST(LecteurRTF, TexteNonRTFRefuse)
{
    QTextDocument d;
    // Text without the RTF opening, or with nothing in it, is refused by an exception. That
    // differs from a damaged RTF text, which gives what could be read and a result whose Complet
    // is false.
    EXPECT_THROW(TLecteurRTF::Lire(d, QStringLiteral("Bonjour")), ERichText);
    EXPECT_THROW(TLecteurRTF::Lire(d, QString()), ERichText);
}

// One damaged text with the outcome expected. Texte is a QString because some cases are built at
// run time, by repetition. Complet is compared with the reader's result. An empty Debut matches
// whatever was read, so for the two picture cases only Complet and the writing are checked.
struct TCasHostile
{
    const char* Nom;
    QString Texte;
    bool Complet;
    QString Debut; // what the text must begin with
};

TEST(LecteurRTF, TextesHostiles)
{
    // Complet is expected false when the text stops before its groups are closed, and also when
    // something follows the last brace. A reader that called itself for each group would risk its
    // stack on the 100,000 nested ones. A \bin count beyond the end takes all the rest, so b is
    // lost, while a negative one skips nothing. The table case begins with a newline because an
    // empty block stands before the table.
    const TCasHostile cas[] = {
        {"unbalanced, never closed", QStringLiteral("{\\rtf1 a{\\b b{\\i c"), false, QStringLiteral("abc")},
        {"too many closing braces", QStringLiteral("{\\rtf1 a}}}}b{"), false, QStringLiteral("a")},
        {"100,000 nested groups",
         QStringLiteral("{\\rtf1 a") + QString(100000, u'{') + QStringLiteral("b") + QString(100000, u'}')
             + QStringLiteral("c}"),
         true, QStringLiteral("abc")},
        {"100,000 nested groups never closed", QStringLiteral("{\\rtf1 a") + QString(100000, u'{') + u'b', false,
         QStringLiteral("ab")},
        {"huge \\bin", QStringLiteral("{\\rtf1 a{\\pict\\bin2000000000 xyz}b}"), false, QStringLiteral("a")},
        {"negative \\bin", QStringLiteral("{\\rtf1 a\\bin-5 b}"), true, QStringLiteral("ab")},
        {"\\uc out of range", QStringLiteral("{\\rtf1\\uc999999999\\u65 abc d}"), true, QStringLiteral("A")},
        {"huge parameter", QStringLiteral("{\\rtf1\\fs99999999999999999999 a\\li-99999999999999 b}"), true,
         QStringLiteral("ab")},
        {"a control word without end", QStringLiteral("{\\rtf1 a\\") + QString(100000, u'x'), false,
         QStringLiteral("a")},
        {"hex cut", QStringLiteral("{\\rtf1 a\\'4"), false, QStringLiteral("a")},
        {"odd hex picture", QStringLiteral("{\\rtf1 {\\pict\\pngblip 89504}x}"), true, QString()},
        {"damaged PNG", QStringLiteral("{\\rtf1 {\\pict\\pngblip\\picwgoal999999999 89504e470d0a1a0aff}x}"), true,
         QString()},
        {"table without rows", QStringLiteral("{\\rtf1 \\intbl a\\cell b\\cell c\\row\\row\\row}"), true,
         QStringLiteral("\na\nb\nc")},
        {"colour and font indexes out of range", QStringLiteral("{\\rtf1{\\colortbl;}\\cf99\\cb-1\\f77 a}"), true,
         QStringLiteral("a")},
    };
    for (const TCasHostile& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Started before the reading and looked at after the last check, so the limit covers
        // reading, writing and reading again together.
        QElapsedTimer chrono;
        chrono.start();
        QTextDocument d;
        const TResultatLectureRTF r = TLecteurRTF::Lire(d, c.Texte);
        EXPECT_EQ(r.Complet, c.Complet);
        EXPECT_TRUE(d.toPlainText().remove(QChar::ObjectReplacementCharacter).startsWith(c.Debut))
            << d.toPlainText().left(40).toStdString();
        const QString ecrit = TEcrivainRTF::Ecrire(d);
        QTextDocument relu;
        // However damaged the source was, what the writer makes of it must be a complete text with
        // its groups closed.
        EXPECT_TRUE(TLecteurRTF::Lire(relu, ecrit).Complet);
        EXPECT_LT(chrono.elapsed(), 10000);
    }
}

// Every cut of a text holding every construct: a partial text, never a
// crash, and what is read is a beginning of the whole text.
TEST(LecteurRTF, FichierCoupeAChaqueOctet)
{
    const QString rtf =
        QStringLiteral(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}\paperw11906 )"
                       R"(\pard\qc {\b\cf1 Titre} caf\'e9 \u8364? {\*\bkmkstart S}x{\*\bkmkend S})"
                       R"({\field{\*\fldinst PAGE}{\fldrslt 3}}\par)"
                       R"(\trowd\cellx1000\cellx2000\pard\intbl A\cell B\cell\row)"
                       R"(\pard {\pict\pngblip %1}\line fin\par})")
            .arg(QString::fromLatin1(Png(Qt::blue).toHex()));
    QTextDocument entier;
    TLecteurRTF::Lire(entier, rtf);
    const QString texteEntier = entier.toPlainText();
    // A cut inside "\u8364" is another character, rightly.
    const qsizetype unicode = rtf.indexOf(QStringLiteral("\\u8364"));
    // Starts at 5, the length of "{\rtf", since a shorter beginning is not yet recognisable as RTF
    // and refusing it would be right. The uncut text is left out, being the reference.
    for (int n = 5; n < rtf.size(); ++n) {
        SCOPED_TRACE(n);
        if (n > unicode && n < unicode + 6)
            continue;
        QTextDocument d;
        TLecteurRTF::Lire(d, rtf.left(n));
        // Newlines and picture marks are removed on both sides: a cut in the middle of a row or a
        // picture may change the blocks around it, while the letters must still come in the same
        // order.
        const QString lu = d.toPlainText().remove(QChar::ObjectReplacementCharacter).remove(u'\n');
        ASSERT_TRUE(QString(texteEntier).remove(QChar::ObjectReplacementCharacter).remove(u'\n').startsWith(lu))
            << lu.toStdString();
    }
}

} // namespace

// Bombs: a picture whose goal size is far beyond any page, and texts whose
// bookmarks come by the hundred thousand or one-cell rows by the ten
// thousand, each read in time and memory in proportion to the text (the
// limit of a few seconds leaves room for a busy machine and a debug build;
// the old reader took minutes).
TEST(LecteurRTF, BombesLuesEnTempsBorne)
{
    QString signets = QStringLiteral("{\\rtf1 ");
    // Each bookmark closes before the next one opens and holds nothing, so all of them wait for
    // the single x at the end.
    for (int i = 0; i < 100000; ++i)
        signets += QStringLiteral("{\\*\\bkmkstart s%1}{\\*\\bkmkend s%1}").arg(i);
    signets += QStringLiteral("x}");
    QString lignes = QStringLiteral("{\\rtf1 ");
    // No paragraph stands between the rows, so they have to join into one table and not make
    // 20,000 tables.
    for (int i = 0; i < 20000; ++i)
        lignes += QStringLiteral("\\trowd\\cellx1000\\intbl %1\\cell\\row").arg(i);
    lignes += u'}';
    struct TCas
    {
        const char* Nom;
        QString Texte;
    };
    const TCas cas[] = {
        {"cadre de 300 000 twips", QStringLiteral("{\\rtf1{\\pict\\wmetafile8\\picwgoal300000\\pichgoal300000 00}}")},
        {"100 000 signets", signets},
        {"20 000 lignes d'une cellule", lignes},
    };
    // Keeps the first text tiny against what it asks for: 300000 / 15 = 20,000 pixels a side,
    // which at four bytes a pixel would take 1.6 GB if an image were made at that size.
    ASSERT_LE(cas[0].Texte.size(), 68);
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QElapsedTimer chrono;
        chrono.start();
        QTextDocument d;
        TLecteurRTF::Lire(d, c.Texte);
        EXPECT_LT(chrono.elapsed(), 5000);
        // Every picture within the page (A4 here), its resource small.
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                    // These texts state no paper size, so the default page applies: 11906 / 15 is
                    // about 793.7 pixels wide and 16838 / 15 about 1122.5 high. The extra pixel
                    // allows for rounding.
                    EXPECT_LE(f.width(), 11906 / 15.0 + 1);
                    EXPECT_LE(f.height(), 16838 / 15.0 + 1);
                    const QImage r = d.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
                    // The limit is on the image's total pixels, 16 by 16 for instance. The size on
                    // the page comes from the format, so the image behind it need not grow with
                    // it.
                    EXPECT_LE(qint64(r.width()) * r.height(), 256);
                }
    }
    // What the bookmarks and rows held is all there.
    QTextDocument d;
    TLecteurRTF::Lire(d, lignes);
    const QString texte = d.toPlainText();
    // The newline in front makes this the beginning of a cell, so the digits cannot be the tail of
    // a longer number. 19999 is the last row's index.
    EXPECT_TRUE(texte.contains(QStringLiteral("\n19999"))) << texte.right(20).toStdString();
    QTextCursor c(&d);
    // The document begins with the block that stands before the table, so one step forward lands
    // in the first cell.
    c.movePosition(QTextCursor::NextBlock);
    ASSERT_NE(c.currentTable(), nullptr);
    EXPECT_EQ(c.currentTable()->rows(), 20000);
    TLecteurRTF::Lire(d, signets);
    // The rows held digits only, so the x found in this reused document comes from the bookmarks'
    // text. It must carry all the names, s0 to s99999, with none dropped to save time.
    EXPECT_EQ(FormatDe(d, QStringLiteral("x")).anchorNames().size(), 100000);
}
