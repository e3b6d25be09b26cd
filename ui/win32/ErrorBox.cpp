#include "ui/win32/ErrorBox.h"

#include "front/WindowTexts.h"
#include "platform/windows/WideText.h"

namespace nalvik::win32 {

namespace {

bool ShowBox(HWND owner, const std::string& text, const char* title, UINT type) {
    if (owner != nullptr && (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
        type |= MB_TOPMOST;
    if (owner == nullptr) type |= MB_TASKMODAL;
    return MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), type) == IDOK;
}

}  // namespace

bool ShowErrorBox(HWND owner, const std::string& text, bool withCancel) {
    return ShowBox(owner, text, "Ошибка", MB_ICONERROR | (withCancel ? MB_OKCANCEL : MB_OK));
}

bool AskQuestionBox(HWND owner, const std::string& text) {
    return ShowBox(owner, text, front::texts::ApplicationTitle, MB_ICONQUESTION | MB_OKCANCEL);
}

}  // namespace nalvik::win32
