#include "ui/win32/WarningDialog.h"

#include <commctrl.h>

#include "front/WindowTexts.h"
#include "platform/windows/WideText.h"
#include "ui/win32/Layout.h"
#include "ui/win32/WindowClass.h"
#include "ui/win32/WindowIds.h"

namespace nalvik::win32 {

namespace {

// Sizes in pixels at 96 dpi.
constexpr int ClientWidth = 514;
constexpr int ClientHeight = 141;
constexpr int FontPixels = 16;
constexpr int NoteFontPixels = 11;
constexpr COLORREF Cream = RGB(255, 251, 240);
// How long the dialog is on the screen, painted, before OK answers: longer than the system's
// lag under load between painting and showing, shorter than anyone reads the warning.
constexpr UINT ArmDelayMs = 500;
constexpr UINT_PTR ArmTimerId = 1;

constexpr TControlPlace Places[] = {
    // clang-format off
    {AttentionLabelId,    {32, 15}},
    {WarningLabelId,      {136, 15}},
    {OutputsNoteId,       {136, 36}},
    {OutputsFrameId,      {32, 53, 448, 41}},
    {FactoryOutputsBoxId, {48, 59, 337, 25}},
    {IDOK,                {128, 100, 73, 33}},
    {IDCANCEL,            {320, 100, 97, 33}},
    // clang-format on
};

}  // namespace

TWarningDialog::TWarningDialog(HWND mainWindow, TWarningDialogActions actions)
    : Actions(std::move(actions)), Background(CreateSolidBrush(Cream)) {
    // No class background: the window paints its own cream with a brush it owns.
    RegisterWindowClass<TWarningDialog>(WarningDialogClass, nullptr, nullptr);
    Window.reset(CreateForwardingWindow(
        *this, WarningDialogClass, Wide(front::texts::WarningCaption).c_str(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, mainWindow));
    Layout(WindowDpi(Window.get()));
    SetClientSize(Window.get(), ClientWidth, ClientHeight, Dpi);
    CentreOnMonitor(Window.get(), false);
}

TWarningDialog::~TWarningDialog() = default;

void TWarningDialog::CreateControls(HWND window) {
    // Created in the tab order: the check box first, so that it has the focus when shown.
    HWND box = CreateControl(window, WC_BUTTONW, Wide(front::texts::FactoryOutputsBox),
                             BS_AUTOCHECKBOX | WS_TABSTOP, FactoryOutputsBoxId);
    SetWindowSubclass(box, &CheckBoxProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    CreateControl(window, WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK);
    CreateControl(window, WC_BUTTONW, Wide(front::texts::CancelButton), BS_PUSHBUTTON | WS_TABSTOP,
                  IDCANCEL);
    CreateControl(window, WC_STATICW, Wide(front::texts::Attention), SS_LEFT | SS_NOPREFIX,
                  AttentionLabelId);
    CreateControl(window, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, WarningLabelId);
    CreateControl(window, WC_STATICW, Wide(front::texts::FactoryOutputsNote), SS_LEFT | SS_NOPREFIX,
                  OutputsNoteId);
    // Below the check box, and kept from painting over it.
    CreateControl(window, WC_STATICW, L"", SS_ETCHEDFRAME | WS_CLIPSIBLINGS, OutputsFrameId);
}

void TWarningDialog::Layout(UINT dpi) {
    HWND window = Window.get();
    Dpi = dpi;
    TFontHandle font = TahomaFont(FontPixels, dpi);
    TFontHandle bold = TahomaFont(FontPixels, dpi, true);
    TFontHandle note = TahomaFont(NoteFontPixels, dpi);
    SetFonts(window, font.get(), AttentionLabelId, bold.get());
    SendMessageW(GetDlgItem(window, OutputsNoteId), WM_SETFONT,
                 reinterpret_cast<WPARAM>(note.get()), FALSE);
    Font = std::move(font);
    BoldFont = std::move(bold);
    NoteFont = std::move(note);
    PlaceControls(window, Places, dpi);
    InvalidateRect(window, nullptr, TRUE);
}

void TWarningDialog::Show() {
    HWND window = Window.get();
    if (!Shown()) {
        Disarm();
        ShowWindow(window, SW_SHOW);
        SetFocus(GetDlgItem(window, FactoryOutputsBoxId));
    }
    SetForegroundWindow(window);
    BringWindowToTop(window);
}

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
    while (PeekMessageW(&dropped, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&dropped, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

void TWarningDialog::OnPaint(HWND window) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    if (Arming && IsWindowVisible(window)) {
        Arming = false;
        SetTimer(window, ArmTimerId, ArmDelayMs, nullptr);
    }
}

bool TWarningDialog::Shown() const {
    return IsWindowVisible(Window.get()) != FALSE;
}

void TWarningDialog::SetWarningText(const std::string& text) {
    SetWindowTextW(GetDlgItem(Window.get(), WarningLabelId), Wide(text).c_str());
    PlaceControl(Window.get(), Places, WarningLabelId, Dpi);
}

void TWarningDialog::AddHint() {
    HWND box = GetDlgItem(Window.get(), FactoryOutputsBoxId);
    Hint = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Window.get(),
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Window.get();
    tool.uId = reinterpret_cast<UINT_PTR>(box);
    std::wstring hint = Wide(front::texts::FactoryOutputsHint);  // the tooltip keeps a copy
    tool.lpszText = hint.data();
    SendMessageW(Hint, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TWarningDialog::OnCommand(HWND window, int id, int notification, HWND control) {
    const bool ticked = IsDlgButtonChecked(window, FactoryOutputsBoxId) == BST_CHECKED;
    HWND ok = GetDlgItem(window, IDOK);
    if (id == IDOK) {
        // From the armed OK button alone: its click, or Enter through it as the default button.
        if (control == ok && IsWindowEnabled(ok) && Actions.Accepted) Actions.Accepted(ticked);
    } else if (id == IDCANCEL) {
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
                KillTimer(window, ArmTimerId);
                EnableWindow(GetDlgItem(window, IDOK), TRUE);
            }
            return 0;
        case WM_CLOSE:
            if (Actions.Cancelled) Actions.Cancelled();
            return 0;
        case DM_GETDEFID:
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, Background.get());
            return 1;
        }
        case WM_CTLCOLORSTATIC:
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
        if (dialog->Hint == nullptr) dialog->AddHint();
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(box, &CheckBoxProcedure, 0);
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace nalvik::win32
