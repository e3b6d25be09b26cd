// Programming runs started from the window, against the simulated module.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/LocalTime.h"
#include "tests/window/WindowFixture.h"
#include "update/ModuleCommands.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

constexpr int ProgressMaximum = 122112;

class ProgrammingRunTest : public WindowFixture {
protected:
    // As the user does it: the start button, then OK in the warning dialog.
    void StartRun() {
        Form->btnStartTest->click();
        ASSERT_TRUE(Dialog->isVisible());
        Dialog->BitBtn1->click();  // returns when the run has ended
    }
    std::uint8_t UpdateMarker() {
        return World->Locked([](auto& w) { return w.MainModule.Flash[module::InfoBlockAddress]; });
    }
    int StartMarkersWritten() {
        int count = 0;
        for (const auto& m : World->Locked([](auto& w) { return w.MainModule.Requests; }))
            count += m.Cmd == module::CmdMemoryWrite && m.DataLen == 3 && m.Data[2] == 0xFF;
        return count;
    }
    void ExpectCompletedRun() {
        const QStringList lines = LogLines();
        ASSERT_EQ(lines.size(), 4) << Form->Log->toPlainText().toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Начало программирования ")));
        EXPECT_EQ(lines[1], QStringLiteral("Проверка"));
        EXPECT_EQ(lines[2], QStringLiteral("Запись завершена. Ожидайте... "));
        EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Программирование закончено ")));
        EXPECT_EQ(Form->Bar1->maximum(), ProgressMaximum);
        EXPECT_EQ(Form->Bar1->value(), ProgressMaximum);
        EXPECT_EQ(Form->StaticText2->text(),
                  QString::fromStdString("100" + DecimalSeparator() + "0%"));
        EXPECT_TRUE(Form->Button1->isEnabled());
        EXPECT_EQ(UpdateMarker(), 0x00) << "committed";
    }
};

TEST_F(ProgrammingRunTest, AWholeRunFillsTheLogAndTheProgressBar) {
    StartRun();
    ExpectCompletedRun();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_FALSE(Form->IsRunning());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ProgrammingRunTest, AStopEndsTheRunInTheWritePassAndTheNextRunCompletes) {
    const struct {
        const char* How;
        std::function<void(TForm1&)> Stop;
        std::size_t Questions;
        bool ModeQueryAfter;  // a confirmed Escape enables it; otherwise the run left it off
    } stops[] = {
        {"Escape on the start button, then OK",
         [](TForm1& form) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(form.btnStartTest, &press);
         },
         1, true},
        {"closing the window", [](TForm1& form) { form.close(); }, 0, false},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.How);
        Form->show();
        Boxes.clear();
        Answers = {true};
        bool modeQueryWhenStopped = true;
        AtNextEvents([&] {
            modeQueryWhenStopped = Form->Button1->isEnabled();
            stop.Stop(*Form);
        });
        StartRun();

        const QStringList lines = LogLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Начало программирования ")));
        EXPECT_FALSE(modeQueryWhenStopped) << "the run disables the mode query";
        EXPECT_LT(Form->Bar1->value(), ProgressMaximum / 2);
        EXPECT_EQ(UpdateMarker(), 0xFF) << "begun, never committed";
        EXPECT_TRUE(Form->StopRequested);
        EXPECT_EQ(Boxes.size(), stop.Questions);
        EXPECT_EQ(Form->Button1->isEnabled(), stop.ModeQueryAfter);
    }

    Answers.clear();
    StartRun();  // the run clears the stop at its start
    ExpectCompletedRun();
}

TEST_F(ProgrammingRunTest, NoSecondRunStartsInsideARun) {
    bool dialogShownDuringRun = true;
    AtNextEvents([&] {
        Dialog->CheckBox1->setChecked(true);
        Form->btnStartTest->click();
        dialogShownDuringRun = Dialog->isVisible();
        Dialog->BitBtn1->click();  // as if it had been shown after all
    });
    StartRun();

    EXPECT_FALSE(dialogShownDuringRun);
    EXPECT_FALSE(Form->FactoryOutputs) << "the running pass must keep the choice it began with";
    EXPECT_EQ(StartMarkersWritten(), 1);
    ExpectCompletedRun();  // not cleared or restarted half-way
}

}  // namespace
