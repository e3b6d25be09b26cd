/*
 * Checks the change logs that are shipped, not samples written for the test: both files are read
 * from disk and parsed with ReadRtf. One test holds each file to the same form, looking at its raw
 * bytes and then at its paragraphs and runs. The other flattens each file to plain text and looks
 * for words that must or must not occur in it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "rtf/RtfReader.h"
#include "tests/rtf/RtfDescribe.h"

using namespace nalvik;
using nalvik::test::ParagraphText;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which the callers turn into a failure.
std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The change log of each system's programs: Linux's, and Windows's (the Win32 window program's
// resource and the zip's CHANGES.rtf).
const char* const Documents[] = {NALVIK_CHANGES_RTF, NALVIK_CHANGES_WINDOWS_RTF};

// Each paragraph ends in a line feed, so a searched word can be tied to a paragraph's end. Empty
// when the file is not readable as RTF.
std::string DocumentText(const char* path) {
    const auto document = ReadRtf(ReadFile(path));
    if (!document) return {};
    std::string text;
    for (const TRtfParagraph& paragraph : document->Paragraphs)
        text += ParagraphText(paragraph) + "\n";
    return text;
}

// A failed ASSERT leaves only this function, so the caller's loop still goes on to the next
// document.
void ExpectCyrillicRtfWithHeadingNumberedItemsAndTwoFonts(const char* path) {
    const std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    // Code page 1251 is Cyrillic and language 1049 is Russian. Both are looked for in the source
    // bytes, before parsing.
    EXPECT_NE(bytes.find("\\ansicpg1251"), std::string::npos);
    EXPECT_NE(bytes.find("\\deflang1049"), std::string::npos);

    const auto document = ReadRtf(bytes);
    ASSERT_TRUE(document.has_value());
    const auto& paragraphs = document->Paragraphs;
    ASSERT_FALSE(paragraphs.empty());

    const TRtfParagraph& heading = paragraphs.front();
    EXPECT_EQ(ParagraphText(heading), "Программатор для Nalvik");
    EXPECT_EQ(heading.Alignment, RtfAlignment::Center);
    ASSERT_FALSE(heading.Runs.empty());
    EXPECT_TRUE(heading.Runs.front().Bold);

    // Numbered items "1.\t..." follow one another without a gap in their numbers.
    int items = 0;
    // items is the last number found, so only the next one counts: after "1." and "2." a paragraph
    // "4." is passed over and the count stays at 2 until "3." comes. A number with no text behind
    // it does not count.
    for (const TRtfParagraph& paragraph : paragraphs) {
        const std::string text = ParagraphText(paragraph);
        const std::string number = std::to_string(items + 1) + ".\t";
        if (text.rfind(number, 0) == 0 && text.size() > number.size()) ++items;
    }
    EXPECT_GE(items, 5);

    std::set<std::string> fonts;
    bool bold = false, italic = false;
    for (const TRtfParagraph& paragraph : paragraphs) {
        for (const TRtfRun& run : paragraph.Runs) {
            fonts.insert(run.Font);
            bold = bold || run.Bold;
            italic = italic || run.Italic;
            EXPECT_EQ(run.Text.find("\uFFFD"), std::string::npos) << run.Text;
        }
    }
    // The set must match exactly, so a run with no font, which adds an empty name, fails here too.
    EXPECT_EQ(fonts, (std::set<std::string>{"Tahoma", "Courier New"}));
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
}

TEST(ChangesDocument, IsCyrillicRtfWithHeadingNumberedItemsAndTwoFonts) {
    for (const char* path : Documents) {
        SCOPED_TRACE(path);
        ExpectCyrillicRtfWithHeadingNumberedItemsAndTwoFonts(path);
    }
}

// Each document speaks of its own system's programs, devices and driver, and of no other's.
TEST(ChangesDocument, EachSystemsDocumentSpeaksOfItsOwnSystemAlone) {
    struct Case {
        const char* Path;
        std::vector<std::string> Present, Absent;
    };
    // The search is case-sensitive and also matches inside words. The line feed in
    // "nalvik-programmer\n" bars the bare name at a paragraph's end, while "nalvik-programmer.exe"
    // stays allowed.
    const Case cases[] = {
        {NALVIK_CHANGES_RTF,
         {"Linux", "libftdi", "nalvik-programmer --port /dev/ttyUSB0"},
         {"Windows", ".exe", "COM", "ftd2xx"}},
        {NALVIK_CHANGES_WINDOWS_RTF,
         {"Windows", "ftd2xx.dll", "nalvik-programmer.exe --port COM5", "nalvik-flash.exe",
          "nalvik-programmer.exe --simulate"},
         {"Linux", "/dev/", "libftdi", "nalvik-programmer\n"}},
    };
    for (const Case& c : cases) {
        const std::string text = DocumentText(c.Path);
        // An empty text would pass every check for absent words.
        ASSERT_FALSE(text.empty()) << c.Path;
        for (const std::string& word : c.Present)
            EXPECT_NE(text.find(word), std::string::npos) << c.Path << " lacks " << word;
        for (const std::string& word : c.Absent)
            EXPECT_EQ(text.find(word), std::string::npos) << c.Path << " has " << word;
    }
}

}  // namespace
