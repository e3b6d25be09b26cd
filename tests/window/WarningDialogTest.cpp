#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "tests/window/WindowFixture.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

class WarningDialogTest : public WindowFixture {
protected:
    // With the adapter unplugged a run ends right after clearing the log, so a cleared log
    // shows that OK started one.
    void UnplugAndMarkTheLog() {
        World->Unplug();
        Form->AddLogLine("before");
    }
    bool RunStarted() const { return Form->Log->toPlainText().isEmpty(); }
};

TEST_F(WarningDialogTest, IsACreamFixedDialogOnTopWithTheWarning) {
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Предупреждение!"));
    EXPECT_EQ(Dialog->minimumSize(), QSize(514, 141));
    EXPECT_EQ(Dialog->maximumSize(), QSize(514, 141));
    EXPECT_TRUE(Dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Dialog->palette().color(QPalette::Window), QColor(255, 251, 240));
    EXPECT_EQ(Dialog->font().pixelSize(), 16);
    EXPECT_FALSE(Dialog->isVisible());

    EXPECT_EQ(Dialog->Label2->text(), QStringLiteral("Внимание!!!"));
    EXPECT_TRUE(Dialog->Label2->font().bold());
    EXPECT_EQ(Dialog->Label1->text(), QStringLiteral("Конфигурация входов/выходов не сохранится!"));
    EXPECT_EQ(Dialog->CheckBox1->text(), QStringLiteral("Выходы по умолчанию"));
    EXPECT_EQ(Dialog->CheckBox1->geometry(), QRect(48, 59, 337, 25));
    EXPECT_EQ(Dialog->Bevel1->geometry(), QRect(32, 53, 448, 41));
    EXPECT_EQ(Dialog->BitBtn1->geometry(), QRect(128, 100, 73, 33));
    EXPECT_EQ(Dialog->BitBtn2->geometry(), QRect(320, 100, 97, 33));
    EXPECT_EQ(Dialog->BitBtn2->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(Dialog->BitBtn1->isDefault());
    EXPECT_FALSE(Dialog->CheckBox1->isChecked());
    // Whatever font stands in for Tahoma, the warning fits the dialog beside "Внимание!!!".
    EXPECT_LT(Dialog->Label2->geometry().right(), Dialog->Label1->x());
    EXPECT_TRUE(Dialog->rect().contains(Dialog->Label1->geometry()));
}

TEST_F(WarningDialogTest, TheHintAppearsOnceThePointerHasMovedOverTheCheckBox) {
    EXPECT_TRUE(Dialog->CheckBox1->toolTip().isEmpty());
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Dialog->CheckBox1, &move);
    EXPECT_EQ(Dialog->CheckBox1->toolTip(),
              QStringLiteral("Конфигурация выходов будет приведена к заводской"));
}

TEST_F(WarningDialogTest, CancelEscapeAndClosingOnlyHide) {
    const struct {
        const char* How;
        std::function<void(TForm2&)> Leave;
    } ways[] = {
        {"Cancel", [](TForm2& d) { d.BitBtn2->click(); }},
        {"Escape",
         [](TForm2& d) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&d, &press);
         }},
        {"closing", [](TForm2& d) { d.close(); }},
    };
    UnplugAndMarkTheLog();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.How);
        Form->btnStartTest->click();
        ASSERT_TRUE(Dialog->isVisible());
        Dialog->CheckBox1->setChecked(true);
        way.Leave(*Dialog);
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_FALSE(Form->FactoryOutputs);
        EXPECT_FALSE(RunStarted());
    }
}

TEST_F(WarningDialogTest, OkRecordsTheCheckBoxThenRunsAndTheBoxKeepsItsState) {
    UnplugAndMarkTheLog();
    Form->btnStartTest->click();
    Dialog->CheckBox1->setChecked(true);
    Dialog->BitBtn1->click();
    EXPECT_TRUE(Form->FactoryOutputs);
    EXPECT_TRUE(RunStarted());
    EXPECT_FALSE(Dialog->isVisible());

    // Shown again, the box is still ticked; cleared, OK records false.
    Form->AddLogLine("before");
    Form->btnStartTest->click();
    EXPECT_TRUE(Dialog->CheckBox1->isChecked());
    Dialog->CheckBox1->setChecked(false);
    Dialog->BitBtn1->click();
    EXPECT_FALSE(Form->FactoryOutputs);
    EXPECT_TRUE(RunStarted());
}

}  // namespace
