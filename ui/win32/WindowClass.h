// One window procedure per window class, forwarding every message to the object that created the
// window: T::HandleMessage(HWND, UINT, WPARAM, LPARAM). The object is handed over as the
// creation parameter and kept in the window's user data until the window is gone.
#pragma once

#include <windows.h>

namespace nalvik::win32 {

template <class T>
LRESULT CALLBACK ForwardingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* owner = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // The last message the window gets: the object may be going away with it.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return owner->HandleMessage(window, message, wParam, lParam);
}

// Registers the class once per process; the background brush is the system's colour index + 1
// or a brush that lives as long as the process.
template <class T>
void RegisterWindowClass(const wchar_t* name, HBRUSH background, HICON icon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &windowClass)) return;
    windowClass.lpfnWndProc = &ForwardingProcedure<T>;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.hIcon = icon;
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

// Creates a window of a registered class whose messages go to owner.
template <class T>
HWND CreateForwardingWindow(T& owner, const wchar_t* className, const wchar_t* title, DWORD style,
                            DWORD exStyle, HWND ownerWindow) {
    return CreateWindowExW(exStyle, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, ownerWindow, nullptr,
                           GetModuleHandleW(nullptr), &owner);
}

}  // namespace nalvik::win32
