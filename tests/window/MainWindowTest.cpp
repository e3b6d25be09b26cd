/*
 * Drives the main window through clicks and key events and compares its geometry, texts, log and
 * message boxes with exact values. The fixture builds the window, the adapter session and the
 * window logic anew for each test that uses it, moves the opening log lines into StartLog and
 * clears the log, so such a test begins with an empty log. Message boxes are answered from Answers
 * and recorded in Boxes; MessageBoxTest puts real error boxes back. A click that starts a run or
 * opens a modal window returns only when that has ended, so whatever has to happen meanwhile is
 * queued on a timer before the click.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>

#include "front/WindowTexts.h"
#include "tests/window/WindowFixture.h"
#include "ui/qt/ApplicationSetup.h"
#include "ui/qt/ErrorBox.h"
#include "update/FirmwareImages.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

class MainWindowTest : public WindowFixture {
protected:
    // The event goes straight to the target, whatever has the focus. sendEvent delivers it before
    // returning and does not take ownership, so an event on the stack is enough.
    void PressEscape(QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
};

TEST_F(MainWindowTest, OpensWithItsTextsAndControls) {
    EXPECT_EQ(Form->windowTitle(),
              QString::fromStdString(front::texts::ProgramTitle(UsesStandInImages())));
    EXPECT_EQ(Form->size(), QSize(355, 299));
    EXPECT_EQ(Form->font().pixelSize(), 11);

    // The places tile the window: 183 + 172 = 355 across the top row, and down the left side the
    // log ends at 217 + 65 = 282, where the boards line begins, which ends at 282 + 17 = 299, the
    // window's height.
    const struct {
        QWidget* Control;
        QRect Place;
    } places[] = {
        {Form->StartButton, {0, 0, 177, 57}},  {Form->ModeQueryButton, {183, 0, 172, 57}},
        {Form->ProgressBar, {0, 81, 355, 33}}, {Form->ChangeLogButton, {275, 163, 75, 25}},
        {Form->Log, {0, 217, 355, 65}},        {Form->BoardsLabel, {0, 282, 355, 17}},
    };
    for (const auto& p : places)
        EXPECT_EQ(p.Control->geometry(), p.Place) << p.Control->objectName().toStdString();
    // Only the positions of these labels are fixed here; their sizes are left free to follow text
    // and font.
    EXPECT_EQ(Form->ProgressLabel->pos(), QPoint(8, 63));
    EXPECT_EQ(Form->VersionsLabel->pos(), QPoint(8, 120));
    EXPECT_EQ(Form->PercentLabel->pos(), QPoint(270, 128));
    EXPECT_EQ(Form->PercentLabel->font().pixelSize(), 19);

    EXPECT_EQ(Form->StartButton->text(), QStringLiteral("Начать программирование"));
    EXPECT_EQ(Form->ModeQueryButton->text(), QStringLiteral("Запрос режима работы"));
    EXPECT_EQ(Form->ProgressLabel->text(), QStringLiteral("Ход выполнения :"));
    EXPECT_EQ(Form->VersionsLabel->text(),
              QStringLiteral("Обновление PCB: V14,V17 Ver: 05.30\r\n"
                             "        Обновление доступно для версий:\r\n"
                             "        - PCB: V14,V17; Ver: 05.23 - 05.30\r\n"));
    // The text goes on with the program's version, so only its beginning is compared, and the size
    // hint then checks that the whole line fits its label.
    EXPECT_TRUE(Form->BoardsLabel->text().startsWith(
        QStringLiteral("  Поддерживаемые версии плат: V14,V17   Программа ")));
    EXPECT_LE(Form->BoardsLabel->sizeHint().width(), Form->BoardsLabel->width())
        << "the version shows whole";
    // The fixture took these lines before it cleared the log, which is why the log itself is
    // expected empty just below.
    EXPECT_EQ(StartLog, QStringList{QStringLiteral("Адаптер подключён.")});
    EXPECT_TRUE(Form->PercentLabel->text().isEmpty());
    EXPECT_TRUE(Form->Log->toPlainText().isEmpty());
    EXPECT_TRUE(Form->Log->isReadOnly());

    // The window has not been shown, so isVisible would be false for every control; isHidden tells
    // whether this one was hidden explicitly.
    EXPECT_FALSE(Form->ChangeLogButton->isHidden());
    EXPECT_EQ(Form->ChangeLogButton->text(), QStringLiteral("Изменения"));
    EXPECT_EQ(Form->ProgressBar->minimum(), 0);
    EXPECT_EQ(Form->ProgressBar->maximum(), 49152);
    EXPECT_EQ(Form->ProgressBar->value(), 0);
    EXPECT_TRUE(Form->ModeQueryButton->isEnabled());
    // The window's own focusWidget names the child that gets the focus once the window is active,
    // so it can be asked before showing.
    EXPECT_EQ(Form->focusWidget(), Form->StartButton);
    EXPECT_TRUE(Boxes.empty()) << "nothing is said about the adapter at start";
}

TEST_F(MainWindowTest, TheLogAndTheBarTakeTheExtraWidthAndHeight) {
    Form->show();  // a hidden window learns of its new size only when shown
    // The height grows by 500 - 299 = 201 and the log takes all of it: 65 + 201 = 266. The boards
    // line moves down to 217 + 266 = 483 and still ends at the bottom edge, 483 + 17 = 500.
    Form->resize(700, 500);
    EXPECT_EQ(Form->ProgressBar->geometry(), QRect(0, 81, 700, 33));
    EXPECT_EQ(Form->Log->geometry(), QRect(0, 217, 700, 266));
    EXPECT_EQ(Form->BoardsLabel->geometry(), QRect(0, 483, 700, 17));
    EXPECT_EQ(Form->StartButton->geometry(), QRect(0, 0, 177, 57));

    Form->resize(355, 299);  // back at the window's own size, everything in its place
    EXPECT_EQ(Form->ProgressBar->geometry(), QRect(0, 81, 355, 33));
    EXPECT_EQ(Form->Log->geometry(), QRect(0, 217, 355, 65));
}

TEST_F(MainWindowTest, EscapeAnywhereInTheWindowDuringARunAsksToStop) {
    Form->show();
    // One answer, OK, for the one question expected; a second box would find the script empty and
    // fail the test.
    Answers = {true};
    // Queued before the clicks because the OK click below does not return while the run goes on.
    // The log gets the key, not the window, to show that Escape works from a child control too.
    AtNextEvents([&] { PressEscape(Form->Log); });
    Form->StartButton->click();
    Dialog->OkButton->click();  // returns when the run has ended
    // An assertion rather than an expectation, because the lines below index the first box.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("Остановить программирование"));
    EXPECT_TRUE(Boxes[0].WithCancel);
    EXPECT_TRUE(Boxes[0].Question) << "a question box, not an error box";
    EXPECT_TRUE(Logic->IsStopRequested());
    EXPECT_TRUE(LogLines().last().startsWith(QStringLiteral("Программирование остановлено.")));
}

TEST_F(MainWindowTest, LogLinesAppendInBlack) {
    Form->AddLogLine("первая");
    // An empty line still counts as a line: the text becomes the first line, a line break and
    // nothing after it.
    Form->AddLogLine("");
    EXPECT_EQ(Form->Log->toPlainText(), QStringLiteral("первая\n"));
    EXPECT_EQ(Form->Log->palette().color(QPalette::Text), QColor(Qt::black));
    Form->ClearLog();
    EXPECT_TRUE(Form->Log->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, ClosingTheWindowDuringARunAsksAndCancelKeepsIt) {
    Form->show();
    // Cancel: the run has to go on to its normal end, which the last log line shows below.
    Answers = {false};
    // Starts as true so that the check below also fails if the queued close never ran.
    bool closed = true;
    AtNextEvents([&] { closed = Form->close(); });
    Form->StartButton->click();
    Dialog->OkButton->click();
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(LogLines().last().startsWith(QStringLiteral("Программирование закончено")));
    // The script is used up by now, so a question here would fail the test in Answer as well as
    // change the count of boxes.
    EXPECT_TRUE(Form->close()) << "nothing runs: it closes without a question";
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(MainWindowTest, TheLogIsReadOnlyAndItsTextCanBeSelected) {
    Form->show();
    Form->AddLogLine("строка журнала");
    const QString before = Form->Log->toPlainText();
    Form->Log->setFocus();
    // Keys that would change a writable editor. The order matters: Ctrl+A comes before Delete and
    // Backspace, so that either of these would wipe the whole text if the log accepted edits.
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
    } keys[] = {{Qt::Key_X, Qt::NoModifier, QStringLiteral("x")},
                {Qt::Key_A, Qt::ControlModifier, QString()},
                {Qt::Key_Delete, Qt::NoModifier, QString()},
                {Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")}};
    for (const auto& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.Key, k.Modifiers, k.Text);
        QCoreApplication::sendEvent(Form->Log, &press);
    }
    EXPECT_EQ(Form->Log->toPlainText(), before);
    // The selection made by the second key must also outlive the two deleting keys after it.
    EXPECT_TRUE(Form->Log->textCursor().hasSelection()) << "Ctrl+A still selects";
}

TEST_F(MainWindowTest, TheChangeLogButtonShowsTheChangeLog) {
    Form->show();
    EXPECT_TRUE(Form->ChangeLogButton->isVisibleTo(Form.get()));
    QString shown;
    QPoint centre;
    QTimer closer;
    // The click below stays inside the modal window's event loop, so the timer is what reads the
    // window's title and place and then closes it. It repeats every 10 ms, and a tick that finds
    // no modal window does nothing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            centre = modal->geometry().center();
            modal->close();
        }
    });
    // Has to run before the click; started after it, nothing would close the window and the click
    // would not return.
    closer.start(10);
    Form->ChangeLogButton->click();  // returns when the window has closed
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Изменения"))) << shown.toStdString();
    // The distance is the sum of both offsets, so 4 pixels across and 5 down make 9 and pass,
    // while 6 and 5 make 11 and fail.
    EXPECT_LE((centre - Form->geometry().center()).manhattanLength(), 10)
        << "centred on the main window";
}

// The button asks for a file through the dialog, offering a dated name in the documents folder,
// and the log goes into the file chosen.
TEST_F(MainWindowTest, TheSaveButtonWritesTheLogToTheFileChosen) {
    const QString path = QDir::temp().filePath(QStringLiteral("окно-журнал.txt"));
    QString offered;
    // Stands in for the file dialog: it keeps the name offered and returns the path as the user's
    // choice, so nothing modal opens.
    Form->SaveFileDialog = [&](const QString& name) {
        offered = name;
        return path;
    };
    // A file left by an earlier run would let the open below succeed even if the button wrote
    // nothing.
    QFile::remove(path);
    ASSERT_TRUE(Form->SaveLogButton->isEnabled());
    Form->SaveLogButton->click();
    EXPECT_TRUE(offered.startsWith(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/'))
        << offered.toStdString();
    EXPECT_TRUE(offered.endsWith(QStringLiteral(".txt"))) << offered.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The fixture has cleared the log on screen, yet the opening lines are expected in the file,
    // so the saved text cannot come from the log widget alone. Each line ends with a line feed,
    // the last one too.
    EXPECT_EQ(file.readAll().toStdString(), StartLog.join(u'\n').toStdString() + "\n");
    // QFile::remove closes the open file before it deletes it.
    file.remove();
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(MainWindowTest, TheModeQueryReportsTheModuleInTheLog) {
    Form->ModeQueryButton->click();
    // The whole log is compared, so a line too many fails as well as a wrong one. The last line
    // appears because the simulated module already has version 05.30, the one this program writes.
    EXPECT_EQ(LogLines(),
              (QStringList{QStringLiteral("Процесс обновления ПО ещё не начат;"),
                           QStringLiteral("PCB: V17; Текущая версия: 05.30  от 23.09.2020;"),
                           QStringLiteral("Разрешено обновление ПО"),
                           QStringLiteral("В модуле уже версия 05.30, которую записывает эта "
                                          "программа: обновлять его не нужно")}));
}

TEST_F(MainWindowTest, BusNodesAreAnsweredOnTheEventLoopBetweenRuns) {
    // The third tick has the peer ask the PC for an acknowledgement; only the dispatch on the
    // user-interface thread answers it, and nothing but the event loop runs that thread here.
    for (int i = 0; i < 3; ++i) World->TickNodes();
    // Exactly one acknowledgement is awaited; with a count of two the condition would stay false
    // until the time limit.
    const auto acknowledged = [&] {
        return World->Locked([](auto& w) { return w.Peer.AcknowledgementsReceived; }) == 1;
    };
    EXPECT_TRUE(RunEventsUntil(acknowledged));
}

}  // namespace

namespace {

// The real message boxes of a main window of its own (the fixture's answers from a script),
// with the warning dialog that stays on top.
class MessageBoxTest : public WindowFixture {
protected:
    // Copied out while the box is open, since the box may be gone when the test compares. Parent
    // is kept only to be compared with the test's windows.
    struct TBoxSeen {
        QWidget* Parent;
        bool StaysOnTop;
        Qt::WindowModality Modality;
    };

    // Runs action, answering every box it opens with its escape (Cancel, or OK alone).
    std::vector<TBoxSeen> BoxesOf(const std::function<void()>& action) {
        std::vector<TBoxSeen> seen;
        QTimer answerer;
        // Each box keeps action inside its own event loop, and this timer fires there. It goes on
        // ticking, so boxes that follow one another are each recorded and rejected.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            // The cast gives null both when no modal widget is open and when it is something other
            // than a message box, so the warning dialog is never rejected here.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen.push_back({box->parentWidget(),
                            box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                            box->windowModality()});
            box->reject();
        });
        answerer.start(10);
        action();
        return seen;
    }
};

TEST_F(MessageBoxTest, EveryBoxOpensInFrontOfEveryWindowOfTheProgram) {
    World->Unplug();  // the mode query then has to say that the adapter is gone
    TMainWindow& window = *Form;
    TWarningDialog& dialog = *Dialog;
    // Replaces the fixture's scripted answer with a real box. BoxParent is called anew for each
    // box, so the parent can follow whether the warning dialog is showing at that moment.
    window.ErrorBox = [&window](const QString& text, bool withCancel) {
        return ShowErrorBox(BoxParent(&window), text, withCancel);
    };
    window.show();

    const struct {
        const char* When;
        bool DialogShown;
        std::function<void()> Ask;
    } cases[] = {
        {"the mode query, no dialog", false, [&] { window.ModeQueryButton->click(); }},
        {"the mode query behind the warning dialog", true,
         [&] { window.ModeQueryButton->click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.When);
        // Outside BoxesOf, so this click must open no error box: a real one would wait here with
        // nothing to answer it.
        if (c.DialogShown) window.StartButton->click();
        ASSERT_EQ(dialog.isVisible(), c.DialogShown);
        const auto seen = BoxesOf(c.Ask);
        // Without a box the loop below would check nothing and pass.
        ASSERT_FALSE(seen.empty());
        for (const TBoxSeen& box : seen) {
            // The two pointers have different types; casting one to QWidget* gives the conditional
            // a common type.
            EXPECT_EQ(box.Parent, c.DialogShown ? static_cast<QWidget*>(&dialog) : &window);
            EXPECT_TRUE(box.StaysOnTop);
            EXPECT_EQ(box.Modality, Qt::ApplicationModal);
        }
        // The dialog stays up behind the rejected boxes and is put away here, so that each case
        // begins without it.
        dialog.hide();
    }
    EXPECT_FALSE(Logic->IsStopRequested()) << "the boxes were cancelled";
}

TEST_F(MainWindowTest, TheToolkitsOwnTextsAreRussian) {
    EXPECT_TRUE(QApplication::applicationDisplayName().startsWith(
        QStringLiteral("Программатор для Nalvik")));
    // On X11 Qt adds the display name to a title that does not end with it.
    EXPECT_TRUE(Form->windowTitle().endsWith(QApplication::applicationDisplayName()));
    // The box is built but not run, so its texts can be read without anything waiting for an
    // answer.
    const auto box = MakeErrorBox(Form.get(), QStringLiteral("?"), true);
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Ошибка"));
    // The program's own question is no fault: its box bears the question icon and the title.
    const auto question = MakeQuestionBox(Form.get(), QStringLiteral("?"));
    EXPECT_EQ(question->icon(), QMessageBox::Question);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Программатор для Nalvik"));
    EXPECT_EQ(question->button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    // Qt hands this menu over to the caller, who has to delete it.
    const std::unique_ptr<QMenu> menu(Form->Log->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    // An action's text may carry a shortcut or a mnemonic mark, so only a part is looked for. The
    // separator keeps a match from spanning two entries.
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("Копировать")))
        << texts.join(u'|').toStdString();
}

TEST_F(MainWindowTest, EnterPressesAFocusedButtonAndTabLeavesTheMemo) {
    Form->show();
    // Keyboard focus belongs to the active window; without this, setFocus would not show in
    // QApplication::focusWidget, which the last check reads.
    QApplication::setActiveWindow(Form.get());
    // With the characters that a keyboard sends, which a memo would type.
    const auto press = [](QWidget* target, int key, const QString& text) {
        // Press and release are both sent, so a button that acts on either one is covered.
        target->setFocus();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &up);
    };
    press(Form->ModeQueryButton, Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(LogLines().size(), 4) << "the mode query ran";
    press(Form->StartButton, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(Dialog->isVisible());
    Dialog->hide();

    const QString before = Form->Log->toPlainText();
    press(Form->Log, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(Form->Log->toPlainText(), before) << "no tab typed";
    EXPECT_NE(QApplication::focusWidget(), Form->Log);
}

TEST_F(MainWindowTest, AShortWindowKeepsTheLogClearOfTheTextsAbove) {
    Form->show();
    // Smaller than the window allows in both directions: the width is expected to stop at 355, and
    // the height at whatever keeps the log below the labels.
    Form->resize(200, 100);
    // This label is empty at the start; with a text it takes up the room that the log must keep
    // clear of.
    Form->SetText(front::TTextField::Percent, "100,0%");
    EXPECT_EQ(Form->width(), 355);
    const int logTop = Form->Log->geometry().top();
    EXPECT_GT(logTop, Form->VersionsLabel->geometry().bottom());
    EXPECT_GT(logTop, Form->PercentLabel->geometry().bottom());
    // QRect's bottom is top + height - 1, so a control that touches the lower edge ends at the
    // window's height less one.
    EXPECT_EQ(Form->BoardsLabel->geometry().bottom(), Form->height() - 1);
}

TEST(WindowTitle, ATestBuildsTitleFitsTheTitleBar) {
    // A title bar's font (bold, about 13 px), and the room that three buttons and an icon leave
    // of the window's 355 pixels under the usual window managers.
    constexpr int TitleBarRoom = 355 - 4 * 24 - 16;
    // The room comes to 355 - 96 - 16 = 243 pixels. The title is asked for with true, so the
    // longer test title is measured whatever images this build carries.
    QFont titleFont(QStringLiteral("DejaVu Sans"));
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    const QString title = QString::fromStdString(front::texts::ProgramTitle(true));
    EXPECT_EQ(title, QStringLiteral("Программатор для Nalvik (тест)"));
    EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(title), TitleBarRoom)
        << title.toStdString();
}

}  // namespace
