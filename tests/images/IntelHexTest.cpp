/*
 * Feeds record text to ReadIntelHex and checks the 64 KiB image, the defined addresses, the ranges
 * outside it, or the error text. Record() supplies a right length and checksum, so inputs built
 * with it fail for the reason under test; faults in the text form are spelled out by hand. The
 * faulty inputs share one parameterised test. WriteIntelHex is checked against exact text and by
 * reading its output back.
 */
#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/images/HexRecords.h"
#include "update/IntelHex.h"

using namespace nalvik;
using nalvik::test::Record;

namespace {

const std::string Eof = test::EndOfFile;

}  // namespace

TEST(IntelHex, PlacesDataAtTheirAddressesAndLeavesTheRestErased) {
    // The linear base of 0 replaces the segment base; without it the record at 0xFFFE would still
    // be offset by 0x1000 and miss the last two bytes of flash.
    std::string text = Record(0x00, 0x1100, {0x12, 0x40, 0x0D}) +
                       Record(0x02, 0x0000, {0x01, 0x00}) +  // segment base 0x1000
                       Record(0x00, 0x0010, {0xAB}) +        // 0x1010
                       Record(0x04, 0x0000, {0x00, 0x00}) +  // linear base 0
                       Record(0x00, 0xFFFE, {0x01, 0x02}) +  // the last two bytes of flash
                       Record(0x03, 0x0000, {1, 2, 3, 4}) +  // start addresses: ignored
                       Record(0x05, 0x0000, {5, 6, 7, 8}) + Eof;
    const THexReadResult result = ReadIntelHex(text);
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(result.Image[0x1100], 0x12);
    EXPECT_EQ(result.Image[0x1101], 0x40);
    EXPECT_EQ(result.Image[0x1102], 0x0D);
    EXPECT_EQ(result.Image[0x1010], 0xAB);
    EXPECT_EQ(result.Image[0xFFFE], 0x01);
    EXPECT_EQ(result.Image[0xFFFF], 0x02);
    int erased = 0;
    for (auto b : result.Image) erased += b == 0xFF;
    // 3 + 1 + 2 = 6 data bytes were given and none of them is 0xFF, so each 0xFF counted is a byte
    // that no record wrote.
    EXPECT_EQ(erased, 0x10000 - 6);
}

TEST(IntelHex, AcceptsLowerCaseCrLfAndBlankLines) {
    const THexReadResult result = ReadIntelHex(":0100100012dd\r\n\r\n:00000001ff\r\n\r\n");
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(result.Image[0x0010], 0x12);
}

struct TBadHexCase {
    const char* Name;
    std::string Text;
    std::string Error;  // the whole text, or its beginning when it ends in "..."
};

// A failing case is named by its Name, not shown as the bytes of its fields.
void PrintTo(const TBadHexCase& c, std::ostream* out) {
    *out << c.Name;
}

class IntelHexError : public testing::TestWithParam<TBadHexCase> {};

TEST_P(IntelHexError, NamesTheLineAndTheFault) {
    const TBadHexCase& c = GetParam();
    const THexReadResult result = ReadIntelHex(c.Text);
    ASSERT_FALSE(result.Ok());
    const std::string_view expected = c.Error;
    // An expected text that ends in "..." loses those three characters and is compared as a
    // prefix; any other must match in full.
    if (expected.ends_with("...")) {
        EXPECT_TRUE(result.Error.starts_with(expected.substr(0, expected.size() - 3)))
            << result.Error;
    } else {
        EXPECT_EQ(result.Error, expected);
    }
}

const std::string Good = Record(0x00, 0x0000, {0x12});  // ":0100000012ED"

// BadChecksum sums to 01 + 00 + 01 + 00 + 12 = 0x14, which needs 0xEC. ByteCountDisagrees has a
// right checksum, so its count alone is at fault: 6 bytes less 5 of framing leave 1. ShortLine
// shows that blank lines are counted, and MissingEof names the line after the last record.
// ControlCharacter passes a length because a string built from the bare literal would stop at the
// zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntelHexError,
    testing::Values(
        TBadHexCase{"BadChecksum", Good + ":0100010012EE\n" + Eof,
                    "line 2: checksum mismatch (expected EC, found EE)"},
        TBadHexCase{"BadHexDigit", Good + ":01000100G2EC\n" + Eof,
                    "line 2: invalid character 'G' at column 10 (a record holds hex digits "
                    "only)"},
        TBadHexCase{"ControlCharacter", std::string(":01\0000", 6) + "\n" + Eof,
                    "line 1: invalid character byte 0x00 at column 4..."},
        TBadHexCase{"OddDigitCount", Good + ":0100010012E\n" + Eof,
                    "line 2: odd number of hex digits (11)"},
        TBadHexCase{"ShortLine", Good + "\n:0000\n" + Eof,
                    "line 3: record too short (2 bytes; a record has at least 5)"},
        TBadHexCase{"ByteCountDisagrees", ":0200000012EC\n" + Eof,
                    "line 1: byte count says 2 data bytes, the record holds 1"},
        TBadHexCase{"NoColon", Good + "0100010012EC\n" + Eof,
                    "line 2: record does not start with ':'"},
        TBadHexCase{"MissingEof", Good + Record(0x00, 0x0001, {0x34}),
                    "line 3: end-of-file record missing"},
        TBadHexCase{"EmptyInput", "",
                    "line 1: end-of-file record missing (the input holds no records)"},
        TBadHexCase{"DataAfterEof", Good + Eof + Record(0x00, 0x0010, {0x01}),
                    "line 3: record after the end-of-file record"},
        TBadHexCase{"SecondEof", Eof + Eof, "line 2: record after the end-of-file record"},
        TBadHexCase{"UnsupportedType", Record(0x06, 0x0000, {}) + Eof,
                    "line 1: unsupported record type 06"},
        TBadHexCase{"AddressRecordTooShort", Record(0x04, 0x0000, {0x00}) + Eof,
                    "line 1: record type 04 must hold 2 data bytes, found 1"},
        TBadHexCase{"EofWithData", Good + Record(0x01, 0x0000, {0x00}),
                    "line 2: record type 01 must hold 0 data bytes, found 1"},
        TBadHexCase{"Overlap", Record(0x00, 0x0000, {1, 2}) + Record(0x00, 0x0001, {3}) + Eof,
                    "line 2: data at 0x0001 was already given by an earlier record"}),
    [](const testing::TestParamInfo<TBadHexCase>& info) { return info.param.Name; });

// Configuration words of the microcontroller family sit at 0x300000: not program memory.
TEST(IntelHex, SetsDataBeyond64KiBAsideAndSaysWhere) {
    std::vector<std::uint8_t> straddling(16);
    for (std::size_t i = 0; i < straddling.size(); ++i)
        straddling[i] = static_cast<std::uint8_t>(i);
    const std::string text = Record(0x00, 0xFFF8, straddling) +    // 8 in, 8 beyond
                             Record(0x04, 0x0000, {0x00, 0x30}) +  // linear base 0x300000
                             Record(0x00, 0x0000, {1, 2, 3, 4}) +  // 0x300000
                             Record(0x00, 0x0004, {5, 6}) +        // follows on
                             Record(0x02, 0x0000, {0x10, 0x00}) +  // segment base 0x10000
                             Record(0x00, 0x0010, {9}) +           // 0x10010
                             Record(0x04, 0x0000, {0x00, 0x00}) +  // back to 0
                             Record(0x00, 0x1100, {0x12}) + Eof;
    const THexReadResult result = ReadIntelHex(text);
    ASSERT_TRUE(result.Ok()) << result.Error;
    // Both ends of a range are included. The record at 0x300004 extends the range that ended at
    // 0x300003, while 0x10010 does not touch 0x10007 and opens its own. The ranges keep the order
    // of the input and are not sorted by address.
    EXPECT_EQ(result.Outside, (std::vector<TAddressRange>{
                                  {0x10000, 0x10007}, {0x300000, 0x300005}, {0x10010, 0x10010}}));
    for (std::uint32_t a = 0xFFF8; a <= 0xFFFF; ++a) EXPECT_EQ(result.Image[a], a - 0xFFF8);
    EXPECT_EQ(result.Image[0x1100], 0x12);
    // 8 bytes from below the 64 KiB limit plus the one at 0x1100; bytes set aside do not count.
    EXPECT_EQ(result.Defined.count(), 9u);
    EXPECT_TRUE(result.Defined[0x1100] && result.Defined[0xFFFF] && !result.Defined[0x1101]);
}

// A file cut short anywhere before its final line end must never be taken for a whole image.
TEST(IntelHex, RejectsEveryTruncation) {
    const std::string text =
        Record(0x00, 0x1100, {0x12, 0x34}) + Record(0x02, 0x0000, {0x00, 0x10}) + Eof;
    ASSERT_TRUE(ReadIntelHex(text).Ok());
    // The text is 16 + 16 + 12 = 44 characters, so the cuts run from 0 to 42; a cut at 43 loses
    // just the final line end and is left out. Cuts at 16 and 32 fall between records, where
    // nothing but the missing end-of-file record gives the loss away.
    for (std::size_t length = 0; length + 1 < text.size(); ++length) {
        EXPECT_FALSE(ReadIntelHex(text.substr(0, length)).Ok()) << "cut at " << length;
    }
}

TEST(IntelHex, WrittenBytesReadBackTheSame) {
    EXPECT_EQ(WriteIntelHex(0x1100, {0x12, 0x40, 0x0D}),
              Record(0x00, 0x1100, {0x12, 0x40, 0x0D}) + Eof);
    EXPECT_EQ(WriteIntelHex(0, {}), Eof);
    const struct {
        std::uint32_t First;
        std::size_t Count;
    } cases[] = {{0x1100, 0xFFC8 - 0x1100}, {0xFFF0, 16}, {0x0000, 0x10000}, {0x1234, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.First);
        std::vector<std::uint8_t> bytes(c.Count);
        // The low byte of i * 7 repeats every 256 bytes; adding i >> 8 makes the blocks differ
        // (index 0 gives 0, index 256 gives 1), so a block read back at the wrong place is
        // noticed.
        for (std::size_t i = 0; i < c.Count; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
        const THexReadResult result = ReadIntelHex(WriteIntelHex(c.First, bytes));
        ASSERT_TRUE(result.Ok()) << result.Error;
        // The count catches bytes defined outside the written range, which the comparison below
        // does not look at.
        EXPECT_EQ(result.Defined.count(), c.Count);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), result.Image.begin() + c.First));
    }
}
