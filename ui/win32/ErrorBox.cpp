#include "ui/win32/ErrorBox.h"

#include <utility>

#include "front/WindowTexts.h"
#include "platform/windows/WideText.h"

namespace nalvik::win32 {

namespace {

// The icon that the next box of this thread takes into its title bar: the system's message box
// has no icon of its own there, and is given one as it is activated.
thread_local HICON BoxIcon = nullptr;

LRESULT CALLBACK GiveIcon(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && BoxIcon != nullptr) {
        const auto box = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        GetClassNameW(box, name, 16);
        if (lstrcmpW(name, L"#32770") == 0) {
            SendMessageW(box, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(BoxIcon));
            SendMessageW(box, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(BoxIcon));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool ShowBox(HWND owner, const std::string& text, const char* title, UINT type, HICON icon) {
    if (owner != nullptr && (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
        type |= MB_TOPMOST;
    if (owner == nullptr) type |= MB_TASKMODAL;
    const HICON outer = std::exchange(BoxIcon, icon);
    HHOOK hook = icon != nullptr
                     ? SetWindowsHookExW(WH_CBT, &GiveIcon, nullptr, GetCurrentThreadId())
                     : nullptr;
    const bool ok = MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), type) == IDOK;
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    BoxIcon = outer;
    return ok;
}

}  // namespace

bool ShowErrorBox(HWND owner, const std::string& text, bool withCancel, HICON icon) {
    return ShowBox(owner, text, front::texts::ErrorCaption(),
                   MB_ICONERROR | (withCancel ? MB_OKCANCEL : MB_OK), icon);
}

bool AskQuestionBox(HWND owner, const std::string& text, HICON icon) {
    return ShowBox(owner, text, front::texts::ApplicationTitle(), MB_ICONQUESTION | MB_OKCANCEL,
                   icon);
}

}  // namespace nalvik::win32
