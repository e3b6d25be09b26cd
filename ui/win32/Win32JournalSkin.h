// The Win32 skin of the job journal: the "Журнал работ" button and the line of today's jobs,
// which the main window places in its row under the buttons, and the journal window, shown
// modally.
#pragma once

#include <windows.h>

#include <memory>

#include "front/JournalSkin.h"
#include "ui/win32/JournalWindow.h"

namespace nalvik::win32 {

class TWin32JournalSkin : public front::TJournalSkin {
public:
    explicit TWin32JournalSkin(HWND mainWindow);
    ~TWin32JournalSkin() override;
    TWin32JournalSkin(const TWin32JournalSkin&) = delete;
    TWin32JournalSkin& operator=(const TWin32JournalSkin&) = delete;

    // The logic that the user's actions go to; it outlives the windows' event loop.
    void Attach(front::TJournalLogic& logic) { Logic = &logic; }

    void SetTodayCounts(const std::string& text) override;
    void SetJournalEnabled(bool enabled) override;
    void ShowJournal(const front::TJournalFilter& filter) override;
    void SetJournalRows(const std::vector<std::vector<std::string>>& rows) override;
    void SetJournalSummary(const std::string& text) override;
    std::string AskSaveFile(const std::string& suggestedName) override;
    void ShowJournalMessage(const std::string& text, bool error) override;

private:
    // Takes the journal button's press from the main window.
    static LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);

    HWND Main;
    front::TJournalLogic* Logic = nullptr;
    TJournalWindow* Journal = nullptr;  // while it is open
};

}  // namespace nalvik::win32
