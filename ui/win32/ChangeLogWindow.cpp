/*
 * Shows the change log, an RTF resource of the program, in a rich edit control that fills a modal
 * window. The constructor creates the window, whose WM_CREATE makes the control, and then
 * LoadChangeLog() streams the resource into it through ReadResource(). ShowModal() afterwards
 * blocks until WM_CLOSE hides the window. A failed load is only reported on stderr, and the window
 * can still be shown.
 */
#include "ui/win32/ChangeLogWindow.h"

#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "front/WindowTexts.h"
#include "platform/windows/WideText.h"
#include "ui/win32/Layout.h"
#include "ui/win32/MessageLoop.h"
#include "ui/win32/WindowClass.h"
#include "ui/win32/WindowIds.h"

namespace nalvik::win32 {

namespace {

// Sizes in pixels at 96 dpi.
constexpr int ClientWidth = 635;
constexpr int ClientHeight = 300;
constexpr int FontPixels = 11;

// The resource's bytes, handed to the rich edit in the pieces it asks for.
DWORD CALLBACK ReadResource(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    // The cookie is the address of LoadChangeLog()'s span, which shrinks from the front with each
    // call. If 4096 bytes are asked for at a time, a resource of 10000 gives 4096, 4096, 1808 and
    // then 0, which ends the stream.
    auto& rest = *reinterpret_cast<std::span<const std::byte>*>(cookie);
    const std::size_t count = std::min(rest.size(), static_cast<std::size_t>(wanted));
    std::memcpy(buffer, rest.data(), count);
    rest = rest.subspan(count);
    *given = static_cast<LONG>(count);
    // Any other value would abort the loading and show up as the stream's error.
    return 0;
}

}  // namespace

TChangeLogWindow::TChangeLogWindow(HWND owner, HICON icon) : Owner(owner) {
    RegisterWindowClass<TChangeLogWindow>(ChangeLogWindowClass,
                                          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), icon);
    Window.reset(CreateForwardingWindow(*this, ChangeLogWindowClass,
                                        Wide(front::texts::ChangeLogCaption()).c_str(),
                                        WS_OVERLAPPEDWINDOW, 0, owner));
    SendMessageW(Window.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageW(Window.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    Layout(WindowDpi(Window.get()));
    SetClientSize(Window.get(), ClientWidth, ClientHeight, WindowDpi(Window.get()));
    CentreOnOwner(Window.get(), owner);
    if (!LoadChangeLog())
        std::fputs(
            "nalvik-programmer: the change log built into this program cannot be read; rebuild "
            "the program from a complete source tree\n",
            stderr);
}

TChangeLogWindow::~TChangeLogWindow() = default;

// Returns false when the resource is missing, the control reports an error or part of the text was
// left unread. The bytes belong to the loaded program, so nothing is freed.
bool TChangeLogWindow::LoadChangeLog() {
    // Resource names compare without regard to case.
    HRSRC found = FindResourceW(nullptr, L"Changes", RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return false;
    std::span<const std::byte> rest(static_cast<const std::byte*>(bytes),
                                    SizeofResource(nullptr, found));
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&rest);
    stream.pfnCallback = &ReadResource;
    // SendMessageW returns only when the streaming is over, so the local span and stream last long
    // enough.
    SendMessageW(GetDlgItem(Window.get(), ChangeLogViewId), EM_STREAMIN, SF_RTF,
                 reinterpret_cast<LPARAM>(&stream));
    return stream.dwError == 0 && rest.empty();
}

void TChangeLogWindow::Layout(UINT dpi) {
    TFontHandle font = TahomaFont(FontPixels, dpi);
    SetFonts(Window.get(), font.get(), 0, font.get());
    // Replaces the old font only after the control has stopped using it.
    Font = std::move(font);
}

void TChangeLogWindow::ShowModal() {
    // Disabling the owner is what makes the window modal: the owner takes no input until the loop
    // ends.
    EnableWindow(Owner, FALSE);
    ShowWindow(Window.get(), SW_SHOW);
    RunWhileShown(Window.get());
    // The owner first, so that the system activates it and not another program's window.
    EnableWindow(Owner, TRUE);
    SetActiveWindow(Owner);
}

LRESULT TChangeLogWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateControl(
                window, MSFTEDIT_CLASS, L"",
                ES_MULTILINE | ES_AUTOVSCROLL | ES_DISABLENOSCROLL | WS_VSCROLL | WS_TABSTOP,
                ChangeLogViewId);
            return 0;
        case WM_SIZE:
            // Uses the message's own handle, because Window is still empty while the window is
            // being created.
            SetWindowPos(GetDlgItem(window, ChangeLogViewId), nullptr, 0, 0, LOWORD(lParam),
                         HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        case WM_CLOSE:
            ShowWindow(window, SW_HIDE);  // ends ShowModal's loop
            return 0;
        case WM_DPICHANGED:
            // The font for the new dpi is set first, then the window takes the size Windows
            // suggests and WM_SIZE fits the view to it.
            Layout(HIWORD(wParam));
            MoveToSuggested(window, lParam);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace nalvik::win32
