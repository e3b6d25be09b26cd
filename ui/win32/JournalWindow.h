// The Win32 "Журнал работ" window: the days from and until (date pickers), the outcome (a drop-
// down list), the jobs' table (a list view in report style, newest first), the line of counts
// under it, and the buttons that export to CSV and close. Made anew each time it is shown; what
// a change or a press does is the journal logic's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "front/JournalSkin.h"
#include "ui/win32/Handles.h"

namespace nalvik::front {
class TJournalLogic;
}  // namespace nalvik::front

namespace nalvik::win32 {

class TJournalWindow {
public:
    TJournalWindow(HWND owner, front::TJournalLogic& logic, const front::TJournalFilter& filter);
    ~TJournalWindow();
    TJournalWindow(const TJournalWindow&) = delete;
    TJournalWindow& operator=(const TJournalWindow&) = delete;

    HWND Handle() const { return Window.get(); }
    // Shows the window with its owner disabled, and returns when the user has closed it.
    void ShowModal();

    void SetRows(const std::vector<std::vector<std::string>>& rows);
    void SetSummary(const std::string& text);

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void CreateControls(HWND window);
    void Layout(UINT dpi);
    // The table and the bottom row follow the client area's size.
    void Dock();
    front::TJournalFilter Filter() const;

    HWND Owner;
    front::TJournalLogic& Logic;
    front::TJournalFilter Initial;
    TFontHandle Font;
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
    TWindowHandle Window;  // last: destroyed first, while the members above still serve it
};

}  // namespace nalvik::win32
