// Controls placed in pixels at 96 dpi and scaled to the dots per inch of the window's monitor,
// and the Tahoma fonts of the windows at the same scale.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "ui/win32/Handles.h"

namespace nalvik::win32 {

// A place and size in pixels at 96 dpi; zero width and height size the control to its text.
struct TPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// One row of a window's table of control places.
struct TControlPlace {
    int Id;
    TPlace Place;
};

UINT WindowDpi(HWND window);
int Scaled(int pixelsAt96, UINT dpi);

// Tahoma whose characters are pixelsAt96 high at 96 dpi (11 pixels is 8 points).
TFontHandle TahomaFont(int pixelsAt96, UINT dpi, bool bold = false);

// A child control with the identifier id; WS_CHILD and WS_VISIBLE are added to the style. The
// system's DWORD, named whole: the driver layer's nalvik::DWORD is another type of that size.
HWND CreateControl(HWND parent, const wchar_t* className, const std::wstring& text, ::DWORD style,
                   int id, ::DWORD exStyle = 0);

// The size of the control's text in its font, in pixels, as one line per line of the text.
SIZE TextSize(HWND control);

// Moves the control to place at dpi; a place without a size sizes it to its text in its font.
void PlaceControl(HWND control, const TPlace& place, UINT dpi);

// Moves every control of the table to its place at dpi.
void PlaceControls(HWND parent, std::span<const TControlPlace> places, UINT dpi);
// Moves the control id of the table to its place at dpi (after its text changed).
void PlaceControl(HWND parent, std::span<const TControlPlace> places, int id, UINT dpi);

// Gives every control of the window font, the one with specialId special.
void SetFonts(HWND parent, HFONT font, int specialId, HFONT special);

// Gives the window a client area of width x height pixels at 96 dpi, scaled to dpi.
void SetClientSize(HWND window, int width, int height, UINT dpi);
// Gives the window a client area of width x height pixels as they are.
void SetClientPixels(HWND window, int width, int height);

// Moves the window to the place that WM_DPICHANGED suggests (its lParam).
void MoveToSuggested(HWND window, LPARAM suggested);

// Centres the window on the work area (or the whole screen) of the monitor it is on.
void CentreOnMonitor(HWND window, bool workArea);

// Centres the window on its owner, kept inside the work area of the owner's monitor.
void CentreOnOwner(HWND window, HWND owner);

std::wstring WindowText(HWND window);

}  // namespace nalvik::win32
