#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "rtf/RtfReader.h"
#include "tests/rtf/RtfDescribe.h"

using namespace nalvik;
using nalvik::test::Describe;
using namespace std::string_literals;

namespace {

std::string Nested(std::size_t depth, const std::string& inner) {
    return std::string(depth, '{') + inner + std::string(depth, '}');
}

bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : lead >> 5 == 0x6  ? 2
                                   : lead >> 4 == 0xE  ? 3
                                   : lead >> 3 == 0x1E ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

TEST(RtfRobustness, UnbalancedAndMalformedInputIsTolerated) {
    const struct {
        std::string Rtf;
        std::string Expected;
    } cases[] = {
        {R"({\rtf1 a{\b b)", "[]a[b]b"},             // groups never closed
        {R"({\rtf1 a}}}})", "[]a"},                  // closed too often
        {R"({\rtf1 \'zz\'4)", "[]zz4"},              // a malformed escape drops only itself
        {R"({\rtf1 a\)", "[]a"},                     // a backslash at the very end
        {R"({\rtf1 a\bin99999999999 b})", "[]a"},    // binary data beyond the end
        {R"({\rtf1\fs99999999999 a})", "[:1638]a"},  // sizes are capped
        {R"({\rtf1\fs-4 a\fs0 b})", "[]ab"},         // and must be positive
        {R"({\rtf1\u99999999999?\u-99999?b})", "[]\uFFFD\uFFFDb"},  // beyond 16 bits
        {R"({\rtf1\uc-5\u1072 b\f-3 c})", "[]аbc"},                 // negative counts and numbers
        {R"({\rtf1{\fonttbl{\f0 )", ""},                            // cut off in the font table
        {"{\\rtf1 a\0b}"s, "[]ab"},                                 // a NUL byte
    };
    for (const auto& c : cases) {
        const auto document = ReadRtf(c.Rtf);
        ASSERT_TRUE(document.has_value()) << c.Rtf;
        EXPECT_EQ(Describe(*document), c.Expected) << c.Rtf;
    }
}

TEST(RtfRobustness, NestingIsBoundedAt256Groups) {
    // The document's own group counts: 255 more inside it are the most that are read.
    EXPECT_EQ(Describe(*ReadRtf("{\\rtf1 " + Nested(255, "x") + "y}")), "[]xy");
    EXPECT_EQ(Describe(*ReadRtf("{\\rtf1 " + Nested(256, "x") + "y}")), "[]y");
    // Far deeper nesting neither overflows the stack nor loses track of the braces.
    EXPECT_EQ(Describe(*ReadRtf("{\\rtf1\\b " + Nested(200000, "x") + "y}")), "[b]y");
}

TEST(RtfRobustness, RandomInputStaysWithinBoundsAndGivesValidUtf8) {
    // clang-format off
    const std::vector<std::string> pieces = {
        "{", "}", "\\", "\\par ", "\\b", "\\b0", "\\i ", "\\ul", "\\fs", "-", "7", "\\f1",
        "\\'", "e0", "zz", "\\u", "-10179", "?", "\\uc", "3", "\\tab", "\\*", "\\fonttbl",
        "\\bin", "12", " ", ";", "\\colortbl", "\\plain", "\\pard", "\\qc", "\\li", "\r\n",
        "a", "\xe0", "\xff", "\\~", "\\{", "\\ansicpg1251", "\\fcharset204", "\\pict"};
    // clang-format on
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string rtf = "{\\rtf1";
        const int count = static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) rtf += pieces[random() % pieces.size()];

        const auto document = ReadRtf(rtf);
        ASSERT_TRUE(document.has_value());
        std::size_t textBytes = 0;
        for (const TRtfParagraph& paragraph : document->Paragraphs) {
            for (const TRtfRun& run : paragraph.Runs) {
                ASSERT_FALSE(run.Text.empty()) << rtf;
                ASSERT_TRUE(IsValidUtf8(run.Text)) << rtf;
                ASSERT_TRUE(IsValidUtf8(run.Font)) << rtf;
                textBytes += run.Text.size();
            }
        }
        // Every input byte gives at most one UTF-8 character of three bytes (the widest that
        // an 8-bit code page needs), and every paragraph takes at least one byte.
        EXPECT_LE(textBytes, 3 * rtf.size()) << rtf;
        EXPECT_LE(document->Paragraphs.size(), rtf.size()) << rtf;
    }
}

}  // namespace
