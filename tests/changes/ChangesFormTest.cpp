/*
 * Checks TChangesForm in the same way: how it looks when created, and that a form built after an
 * edited one was destroyed shows the original document. SetUp creates the QApplication first,
 * since the form and its RichEdit1 are widgets.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>

#include "tests/changes/QtTestApplication.h"
#include "ui/uChangesForm.h"

using namespace nalvik;

namespace {

class ChangesFormTest : public testing::Test {
protected:
    void SetUp() override { test::EnsureQtApplication(); }
};

TEST_F(ChangesFormTest, OpensWithTheChangeLogInAnEditableView) {
    TChangesForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Изменения"));
    EXPECT_EQ(form.size(), QSize(635, 300));
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_FALSE(form.isVisible());

    // Ends the test on a null pointer, which the lines below would dereference.
    ASSERT_NE(form.RichEdit1, nullptr);
    EXPECT_FALSE(form.RichEdit1->isReadOnly());
    EXPECT_EQ(form.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.RichEdit1->document()->firstBlock().text(),
              QStringLiteral("Программатор для Nalvik"));
    EXPECT_GT(form.RichEdit1->document()->blockCount(), 10);
    EXPECT_EQ(form.RichEdit1->textCursor().position(), 0) << "opens at the heading";

    form.show();
    EXPECT_EQ(form.RichEdit1->geometry(), form.rect()) << "the view fills the client area";
}

TEST_F(ChangesFormTest, ACreatedAgainWindowLoadsTheDocumentAfresh) {
    auto first = std::make_unique<TChangesForm>();
    // Taken before the edit, so that the second form is compared with the untouched document,
    // formats included.
    const QString original = first->RichEdit1->toHtml();
    first->RichEdit1->setPlainText(QStringLiteral("edited by the user"));
    first.reset();

    TChangesForm second;
    EXPECT_EQ(second.RichEdit1->toHtml(), original);
    EXPECT_TRUE(second.RichEdit1->toPlainText().startsWith(QStringLiteral("Программатор")));
}

}  // namespace
