#include "ui/win32/MainWindow.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <span>

#include "front/WindowTexts.h"
#include "platform/NotifyWindow.h"
#include "platform/windows/WideText.h"
#include "ui/win32/BenchIds.h"
#include "ui/win32/JournalIds.h"
#include "ui/win32/Layout.h"
#include "ui/win32/WindowClass.h"
#include "ui/win32/WindowIds.h"

namespace nalvik::win32 {

namespace {

// Sizes in pixels at 96 dpi.
constexpr int ClientWidth = 355;
constexpr int ClientHeight = 320;
constexpr int LogHeight = 65;
constexpr int StatusHeight = 17;
constexpr int InitialBarMaximum = 49152;
constexpr int FontPixels = 11;
constexpr int PercentFontPixels = 19;
constexpr int RunTimeLeft = 110;
constexpr int RunTimeTop = 63;
constexpr int RunTimeRight = 347;
constexpr int RunTimeHeight = 16;

// The rows between the texts and the log, the first at 158 or under the texts if they reach
// further, each filled from the right edge leftwards with buttons as wide as their captions need
// (at least their own width); a button that no skin put in the window is skipped. A row's line
// of text takes what its buttons leave.
struct TRowButton {
    int Id;
    int Width;
};
struct TRow {
    int Height;
    std::span<const TRowButton> Buttons;
    int LineId;  // 0: none
};
constexpr int FirstRowTop = 158;
constexpr int RowsRight = 350;
constexpr int RowGap = 4;
constexpr int LineLeft = 8;
constexpr int ButtonPadding = 16;
constexpr TRowButton RowButtons[] = {
    {ChangesButtonId, 75}, {SaveLogButtonId, 105}, {BenchButtonId, 105}};
constexpr TRowButton JobsRowButtons[] = {{JournalButtonId, 75}};
// Today's counts have a row of their own: beside "Журнал работ" at the window's own width, Tahoma
// cut them once the day's counts reached two digits.
constexpr TRow Rows[] = {
    {25, RowButtons, 0},
    {17, {}, TodayCountsId},
    {21, JobsRowButtons, 0},
};

// Places of the controls that keep theirs when the window is resized; the log and the status
// line are docked to the bottom edge.
constexpr TControlPlace Places[] = {
    // clang-format off
    {StartButtonId,     {0, 0, 177, 57}},
    {ModeQueryButtonId, {183, 0, 172, 57}},
    {ProgressLabelId,   {8, 63}},
    {ProgressBarId,     {0, 81, 355, 33}},
    {VersionsLabelId,   {8, 120}},
    {PercentTextId,     {270, 128}},
    // clang-format on
};

// The height of a line of text in font.
int LineHeight(HWND window, HFONT font) {
    HDC context = GetDC(window);
    const HGDIOBJ previous = SelectObject(context, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    SelectObject(context, previous);
    ReleaseDC(window, context);
    return metrics.tmHeight;
}

// Posted to the window when the adapter connection has posted notifications.
constexpr UINT NotificationsWaiting = WM_APP + 1;
constexpr UINT_PTR IdleTimerId = 1;
constexpr UINT IdlePeriodMs = 2000;

}  // namespace

TMainWindow::TMainWindow(TMainWindowActions actions, HICON icon)
    : Actions(std::move(actions)), NotifyQueued(std::make_shared<std::atomic<bool>>(false)) {
    RegisterWindowClass<TMainWindow>(MainWindowClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                                     icon);
    Window.reset(CreateForwardingWindow(*this, MainWindowClass, L"",
                                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, nullptr));
    Layout(WindowDpi(Window.get()));
    SetClientSize(Window.get(), ClientWidth, ClientHeight, Dpi);
    CentreOnMonitor(Window.get(), true);
    SetTimer(Window.get(), IdleTimerId, IdlePeriodMs, nullptr);

    HWND window = Window.get();
    SetNotifyWakeHook([window, queued = NotifyQueued] {
        if (!queued->exchange(true)) PostMessageW(window, NotificationsWaiting, 0, 0);
    });
}

TMainWindow::~TMainWindow() {
    SetNotifyWakeHook({});
}

void TMainWindow::CreateControls(HWND window) {
    // Created in the tab order: the start button first, so that it has the focus at start.
    CreateControl(window, WC_BUTTONW, Wide(front::texts::StartButton()), BS_PUSHBUTTON | WS_TABSTOP,
                  StartButtonId);
    CreateControl(window, WC_BUTTONW, Wide(front::texts::ModeQueryButton()),
                  BS_PUSHBUTTON | WS_TABSTOP, ModeQueryButtonId);
    CreateControl(window, WC_STATICW, Wide(front::texts::ProgressLabel()), SS_LEFT | SS_NOPREFIX,
                  ProgressLabelId);
    HWND bar = CreateControl(window, PROGRESS_CLASSW, L"", 0, ProgressBarId);
    SendMessageW(bar, PBM_SETRANGE32, 0, InitialBarMaximum);
    CreateControl(window, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, VersionsLabelId);
    CreateControl(window, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, PercentTextId);
    CreateControl(window, WC_BUTTONW, Wide(front::texts::ChangeLogButton()),
                  BS_PUSHBUTTON | WS_TABSTOP, ChangesButtonId);
    CreateControl(window, WC_BUTTONW, Wide(front::texts::SaveLogButton()),
                  BS_PUSHBUTTON | WS_TABSTOP, SaveLogButtonId);
    CreateControl(
        window, MSFTEDIT_CLASS, L"",
        ES_MULTILINE | ES_AUTOVSCROLL | ES_DISABLENOSCROLL | ES_READONLY | WS_VSCROLL | WS_TABSTOP,
        LogId, WS_EX_CLIENTEDGE);
    CreateControl(window, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, StatusLineId);
    CreateControl(window, WC_STATICW, L"", SS_RIGHT | SS_NOPREFIX, RunTimeTextId);
    for (int id : {StartButtonId, ModeQueryButtonId, ChangesButtonId, SaveLogButtonId, LogId})
        SetWindowSubclass(GetDlgItem(window, id), &EscapeProcedure, 0,
                          reinterpret_cast<DWORD_PTR>(this));
}

void TMainWindow::Layout(UINT dpi) {
    HWND window = Window.get();
    Dpi = dpi;
    // The fonts of the old size go only when no control uses them any more.
    TFontHandle font = TahomaFont(FontPixels, dpi);
    TFontHandle percentFont = TahomaFont(PercentFontPixels, dpi);
    SetFonts(window, font.get(), PercentTextId, percentFont.get());
    Font = std::move(font);
    PercentFont = std::move(percentFont);
    PlaceControls(window, Places, dpi);
    PlaceRunTime();
    PlaceRows();
    DockToBottom();
    InvalidateRect(window, nullptr, TRUE);
}

void TMainWindow::PlaceRunTime() {
    // Right-aligned up to its right edge, and beside the progress label however wide its font
    // makes that.
    HWND window = Window.get();
    RECT label{};
    GetWindowRect(GetDlgItem(window, ProgressLabelId), &label);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&label), 2);
    const int left = std::max<int>(Scaled(RunTimeLeft, Dpi), label.right + Scaled(4, Dpi));
    SetWindowPos(GetDlgItem(window, RunTimeTextId), nullptr, left, Scaled(RunTimeTop, Dpi),
                 Scaled(RunTimeRight, Dpi) - left, Scaled(RunTimeHeight, Dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainWindow::PlaceRows() {
    HWND window = Window.get();
    const auto bottom = [window](int id) {
        RECT place{};
        GetWindowRect(GetDlgItem(window, id), &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        return static_cast<int>(place.bottom);
    };
    // Under the version text's lines and the percentage, as high as its font's line whatever it
    // shows now.
    RECT percent{};
    GetWindowRect(GetDlgItem(window, PercentTextId), &percent);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&percent), 2);
    const int percentBottom = percent.top + LineHeight(window, PercentFont.get());
    int top = std::max(Scaled(FirstRowTop, Dpi),
                       std::max(bottom(VersionsLabelId), percentBottom) + Scaled(RowGap, Dpi));
    for (const TRow& row : Rows) {
        const int height = Scaled(row.Height, Dpi);
        int right = Scaled(RowsRight, Dpi);
        for (const TRowButton& entry : row.Buttons) {
            HWND button = GetDlgItem(window, entry.Id);
            if (button == nullptr) continue;
            // A font wider than Tahoma's would cut the caption at the button's own width.
            const int width =
                std::max(Scaled(entry.Width, Dpi),
                         static_cast<int>(TextSize(button).cx) + Scaled(ButtonPadding, Dpi));
            right -= width;
            SetWindowPos(button, nullptr, right, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            right -= Scaled(RowGap, Dpi);
        }
        if (HWND line = row.LineId != 0 ? GetDlgItem(window, row.LineId) : nullptr) {
            const int left = Scaled(LineLeft, Dpi);
            SetWindowPos(line, nullptr, left, top, right - left, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        top += height + Scaled(RowGap, Dpi);
    }
    LogTop = top;
}

void TMainWindow::DockToBottom() {
    // The bar and the log take what the window has beyond its own size; the status line stays
    // at the bottom edge, and a shorter window keeps the log's own height above it.
    RECT client{};
    GetClientRect(Window.get(), &client);
    const int status = Scaled(StatusHeight, Dpi);
    const int logBottom = client.bottom - status;
    const int logTop = LogTop;
    HWND bar = GetDlgItem(Window.get(), ProgressBarId);
    RECT barPlace{};
    GetWindowRect(bar, &barPlace);
    SetWindowPos(bar, nullptr, 0, 0, client.right, barPlace.bottom - barPlace.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(GetDlgItem(Window.get(), StatusLineId), nullptr, 0, logBottom, client.right,
                 status, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(GetDlgItem(Window.get(), LogId), nullptr, 0, logTop, client.right,
                 std::max(0, logBottom - logTop), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainWindow::OnMinMaxInfo(MINMAXINFO& limits) const {
    // A shorter window would lay the log over the rows and the texts above them, which keep
    // their places.
    RECT frame{0, 0, Scaled(ClientWidth, Dpi),
               LogTop + Scaled(LogHeight, Dpi) + Scaled(StatusHeight, Dpi)};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(Window.get(), GWL_STYLE)),
                             FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(Window.get(), GWL_EXSTYLE)), Dpi);
    limits.ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
}

void TMainWindow::Show() {
    ShowWindow(Window.get(), SW_SHOW);
    SetFocus(GetDlgItem(Window.get(), StartButtonId));
}

void TMainWindow::SetTitle(const std::string& text) {
    SetWindowTextW(Window.get(), Wide(text).c_str());
}

void TMainWindow::SetVersionsText(const std::string& text) {
    HWND label = GetDlgItem(Window.get(), VersionsLabelId);
    SetWindowTextW(label, Wide(text).c_str());
    PlaceControl(Window.get(), Places, VersionsLabelId, Dpi);  // sizes itself to its text
    PlaceRows();
    DockToBottom();
}

void TMainWindow::SetStatusText(const std::string& text) {
    SetWindowTextW(GetDlgItem(Window.get(), StatusLineId), Wide(text).c_str());
}

void TMainWindow::SetPercentText(const std::string& text) {
    // A run sets it at every block, mostly to the text it has: only a change is drawn.
    HWND percent = GetDlgItem(Window.get(), PercentTextId);
    const std::wstring wide = Wide(text);
    if (WindowText(percent) == wide) return;
    RECT old{};
    GetWindowRect(percent, &old);
    MapWindowPoints(nullptr, Window.get(), reinterpret_cast<POINT*>(&old), 2);
    SetWindowTextW(percent, wide.c_str());
    PlaceControl(Window.get(), Places, PercentTextId, Dpi);
    // The old, wider text leaves no trace on the background.
    InvalidateRect(Window.get(), &old, TRUE);
}

void TMainWindow::SetRunTimeText(const std::string& text) {
    SetWindowTextW(GetDlgItem(Window.get(), RunTimeTextId), Wide(text).c_str());
}

std::string TMainWindow::AskSaveFileName(const std::string& name) {
    std::wstring path = Wide(name);
    path.resize(MAX_PATH * 4, L'\0');
    wchar_t folder[MAX_PATH] = {};
    const bool documents =
        SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder));
    const std::wstring title = Wide(front::texts::SaveLogButton());
    // The filter's name and its pattern, each ended by a null, and one more null after the last.
    const std::wstring filter =
        Wide(front::texts::TextFilesFilter()) + std::wstring(L"\0*.txt\0", 7);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Window.get();
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrInitialDir = documents ? folder : nullptr;
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = L"txt";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return {};
    return Utf8(path.c_str());
}

void TMainWindow::SetEnabled(int controlId, bool enabled) {
    EnableWindow(GetDlgItem(Window.get(), controlId), enabled);
}

void TMainWindow::ClearLog() {
    SetWindowTextW(GetDlgItem(Window.get(), LogId), L"");
    LogHasLines = false;
}

void TMainWindow::AddLogLine(const std::string& text) {
    HWND log = GetDlgItem(Window.get(), LogId);
    // The rich edit ends its paragraphs with a carriage return.
    const std::wstring line = (LogHasLines ? L"\r" : L"") + Wide(text);
    SendMessageW(log, EM_SETSEL, INT_MAX, INT_MAX);  // the end of the text
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    LogHasLines = true;
    CHARFORMAT2W black{};
    black.cbSize = sizeof black;
    black.dwMask = CFM_COLOR;
    black.crTextColor = RGB(0, 0, 0);
    SendMessageW(log, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&black));
    SendMessageW(log, EM_SCROLLCARET, 0, 0);
}

void TMainWindow::RefreshLog() {
    RedrawWindow(GetDlgItem(Window.get(), LogId), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
}

void TMainWindow::SetProgress(int position, int maximum) {
    // A run moves the bar at every block, but its filled part grows by a pixel only every few
    // dozen blocks: the bar is drawn again only then, since drawing it costs more than a block.
    HWND bar = GetDlgItem(Window.get(), ProgressBarId);
    const auto filled = [bar] {
        RECT client{};
        GetClientRect(bar, &client);
        const auto maximum = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
        const auto position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
        return maximum > 0 ? MulDiv(position, client.right, maximum) : 0;
    };
    const int before = filled();
    SendMessageW(bar, WM_SETREDRAW, FALSE, 0);
    SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    SendMessageW(bar, WM_SETREDRAW, TRUE, 0);
    if (filled() != before) InvalidateRect(bar, nullptr, TRUE);
}

void TMainWindow::OnCommand(int id) {
    const std::function<void()>* action = nullptr;
    switch (id) {
        case StartButtonId:
            action = &Actions.StartClicked;
            break;
        case ModeQueryButtonId:
            action = &Actions.ModeQueryClicked;
            break;
        case ChangesButtonId:
            action = &Actions.ChangeLogClicked;
            break;
        case SaveLogButtonId:
            action = &Actions.SaveLogClicked;
            break;
        case IDCANCEL:  // Escape, from the window's dialog navigation
            action = &Actions.EscapePressed;
            break;
        default:
            return;
    }
    if (*action) (*action)();
}

LRESULT TMainWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateControls(window);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
            return 0;
        case WM_KEYDOWN:  // the window itself has the focus
            if (wParam == VK_ESCAPE && Actions.EscapePressed) Actions.EscapePressed();
            return 0;
        case WM_SIZE:
            if (Window) DockToBottom();
            return 0;
        case WM_GETMINMAXINFO:
            if (Window) OnMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_DPICHANGED:
            Layout(HIWORD(wParam));
            MoveToSuggested(window, lParam);
            return 0;
        case ControlsAddedMessage:
            Layout(Dpi);  // the new controls in the window's font, the rows laid out again
            return 0;
        case WM_CLOSE:
            // A running update stops at its next check; the event loop ends once the handler
            // that runs the update, if any, has returned. The windows go with the skin.
            if (Actions.CloseRequested && !Actions.CloseRequested()) return 0;
            ShowWindow(window, SW_HIDE);
            PostQuitMessage(0);
            return 0;
        case WM_TIMER:
            if (wParam == IdleTimerId && Actions.IdleTick) Actions.IdleTick();
            return 0;
        case NotificationsWaiting:
            NotifyQueued->store(false);
            DispatchPostedNotifications();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK TMainWindow::EscapeProcedure(HWND control, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    switch (message) {
        case WM_GETDLGCODE: {
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            LRESULT code = DefSubclassProc(control, message, wParam, lParam);
            if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_ESCAPE)
                code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                auto& actions = reinterpret_cast<TMainWindow*>(self)->Actions;
                if (actions.EscapePressed) actions.EscapePressed();
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(control, &EscapeProcedure, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace nalvik::win32
