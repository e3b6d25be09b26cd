/*
 * Turns sizes given at 96 dpi into pixels, and creates, measures and places controls and windows
 * with them. It keeps no state: callers pass the dpi and own the fonts. Controls start without a
 * size, get their font from SetFonts and only then their place, since a place without a size is
 * measured in the control's current font. The functions that move or resize leave the stacking
 * order and the active window as they are.
 */
#include "ui/win32/Layout.h"

#include <algorithm>

namespace nalvik::win32 {

// GetDpiForWindow gives 0 for an invalid window; 96 then keeps sizes unscaled and not zero.
UINT WindowDpi(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// MulDiv rounds to the nearest pixel: 11 at 144 dpi is 16.5 and becomes 17.
int Scaled(int pixelsAt96, UINT dpi) {
    return MulDiv(pixelsAt96, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

// Controls borrow the font and do not copy it, so the caller keeps the returned owner until they
// have been given another or are gone.
TFontHandle TahomaFont(int pixelsAt96, UINT dpi, bool bold) {
    LOGFONTW font{};
    font.lfHeight = -Scaled(pixelsAt96, dpi);  // negative: the characters' height, not the cell's
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
    return TFontHandle(CreateFontIndirectW(&font));
}

HWND CreateControl(HWND parent, const wchar_t* className, const std::wstring& text, ::DWORD style,
                   int id, ::DWORD exStyle) {
    // For a child window the menu parameter carries the control's identifier, by which GetDlgItem
    // finds it later.
    return CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD | WS_VISIBLE, 0, 0, 0,
                           0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

SIZE TextSize(HWND control) {
    const std::wstring text = WindowText(control);
    HDC context = GetDC(control);
    // A fresh device context does not have the control's font selected, so the size would be wrong
    // without this.
    const HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT bounds{};
    // DT_CALCRECT measures without drawing. With no word breaking the width is that of the longest
    // line, and DT_NOPREFIX counts an ampersand as an ordinary character.
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    // The control's font must be out of the context before the context is released.
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void PlaceControl(HWND control, const TPlace& place, UINT dpi) {
    SIZE size{Scaled(place.Width, dpi), Scaled(place.Height, dpi)};
    // Both must be zero: a place with only one of them zero is taken literally.
    if (place.Width == 0 && place.Height == 0) size = TextSize(control);
    SetWindowPos(control, nullptr, Scaled(place.Left, dpi), Scaled(place.Top, dpi), size.cx,
                 size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceControls(HWND parent, std::span<const TControlPlace> places, UINT dpi) {
    for (const TControlPlace& entry : places)
        PlaceControl(GetDlgItem(parent, entry.Id), entry.Place, dpi);
}

void PlaceControl(HWND parent, std::span<const TControlPlace> places, int id, UINT dpi) {
    const auto entry = std::find_if(places.begin(), places.end(),
                                    [id](const TControlPlace& row) { return row.Id == id; });
    // An id that the table does not list moves nothing.
    if (entry != places.end()) PlaceControl(GetDlgItem(parent, id), entry->Place, dpi);
}

void SetFonts(HWND parent, HFONT font, int specialId, HFONT special) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const HFONT chosen = GetDlgCtrlID(child) == specialId ? special : font;
        // FALSE asks for no immediate redraw; a caller that changes fonts in a visible window
        // repaints it itself.
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    }
}

void SetClientSize(HWND window, int width, int height, UINT dpi) {
    SetClientPixels(window, Scaled(width, dpi), Scaled(height, dpi));
}

void SetClientPixels(HWND window, int width, int height) {
    // The frame's thickness follows the window's own dpi, whatever scale the client size was
    // computed with.
    const UINT dpi = WindowDpi(window);
    RECT frame{0, 0, width, height};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    // The rectangle grows outwards from the client area, so its left and top may turn negative and
    // the full size is the difference of its edges. FALSE means that no menu bar is counted.
    AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveToSuggested(HWND window, LPARAM suggested) {
    // The rectangle belongs to the system and is read while the message is being handled; lParam
    // must not be kept for later.
    const RECT& place = *reinterpret_cast<const RECT*>(suggested);
    SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnMonitor(HWND window, bool workArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT area = workArea ? monitor.rcWork : monitor.rcMonitor;
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // The area's own origin is added because a monitor need not start at 0. On an area from 0 to
    // 1920, a window 760 wide goes to 580.
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnOwner(HWND window, HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame{};
    RECT around{};
    GetWindowRect(window, &frame);
    GetWindowRect(owner, &around);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int areaLeft = monitor.rcWork.left;
    const int areaTop = monitor.rcWork.top;
    // The furthest left edge that keeps the window inside. A window wider than the work area would
    // make it smaller than areaLeft, which std::clamp does not allow; the maximum then pins the
    // window to the left edge.
    const int lastLeft = std::max(areaLeft, static_cast<int>(monitor.rcWork.right) - width);
    const int lastTop = std::max(areaTop, static_cast<int>(monitor.rcWork.bottom) - height);
    // The middle of the owner less half the width. For an owner from 1500 to 1900 and a width of
    // 760 this is 1320; a work area ending at 1920 limits it to 1160.
    const int left = (around.left + around.right - width) / 2;
    const int top = (around.top + around.bottom - height) / 2;
    SetWindowPos(window, nullptr, std::clamp(left, areaLeft, lastLeft),
                 std::clamp(top, areaTop, lastTop), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring WindowText(HWND window) {
    // One more character than the length, for the null that GetWindowTextW writes. The reported
    // length may exceed the real one, so the string is then cut to the count actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace nalvik::win32
