// The Qt skin's windows over the window logic on a simulated world, as program start creates
// them, with the window's message boxes answered from a script. The QApplication is main's.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "front/AdapterSession.h"
#include "front/WindowLogic.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/WarningDialog.h"

namespace nalvik::test {

struct TBoxShown {
    QString Text;
    bool WithCancel;
    bool Question = false;  // a question box, not an error box
};

class WindowFixture : public ::testing::Test {
protected:
    explicit WindowFixture(front::TAdapterChoice choice = Simulated()) {
        Form = std::make_unique<TMainWindow>();
        Form->ErrorBox = [this](const QString& text, bool withCancel) {
            return Answer({text, withCancel});
        };
        Form->QuestionBox = [this](const QString& text) { return Answer({text, true, true}); };
        Session = std::make_unique<front::TAdapterSession>(choice);
        World = Session->World();
        Logic = std::make_unique<front::TWindowLogic>(*Form, *Session);
        Form->Attach(*Logic);
        Logic->Start();
        StartLog = LogLines();
        Form->ClearLog();
        Dialog = &Form->WarningDialog();
    }
    ~WindowFixture() override {
        Logic.reset();
        Session.reset();  // closes the device before the window's pump goes
        Form.reset();
    }

    // Records the box and answers it from the script.
    bool Answer(const TBoxShown& box) {
        Boxes.push_back(box);
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected message box: " << box.Text.toStdString();
            return false;
        }
        const bool ok = Answers.front();
        Answers.pop_front();
        return ok;
    }

    static front::TAdapterChoice Simulated() {
        front::TAdapterChoice choice;
        choice.Simulate = sim::TSimOptions{};
        return choice;
    }

    QStringList LogLines() const { return Form->Log->toPlainText().split(u'\n'); }

    // Runs f at the first moment the window handles events: inside a run, its first
    // ProcessEvents.
    void AtNextEvents(std::function<void()> f) { QTimer::singleShot(0, Form.get(), std::move(f)); }

    // Runs the Qt event loop, sleeping until an event comes, until the condition holds or the
    // bound passes.
    static bool RunEventsUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const QDeadlineTimer deadline(limit);
        QTimer wakeAtDeadline;
        wakeAtDeadline.start(limit);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return condition();
    }

    std::unique_ptr<TMainWindow> Form;
    std::unique_ptr<front::TAdapterSession> Session;
    std::unique_ptr<front::TWindowLogic> Logic;
    sim::TSimWorld* World = nullptr;
    TWarningDialog* Dialog = nullptr;
    std::deque<bool> Answers;  // OK (true) or Cancel for the boxes to come
    std::vector<TBoxShown> Boxes;
    QStringList StartLog;  // what the log said when the window opened
};

}  // namespace nalvik::test
