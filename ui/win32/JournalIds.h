// The window class and control identifiers of the job journal in the Win32 window program: the
// program creates its controls with them, and the scenarios that drive it under Wine find them
// by them.
#pragma once

namespace nalvik::win32 {

inline constexpr const wchar_t* JournalWindowClass = L"NalvikProgrammerJournalWindow";

// In the main window, beside its own controls.
enum TJournalMainControl : int {
    JournalButtonId = 150,
    TodayCountsId,
};

// In the journal window, in the tab order.
enum TJournalWindowControl : int {
    JournalFromLabelId = 401,
    JournalFromId,
    JournalUntilLabelId,
    JournalUntilId,
    JournalOutcomeLabelId,
    JournalOutcomeId,
    JournalTableId,
    JournalSummaryId,
    JournalExportId,
    JournalCloseId,
};

}  // namespace nalvik::win32
