/*
 * Checks the decoding of single code page bytes and the encoding of code points as UTF-8. The two
 * code pages are compared byte by byte with iconv, so no table of expected characters is kept
 * here. DecodeCodePageByte returns a code point, which AppendUtf8 turns into text for the
 * comparison, so a fault in either shows there.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "rtf/CodePage.h"
#include "rtf/Utf8.h"

using namespace nalvik;

namespace {

// The C library's conversion of one byte to UTF-8; empty where the code page leaves it undefined.
std::string LibraryDecode(const char* codePage, unsigned char byte) {
    const iconv_t cd = iconv_open("UTF-8", codePage);
    // This text equals no decoded byte, so a missing converter fails the comparison instead of
    // passing for an undefined byte.
    if (cd == reinterpret_cast<iconv_t>(-1)) return "?open failed";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return {};
    // Built from two pointers, so byte 0 gives a string of one NUL and is not mistaken for the
    // empty, undefined result.
    return std::string(out, outPtr);
}

TEST(CodePage, EveryByteMatchesTheCLibrary) {
    for (const auto& [number, name] : {std::pair{1251u, "CP1251"}, std::pair{1252u, "CP1252"}}) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string expected = LibraryDecode(name, static_cast<unsigned char>(byte));
            // A byte the code page leaves undefined must decode to U+FFFD.
            if (expected.empty()) AppendUtf8(expected, 0xFFFD);
            std::string decoded;
            AppendUtf8(decoded, DecodeCodePageByte(number, static_cast<unsigned char>(byte)));
            EXPECT_EQ(decoded, expected) << name << " byte " << byte;
        }
    }
}

// Byte 0xE9 is a different character in real code page 437; é shows that 1252 was used.
TEST(CodePage, OtherCodePagesReadAs1252) {
    EXPECT_EQ(DecodeCodePageByte(1250, 0x41), U'A');
    EXPECT_EQ(DecodeCodePageByte(437, 0xE9), U'é');
    EXPECT_EQ(DecodeCodePageByte(0, 0x80), U'€');
}

// The cases sit on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF
// two and 0x800 three, 0xFFFF three and 0x10000 four. Surrogates and values above 0x10FFFF become
// U+FFFD, the bytes EF BF BD.
TEST(Utf8, EncodesEveryLengthAndReplacesWhatItCannotCarry) {
    const struct {
        char32_t CodePoint;
        std::string Utf8;
    } cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string text;
        AppendUtf8(text, c.CodePoint);
        EXPECT_EQ(text, c.Utf8) << std::hex << static_cast<unsigned>(c.CodePoint);
    }
}

}  // namespace
