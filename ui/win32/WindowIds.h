// The window classes and control identifiers of the Win32 window program: the program creates
// its windows with them, and the test that drives the program under Wine finds them by them.
#pragma once

#include <windows.h>

namespace nalvik::win32 {

inline constexpr const wchar_t* MainWindowClass = L"NalvikProgrammerMainWindow";
inline constexpr const wchar_t* WarningDialogClass = L"NalvikProgrammerWarningDialog";
inline constexpr const wchar_t* ChangeLogWindowClass = L"NalvikProgrammerChangeLogWindow";

// Sent to the main window by a skin that has put its controls in it: the window gives them its
// font and lays out its rows again.
inline constexpr UINT ControlsAddedMessage = WM_APP + 2;

// Controls of the main window, in the tab order.
enum TMainWindowControl : int {
    StartButtonId = 101,
    ModeQueryButtonId,
    ProgressLabelId,
    ProgressBarId,
    VersionsLabelId,
    PercentTextId,
    ChangesButtonId,
    LogId,
    StatusLineId,
    SaveLogButtonId,
    RunTimeTextId,
};

// Controls of the warning dialog. OK and Cancel carry the system's own identifiers, so that
// Enter and Escape press them.
enum TWarningDialogControl : int {
    AttentionLabelId = 201,
    PlanLabelId = 206,
    WarningLabelId,
    OutputsNoteId,
    OutputsFrameId,
    FactoryOutputsBoxId,
};

inline constexpr int ChangeLogViewId = 301;

}  // namespace nalvik::win32
