// The main window: the start button, the mode query, the progress bar with its percentage, the
// log and the status line, laid out in 96-dpi pixels scaled to the monitor's dots per inch. It
// shows what it is given and hands each action of the user to its callbacks; it decides nothing.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ui/win32/Handles.h"

namespace nalvik::win32 {

struct TMainWindowActions {
    std::function<void()> StartClicked;
    std::function<void()> EscapePressed;  // Escape anywhere in the window
    std::function<void()> ModeQueryClicked;
    std::function<void()> ChangeLogClicked;
    std::function<void()> SaveLogClicked;
    std::function<void()> IdleTick;        // every IdlePeriodMs while the window lives
    std::function<bool()> CloseRequested;  // the user closes the window; true lets it close
};

class TMainWindow {
public:
    TMainWindow(TMainWindowActions actions, HICON icon);
    ~TMainWindow();
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    HWND Handle() const { return Window.get(); }
    // Shows the window with the focus on the start button.
    void Show();

    void SetTitle(const std::string& text);
    void SetVersionsText(const std::string& text);
    void SetStatusText(const std::string& text);
    void SetPercentText(const std::string& text);
    void SetRunTimeText(const std::string& text);
    void SetEnabled(int controlId, bool enabled);
    void ClearLog();
    void AddLogLine(const std::string& text);
    void RefreshLog();
    void SetProgress(int position, int maximum);
    // The system's file dialog for a new file, offering name in the documents folder; the path
    // chosen (UTF-8), or empty when cancelled.
    std::string AskSaveFileName(const std::string& name);

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void CreateControls(HWND window);
    // Fonts and places for the window's dots per inch.
    void Layout(UINT dpi);
    void PlaceRunTime();
    // The rows of buttons under the texts (the skins' too), and where the log begins under them.
    void PlaceRows();
    // The log and the status line across the bottom edge, at the client area's width.
    void DockToBottom();
    void OnCommand(int id);
    void OnMinMaxInfo(MINMAXINFO& limits) const;
    // Takes Escape from a control of the window before its dialog navigation does.
    static LRESULT CALLBACK EscapeProcedure(HWND control, UINT message, WPARAM wParam,
                                            LPARAM lParam, UINT_PTR id, DWORD_PTR self);

    TMainWindowActions Actions;
    TFontHandle Font;
    TFontHandle PercentFont;
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
    int LogTop = 0;  // under the rows, in pixels
    bool LogHasLines = false;
    // The wake hook of the adapter's notifications posts to the window while this flag is clear;
    // shared with the hook, which a posting thread may still be running when the window goes.
    std::shared_ptr<std::atomic<bool>> NotifyQueued;
    TWindowHandle Window;  // last: destroyed first, while the members above still serve it
};

}  // namespace nalvik::win32
