// The main window and the warning dialog on a simulated world, as program start creates them,
// with the window's message boxes answered from a script. The QApplication is main's.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "tests/support/SimFixture.h"
#include "ui/Unit1.h"
#include "ui/WarnForm.h"

namespace nalvik::test {

struct TBoxShown {
    QString Text;
    bool WithCancel;
};

class WindowFixture : public SimFixture {
protected:
    WindowFixture() {
        Form = std::make_unique<TForm1>();
        Form->ErrorBox = [this](const QString& text, bool withCancel) {
            Boxes.push_back({text, withCancel});
            if (Answers.empty()) {
                ADD_FAILURE() << "unexpected message box: " << text.toStdString();
                return false;
            }
            const bool ok = Answers.front();
            Answers.pop_front();
            return ok;
        };
        Dialog = std::make_unique<TForm2>(*Form);
        Form->SetWarningDialog(Dialog.get());
    }
    ~WindowFixture() override {
        Dialog.reset();
        Form.reset();  // closes the device before the world goes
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

    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TForm2> Dialog;
    std::deque<bool> Answers;  // OK (true) or Cancel for the boxes to come
    std::vector<TBoxShown> Boxes;
};

}  // namespace nalvik::test
