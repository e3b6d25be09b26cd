// The warning dialog in front of every programming run: the warning and the note on what the
// check box does, the check box of factory outputs inside its frame, OK (the default button) and
// Cancel (the cancel button). It stays on top, is owned by the main window (no taskbar button of
// its own), and lives as long as the program, so the check box keeps its state from one showing to
// the next. It hands OK, Cancel, Escape and closing to its callbacks and decides nothing.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/Handles.h"

namespace nalvik::win32 {

struct TWarningDialogActions {
    std::function<void(bool factoryOutputs)> Accepted;  // OK, with the check box's state
    std::function<void()> Cancelled;                    // Cancel, Escape or closing
    std::function<void(bool ticked)> Ticked;            // the check box changed
};

class TWarningDialog {
public:
    TWarningDialog(HWND mainWindow, TWarningDialogActions actions);
    ~TWarningDialog();
    TWarningDialog(const TWarningDialog&) = delete;
    TWarningDialog& operator=(const TWarningDialog&) = delete;

    HWND Handle() const { return Window.get(); }
    // Shows the dialog with the focus on the check box, or brings it to the front. OK answers
    // only once the dialog has been painted and has stayed on the screen for a moment: a key or
    // click that was queued before the user could see the dialog never presses it.
    void Show();
    void Hide();
    bool Shown() const;
    void SetPlanText(const std::string& text);
    void SetWarningText(const std::string& text);

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void CreateControls(HWND window);
    // Fonts for the dots per inch, then the places.
    void Layout(UINT dpi);
    // Places the controls and sizes the dialog from their texts' measured sizes.
    void Arrange();
    // The tooltip of the check box, made when the pointer first moves over it.
    void AddHint();
    // OK off until the dialog has shown itself: keys and clicks queued before it are dropped.
    void Disarm();
    void OnPaint(HWND window);
    void OnCommand(HWND window, int id, int notification, HWND control);
    static LRESULT CALLBACK CheckBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR id, DWORD_PTR self);

    TWarningDialogActions Actions;
    TFontHandle Font;
    TFontHandle BoldFont;
    TFontHandle NoteFont;
    TBrushHandle Background;
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
    bool Arming = false;   // shown and not yet painted: the first painting starts the arming
    HWND Hint = nullptr;   // owned by the dialog's window, which destroys it
    TWindowHandle Window;  // last: destroyed first, while the members above still serve it
};

}  // namespace nalvik::win32
