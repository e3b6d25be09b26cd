// The Win32 window of several modules: the table of one row per adapter (a list view in report
// style whose "Ход" column draws each run's bar), the line under it, the start and close
// buttons, and the timer that hands the runs' news to the logic. Made anew each time it is shown;
// what a press, Escape, a close or the timer does is the bench logic's.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "front/BenchSkin.h"
#include "ui/win32/Handles.h"

namespace nalvik::front {
class TBenchLogic;
}  // namespace nalvik::front

namespace nalvik::win32 {

class TBenchWindow {
public:
    TBenchWindow(HWND owner, front::TBenchLogic& logic, std::size_t rows);
    ~TBenchWindow();
    TBenchWindow(const TBenchWindow&) = delete;
    TBenchWindow& operator=(const TBenchWindow&) = delete;

    HWND Handle() const { return Window.get(); }
    // Shows the window with its owner disabled, and returns when it has closed.
    void ShowModal();
    // Hides the window without asking the logic (it asked for this), which ends ShowModal.
    void Close();

    void SetRow(std::size_t index, const front::TBenchRowView& row);
    void SetSummary(const std::string& text);
    void SetStartEnabled(bool enabled);

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void CreateControls(HWND window);
    void Layout(UINT dpi);
    void Dock();
    // The "Ход" cell's bar, drawn in the list view's custom draw.
    LRESULT DrawCell(NMLVCUSTOMDRAW& draw);

    HWND Owner;
    front::TBenchLogic& Logic;
    std::size_t RowCount;
    std::vector<int> Progress;  // each row's bar, 0-1000
    TFontHandle Font;
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
    TWindowHandle Window;  // last: destroyed first, while the members above still serve it
};

}  // namespace nalvik::win32
