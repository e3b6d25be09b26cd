#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "rtf/RtfReader.h"
#include "tests/rtf/RtfDescribe.h"

using namespace nalvik;
using nalvik::test::ParagraphText;

namespace {

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ChangesDocument, IsCyrillicRtfWithHeadingNumberedItemsAndTwoFonts) {
    const std::string bytes = ReadFile(NALVIK_CHANGES_RTF);
    ASSERT_FALSE(bytes.empty()) << NALVIK_CHANGES_RTF;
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
    EXPECT_EQ(fonts, (std::set<std::string>{"Tahoma", "Courier New"}));
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
}

}  // namespace
