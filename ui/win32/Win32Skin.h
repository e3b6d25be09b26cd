// The Win32 skin of the window program: the main window and the warning dialog, created at
// start and kept until the program ends, the change-log window made when it is shown, the
// message boxes, the tones and the handling of waiting events. It shows what the window logic
// sets and hands every action of the user to the logic.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "front/WindowSkin.h"
#include "ui/win32/Handles.h"
#include "ui/win32/MainWindow.h"
#include "ui/win32/WarningDialog.h"

namespace nalvik::front {
class TWindowLogic;
}  // namespace nalvik::front

namespace nalvik::win32 {

class TWin32Skin : public front::TWindowSkin {
public:
    TWin32Skin();
    ~TWin32Skin() override;
    TWin32Skin(const TWin32Skin&) = delete;
    TWin32Skin& operator=(const TWin32Skin&) = delete;

    // The logic that the user's actions go to from now on; it outlives the windows' event loop.
    void Attach(front::TWindowLogic& logic) { Logic = &logic; }
    // Shows the main window with the focus on the start button.
    void Show() { MainWindow->Show(); }
    HWND MainHandle() const { return MainWindow->Handle(); }

    void ClearLog() override { MainWindow->ClearLog(); }
    void AddLogLine(const std::string& text) override { MainWindow->AddLogLine(text); }
    void RefreshLog() override { MainWindow->RefreshLog(); }
    void SetProgress(int position, int maximum) override;
    void SetText(front::TTextField field, const std::string& text) override;
    void SetEnabled(front::TControl control, bool enabled) override;
    bool AskOkCancel(const std::string& text) override;
    void ShowError(const std::string& text) override;
    bool AskQuestion(const std::string& text) override;
    void ShowWarningDialog() override { WarningDialog->Show(); }
    void HideWarningDialog() override { WarningDialog->Hide(); }
    bool WarningDialogShown() const override { return WarningDialog->Shown(); }
    std::optional<std::string> AskSaveFileName(const std::string& suggested) override;
    void ShowChangeLog() override;
    void ProcessEvents() override;
    void Beep(unsigned frequencyHz, unsigned durationMs) override;

private:
    TMainWindowActions MainActions();
    TWarningDialogActions DialogActions();
    // The window in front, which owns the message boxes: the dialog while it shows (it stays
    // on top), the main window otherwise.
    HWND WindowInFront() const;

    front::TWindowLogic* Logic = nullptr;
    TIconHandle Icon;
    std::unique_ptr<TMainWindow> MainWindow;
    std::unique_ptr<TWarningDialog> WarningDialog;  // owned by the main window: goes first
};

}  // namespace nalvik::win32
