// What the window logic needs from a window skin (the Qt windows on Linux, the Win32 windows on
// Windows): its controls' texts and states, the log, the progress bar, its message boxes, the
// warning dialog and the change-log window, and its event loop. A skin decides nothing: it shows
// what the logic sets and hands every action of the user to TWindowLogic. Every call comes on
// the user-interface thread.
#pragma once

#include <optional>
#include <string>

namespace nalvik::front {

// The controls whose enabled state the logic sets.
enum class TControl {
    StartButton,      // "Начать программирование"
    ModeQueryButton,  // "Запрос режима работы"
    ChangeLogButton,  // "Изменения"
    SaveLogButton,    // "Сохранить журнал"
    BenchButton,      // "Несколько модулей"
};

// The texts that the logic sets while the program runs; the captions that never change come
// from WindowTexts.h.
enum class TTextField {
    Title,     // the main window's title
    Versions,  // the three lines of firmware versions under the progress bar
    Boards,    // the status line at the bottom edge of the main window
    Percent,   // the percentage beside the progress bar; empty clears it
    RunTime,   // above the progress bar: the time a run has taken and still needs
    Plan,      // the warning dialog's first line: the module, its version and the one it gets
    Warning,   // the warning dialog's warning under it: whether the configuration is kept
};

class TWindowSkin {
public:
    virtual ~TWindowSkin() = default;

    // The main window's log: emptied, one line appended at the end, repainted at once.
    virtual void ClearLog() = 0;
    virtual void AddLogLine(const std::string& text) = 0;
    virtual void RefreshLog() = 0;
    // The progress bar: its maximum first, then its position; its minimum stays 0.
    virtual void SetProgress(int position, int maximum) = 0;
    virtual void SetText(TTextField field, const std::string& text) = 0;
    virtual void SetEnabled(TControl control, bool enabled) = 0;

    // Modal message boxes of the error kind, in front of every window of the program (the
    // warning dialog stays on top, so a box opened while it shows is owned by it).
    // OK and Cancel; true for OK (closing the box counts as Cancel).
    virtual bool AskOkCancel(const std::string& text) = 0;
    // OK alone.
    virtual void ShowError(const std::string& text) = 0;
    // A question of the program's own (not a fault): a modal box of the question kind, titled
    // with the program's name, with OK and Cancel; true for OK.
    virtual bool AskQuestion(const std::string& text) = 0;

    // The warning dialog, created hidden at start and kept until the program ends (its check
    // box keeps its state between showings). Shown without waiting for it; when it is shown
    // already, brought to the front.
    virtual void ShowWarningDialog() = 0;
    virtual void HideWarningDialog() = 0;
    virtual bool WarningDialogShown() const = 0;

    // The system's dialog for the name of a new file, offering the name given in the user's
    // documents folder; the path chosen (UTF-8), or nothing when the user cancelled.
    virtual std::optional<std::string> AskSaveFileName(const std::string& suggested) = 0;

    // A new change-log window, loading the change log afresh, shown modally; returns when the
    // user has closed it, and the window is gone.
    virtual void ShowChangeLog() = 0;

    // Handles every waiting user-interface event (and the adapter's posted notifications);
    // the logic's handlers may run nested inside it.
    virtual void ProcessEvents() = 0;
    // A tone of the frequency in Hz for the duration in ms; returns when it has ended.
    virtual void Beep(unsigned frequencyHz, unsigned durationMs) = 0;
};

}  // namespace nalvik::front
