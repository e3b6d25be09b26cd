/*
 * Joins the window logic to the main window and the warning dialog. User actions travel as
 * callbacks built by MainActions and DialogActions, which call the attached logic; the logic's
 * answers come back through the setters, which pick the window and control to change. Message
 * boxes are owned by whichever of the two windows is in front. The callbacks exist before there is
 * any logic, so Attach must run before the user can act.
 */
#include "ui/win32/Win32Skin.h"

#include "front/WindowLogic.h"
#include "packaging/windows/ProgramResources.h"
#include "platform/NotifyWindow.h"
#include "platform/Tone.h"
#include "ui/win32/BenchIds.h"
#include "ui/win32/ChangeLogWindow.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/MessageLoop.h"
#include "ui/win32/WindowIds.h"

namespace nalvik::win32 {

using front::TControl;
using front::TTextField;

// Members are built in the order the header declares them, not the order written here, and each
// needs the one before: the main window takes the icon, and the dialog takes the main window's
// handle. Moving the fields would hand over something not yet built.
TWin32Skin::TWin32Skin()
    : Icon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ProgramIconId),
                                         IMAGE_ICON, 0, 0, LR_DEFAULTSIZE))),
      MainWindow(std::make_unique<TMainWindow>(MainActions(), Icon.get())),
      WarningDialog(std::make_unique<TWarningDialog>(MainWindow->Handle(), DialogActions())) {}

TWin32Skin::~TWin32Skin() = default;

TMainWindowActions TWin32Skin::MainActions() {
    TMainWindowActions actions;
    // The lambdas capture this and read Logic when they run, so a logic attached after
    // construction is still the one called.
    actions.StartClicked = [this] { Logic->StartClicked(); };
    actions.EscapePressed = [this] { Logic->EscapePressed(); };
    actions.ModeQueryClicked = [this] { Logic->ModeQueryClicked(); };
    actions.ChangeLogClicked = [this] { Logic->ChangeLogClicked(); };
    actions.SaveLogClicked = [this] { Logic->SaveLogClicked(); };
    actions.IdleTick = [this] {
        // Logic is null until Attach, and a tick needs no user to set it off.
        if (Logic) Logic->IdleTick();
    };
    // The logic's answer goes back to the window that asked.
    actions.CloseRequested = [this] { return Logic->CloseRequested(); };
    return actions;
}

TWarningDialogActions TWin32Skin::DialogActions() {
    TWarningDialogActions actions;
    // The flag carries the state of the factory-outputs choice along with the acceptance.
    actions.Accepted = [this](bool factoryOutputs) { Logic->WarningAccepted(factoryOutputs); };
    actions.Cancelled = [this] { Logic->WarningCancelled(); };
    actions.Ticked = [this](bool ticked) { Logic->FactoryOutputsTicked(ticked); };
    return actions;
}

void TWin32Skin::SetProgress(int position, int maximum) {
    MainWindow->SetProgress(position, maximum);
}

void TWin32Skin::SetText(TTextField field, const std::string& text) {
    // Plan and Warning belong to the dialog, the other fields to the main window. There is no
    // default case, so a compiler can warn when a new field is left out.
    switch (field) {
        case TTextField::Title:
            MainWindow->SetTitle(text);
            break;
        case TTextField::Versions:
            MainWindow->SetVersionsText(text);
            break;
        case TTextField::Boards:
            MainWindow->SetStatusText(text);
            break;
        case TTextField::Percent:
            MainWindow->SetPercentText(text);
            break;
        case TTextField::RunTime:
            MainWindow->SetRunTimeText(text);
            break;
        case TTextField::Plan:
            WarningDialog->SetPlanText(text);
            break;
        case TTextField::Warning:
            WarningDialog->SetWarningText(text);
            break;
    }
}

void TWin32Skin::SetEnabled(TControl control, bool enabled) {
    switch (control) {
        case TControl::StartButton:
            MainWindow->SetEnabled(StartButtonId, enabled);
            break;
        case TControl::ModeQueryButton:
            MainWindow->SetEnabled(ModeQueryButtonId, enabled);
            break;
        case TControl::ChangeLogButton:
            MainWindow->SetEnabled(ChangesButtonId, enabled);
            break;
        case TControl::SaveLogButton:
            MainWindow->SetEnabled(SaveLogButtonId, enabled);
            break;
        case TControl::BenchButton:
            // The bench skin creates this button, but as a child of the main window, so it is
            // reached by its id like the others. It exists only once that skin has been built.
            MainWindow->SetEnabled(BenchButtonId, enabled);
            break;
    }
}

HWND TWin32Skin::WindowInFront() const {
    return WarningDialog->Shown() ? WarningDialog->Handle() : MainWindow->Handle();
}

bool TWin32Skin::AskOkCancel(const std::string& text) {
    // The true asks for a Cancel button beside OK; ShowError passes false and ignores the result.
    return ShowErrorBox(WindowInFront(), text, true, Icon.get());
}

void TWin32Skin::ShowError(const std::string& text) {
    ShowErrorBox(WindowInFront(), text, false, Icon.get());
}

bool TWin32Skin::AskQuestion(const std::string& text) {
    return AskQuestionBox(WindowInFront(), text, Icon.get());
}

std::optional<std::string> TWin32Skin::AskSaveFileName(const std::string& suggested) {
    std::string path = MainWindow->AskSaveFileName(suggested);
    // An empty path means that no file was chosen; the logic gets it as nullopt, not as a name.
    if (path.empty()) return std::nullopt;
    return path;
}

void TWin32Skin::ShowChangeLog() {
    // The temporary lives to the end of this statement, which covers the whole modal run.
    TChangeLogWindow(MainWindow->Handle(), Icon.get()).ShowModal();
}

void TWin32Skin::ProcessEvents() {
    HandleWaitingMessages();
    DispatchPostedNotifications();
}

void TWin32Skin::Beep(unsigned frequencyHz, unsigned durationMs) {
    // The qualifier is needed: a plain Beep would find this method and call itself without end.
    nalvik::Beep(frequencyHz, durationMs);
}

}  // namespace nalvik::win32
