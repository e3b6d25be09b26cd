// The Qt skin's main window: the start button, the mode query, the progress bar with its
// percentage, the log and the status line, laid out as at 96 dpi; it owns the warning dialog
// and opens the change-log window. What a press, Escape or a close does is the window logic's.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "front/WindowSkin.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace nalvik {

namespace front {
class TWindowLogic;
}  // namespace front

class TQtNotifyPump;
class TWarningDialog;

class TMainWindow : public QWidget, public front::TWindowSkin {
    Q_OBJECT

public:
    // Shows a modal error box with the text, and Cancel beside OK when asked; true for OK.
    using ErrorBoxFn = std::function<bool(const QString& text, bool withCancel)>;

    // Creates the warning dialog, hidden, and the pump that runs the adapter's notifications:
    // before the adapter session, which they serve.
    TMainWindow();
    ~TMainWindow() override;

    // The logic that the user's actions go to; it outlives nothing of this window's.
    void Attach(front::TWindowLogic& logic);
    // Lays out the rows of buttons under the texts again: after a skin has put its own in.
    void PlaceRows();
    TWarningDialog& WarningDialog() { return *Dialog; }

    // TWindowSkin.
    void ClearLog() override;
    void AddLogLine(const std::string& text) override;
    void RefreshLog() override;
    void SetProgress(int position, int maximum) override;
    void SetText(front::TTextField field, const std::string& text) override;
    void SetEnabled(front::TControl control, bool enabled) override;
    bool AskOkCancel(const std::string& text) override;
    void ShowError(const std::string& text) override;
    bool AskQuestion(const std::string& text) override;
    void ShowWarningDialog() override;
    void HideWarningDialog() override;
    bool WarningDialogShown() const override;
    std::optional<std::string> AskSaveFileName(const std::string& suggested) override;
    void ShowChangeLog() override;
    void ProcessEvents() override;
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

    // Every message box of the window goes through these; tests answer in their place.
    ErrorBoxFn ErrorBox;
    std::function<bool(const QString& text)> QuestionBox;
    // The file dialog, given the path it offers; an empty path when cancelled.
    std::function<QString(const QString& offered)> SaveFileDialog;

    QPushButton* StartButton = nullptr;
    QPushButton* ModeQueryButton = nullptr;
    QLabel* ProgressLabel = nullptr;
    QLabel* RunTimeLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* VersionsLabel = nullptr;
    QLabel* PercentLabel = nullptr;
    QPushButton* ChangeLogButton = nullptr;
    QPushButton* SaveLogButton = nullptr;
    QPlainTextEdit* Log = nullptr;
    QLabel* BoardsLabel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    // The status line at the bottom edge and the log above it, across the whole width.
    void DockToBottom();
    int LogTop = 0;  // under the rows
    QPushButton* Button(front::TControl control) const;

    std::unique_ptr<TQtNotifyPump> NotifyPump;
    std::unique_ptr<TWarningDialog> Dialog;
    front::TWindowLogic* Logic = nullptr;
};

}  // namespace nalvik
