/*
 * Checks the change log window through its View: how it looks when created, the structure of the
 * loaded document, and that a new window starts from the document again. Each test builds its own
 * window once SetUp has made sure of a QApplication. The expected headings, list items and
 * commands are written out here, so a change to those parts of the change log needs the same
 * change in these tests.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <memory>
#include <utility>
#include <vector>

#include "tests/changes/QtTestApplication.h"
#include "ui/qt/ChangeLogWindow.h"

using namespace nalvik;

namespace {

class ChangeLogWindowTest : public testing::Test {
protected:
    // Qt aborts the program when a widget is created without a QApplication, so this has to run
    // before a test body builds its window.
    void SetUp() override { test::EnsureQtApplication(); }
};

TEST_F(ChangeLogWindowTest, OpensWithTheChangeLogInAnEditableView) {
    TChangeLogWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Изменения"));
    EXPECT_EQ(window.size(), QSize(635, 300));
    EXPECT_EQ(window.font().pixelSize(), 11);
    EXPECT_FALSE(window.isVisible());

    ASSERT_NE(window.View, nullptr);
    EXPECT_FALSE(window.View->isReadOnly());
    EXPECT_EQ(window.View->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(window.View->document()->firstBlock().text(),
              QStringLiteral("Программатор для Nalvik"));
    EXPECT_GT(window.View->document()->blockCount(), 10);
    EXPECT_EQ(window.View->textCursor().position(), 0) << "opens at the heading";

    window.show();
    // The view's geometry is relative to its parent, so it equals rect() only if it starts at 0,0
    // and leaves no margin.
    EXPECT_EQ(window.View->geometry(), window.rect()) << "the view fills the client area";
}

// What Qt's Markdown reader made of the change log, laid out as the Windows window's document:
// its headings (the title centred, a line's space above a section), the numbered items of the
// Linux programs, and the indented command lines.
TEST_F(ChangeLogWindowTest, ShowsTheHeadingsAndNumberedItemsOfTheLinuxChangeLog) {
    TChangeLogWindow window;
    std::vector<std::pair<int, QString>> headings;
    std::vector<QTextBlock> items;
    QStringList code;
    for (QTextBlock block = window.View->document()->begin(); block.isValid();
         block = block.next()) {
        // The level is 0 for a block that is no heading, so ordinary paragraphs skip these checks.
        if (const int level = block.blockFormat().headingLevel()) {
            headings.emplace_back(level, block.text());
            // The alignment may carry vertical flags too; the mask leaves the horizontal part to
            // compare.
            EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                      level <= 2 ? Qt::AlignHCenter : Qt::AlignLeft)
                << block.text().toStdString();
            // Two truth values are compared, so this also fails when a level 1 or 2 heading has
            // space above it.
            EXPECT_EQ(block.blockFormat().topMargin() > 0, level >= 3)
                << block.text().toStdString();
        }
        // A command line is known by its left margin of exactly 24; a block of another kind with
        // that margin would show up in the comparison of code below.
        if (block.blockFormat().leftMargin() == 24) code << block.text();
        if (block.textList() != nullptr) items.push_back(block);
    }
    const std::vector<std::pair<int, QString>> expected = {
        {1, QStringLiteral("Программатор для Nalvik")},
        {2, QStringLiteral("История изменений")},
        {3, QStringLiteral("Версия 1.0")},
        {4, QStringLiteral("Запуск")}};
    EXPECT_EQ(headings, expected);

    // Stops the test on a wrong count, because items[0] and items[8] are read below.
    ASSERT_EQ(items.size(), 10u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].textList(), items[0].textList()) << "one list";
        // The number belongs to the list and not to the block's text; index 0 must show "1." and
        // index 9 "10.".
        EXPECT_EQ(items[i].textList()->itemText(items[i]), QString::number(i + 1) + u'.');
    }
    EXPECT_TRUE(items[8].text().startsWith(QStringLiteral("Работа в Linux")));
    EXPECT_TRUE(items[8].text().endsWith(QStringLiteral("(/dev/ttyUSB*).")));
    EXPECT_EQ(code, QStringList({QStringLiteral("nalvik-programmer"),
                                 QStringLiteral("nalvik-programmer --port /dev/ttyUSB0"),
                                 QStringLiteral("nalvik-programmer --simulate")}));
    const QString text = window.View->toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("Windows")));
    EXPECT_FALSE(text.contains(u'%'));
    EXPECT_FALSE(window.View->document()->isUndoAvailable()) << "loading is not an edit";
}

TEST_F(ChangeLogWindowTest, ACreatedAgainWindowLoadsTheDocumentAfresh) {
    auto first = std::make_unique<TChangeLogWindow>();
    // HTML carries the formats as well as the text, so the comparison below covers both.
    const QString original = first->View->toHtml();
    first->View->setPlainText(QStringLiteral("edited by the user"));
    first.reset();

    TChangeLogWindow second;
    EXPECT_EQ(second.View->toHtml(), original);
    EXPECT_TRUE(second.View->toPlainText().startsWith(QStringLiteral("Программатор")));
}

}  // namespace
