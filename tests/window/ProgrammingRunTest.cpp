// Programming runs started from the window, against the simulated module.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/LocalTime.h"
#include "tests/window/WindowFixture.h"
#include "update/ModuleCommands.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

// The bar's maximum after a whole run; the window opens with a different one, 49152.
constexpr int ProgressMaximum = 122112;

class ProgrammingRunTest : public WindowFixture {
protected:
    // As the user does it: the start button, then OK in the warning dialog.
    void StartRun() {
        // A failed assertion here leaves only StartRun, not the test that called it, so the checks
        // after the call still run.
        Form->StartButton->click();
        ASSERT_TRUE(Dialog->isVisible());
        Dialog->OkButton->click();  // returns when the run has ended
    }
    std::uint8_t UpdateMarker() {
        return World->Locked([](auto& w) { return w.MainModule.Flash[module::InfoBlockAddress]; });
    }
    void ExpectCompletedRun() {
        const QStringList lines = LogLines();
        // Ends the check before the lines are indexed. The fixture cleared the log, so all four
        // lines come from the run.
        ASSERT_EQ(lines.size(), 4) << Form->Log->toPlainText().toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Начало программирования ")));
        EXPECT_EQ(lines[1], QStringLiteral("Проверка"));
        EXPECT_EQ(lines[2], QStringLiteral("Запись завершена. Ожидайте... "));
        EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Программирование закончено ")));
        EXPECT_EQ(Form->ProgressBar->maximum(), ProgressMaximum);
        EXPECT_EQ(Form->ProgressBar->value(), ProgressMaximum);
        // The separator is looked up, not fixed: with a comma the label reads "100,0%".
        EXPECT_EQ(Form->PercentLabel->text(),
                  QString::fromStdString("100" + DecimalSeparator() + "0%"));
        EXPECT_TRUE(Form->ModeQueryButton->isEnabled());
        EXPECT_EQ(UpdateMarker(), 0x00) << "committed";
    }
};

// No answers are scripted, so a message box at any point of the run would fail the test. StartRun
// returns after the run's end, and the final state can be read at once.
TEST_F(ProgrammingRunTest, AWholeRunFillsTheLogAndTheProgressBar) {
    StartRun();
    ExpectCompletedRun();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_FALSE(Logic->IsRunning());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Form->RunTimeLabel->text().startsWith(QStringLiteral("прошло ")))
        << "the time the run took, above the bar";
}

}  // namespace
