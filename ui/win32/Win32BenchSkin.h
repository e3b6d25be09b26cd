// The Win32 skin of the window of several modules: the "Несколько модулей" button, which it
// places in the main window (left of "Сохранить журнал") and keeps placed at the window's dots
// per inch, and the window itself, shown modally.
#pragma once

#include <windows.h>

#include "front/BenchSkin.h"
#include "ui/win32/BenchWindow.h"

namespace nalvik::front {
class TWindowLogic;
}  // namespace nalvik::front

namespace nalvik::win32 {

class TWin32BenchSkin : public front::TBenchSkin {
public:
    explicit TWin32BenchSkin(HWND mainWindow);
    ~TWin32BenchSkin() override;
    TWin32BenchSkin(const TWin32BenchSkin&) = delete;
    TWin32BenchSkin& operator=(const TWin32BenchSkin&) = delete;

    // The logic the button and the window go to; it outlives the windows' event loop.
    void Attach(front::TWindowLogic& windowLogic, front::TBenchLogic& benchLogic) {
        WindowLogic = &windowLogic;
        Logic = &benchLogic;
    }

    void ShowBench(std::size_t rows) override;
    void CloseBench() override;
    void SetBenchRow(std::size_t index, const front::TBenchRowView& row) override;
    void SetBenchStartEnabled(bool enabled) override;
    void SetBenchSummary(const std::string& text) override;
    bool AskBenchQuestion(const std::string& text) override;
    bool AskBenchWarning(const std::string& text) override;
    void ShowBenchMessage(const std::string& text) override;

private:
    void Place();
    HWND Owner() const { return Bench ? Bench->Handle() : Main; }
    // Takes the button's press and the dots-per-inch changes from the main window.
    static LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);

    HWND Main;
    front::TWindowLogic* WindowLogic = nullptr;
    front::TBenchLogic* Logic = nullptr;
    TBenchWindow* Bench = nullptr;  // while it is open
};

}  // namespace nalvik::win32
