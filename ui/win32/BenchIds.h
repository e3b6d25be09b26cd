// The window class and control identifiers of the window of several modules in the Win32 window
// program: the program creates its controls with them, and the scenarios that drive it under
// Wine find them by them.
#pragma once

namespace nalvik::win32 {

inline constexpr const wchar_t* BenchWindowClass = L"NalvikProgrammerBenchWindow";

// In the main window, beside its own controls.
inline constexpr int BenchButtonId = 160;

// In the window of several modules, in the tab order.
enum TBenchWindowControl : int {
    BenchTableId = 501,
    BenchSummaryId,
    BenchStartId,
    BenchCloseId,
};

}  // namespace nalvik::win32
