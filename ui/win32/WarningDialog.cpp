/*
 * Builds a topmost warning window out of plain controls, sizes it from its measured texts and
 * reports the user's choice through callbacks. Creating the window sends WM_CREATE, which makes
 * the controls; Layout then gives them fonts, and Arrange places them, again after each change of
 * text. OK goes through a cycle on each showing: Show disables it through Disarm, the first
 * painting while visible starts a timer, and the timer enables it. The dialog does not hide itself
 * on an answer; that is left to whoever gets the callback.
 */
#include "ui/win32/WarningDialog.h"

#include <commctrl.h>

#include <algorithm>

#include "front/WindowTexts.h"
#include "platform/windows/WideText.h"
#include "ui/win32/Layout.h"
#include "ui/win32/WindowClass.h"
#include "ui/win32/WindowIds.h"

namespace nalvik::win32 {

namespace {

// Sizes in pixels at 96 dpi: the dialog's own, and the least that the controls get; a text
// that needs more (a wider font, a larger text size) widens its control and the dialog.
constexpr int ClientWidth = 514;
// Matches the rows below: ButtonTop 100, ButtonHeight 33 and 8 of space under the buttons make
// 141.
constexpr int ClientHeight = 141;
constexpr int Margin = 32;
constexpr int Top = 15;
constexpr int WarningLeft = 136;
constexpr int Gap = 8;
constexpr int FrameTop = 53;
constexpr int FrameWidth = 448;
constexpr int FrameHeight = 41;
constexpr int BoxInset = 16;  // the check box's left inside the frame
constexpr int BoxWidth = 337;
constexpr int BoxHeight = 25;
constexpr int BoxMark = 24;  // the check mark and the space before the box's text
constexpr int ButtonTop = 100;
constexpr int ButtonHeight = 33;
constexpr int ButtonPadding = 24;
constexpr int OkLeft = 128;
constexpr int OkWidth = 73;
constexpr int CancelLeft = 320;
constexpr int CancelWidth = 97;
constexpr int FontPixels = 16;
constexpr int NoteFontPixels = 11;
constexpr COLORREF Cream = RGB(255, 251, 240);
// How long the dialog is on the screen, painted, before OK answers: longer than the system's
// lag under load between painting and showing, shorter than anyone reads the warning.
constexpr UINT ArmDelayMs = 500;
constexpr UINT_PTR ArmTimerId = 1;

void Move(HWND window, int id, int left, int top, int width, int height) {
    // Keeping the z-order preserves the tab order, and keeps the frame beneath the check box that
    // it surrounds.
    SetWindowPos(GetDlgItem(window, id), nullptr, left, top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TWarningDialog::TWarningDialog(HWND mainWindow, TWarningDialogActions actions)
    : Actions(std::move(actions)), Background(CreateSolidBrush(Cream)) {
    // No class background: the window paints its own cream with a brush it owns.
    RegisterWindowClass<TWarningDialog>(WarningDialogClass, nullptr, nullptr);
    Window.reset(CreateForwardingWindow(
        *this, WarningDialogClass, Wide(front::texts::WarningCaption()).c_str(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, mainWindow));
    // Only possible now: Layout and Arrange reach the controls through Window, which is set once
    // creation has returned. Centring comes last because it needs the final size.
    Layout(WindowDpi(Window.get()));
    CentreOnMonitor(Window.get(), false);
}

TWarningDialog::~TWarningDialog() = default;

// Runs inside WM_CREATE, before Window holds the handle, so the window comes in as a parameter.
void TWarningDialog::CreateControls(HWND window) {
    // Created in the tab order: the check box first, so that it has the focus when shown.
    HWND box = CreateControl(window, WC_BUTTONW, Wide(front::texts::FactoryOutputsBox()),
                             BS_AUTOCHECKBOX | WS_TABSTOP, FactoryOutputsBoxId);
    // The procedure gets this dialog as its reference data, so the dialog must outlive the check
    // box; Window being the last member sees to that.
    SetWindowSubclass(box, &CheckBoxProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    CreateControl(window, WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK);
    CreateControl(window, WC_BUTTONW, Wide(front::texts::CancelButton()),
                  BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);
    CreateControl(window, WC_STATICW, Wide(front::texts::Attention()),
                  SS_LEFTNOWORDWRAP | SS_NOPREFIX, AttentionLabelId);
    // The plan and the warning start empty and are filled by SetPlanText and SetWarningText.
    // SS_NOPREFIX shows an ampersand as it is, and the style without word wrap leaves line breaks
    // to the text itself.
    CreateControl(window, WC_STATICW, L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, PlanLabelId);
    CreateControl(window, WC_STATICW, L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, WarningLabelId);
    CreateControl(window, WC_STATICW, Wide(front::texts::FactoryOutputsNote()),
                  SS_LEFTNOWORDWRAP | SS_NOPREFIX, OutputsNoteId);
    // Below the check box, and kept from painting over it.
    CreateControl(window, WC_STATICW, L"", SS_ETCHEDFRAME | WS_CLIPSIBLINGS, OutputsFrameId);
}

void TWarningDialog::Layout(UINT dpi) {
    HWND window = Window.get();
    Dpi = dpi;
    // The new fonts stay in locals until the controls have them. A control keeps only the handle
    // it is sent, so the old fonts in the members must not go before that.
    TFontHandle font = TahomaFont(FontPixels, dpi);
    TFontHandle bold = TahomaFont(FontPixels, dpi, true);
    TFontHandle note = TahomaFont(NoteFontPixels, dpi);
    SetFonts(window, font.get(), AttentionLabelId, bold.get());
    SendMessageW(GetDlgItem(window, OutputsNoteId), WM_SETFONT,
                 reinterpret_cast<WPARAM>(note.get()), FALSE);
    Font = std::move(font);
    BoldFont = std::move(bold);
    NoteFont = std::move(note);
    Arrange();
}

void TWarningDialog::Arrange() {
    // Every text is measured in its own font at the monitor's dots per inch, and its control
    // and the dialog are made large enough for it, so that no text is cut or wrapped.
    HWND window = Window.get();
    const auto px = [this](int pixelsAt96) { return Scaled(pixelsAt96, Dpi); };
    struct TExtent {
        int cx;
        int cy;
    };
    const auto text = [window](int id) {
        const SIZE size = TextSize(GetDlgItem(window, id));
        return TExtent{static_cast<int>(size.cx), static_cast<int>(size.cy)};
    };
    const TExtent attention = text(AttentionLabelId);
    TExtent plan = text(PlanLabelId);
    // An empty plan takes no room at all, whatever height is measured for it, so the warning moves
    // up to the top margin.
    if (WindowText(GetDlgItem(window, PlanLabelId)).empty()) plan = {0, 0};
    const TExtent warning = text(WarningLabelId);
    const TExtent note = text(OutputsNoteId);
    const TExtent box = text(FactoryOutputsBoxId);
    const TExtent ok = text(IDOK);
    const TExtent cancel = text(IDCANCEL);

    // The texts right of the attention label share one left edge. At 96 dpi a label 90 wide gives
    // 32 + 90 + 8 = 130, so 136 holds; one 120 wide pushes the edge to 160.
    const int column = std::max(px(WarningLeft), px(Margin) + attention.cx + px(Gap));
    // Each row starts below the one above it. At 96 dpi with no plan, an attention label 19 high,
    // a warning 38 high and a note 13 high: the warning is at 15, the note at max(34, 53) + 2 = 55
    // and the frame at max(53, 72) = 72.
    const int warningTop = px(Top) + (plan.cy > 0 ? plan.cy + px(2) : 0);
    const int noteTop = std::max(px(Top) + attention.cy, warningTop + warning.cy) + px(2);
    const int frameTop = std::max(px(FrameTop), noteTop + note.cy + px(4));
    const int boxWidth = std::max(px(BoxWidth), px(BoxMark) + box.cx);
    const int boxHeight = std::max(px(BoxHeight), box.cy + px(6));
    const int frameHeight = std::max(px(FrameHeight), boxHeight + px(BoxInset));
    const int frameWidth = std::max(px(FrameWidth), boxWidth + 2 * px(BoxInset));
    // Keeps the designed space between frame and buttons, 100 - 53 - 41 = 6, wherever the frame
    // ends up. A frame at 72 and 41 high puts the buttons at 119, and the client height grows from
    // 141 to 119 + 33 + 8 = 160.
    const int buttonTop = frameTop + frameHeight + px(ButtonTop - FrameTop - FrameHeight);
    const int buttonHeight = std::max(px(ButtonHeight), ok.cy + px(12));
    const int okWidth = std::max(px(OkWidth), ok.cx + px(ButtonPadding));
    const int cancelWidth = std::max(px(CancelWidth), cancel.cx + px(ButtonPadding));
    // The widest row decides. At 96 dpi the unstretched frame needs 32 * 2 + 448 = 512 and Cancel
    // 320 + 97 + 32 = 449, so 514 holds until a text outgrows it.
    const int width =
        std::max({px(ClientWidth), column + plan.cx + px(Margin), column + warning.cx + px(Margin),
                  column + note.cx + px(Margin), px(Margin) * 2 + frameWidth,
                  px(CancelLeft) + cancelWidth + px(Margin)});
    const int height = std::max(px(ClientHeight), buttonTop + buttonHeight + px(8));

    Move(window, AttentionLabelId, px(Margin), px(Top), attention.cx, attention.cy);
    Move(window, PlanLabelId, column, px(Top), plan.cx, plan.cy);
    Move(window, WarningLabelId, column, warningTop, warning.cx, warning.cy);
    Move(window, OutputsNoteId, column, noteTop, note.cx, note.cy);
    Move(window, OutputsFrameId, px(Margin), frameTop, frameWidth, frameHeight);
    Move(window, FactoryOutputsBoxId, px(Margin + BoxInset),
         frameTop + (frameHeight - boxHeight) / 2, boxWidth, boxHeight);
    Move(window, IDOK, px(OkLeft), buttonTop, okWidth, buttonHeight);
    Move(window, IDCANCEL, px(CancelLeft), buttonTop, cancelWidth, buttonHeight);
    SetClientPixels(window, width, height);
    // Erases as well, since controls that moved or shrank uncover background at their old places.
    InvalidateRect(window, nullptr, TRUE);
}

void TWarningDialog::Show() {
    HWND window = Window.get();
    // A dialog already on the screen is only brought forward: its focus stays, and an OK that is
    // already armed is not disabled again.
    if (!Shown()) {
        // Must come before ShowWindow, so that OK is off and Arming is set when the first WM_PAINT
        // arrives.
        Disarm();
        ShowWindow(window, SW_SHOW);
        SetFocus(GetDlgItem(window, FactoryOutputsBoxId));
    }
    SetForegroundWindow(window);
    BringWindowToTop(window);
}

// Leaves OK disabled and the countdown ended while hidden. The check box is not touched, so its
// tick lasts to the next showing.
void TWarningDialog::Hide() {
    Disarm();
    ShowWindow(Window.get(), SW_HIDE);
}

void TWarningDialog::Disarm() {
    HWND window = Window.get();
    KillTimer(window, ArmTimerId);
    EnableWindow(GetDlgItem(window, IDOK), FALSE);
    Arming = true;
    // Whatever the user typed or clicked before now was meant for what the screen showed then,
    // not for this dialog (Enter would press its default button, Space tick its box).
    MSG dropped{};
    // The null window matches every window of this thread, so input queued for the main window is
    // dropped too. The body is empty because PM_REMOVE does the work.
    while (PeekMessageW(&dropped, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&dropped, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

void TWarningDialog::OnPaint(HWND window) {
    PAINTSTRUCT paint{};
    // Draws nothing itself: BeginPaint has the background erased through WM_ERASEBKGND, and the
    // pair validates the window, without which WM_PAINT would keep coming.
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    if (Arming && IsWindowVisible(window)) {
        // Cleared so that later paintings of the same showing do not restart the countdown, as
        // setting the same timer id again would.
        Arming = false;
        SetTimer(window, ArmTimerId, ArmDelayMs, nullptr);
    }
}

bool TWarningDialog::Shown() const {
    return IsWindowVisible(Window.get()) != FALSE;
}

void TWarningDialog::SetPlanText(const std::string& text) {
    SetWindowTextW(GetDlgItem(Window.get(), PlanLabelId), Wide(text).c_str());
    // The new text may need more or less room, which can move every row below it and resize the
    // dialog.
    Arrange();
}

void TWarningDialog::SetWarningText(const std::string& text) {
    SetWindowTextW(GetDlgItem(Window.get(), WarningLabelId), Wide(text).c_str());
    Arrange();
}

void TWarningDialog::AddHint() {
    HWND box = GetDlgItem(Window.get(), FactoryOutputsBoxId);
    Hint = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Window.get(),
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId a window handle, here the check box; TTF_SUBCLASS lets the tooltip
    // watch that window's mouse messages itself, with no relaying from here.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Window.get();
    tool.uId = reinterpret_cast<UINT_PTR>(box);
    std::wstring hint = Wide(front::texts::FactoryOutputsHint());  // the tooltip keeps a copy
    tool.lpszText = hint.data();
    SendMessageW(Hint, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TWarningDialog::OnCommand(HWND window, int id, int notification, HWND control) {
    // An automatic check box changes its mark before it sends BN_CLICKED, so this is already the
    // new state when Ticked is called.
    const bool ticked = IsDlgButtonChecked(window, FactoryOutputsBoxId) == BST_CHECKED;
    HWND ok = GetDlgItem(window, IDOK);
    if (id == IDOK) {
        // From the armed OK button alone: its click, or Enter through it as the default button.
        if (control == ok && IsWindowEnabled(ok) && Actions.Accepted) Actions.Accepted(ticked);
    } else if (id == IDCANCEL) {
        // Escape arrives here too, as IDCANCEL from IsDialogMessageW. Cancelling needs no arming
        // and works from the first moment.
        if (Actions.Cancelled) Actions.Cancelled();
    } else if (id == FactoryOutputsBoxId && notification == BN_CLICKED) {
        if (Actions.Ticked) Actions.Ticked(ticked);
    }
}

LRESULT TWarningDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateControls(window);
            return 0;
        case WM_COMMAND:
            OnCommand(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_PAINT:
            OnPaint(window);
            return 0;
        case WM_TIMER:
            if (wParam == ArmTimerId) {
                // A window timer repeats until it is killed; one tick is enough to arm OK.
                KillTimer(window, ArmTimerId);
                EnableWindow(GetDlgItem(window, IDOK), TRUE);
            }
            return 0;
        case WM_CLOSE:
            // Not passed on to DefWindowProcW, which would destroy the window and leave nothing to
            // show next time.
            if (Actions.Cancelled) Actions.Cancelled();
            return 0;
        case DM_GETDEFID:
            // IsDialogMessageW asks this when Enter is pressed. The window is not of the system's
            // dialog class, so it must name its default button itself; that is how Enter reaches
            // OK while the check box has the focus.
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, Background.get());
            // Nonzero tells the system that the background is already erased.
            return 1;
        }
        case WM_CTLCOLORSTATIC:
            // Check boxes ask through this message as well as static texts. The colour fills
            // behind the letters and the brush the rest, so both must be the same cream; the brush
            // remains the dialog's.
            SetBkColor(reinterpret_cast<HDC>(wParam), Cream);
            return reinterpret_cast<LRESULT>(Background.get());
        case WM_DPICHANGED:
            Layout(HIWORD(wParam));
            MoveToSuggested(window, lParam);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK TWarningDialog::CheckBoxProcedure(HWND box, UINT message, WPARAM wParam,
                                                   LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    if (message == WM_MOUSEMOVE) {
        auto* dialog = reinterpret_cast<TWarningDialog*>(self);
        // Made once: later moves find Hint set. If creation failed, Hint is still null and the
        // next move tries again.
        if (dialog->Hint == nullptr) dialog->AddHint();
    } else if (message == WM_NCDESTROY) {
        // A subclass must be removed before its window is gone; the message still travels on to
        // the check box's own procedure below.
        RemoveWindowSubclass(box, &CheckBoxProcedure, 0);
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace nalvik::win32
