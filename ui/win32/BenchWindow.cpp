/*
 * Shows one table row per adapter and runs as a modal window over its owner. The window
 * procedure's messages arrive in HandleMessage(), which builds the controls, passes presses and
 * timer ticks to the bench logic and has the progress cells painted. News comes back through
 * SetRow(), SetSummary() and SetStartEnabled(); SetRow() stores the progress in a vector that
 * DrawCell() reads when the list view repaints. Layout() sets the font and column widths for a dpi
 * value and then calls Dock(), which alone is enough when just the size changes.
 */
#include "ui/win32/BenchWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "front/BenchLogic.h"
#include "front/WindowTexts.h"
#include "platform/windows/WideText.h"
#include "ui/win32/BenchIds.h"
#include "ui/win32/Layout.h"
#include "ui/win32/MessageLoop.h"
#include "ui/win32/WindowClass.h"

namespace nalvik::win32 {

namespace {

// Sizes in pixels at 96 dpi.
constexpr int ClientWidth = 780;
constexpr int FontPixels = 11;
constexpr int Margin = 8;
constexpr int ButtonHeight = 25;
constexpr int StartWidth = 160;
constexpr int CloseWidth = 75;
constexpr int RowHeight = 19;
// Has to match the null entry in SetRow(): this column gets no text, because DrawCell() paints it.
constexpr int BarColumn = 4;
constexpr UINT_PTR TickTimer = 1;
// CreateControls() indexes this with one step per column name, so there must be a width for each
// name. The sum of 750 fits the 764 pixels that the margins leave of the client width.
constexpr int ColumnWidths[] = {120, 50, 75, 85, 120, 300};

}  // namespace

TBenchWindow::TBenchWindow(HWND owner, front::TBenchLogic& logic, std::size_t rows)
    : Owner(owner), Logic(logic), RowCount(rows), Progress(rows, 0) {
    // The list view's class has to be registered before CreateControls() makes one.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // Windows accepts a system colour index plus one in place of a brush handle.
    RegisterWindowClass<TBenchWindow>(BenchWindowClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                                      nullptr);
    Window.reset(CreateForwardingWindow(*this, BenchWindowClass,
                                        Wide(front::texts::BenchCaption()).c_str(),
                                        WS_OVERLAPPEDWINDOW, 0, owner));
    // Before SetClientSize(), which uses the Dpi stored here.
    Layout(WindowDpi(Window.get()));
    // Room for at least four rows: up to four give 16 + 28 + 76 + 8 + 25 + 8 = 161, and ten give
    // 275.
    const int height = 2 * Margin + 28 +
                       RowHeight * static_cast<int>(std::max<std::size_t>(rows, 4)) + Margin +
                       ButtonHeight + Margin;
    SetClientSize(Window.get(), ClientWidth, height, Dpi);
    CentreOnOwner(Window.get(), owner);
}

TBenchWindow::~TBenchWindow() {
    // ShowModal() has normally stopped the timer already; stopping it again merely fails.
    if (Window) KillTimer(Window.get(), TickTimer);
}

// Runs inside WM_CREATE, before the constructor has stored the handle in Window, hence the
// parameter. The controls are made in tab order.
void TBenchWindow::CreateControls(HWND window) {
    namespace texts = front::texts;
    HWND table =
        CreateControl(window, WC_LISTVIEWW, L"", LVS_REPORT | LVS_NOSORTHEADER | WS_TABSTOP,
                      BenchTableId, WS_EX_CLIENTEDGE);
    SendMessageW(table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES);
    int column = 0;
    for (const std::string& name : texts::BenchColumns()) {
        // A named copy, because the column structure takes a pointer to writable text that must
        // last until the message returns.
        std::wstring text = Wide(name);
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT | LVCF_WIDTH;
        header.pszText = text.data();
        header.cx = ColumnWidths[column];
        SendMessageW(table, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column++),
                     reinterpret_cast<LPARAM>(&header));
    }
    // Every row is inserted empty now, since SetRow() only changes the text of items that exist.
    for (std::size_t row = 0; row < RowCount; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(table, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    CreateControl(window, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, BenchSummaryId);
    CreateControl(window, WC_BUTTONW, Wide(texts::StartButton()), BS_DEFPUSHBUTTON | WS_TABSTOP,
                  BenchStartId);
    CreateControl(window, WC_BUTTONW, Wide(texts::BenchClose()), BS_PUSHBUTTON | WS_TABSTOP,
                  BenchCloseId);
}

void TBenchWindow::Layout(UINT dpi) {
    Dpi = dpi;
    TFontHandle font = TahomaFont(FontPixels, dpi);
    SetFonts(Window.get(), font.get(), 0, font.get());
    // The old font is released only here, after the controls have switched to the new one.
    Font = std::move(font);
    HWND table = GetDlgItem(Window.get(), BenchTableId);
    for (int column = 0; column < static_cast<int>(std::size(ColumnWidths)); ++column)
        SendMessageW(table, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                     Scaled(ColumnWidths[column], dpi));
    Dock();
}

// Works from the bottom right corner inwards. For a client area of 780 by 161 at 96 dpi the
// buttons' top is 128, Close starts at 697 and Start at 529, which leaves the table 764 by 112 and
// the summary 513 wide.
void TBenchWindow::Dock() {
    RECT client{};
    GetClientRect(Window.get(), &client);
    const int margin = Scaled(Margin, Dpi);
    const int buttonHeight = Scaled(ButtonHeight, Dpi);
    const int buttonTop = client.bottom - margin - buttonHeight;
    const int closeLeft = client.right - margin - Scaled(CloseWidth, Dpi);
    const int startLeft = closeLeft - margin - Scaled(StartWidth, Dpi);
    // In a very small window the differences go below zero, so sizes are held at zero.
    const auto move = [this](int id, int left, int top, int width, int height) {
        SetWindowPos(GetDlgItem(Window.get(), id), nullptr, left, top, std::max(width, 0),
                     std::max(height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    move(BenchTableId, margin, margin, client.right - 2 * margin, buttonTop - 2 * margin);
    move(BenchSummaryId, margin, buttonTop + Scaled(6, Dpi), startLeft - 2 * margin,
         Scaled(14, Dpi));
    move(BenchStartId, startLeft, buttonTop, Scaled(StartWidth, Dpi), buttonHeight);
    move(BenchCloseId, closeLeft, buttonTop, Scaled(CloseWidth, Dpi), buttonHeight);
}

void TBenchWindow::SetRow(std::size_t index, const front::TBenchRowView& row) {
    HWND table = GetDlgItem(Window.get(), BenchTableId);
    const std::string* cells[] = {&row.Adapter, &row.Board, &row.Before,
                                  &row.After,   nullptr,    &row.State};
    for (int column = 0; column < static_cast<int>(std::size(cells)); ++column) {
        if (!cells[column]) continue;
        std::wstring text = Wide(*cells[column]);
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        SendMessageW(table, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    }
    // Only a changed value repaints the cell, which spares the bar needless flicker when just the
    // texts are new.
    if (index < Progress.size() && Progress[index] != row.Progress) {
        Progress[index] = row.Progress;
        RECT cell{};
        // The rectangle first carries the question, with the column in top and the wanted part in
        // left; the answer overwrites it.
        cell.top = BarColumn;
        cell.left = LVIR_BOUNDS;
        SendMessageW(table, LVM_GETSUBITEMRECT, index, reinterpret_cast<LPARAM>(&cell));
        InvalidateRect(table, &cell, TRUE);
    }
}

void TBenchWindow::SetSummary(const std::string& text) {
    SetWindowTextW(GetDlgItem(Window.get(), BenchSummaryId), Wide(text).c_str());
}

void TBenchWindow::SetStartEnabled(bool enabled) {
    EnableWindow(GetDlgItem(Window.get(), BenchStartId), enabled);
}

// The list view asks in stages: the answers to the first two request a call for each row and then
// for each cell. Only the bar's cell is painted here; the others are left to the control.
LRESULT TBenchWindow::DrawCell(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            if (draw.iSubItem != BarColumn) return CDRF_DODEFAULT;
            const std::size_t row = draw.nmcd.dwItemSpec;
            RECT cell{};
            cell.top = BarColumn;
            cell.left = LVIR_BOUNDS;
            SendMessageW(draw.nmcd.hdr.hwndFrom, LVM_GETSUBITEMRECT, row,
                         reinterpret_cast<LPARAM>(&cell));
            InflateRect(&cell, -Scaled(3, Dpi), -Scaled(3, Dpi));
            FillRect(draw.nmcd.hdc, &cell, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(draw.nmcd.hdc, &cell, GetSysColorBrush(COLOR_BTNSHADOW));
            RECT filled = cell;
            // Steps inside the one-pixel border just drawn.
            InflateRect(&filled, -1, -1);
            const int value = row < Progress.size() ? Progress[row] : 0;
            // Multiplies before dividing to keep the precision. In an inner width of 112, a value
            // of 500 fills 56 pixels, and values below 9 round down to none.
            filled.right = filled.left + (filled.right - filled.left) * value / 1000;
            if (filled.right > filled.left)
                FillRect(draw.nmcd.hdc, &filled, GetSysColorBrush(COLOR_HIGHLIGHT));
            // Keeps the control from painting its own cell over the bar.
            return CDRF_SKIPDEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

void TBenchWindow::ShowModal() {
    EnableWindow(Owner, FALSE);
    ShowWindow(Window.get(), SW_SHOW);
    // Ticks run only while the window is shown, so the logic gets none from here before or after.
    SetTimer(Window.get(), TickTimer, static_cast<UINT>(front::TBenchLogic::TickPeriod.count()),
             nullptr);
    SetFocus(GetDlgItem(Window.get(), BenchStartId));
    RunWhileShown(Window.get());
    KillTimer(Window.get(), TickTimer);
    // The owner first, so that the system activates it and not another program's window.
    EnableWindow(Owner, TRUE);
    SetActiveWindow(Owner);
}

void TBenchWindow::Close() {
    ShowWindow(Window.get(), SW_HIDE);  // ends ShowModal's loop
}

LRESULT TBenchWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateControls(window);
            return 0;
        case WM_SIZE:
            // A size message can arrive during creation, when Window is still empty and Dock()
            // could find no controls.
            if (Window) Dock();
            return 0;
        case WM_TIMER:
            if (wParam == TickTimer) Logic.Tick();
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // The cast in the next line is valid only for this notification from the list view.
            if (header->idFrom == BenchTableId && header->code == NM_CUSTOMDRAW)
                return DrawCell(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
            return 0;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == BenchStartId && HIWORD(wParam) == BN_CLICKED) {
                Logic.StartClicked();
            } else if (LOWORD(wParam) == IDCANCEL) {
                // Escape asks to stop the runs rather than closing the window under them.
                if (Logic.IsRunning())
                    Logic.EscapePressed();
                else
                    Close();
            } else if (LOWORD(wParam) == BenchCloseId && HIWORD(wParam) == BN_CLICKED) {
                // A refusal from the logic leaves the window open.
                if (Logic.CloseRequested()) Close();
            }
            return 0;
        case WM_CLOSE:
            // Not passed to DefWindowProcW, which would destroy the window instead of hiding it.
            if (Logic.CloseRequested()) Close();
            return 0;
        case WM_DPICHANGED:
            // Stores the new dpi before the move, so that a resize caused by it docks the controls
            // at the right scale.
            Layout(HIWORD(wParam));
            MoveToSuggested(window, lParam);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace nalvik::win32
