/*
 * Adds a button to the main window and runs the bench window modally on request. The constructor
 * creates the button, then subclasses the main window to catch its press; the press goes to the
 * logic given to Attach. Bench is set only while ShowBench runs, and the rest depends on it:
 * updates reach the open window or are dropped, and boxes are owned by it or else by the main
 * window.
 */
#include "ui/win32/Win32BenchSkin.h"

#include <commctrl.h>

#include "front/WindowLogic.h"
#include "front/WindowTexts.h"
#include "platform/windows/WideText.h"
#include "ui/win32/BenchIds.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/Layout.h"
#include "ui/win32/WindowIds.h"

namespace nalvik::win32 {

TWin32BenchSkin::TWin32BenchSkin(HWND mainWindow) : Main(mainWindow) {
    // The main window places it in its row of buttons, left of "Сохранить журнал".
    CreateControl(Main, WC_BUTTONW, Wide(front::texts::BenchButton()), BS_PUSHBUTTON | WS_TABSTOP,
                  BenchButtonId);
    // Windows tells subclasses apart by procedure and id together, so 0 here does not clash with
    // the journal skin's 0.
    SetWindowSubclass(Main, &MainProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    // Sent last, once the button exists, and not posted, so it has been handled when the
    // constructor returns.
    SendMessageW(Main, ControlsAddedMessage, 0, 0);
}

TWin32BenchSkin::~TWin32BenchSkin() {
    // The subclass holds a bare pointer to this object and must not outlive it.
    RemoveWindowSubclass(Main, &MainProcedure, 0);
}

void TWin32BenchSkin::ShowBench(std::size_t rows) {
    TBenchWindow window(Main, *Logic, rows);
    // Set before the modal loop so that updates made during it find the window, and cleared before
    // the local window is destroyed.
    Bench = &window;
    window.ShowModal();
    Bench = nullptr;
}

void TWin32BenchSkin::CloseBench() {
    if (Bench) Bench->Close();
}

void TWin32BenchSkin::SetBenchRow(std::size_t index, const front::TBenchRowView& row) {
    if (Bench) Bench->SetRow(index, row);
}

void TWin32BenchSkin::SetBenchStartEnabled(bool enabled) {
    if (Bench) Bench->SetStartEnabled(enabled);
}

void TWin32BenchSkin::SetBenchSummary(const std::string& text) {
    if (Bench) Bench->SetSummary(text);
}

bool TWin32BenchSkin::AskBenchQuestion(const std::string& text) {
    return AskQuestionBox(Owner(), text);
}

bool TWin32BenchSkin::AskBenchWarning(const std::string& text) {
    // Cancel is the default button, so a stray Enter does not agree; Escape gives false too.
    return MessageBoxW(Owner(), Wide(text).c_str(), Wide(front::texts::WarningCaption()).c_str(),
                       MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
}

void TWin32BenchSkin::ShowBenchMessage(const std::string& text) {
    MessageBoxW(Owner(), Wide(text).c_str(), Wide(front::texts::BenchCaption()).c_str(),
                MB_OK | MB_ICONINFORMATION);
}

LRESULT CALLBACK TWin32BenchSkin::MainProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto& skin = *reinterpret_cast<TWin32BenchSkin*>(self);
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == BenchButtonId && HIWORD(wParam) == BN_CLICKED) {
                if (skin.WindowLogic) skin.WindowLogic->BenchClicked();
                // Handled here, even before Attach; other commands go on down the subclass chain.
                return 0;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace nalvik::win32
