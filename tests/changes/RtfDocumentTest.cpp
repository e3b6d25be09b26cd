/*
 * Checks both ways into a QTextDocument: FillTextDocument, from paragraphs and runs built by hand,
 * and LoadRtf, from RTF bytes. The fixture gives each test a fresh Document, and the results are
 * read back through Qt's blocks, fragments and layout.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "tests/changes/QtTestApplication.h"
#include "ui/qt/RtfDocument.h"

using namespace nalvik;

namespace {

class RtfDocumentTest : public testing::Test {
protected:
    void SetUp() override { test::EnsureQtApplication(); }

    QTextDocument Document;
};

// Makes a run with text alone, so every format a test does not set keeps its default.
TRtfRun TextRun(std::string text) {
    TRtfRun run;
    run.Text = std::move(text);
    return run;
}

// The fragments of a block: its runs as Qt holds them.
std::vector<QTextFragment> Fragments(const QTextBlock& block) {
    std::vector<QTextFragment> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it) fragments.push_back(it.fragment());
    return fragments;
}

TEST_F(RtfDocumentTest, ParagraphsBecomeBlocksAndRunsKeepTheirFormat) {
    TRtfRun heading = TextRun("Заголовок");
    heading.Bold = true;
    heading.Font = "Tahoma";
    heading.PointSize = 14;
    TRtfRun code = TextRun("code");
    code.Italic = true;
    code.Underline = true;
    code.Font = "Courier New";
    code.PointSize = 10.5;

    TRtfDocument source;
    // The middle paragraph gets no runs; it must still become an empty block and not vanish.
    source.Paragraphs.resize(3);
    source.Paragraphs[0].Runs = {heading};
    source.Paragraphs[0].Alignment = RtfAlignment::Center;
    source.Paragraphs[2].Runs = {TextRun("1.\tone\ntwo"), code};
    // 360 twips are a quarter of an inch, 24 pixels at 96 dpi; the equal negative first line
    // indent makes a hanging indent.
    source.Paragraphs[2].LeftIndentTwips = 360;
    source.Paragraphs[2].FirstLineIndentTwips = -360;
    // Old content that the fill must replace; if it stayed, the block count below would be wrong.
    Document.setPlainText(QStringLiteral("what was there before"));

    FillTextDocument(Document, source);

    ASSERT_EQ(Document.blockCount(), 3);
    const QTextBlock first = Document.firstBlock();
    EXPECT_EQ(first.text(), QStringLiteral("Заголовок"));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const auto headingRuns = Fragments(first);
    ASSERT_EQ(headingRuns.size(), 1u);
    EXPECT_EQ(headingRuns[0].charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(headingRuns[0].charFormat().fontPointSize(), 14);
    EXPECT_EQ(headingRuns[0].charFormat().fontFamilies().toStringList(),
              QStringList{QStringLiteral("Tahoma")});

    EXPECT_TRUE(first.next().text().isEmpty());

    const QTextBlock item = first.next().next();
    // The newline inside a run becomes a line separator, so both lines stay in one block, and the
    // second run follows "two" directly.
    EXPECT_EQ(item.text(),
              QStringLiteral("1.\tone") + QChar(QChar::LineSeparator) + QStringLiteral("twocode"));
    EXPECT_EQ(item.blockFormat().leftMargin(), 24);
    EXPECT_EQ(item.blockFormat().textIndent(), -24);
    // The tab after the number reaches the left indent, where the next line begins.
    Document.setTextWidth(400);
    Document.size();  // lays the document out
    const QTextLayout* layout = item.layout();
    ASSERT_EQ(layout->lineCount(), 2);
    // In "1.\tone" position 3 is just after the tab; the separator is at 6, so position 7 is the
    // start of "two".
    EXPECT_EQ(layout->lineAt(0).cursorToX(3), layout->lineAt(1).cursorToX(7));
    const auto itemRuns = Fragments(item);
    ASSERT_EQ(itemRuns.size(), 2u);
    // Bold and italic set on other runs must not leak into this one.
    EXPECT_EQ(itemRuns[0].charFormat().fontWeight(), QFont::Normal);
    EXPECT_FALSE(itemRuns[0].charFormat().fontItalic());
    const QTextCharFormat codeFormat = itemRuns[1].charFormat();
    EXPECT_TRUE(codeFormat.fontItalic());
    EXPECT_TRUE(codeFormat.fontUnderline());
    EXPECT_EQ(codeFormat.fontPointSize(), 10.5);
    EXPECT_EQ(codeFormat.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});

    EXPECT_FALSE(Document.isUndoAvailable()) << "loading is not an edit to undo";
    EXPECT_TRUE(Document.isUndoRedoEnabled());
}

TEST_F(RtfDocumentTest, LoadRtfReadsBytesAndRefusesOthers) {
    // With code page 1251 the three hex escapes are one Cyrillic letter each; \par ends the
    // paragraph, and the space after \b belongs to the control word, not to the text.
    EXPECT_TRUE(LoadRtf(Document, QByteArray(R"({\rtf1\ansicpg1251 \'cf\'f0\'e8\par \b x})")));
    EXPECT_EQ(Document.toPlainText(), QStringLiteral("При\nx"));

    EXPECT_FALSE(LoadRtf(Document, QByteArray("plain text, not RTF")));
    // Document still held the text of the first load, so a refused load also empties it.
    EXPECT_TRUE(Document.isEmpty());
}

}  // namespace
