// The Qt skin's window of several modules: the table of one row per adapter (with each run's
// bar), the start button, the line under the table and the close button. What a press, Escape,
// a close or the timer does is the bench logic's.
#pragma once

#include <QDialog>
#include <string>

#include "front/BenchSkin.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace nalvik {

namespace front {
class TBenchLogic;
}  // namespace front

class TBenchWindow : public QDialog {
    Q_OBJECT

public:
    TBenchWindow(QWidget* parent, front::TBenchLogic& logic, std::size_t rows);

    void SetRow(std::size_t index, const front::TBenchRowView& row);
    void SetSummary(const std::string& text);
    // Closes the window without asking the logic (it asked for this).
    void CloseNow();

    QTableWidget* Table = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QLabel* Summary = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    front::TBenchLogic& Logic;
    bool Closing = false;  // the logic let the window close
};

}  // namespace nalvik
