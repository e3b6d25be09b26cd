// The change-log window: a rich edit over the whole client area that shows the change log, the
// RTF document built into the program as the resource "Changes". Made anew, and the document
// loaded afresh, each time it is shown.
#pragma once

#include <windows.h>

#include "ui/win32/Handles.h"

namespace nalvik::win32 {

class TChangeLogWindow {
public:
    // icon: the program's, for its title bar.
    TChangeLogWindow(HWND owner, HICON icon);
    ~TChangeLogWindow();
    TChangeLogWindow(const TChangeLogWindow&) = delete;
    TChangeLogWindow& operator=(const TChangeLogWindow&) = delete;

    HWND Handle() const { return Window.get(); }
    // Shows the window with its owner disabled, and returns when the user has closed it.
    void ShowModal();

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Loads the resource into the view; false when the program holds no readable change log.
    bool LoadChangeLog();
    void Layout(UINT dpi);

    HWND Owner;
    TFontHandle Font;
    TWindowHandle Window;  // last: destroyed first, while the members above still serve it
};

}  // namespace nalvik::win32
