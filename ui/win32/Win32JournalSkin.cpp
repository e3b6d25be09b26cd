/*
 * Adds the journal button and the line of today's counts to the main window, runs the journal
 * window modally and asks where to save a CSV file. The button's press is caught by subclassing
 * the main window and goes to the attached logic, which answers through the setters. Journal
 * points to the window only while ShowJournal runs: rows and summaries are dropped at other times,
 * while the counts line and the button work throughout.
 */
#include "ui/win32/Win32JournalSkin.h"

#include <commctrl.h>
#include <commdlg.h>

#include "front/JournalLogic.h"
#include "front/JournalTexts.h"
#include "platform/windows/WideText.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/JournalIds.h"
#include "ui/win32/Layout.h"
#include "ui/win32/WindowIds.h"

namespace nalvik::win32 {

TWin32JournalSkin::TWin32JournalSkin(HWND mainWindow) : Main(mainWindow) {
    // The main window places both in its row under the buttons: the line left, the button right.
    CreateControl(Main, WC_BUTTONW, Wide(front::texts::JournalButton()), BS_PUSHBUTTON | WS_TABSTOP,
                  JournalButtonId);
    CreateControl(Main, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, TodayCountsId);
    SetWindowSubclass(Main, &MainProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    // Both controls must exist by now, since the main window looks for them while it handles this
    // message.
    SendMessageW(Main, ControlsAddedMessage, 0, 0);
}

TWin32JournalSkin::~TWin32JournalSkin() {
    RemoveWindowSubclass(Main, &MainProcedure, 0);
}

void TWin32JournalSkin::SetTodayCounts(const std::string& text) {
    SetWindowTextW(GetDlgItem(Main, TodayCountsId), Wide(text).c_str());
    InvalidateRect(Main, nullptr, TRUE);
}

void TWin32JournalSkin::SetJournalEnabled(bool enabled) {
    EnableWindow(GetDlgItem(Main, JournalButtonId), enabled);
}

void TWin32JournalSkin::ShowJournal(const front::TJournalFilter& filter) {
    // Attach must have run before this, because the window takes the logic by reference.
    TJournalWindow window(Main, *Logic, filter);
    // ShowModal runs its own message loop, and rows set from inside it reach the window through
    // this pointer.
    Journal = &window;
    window.ShowModal();
    Journal = nullptr;
}

void TWin32JournalSkin::SetJournalRows(const std::vector<std::vector<std::string>>& rows) {
    if (Journal) Journal->SetRows(rows);
}

void TWin32JournalSkin::SetJournalSummary(const std::string& text) {
    if (Journal) Journal->SetSummary(text);
}

std::string TWin32JournalSkin::AskSaveFile(const std::string& suggestedName) {
    std::wstring file = Wide(suggestedName);
    // The dialog reads the suggested name from this buffer and writes the chosen path over it, so
    // it is widened to 1040 characters, the rest filled with nulls.
    file.resize(MAX_PATH * 4, L'\0');
    // The filter is a pair of null-ended strings, description and pattern, closed by one more
    // null, which c_str() supplies. The nulls are added as characters because a literal would end
    // at the first one.
    const std::wstring filter = Wide(front::texts::CsvFilesFilter()) + L'\0' + L"*.csv" + L'\0';
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Journal ? Journal->Handle() : Main;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // Added when the user types no extension: "jobs" comes back as "jobs.csv".
    dialog.lpstrDefExt = L"csv";
    // OFN_NOCHANGEDIR keeps browsing in the dialog from changing the program's current folder, on
    // which relative paths depend.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    // Cancelling and a failed dialog look the same to the caller: an empty string.
    if (!GetSaveFileNameW(&dialog)) return {};
    // Passing c_str() stops at the path's own null; the whole string would carry the padding
    // along.
    return Utf8(file.c_str());
}

void TWin32JournalSkin::ShowJournalMessage(const std::string& text, bool error) {
    HWND owner = Journal ? Journal->Handle() : Main;
    if (error)
        ShowErrorBox(owner, text, false);
    else
        MessageBoxW(owner, Wide(text).c_str(), Wide(front::texts::JournalCaption()).c_str(),
                    MB_OK | MB_ICONINFORMATION);
}

LRESULT CALLBACK TWin32JournalSkin::MainProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto& skin = *reinterpret_cast<TWin32JournalSkin*>(self);
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == JournalButtonId && HIWORD(wParam) == BN_CLICKED) {
                if (skin.Logic) skin.Logic->JournalClicked();
                // The press ends here, so the main window's own procedure does not see it.
                return 0;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace nalvik::win32
