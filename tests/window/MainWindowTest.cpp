#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>

#include "tests/window/WindowFixture.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

class MainWindowTest : public WindowFixture {
protected:
    void PressEscape(QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
};

TEST_F(MainWindowTest, OpensWithItsTextsControlsAndTheAdapterOpened) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Программатор для Nalvik"));
    EXPECT_EQ(Form->size(), QSize(355, 271));
    EXPECT_EQ(Form->font().pixelSize(), 11);

    const struct {
        QWidget* Control;
        QRect Place;
    } places[] = {
        {Form->btnStartTest, {0, 0, 177, 57}}, {Form->Button1, {183, 0, 172, 57}},
        {Form->Bar1, {0, 81, 355, 33}},        {Form->btnChanges, {275, 158, 75, 25}},
        {Form->Log, {0, 189, 355, 65}},        {Form->StaticText1, {0, 254, 355, 17}},
    };
    for (const auto& p : places)
        EXPECT_EQ(p.Control->geometry(), p.Place) << p.Control->objectName().toStdString();
    EXPECT_EQ(Form->Label3->pos(), QPoint(8, 63));
    EXPECT_EQ(Form->Label1->pos(), QPoint(8, 120));
    EXPECT_EQ(Form->StaticText2->pos(), QPoint(270, 128));
    EXPECT_EQ(Form->StaticText2->font().pixelSize(), 19);

    EXPECT_EQ(Form->btnStartTest->text(), QStringLiteral("Начать программирование"));
    EXPECT_EQ(Form->Button1->text(), QStringLiteral("Запрос режима работы"));
    EXPECT_EQ(Form->Label3->text(), QStringLiteral("Ход выполнения :"));
    EXPECT_EQ(Form->Label1->text(),
              QStringLiteral("Обновление PCB: V14,V17 Ver: 05.30\r\n"
                             "        Обновление доступно для версий:\r\n"
                             "        - PCB: V14,V17; Ver: 05.23 - 05.30\r\n"));
    EXPECT_EQ(Form->StaticText1->text(), QStringLiteral("  Поддерживаемые версии плат: V14,V17"));
    EXPECT_TRUE(Form->StaticText2->text().isEmpty());
    EXPECT_TRUE(Form->Log->toPlainText().isEmpty());
    EXPECT_FALSE(Form->Log->isReadOnly());

    EXPECT_TRUE(Form->btnChanges->isHidden());
    EXPECT_EQ(Form->btnChanges->text(), QStringLiteral("Изменения"));
    EXPECT_EQ(Form->Bar1->minimum(), 0);
    EXPECT_EQ(Form->Bar1->maximum(), 49152);
    EXPECT_EQ(Form->Bar1->value(), 0);
    EXPECT_TRUE(Form->Button1->isEnabled());
    EXPECT_EQ(Form->focusWidget(), Form->btnStartTest);
    EXPECT_FALSE(Form->FactoryOutputs);
    EXPECT_FALSE(Form->StopRequested);

    // The description opens the adapter, and the connect after it opens it once more.
    EXPECT_EQ(World->Locked([](auto& w) { return w.Opens; }), 2u);
    EXPECT_TRUE(Boxes.empty()) << "nothing is said about the adapter at start";
}

TEST_F(MainWindowTest, TheLogAndTheStatusLineStayDockedToTheBottomEdge) {
    Form->show();  // a hidden window learns of its new size only when shown
    Form->resize(500, 400);
    EXPECT_EQ(Form->Log->geometry(), QRect(0, 318, 500, 65));
    EXPECT_EQ(Form->StaticText1->geometry(), QRect(0, 383, 500, 17));
    EXPECT_EQ(Form->btnStartTest->geometry(), QRect(0, 0, 177, 57));
}

TEST_F(MainWindowTest, EscapeAsksToStopOnlyOnTheStartButton) {
    PressEscape(Form->Button1);
    PressEscape(Form->Log);
    EXPECT_TRUE(Boxes.empty());

    // Cancel changes nothing.
    Form->SetModeQueryEnabled(false);
    Answers = {false};
    PressEscape(Form->btnStartTest);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("Остановить программирование"));
    EXPECT_TRUE(Boxes[0].WithCancel);
    EXPECT_FALSE(Form->StopRequested);
    EXPECT_FALSE(Form->Button1->isEnabled());

    // OK between runs: the flag is set and the mode query enabled.
    Answers = {true};
    PressEscape(Form->btnStartTest);
    EXPECT_TRUE(Form->StopRequested);
    EXPECT_TRUE(Form->Button1->isEnabled());
}

TEST_F(MainWindowTest, LogLinesAppendTheChosenTextInBlack) {
    Form->AddLogLine("первая");
    Form->LogLine(QStringLiteral("не эта"), QStringLiteral("вторая"), false);
    Form->AddLogLine("");
    EXPECT_EQ(Form->Log->toPlainText(), QStringLiteral("первая\nвторая\n"));
    EXPECT_EQ(Form->Log->palette().color(QPalette::Text), QColor(Qt::black));
    Form->ClearLog();
    EXPECT_TRUE(Form->Log->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, ClosingTheWindowRequestsAStop) {
    Form->show();
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(Form->StopRequested);
}

TEST_F(MainWindowTest, TheModeQueryReportsTheModuleInTheLog) {
    Form->Button1->click();
    EXPECT_EQ(LogLines(),
              (QStringList{QStringLiteral("Процесс обновления ПО ещё не начат;"),
                           QStringLiteral("PCB: V17; Текущая версия: 05.30  от 23.09.2020;"),
                           QStringLiteral("Разрешено обновление ПО")}));
}

TEST_F(MainWindowTest, BusNodesAreAnsweredOnTheEventLoopBetweenRuns) {
    // The third tick has the peer ask the PC for an acknowledgement; only the dispatch on the
    // user-interface thread answers it, and nothing but the event loop runs that thread here.
    for (int i = 0; i < 3; ++i) World->TickNodes();
    const auto acknowledged = [&] {
        return World->Locked([](auto& w) { return w.Peer.AcknowledgementsReceived; }) == 1;
    };
    EXPECT_TRUE(RunEventsUntil(acknowledged));
}

}  // namespace
