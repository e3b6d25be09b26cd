#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>

#include "tests/changes/QtTestApplication.h"
#include "ui/qt/ChangeLogWindow.h"

using namespace nalvik;

namespace {

class ChangeLogWindowTest : public testing::Test {
protected:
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
    EXPECT_EQ(window.View->geometry(), window.rect()) << "the view fills the client area";
}

TEST_F(ChangeLogWindowTest, ACreatedAgainWindowLoadsTheDocumentAfresh) {
    auto first = std::make_unique<TChangeLogWindow>();
    const QString original = first->View->toHtml();
    first->View->setPlainText(QStringLiteral("edited by the user"));
    first.reset();

    TChangeLogWindow second;
    EXPECT_EQ(second.View->toHtml(), original);
    EXPECT_TRUE(second.View->toPlainText().startsWith(QStringLiteral("Программатор")));
}

}  // namespace
