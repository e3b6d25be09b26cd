#include "ui/win32/ErrorBox.h"

#include "platform/windows/WideText.h"

namespace nalvik::win32 {

bool ShowErrorBox(HWND owner, const std::string& text, bool withCancel) {
    UINT type = MB_ICONERROR | (withCancel ? MB_OKCANCEL : MB_OK);
    if (owner != nullptr && (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
        type |= MB_TOPMOST;
    if (owner == nullptr) type |= MB_TASKMODAL;
    return MessageBoxW(owner, Wide(text).c_str(), L"Ошибка", type) == IDOK;
}

}  // namespace nalvik::win32
