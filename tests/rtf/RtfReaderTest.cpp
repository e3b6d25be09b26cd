/*
 * Gives ReadRtf small documents written in the source and checks what it makes of them. Most are
 * rows of one table: the result is put through Describe and compared with a single string, so
 * text, fonts, sizes and paragraph breaks are checked together. Describe leaves out alignment and
 * indents, so these have a test of their own that reads the fields. The last tests cover the end
 * of a document and input that is refused.
 */
#include <gtest/gtest.h>
#include <ostream>

#include <string>

#include "rtf/RtfReader.h"
#include "tests/rtf/RtfDescribe.h"

using namespace nalvik;
using nalvik::test::Describe;

namespace {

struct TCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    std::string Rtf;
    std::string Expected;  // in the form of Describe
};

// A failing case is named by its Name, not shown as the bytes of its fields.
void PrintTo(const TCase& c, std::ostream* out) {
    *out << c.Name;
}

// A type of its own, so that the table below can be bound to it by name.
class RtfReaderCases : public testing::TestWithParam<TCase> {};

TEST_P(RtfReaderCases, ReadsParagraphsAndRuns) {
    const auto document = ReadRtf(GetParam().Rtf);
    // Ends the case here when nothing was read, as the next line dereferences the result.
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(Describe(*document), GetParam().Expected) << GetParam().Rtf;
}

const TCase Cases[] = {
    {"PlainText", R"({\rtf1 Hello, world})", "[]Hello, world"},
    {"Paragraphs", R"({\rtf1 one\par two\par})", "[]one|[]two"},
    {"EmptyParagraphKept", R"({\rtf1 a\par\par b})", "[]a||[]b"},
    {"LineEndsInSourceAreNotText", "{\\rtf1 a\r\nb\nc}", "[]abc"},
    {"BackslashNewlineIsParagraph", "{\\rtf1 a\\\nb}", "[]a|[]b"},
    {"GroupsRestoreFormatting", R"({\rtf1 a{\b b{\i c}d}e})", "[]a[b]b[bi]c[b]d[]e"},
    {"TogglesOnAndOff", R"({\rtf1\b a\b0 b\i c\i0\ul d\ulnone e\ul f\ul0 g\uldb h})",
     "[b]a[]b[i]c[u]d[]e[u]f[]g[u]h"},
    {"PlainResetsCharacterFormat", R"({\rtf1\b\i\ul\fs30 a\plain b})", "[biu:15]a[]b"},
    {"FontSizeInHalfPoints", R"({\rtf1\fs24 a\fs21 b\fs40 c})", "[]a[:10.5]b[:20]c"},
    {"Cp1251Escapes", R"({\rtf1\ansi\ansicpg1251 \'e0\'c0\'b8\'b9})", "[]аАё№"},
    {"Cp1251RawBytes", "{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8}", "[]При"},
    {"Cp1252ByDefault", R"({\rtf1\ansi \'e9\'80\'85})", "[]é€…"},
    {"UnicodeWithOneFallbackByte", R"({\rtf1\uc1 \u1072?\u1073 ?c})", "[]абc"},
    {"UnicodeNegativeIsUnsigned16", R"({\rtf1\u-1279?})", "[]\uFB01"},
    {"UnicodeSkipsEscapesAndWords", R"({\rtf1\uc2\u1072\'e0\'e0b\u1073\tab\'e0c})", "[]аbбc"},
    {"UnicodeWithoutFallback", R"({\rtf1\uc0\u1072 b})", "[]аb"},
    {"UnicodeSkipCountIsGroupState", R"({\rtf1{\uc3 x}\u1072?b})", "[]xаb"},
    {"UnicodeFallbackEndsAtGroup", R"({\rtf1\uc4\u1072{\b b}c})", "[]а[b]b[]c"},
    {"UnicodeSurrogatePair", R"({\rtf1\u-10179?\u-8694?})", "[]\U0001F60A"},
    {"UnicodeLoneSurrogate", R"({\rtf1\u-10179?x})", "[]\uFFFDx"},
    {"TabAndLine", R"({\rtf1 a\tab b\line c})", "[]a\tb\nc"},
    {"EscapedSymbols", R"({\rtf1 \{a\}\\})", "[]{a}\\"},
    {"SpecialCharacters", R"({\rtf1 a\~b\emdash c\endash d\bullet\lquote e\rquote})",
     "[]a\u00A0b\u2014c\u2013d\u2022\u2018e\u2019"},
    {"DelimitingBlankIsNotText", R"({\rtf1\b  two\b0 x})", "[b] two[]x"},
    {"StarDestinationSkipped", R"({\rtf1 a{\*\unknowndest hidden {nested} text}b})", "[]ab"},
    {"KnownDestinationsSkipped",
     R"({\rtf1{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}}{\info{\title T}})"
     R"({\header h}a})",
     "[]a"},
    {"UnknownWordsIgnoredTextKept", R"({\rtf1\viewkind4\cf1\highlight2 a{\zzz b}})", "[]ab"},
    {"BinaryDataPassedOver", R"({\rtf1 a{\pict\bin3 {}}}b\bin2 }{c})", "[]abc"},
    {"FontTableAppliesFonts",
     R"({\rtf1\deff0{\fonttbl{\f0\fswiss Tahoma;}{\f1\fmodern Courier New;}})"
     R"(a\f1 b\plain c\f7 d})",
     "[@Tahoma]a[@Courier New]b[@Tahoma]c[]d"},
    {"FontTableWithoutEntryGroups", R"({\rtf1{\fonttbl\f0 Arial;\f1 Times;}\f1 x})", "[@Times]x"},
    {"FontTableOptionalPartsSkipped",
     R"({\rtf1{\fonttbl{\f0{\*\panose 020b0604}Tahoma{\*\falt Verdana};}}a})", "[@Tahoma]a"},
    {"FontCharsetChoosesCodePage",
     R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 Arial Cyr;}{\f1\fcharset0 Arial;}})"
     R"(\f0\'e0\f1\'e0})",
     "[@Arial Cyr]а[@Arial]à"},
    {"FontNameInItsCodePage", R"({\rtf1{\fonttbl{\f0\fcharset204 \'c0rial;}}a})", "[@Аrial]a"},
    {"TextAfterDocumentIgnored", R"({\rtf1 a}b{\rtf1 c})", "[]a"},
    {"PnTextShownPnSkipped", R"({\rtf1{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec{\pntxta.}}Item\par})",
     "[]1.\tItem"},
};

// The case's name replaces the running index, so a single row can be picked with a filter, as in
// Rtf/RtfReaderCases.ReadsParagraphsAndRuns/PlainText.
INSTANTIATE_TEST_SUITE_P(Rtf, RtfReaderCases, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A paragraph takes the format in force when its \par is reached, not the one at its first
// character. c starts under \qj, but its \par stands in a group that has set \qr, so it is
// right-aligned and keeps the indents the group inherited. d is back under \qj once the group
// closes, until \pard clears alignment and indents before its \par.
TEST(RtfReader, ParagraphFormatInForceAtParApplies) {
    const auto document =
        ReadRtf(R"({\rtf1\qc a\par\pard b\par\li720\fi-360\qj c{\qr\par}d\pard\par})");
    ASSERT_TRUE(document.has_value());
    // Checked before the paragraphs are indexed, as p[3] would otherwise read past the end.
    ASSERT_EQ(document->Paragraphs.size(), 4u);
    const auto& p = document->Paragraphs;
    EXPECT_EQ(p[0].Alignment, RtfAlignment::Center);
    EXPECT_EQ(p[1].Alignment, RtfAlignment::Left);
    EXPECT_EQ(p[1].LeftIndentTwips, 0);
    EXPECT_EQ(p[2].Alignment, RtfAlignment::Right) << "the \\par inside the group sees \\qr";
    EXPECT_EQ(p[2].LeftIndentTwips, 720);
    EXPECT_EQ(p[2].FirstLineIndentTwips, -360);
    EXPECT_EQ(p[3].Alignment, RtfAlignment::Left) << "\\pard before the last \\par resets";
    EXPECT_EQ(p[3].LeftIndentTwips, 0);
}

// Text left over at the end makes a paragraph even without \par. With no text there is none,
// though the document itself is still read: the result has a value and its Paragraphs are empty.
TEST(RtfReader, LastParagraphWithoutParIsKept) {
    const auto document = ReadRtf(R"({\rtf1 a\par b})");
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(Describe(*document), "[]a|[]b");
    EXPECT_TRUE(ReadRtf(R"({\rtf1 })")->Paragraphs.empty());
}

// Refusal is an empty optional, distinct from a document without paragraphs. The opening must be a
// brace and the whole word \rtf: "{\rt" is cut short, and "{\pict}" is a well-formed group that
// starts with another word.
TEST(RtfReader, RefusesWhatIsNotRtf) {
    EXPECT_FALSE(ReadRtf("").has_value());
    EXPECT_FALSE(ReadRtf("plain text").has_value());
    EXPECT_FALSE(ReadRtf("{\\rt").has_value());
    EXPECT_FALSE(ReadRtf("{\\pict}").has_value());
    // Blanks and line ends before the first brace are passed over and add nothing to the text.
    const auto document = ReadRtf(" \r\n{\\rtf1 a}");
    ASSERT_TRUE(document.has_value()) << "leading blanks are allowed";
    EXPECT_EQ(Describe(*document), "[]a");
}

}  // namespace
