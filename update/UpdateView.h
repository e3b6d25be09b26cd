// What the firmware update procedures need from a user interface. The window program and the
// command-line programmer each implement it; the procedures reach the user through nothing else.
// Every operation is called on the user-interface thread.
#pragma once

#include <string>

namespace nalvik {

class UpdateView {
public:
    virtual ~UpdateView() = default;

    virtual void ClearLog() = 0;
    // Appends the text as one new last line of the log.
    virtual void AddLogLine(const std::string& text) = 0;
    // Shows the log's new lines at once, without waiting for the event loop.
    virtual void RefreshLog() = 0;
    virtual void SetProgress(int position, int maximum) = 0;
    // The text beside the progress bar; empty clears it.
    virtual void SetPercentText(const std::string& text) = 0;
    // A modal question with OK and Cancel; true for OK (closing it counts as Cancel).
    virtual bool AskOkCancel(const std::string& text) = 0;
    // A modal error message with OK alone.
    virtual void ShowError(const std::string& text) = 0;
    virtual void SetModeQueryEnabled(bool enabled) = 0;
    // Handles every waiting user-interface event (and the adapter's posted notifications).
    virtual void ProcessEvents() = 0;
    // A tone of the frequency in Hz for the duration in ms; returns when it has ended.
    virtual void Beep(unsigned frequencyHz, unsigned durationMs) = 0;
};

}  // namespace nalvik
