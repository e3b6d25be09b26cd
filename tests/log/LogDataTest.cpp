/*
 * Checks that a new log record starts out zeroed and that its text is limited by counting UTF-8
 * characters, not bytes. SetText is tried at its limit of 255, and Utf8Prefix with various limits
 * and character widths.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogTestUtil.h"
#include "log/LogData.h"

using namespace nalvik;
using logtest::Repeat;

namespace {

// Spelled as bytes, so the widths the tests count on do not depend on the source encoding.
const std::string Ya = "\xD0\xAF";             // Я, 2 bytes
const std::string Euro = "\xE2\x82\xAC";       // €, 3 bytes
const std::string Smile = "\xF0\x9F\x98\x80";  // U+1F600, 4 bytes

}  // namespace

TEST(LogData, NewRecordIsAllZero) {
    const TLogData r;
    EXPECT_EQ(r.Message.IsReply, 0);
    EXPECT_EQ(r.Message.ReplyWanted, 0);
    EXPECT_EQ(r.Message.Src, 0);
    EXPECT_EQ(r.Message.Dst, 0);
    EXPECT_EQ(r.Message.Cmd, 0);
    EXPECT_EQ(r.Message.DataLen, 0);
    for (auto b : r.Message.Data) EXPECT_EQ(b, 0);
    EXPECT_EQ(r.Time, 0.0);
    EXPECT_EQ(r.Id, 0);
    EXPECT_TRUE(r.Text.empty());
}

TEST(LogData, SetTextKeepsAtMost255Characters) {
    TLogData r;
    // 300 two-byte characters are 600 bytes; the first 255 characters make 510, so a limit in
    // bytes would fail here.
    r.SetText(Repeat(Ya, 300));
    EXPECT_EQ(Utf8Length(r.Text), 255u);
    EXPECT_EQ(r.Text.size(), 510u);
    EXPECT_EQ(r.Text, Repeat(Ya, 255));
}

TEST(Utf8Prefix, NeverCutsInsideACharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxChars;
        std::string expected;
    };
    // Puts the next character at position 255, where a cut by bytes would split a wider one.
    const std::string a254 = std::string(254, 'a');
    const Case cases[] = {
        {"empty", "", 255, ""},
        {"ascii at the limit", std::string(255, 'a'), 255, std::string(255, 'a')},
        {"ascii past the limit", std::string(256, 'a'), 255, std::string(255, 'a')},
        {"cyrillic 300", Repeat(Ya, 300), 255, Repeat(Ya, 255)},
        {"cyrillic 255", Repeat(Ya, 255), 255, Repeat(Ya, 255)},
        {"3-byte char is the 255th", a254 + Euro + "b", 255, a254 + Euro},
        {"4-byte char is the 255th", a254 + Smile + "b", 255, a254 + Smile},
        {"3-byte char is the 256th", a254 + "a" + Euro, 255, a254 + "a"},
        {"4-byte char is the 256th", a254 + Ya + Smile, 255, a254 + Ya},
        {"mixed widths", Ya + "b" + Euro + Smile + "c", 4, Ya + "b" + Euro + Smile},
        {"no characters", Repeat(Ya, 3), 0, ""},
        {"stray continuation byte stays with its neighbour",
         "a\x80"
         "bc",
         1, "a\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(Utf8Prefix(c.text, c.maxChars)), c.expected);
        // At most, not equal: a text shorter than the limit comes back whole.
        EXPECT_LE(Utf8Length(Utf8Prefix(c.text, c.maxChars)), c.maxChars);
    }
}
