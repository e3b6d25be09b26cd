// The main window: the start button, the mode query, the progress bar with its percentage and the
// log memo. It owns the adapter connection and the update procedures, and is the UpdateView
// through which they reach the user.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "messages/uMessages.h"
#include "update/UpdateView.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace nalvik {

class TAdapter;
class TChangesForm;
class TFirmwareUpdate;
class TForm2;
class TQtNotifyPump;

// The question that Escape on the start button asks.
inline constexpr const char* StopQuestion = "Остановить программирование";

class TForm1 : public QWidget, public UpdateView {
    Q_OBJECT

public:
    // Shows a modal error box with the text, and Cancel beside OK when asked; true for OK.
    using ErrorBoxFn = std::function<bool(const QString& text, bool withCancel)>;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;  // frees the adapter connection: the device closes, its threads end

    // The windows that program start creates after this one.
    void SetWarningDialog(TForm2* dialog) { Form2 = dialog; }
    void SetChangesForm(std::unique_ptr<TChangesForm> form);

    // Runs the programming run; does nothing while an update procedure runs.
    void ProgramModule();
    // True while the programming run or the mode query runs.
    bool IsRunning() const;
    const TAdapter& Connection() const { return *Adapter; }

    // Appends the first text as a new last line when the flag is set, the second otherwise.
    void LogLine(const QString& first, const QString& second, bool flag);

    // UpdateView.
    void ClearLog() override;
    void AddLogLine(const std::string& text) override;
    void RefreshLog() override;
    void SetProgress(int position, int maximum) override;
    void SetPercentText(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void SetModeQueryEnabled(bool enabled) override;
    void ProcessEvents() override;
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

    // Every message box of the window goes through here; tests answer in its place.
    ErrorBoxFn ErrorBox;

    QPushButton* btnStartTest = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* Bar1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* btnChanges = nullptr;
    QPlainTextEdit* Log = nullptr;
    QLabel* StaticText1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // The status line at the bottom edge and the log above it, across the whole width.
    void DockToBottom();
    void FormCreate();
    void KeepControlsClearOfTheLog();
    void btnStartTestClick();
    void btnStartTestKeyDown(int key);
    void Button1Click();
    void btnChangesClick();
    void AdapterMessage(TAdapter& sender, TLanMsg& message, bool& handled);

    std::unique_ptr<TQtNotifyPump> NotifyPump;  // first: outlives the adapter's threads
    std::unique_ptr<TAdapter> Adapter;
    std::unique_ptr<TFirmwareUpdate> Update;
    TForm2* Form2 = nullptr;
    std::unique_ptr<TChangesForm> ChangesForm;
};

}  // namespace nalvik
