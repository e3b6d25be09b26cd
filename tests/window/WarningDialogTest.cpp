/*
 * Checks the warning dialog that the start button opens: its look, its texts and layout with the
 * check box clear and ticked, and what each way of leaving it does. The check box reaches the
 * window logic only through OK, which records it and then starts the run. To see a start without
 * programming anything, tests unplug the simulated adapter and take the resulting message box as
 * the sign. RunStarted reads and clears that sign, so it has to be called once after each attempt.
 */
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
    // With the adapter unplugged a start ends at the box that says so, which OK then closes:
    // that box shows that OK started one.
    void UnplugAndMarkTheLog() {
        // Two answers allow for two starts in one test, since each start ends at one box.
        World->Unplug();
        Answers = {true, true};
    }
    // Clearing the boxes makes the next call tell only of what has happened since this one.
    bool RunStarted() {
        const bool started = !Boxes.empty();
        Boxes.clear();
        return started;
    }
};

TEST_F(WarningDialogTest, IsACreamFixedDialogOnTopWithTheWarning) {
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Предупреждение!"));
    // Its own size, or more where the texts need it (EveryTextShowsWhole).
    EXPECT_GE(Dialog->width(), 514);
    EXPECT_GE(Dialog->height(), 141);
    // The flag is tested alone, as the dialog may carry other window flags beside it.
    EXPECT_TRUE(Dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Dialog->palette().color(QPalette::Window), QColor(255, 251, 240));
    EXPECT_EQ(Dialog->font().pixelSize(), 16);
    EXPECT_FALSE(Dialog->isVisible());

    EXPECT_EQ(Dialog->AttentionLabel->text(), QStringLiteral("Внимание!!!"));
    EXPECT_TRUE(Dialog->AttentionLabel->font().bold());
    EXPECT_EQ(Dialog->FactoryOutputsBox->text(), QStringLiteral("Выходы по умолчанию"));
    EXPECT_EQ(Dialog->FactoryOutputsBox->x(), 48);
    EXPECT_EQ(Dialog->OutputsFrame->x(), 32);
    // Both rectangles are compared directly, in the coordinates of one shared parent.
    EXPECT_TRUE(Dialog->OutputsFrame->geometry().contains(Dialog->FactoryOutputsBox->geometry()));
    EXPECT_EQ(Dialog->OkButton->x(), 128);
    EXPECT_EQ(Dialog->CancelButton->x(), 320);
    EXPECT_EQ(Dialog->CancelButton->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(Dialog->OkButton->isDefault());
    EXPECT_FALSE(Dialog->FactoryOutputsBox->isChecked());
}

// Whatever font stands in for Tahoma, with the box clear and ticked, every text has the room it
// needs inside the dialog and no control lies over another.
TEST_F(WarningDialogTest, EveryTextShowsWhole) {
    Form->StartButton->click();  // the module asked: the dialog's line on it
    ASSERT_EQ(Dialog->PlanLabel->text().toStdString(),
              "Модуль V17: 05.30, эта версия будет записана заново");
    // Ticking the box changes the warning to a longer text, so a layout that fits one state could
    // still clip the other.
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "clear");
        Dialog->FactoryOutputsBox->setChecked(ticked);
        // The frame around the check box is left out, because it encloses that box on purpose and
        // would count as an overlap.
        const QWidget* controls[] = {
            Dialog->AttentionLabel,    Dialog->PlanLabel, Dialog->WarningLabel, Dialog->OutputsNote,
            Dialog->FactoryOutputsBox, Dialog->OkButton,  Dialog->CancelButton};
        std::vector<QRect> places;
        for (const QWidget* control : controls) {
            const QRect place = control->geometry();
            EXPECT_GE(place.width(), control->sizeHint().width())
                << control->metaObject()->className();
            EXPECT_GE(place.height(), control->sizeHint().height());
            EXPECT_TRUE(Dialog->rect().contains(place));
            // Each control is compared with those placed before it, so every pair is checked once:
            // 21 pairs for the seven controls.
            for (const QRect& other : places) EXPECT_FALSE(place.intersects(other));
            places.push_back(place);
        }
        EXPECT_EQ(Dialog->minimumSize(), Dialog->maximumSize()) << "the user cannot resize it";
    }
}

TEST_F(WarningDialogTest, TheHintAppearsOnceThePointerHasMovedOverTheCheckBox) {
    EXPECT_TRUE(Dialog->FactoryOutputsBox->toolTip().isEmpty());
    // Sent directly to the check box, so the test does not depend on where the real pointer is.
    // The tip is empty until such a move arrives.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Dialog->FactoryOutputsBox, &move);
    EXPECT_EQ(Dialog->FactoryOutputsBox->toolTip(),
              QStringLiteral("Конфигурация выходов будет приведена к заводской"));
}

TEST_F(WarningDialogTest, TheWarningFollowsTheBoxAndANoteSaysWhatTheBoxDoes) {
    EXPECT_EQ(Dialog->WarningLabel->text(),
              QStringLiteral("Конфигурация входов/выходов сохранится."));
    Dialog->FactoryOutputsBox->setChecked(true);
    EXPECT_EQ(Dialog->WarningLabel->text(),
              QStringLiteral("Конфигурация входов/выходов не сохранится!"));
    EXPECT_TRUE(Dialog->rect().contains(Dialog->WarningLabel->geometry()));
    ASSERT_NE(Dialog->OutputsNote, nullptr);
    // The dialog has not been shown, so the question is whether the note would be visible once it
    // is.
    EXPECT_TRUE(Dialog->OutputsNote->isVisibleTo(Dialog));
    EXPECT_EQ(Dialog->OutputsNote->text(),
              QStringLiteral("Отметьте, чтобы конфигурация выходов была приведена к заводской"));
    const QRect note = Dialog->OutputsNote->geometry();
    EXPECT_TRUE(Dialog->rect().contains(note));
    EXPECT_FALSE(note.intersects(Dialog->WarningLabel->geometry()));
    EXPECT_FALSE(note.intersects(Dialog->OutputsFrame->geometry()));
}

TEST_F(WarningDialogTest, CancelEscapeAndClosingOnlyHide) {
    const struct {
        const char* How;
        std::function<void(TWarningDialog&)> Leave;
    } ways[] = {
        {"Cancel", [](TWarningDialog& d) { d.CancelButton->click(); }},
        {"Escape",
         [](TWarningDialog& d) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&d, &press);
         }},
        {"closing", [](TWarningDialog& d) { d.close(); }},
    };
    UnplugAndMarkTheLog();
    // No box is expected in this test. With the script empty, one would fail in Answer as well as
    // being seen by RunStarted.
    Answers.clear();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.How);
        // Even with the adapter gone, this click must bring up the dialog without a message box.
        Form->StartButton->click();
        ASSERT_TRUE(Dialog->isVisible());
        // Ticked before leaving, so that a dialog which recorded its state on any way out would be
        // caught by the check of the logic below.
        Dialog->FactoryOutputsBox->setChecked(true);
        way.Leave(*Dialog);
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_FALSE(Logic->UsesFactoryOutputs());
        EXPECT_FALSE(RunStarted());
    }
}

TEST_F(WarningDialogTest, OkRecordsTheCheckBoxThenRunsAndTheBoxKeepsItsState) {
    UnplugAndMarkTheLog();
    Form->StartButton->click();
    Dialog->FactoryOutputsBox->setChecked(true);
    // Takes the first scripted answer for the adapter's box; the second OK further down takes the
    // other.
    Dialog->OkButton->click();
    EXPECT_TRUE(Logic->UsesFactoryOutputs());
    EXPECT_TRUE(RunStarted());
    EXPECT_FALSE(Dialog->isVisible());

    // Shown again, the box is still ticked; cleared, OK records false.
    Form->StartButton->click();
    EXPECT_TRUE(Dialog->FactoryOutputsBox->isChecked());
    Dialog->FactoryOutputsBox->setChecked(false);
    Dialog->OkButton->click();
    EXPECT_FALSE(Logic->UsesFactoryOutputs());
    // The first start's box was cleared by the earlier RunStarted, so this one can only come from
    // the second start.
    EXPECT_TRUE(RunStarted());
}

}  // namespace
