/*
 * Builds the modal journal window, runs it, and passes what the user does in it on to the journal
 * logic. The constructor creates the window, whose WM_CREATE makes the controls and fills the
 * filter from Initial, and then lays it out and sizes it. ShowModal asks the logic for the first
 * rows and runs until the window is hidden; each later change of a day or of the outcome is read
 * back from the controls by Filter and given to the logic. SetRows and SetSummary put results into
 * the table and the line under it. Dpi and Font are set by Layout, so it must run before sizes are
 * computed.
 */
#include "ui/win32/JournalWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "front/JournalLogic.h"
#include "front/JournalTexts.h"
#include "platform/windows/WideText.h"
#include "ui/win32/JournalIds.h"
#include "ui/win32/Layout.h"
#include "ui/win32/MessageLoop.h"
#include "ui/win32/WindowClass.h"

namespace nalvik::win32 {

namespace {

// Sizes in pixels at 96 dpi.
constexpr int ClientWidth = 760;
constexpr int ClientHeight = 420;
constexpr int FontPixels = 11;
constexpr int Margin = 8;
// The filter's row ends at 30 (the pickers' top of 8 plus 22), and a margin of 8 below it gives
// 38.
constexpr int TableTop = 38;
constexpr int ButtonHeight = 25;
constexpr int ExportWidth = 130;
constexpr int CloseWidth = 75;

// The filter's row, which keeps its place whatever the window's size.
constexpr TControlPlace Places[] = {
    // clang-format off
    {JournalFromLabelId,    {8, 12}},
    {JournalFromId,         {24, 8, 100, 22}},
    {JournalUntilLabelId,   {132, 12}},
    {JournalUntilId,        {152, 8, 100, 22}},
    {JournalOutcomeLabelId, {264, 12}},
    {JournalOutcomeId,      {294, 8, 140, 200}},
    // clang-format on
};

// The time of day and the weekday stay zero: only the date matters to the pickers and to
// PickedDay.
SYSTEMTIME ToSystemTime(const front::TDay& day) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(day.Year);
    time.wMonth = static_cast<WORD>(day.Month);
    time.wDay = static_cast<WORD>(day.Day);
    return time;
}

// The pickers are created without DTS_SHOWNONE, so they have no empty state and a date can be read
// from them at any time.
front::TDay PickedDay(HWND picker) {
    SYSTEMTIME time{};
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    return {time.wYear, time.wMonth, time.wDay};
}

}  // namespace

TJournalWindow::TJournalWindow(HWND owner, front::TJournalLogic& logic,
                               const front::TJournalFilter& filter)
    : Owner(owner), Logic(logic), Initial(filter) {
    // The date picker and list view classes must exist before CreateControls uses them, which
    // happens inside the window's creation below.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClass<TJournalWindow>(JournalWindowClass,
                                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
    // WM_CREATE arrives during this call, before Window holds the handle; that is why
    // CreateControls takes the handle as a parameter and WM_SIZE tests Window.
    Window.reset(CreateForwardingWindow(*this, JournalWindowClass,
                                        Wide(front::texts::JournalCaption()).c_str(),
                                        WS_OVERLAPPEDWINDOW, 0, owner));
    // Layout comes first because it stores the Dpi that the next line scales by. Centring comes
    // last because it needs the final size.
    Layout(WindowDpi(Window.get()));
    SetClientSize(Window.get(), ClientWidth, ClientHeight, Dpi);
    CentreOnOwner(Window.get(), owner);
}

TJournalWindow::~TJournalWindow() = default;

// The order of creation is the tab order. The filter's values are set at the end, once the
// drop-down list has its entries to select from.
void TJournalWindow::CreateControls(HWND window) {
    namespace texts = front::texts;
    CreateControl(window, WC_STATICW, Wide(texts::JournalFrom()), SS_LEFT, JournalFromLabelId);
    HWND from = CreateControl(window, DATETIMEPICK_CLASSW, L"", DTS_SHORTDATEFORMAT | WS_TABSTOP,
                              JournalFromId);
    CreateControl(window, WC_STATICW, Wide(texts::JournalUntil()), SS_LEFT, JournalUntilLabelId);
    HWND until = CreateControl(window, DATETIMEPICK_CLASSW, L"", DTS_SHORTDATEFORMAT | WS_TABSTOP,
                               JournalUntilId);
    CreateControl(window, WC_STATICW, Wide(texts::JournalOutcome()), SS_LEFT,
                  JournalOutcomeLabelId);
    HWND outcome = CreateControl(window, WC_COMBOBOXW, L"",
                                 CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, JournalOutcomeId);
    // The list is not sorted, so an entry's index equals its position among the choices;
    // TJournalFilter's Outcome is that index, both here and in Filter.
    for (const front::TOutcomeChoice& choice : front::JournalOutcomeChoices())
        SendMessageW(outcome, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Wide(choice.Label).c_str()));
    HWND table = CreateControl(window, WC_LISTVIEWW, L"",
                               LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
                               JournalTableId, WS_EX_CLIENTEDGE);
    SendMessageW(table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    int column = 0;
    for (const std::string& name : front::JournalColumns()) {
        // pszText is not const, so the text needs a writable copy that lives until the message has
        // returned.
        std::wstring text = Wide(name);
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT | LVCF_WIDTH;
        header.pszText = text.data();
        // Provisional: SetRows fits the columns each time it fills the table.
        header.cx = 80;
        SendMessageW(table, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column++),
                     reinterpret_cast<LPARAM>(&header));
    }
    CreateControl(window, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS,
                  JournalSummaryId);
    CreateControl(window, WC_BUTTONW, Wide(texts::JournalExport()), BS_PUSHBUTTON | WS_TABSTOP,
                  JournalExportId);
    CreateControl(window, WC_BUTTONW, Wide(texts::JournalClose()), BS_DEFPUSHBUTTON | WS_TABSTOP,
                  JournalCloseId);

    SYSTEMTIME day = ToSystemTime(Initial.From);
    SendMessageW(from, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
    day = ToSystemTime(Initial.Until);
    SendMessageW(until, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
    // Selecting by message sends no CBN_SELCHANGE, so this starts no query; ShowModal makes the
    // first one itself.
    SendMessageW(outcome, CB_SETCURSEL, static_cast<WPARAM>(Initial.Outcome), 0);
}

void TJournalWindow::Layout(UINT dpi) {
    Dpi = dpi;
    TFontHandle font = TahomaFont(FontPixels, dpi);
    // The new font goes to the controls before the assignment below deletes the old one, which
    // they use until then. No control has a special font here, so both arguments are the same.
    SetFonts(Window.get(), font.get(), 0, font.get());
    Font = std::move(font);
    // Placed after the fonts are set, because the labels have no size of their own and are
    // measured in their current font.
    PlaceControls(Window.get(), Places, dpi);
    Dock();
}

// Works from the bottom right corner inwards. With a client area of 760 x 420 at 96 dpi the
// buttons' top is 420 - 8 - 25 = 387, the close button starts at 677 and the export button at 539;
// the table gets 744 x 341 and the summary is 523 wide.
void TJournalWindow::Dock() {
    RECT client{};
    GetClientRect(Window.get(), &client);
    const int margin = Scaled(Margin, Dpi);
    const int buttonHeight = Scaled(ButtonHeight, Dpi);
    const int buttonTop = client.bottom - margin - buttonHeight;
    const int closeLeft = client.right - margin - Scaled(CloseWidth, Dpi);
    const int exportLeft = closeLeft - margin - Scaled(ExportWidth, Dpi);
    // In a very small window the differences below turn negative; they are cut to zero.
    const auto move = [this](int id, int left, int top, int width, int height) {
        SetWindowPos(GetDlgItem(Window.get(), id), nullptr, left, top, std::max(width, 0),
                     std::max(height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const int tableTop = Scaled(TableTop, Dpi);
    move(JournalTableId, margin, tableTop, client.right - 2 * margin,
         buttonTop - margin - tableTop);
    move(JournalSummaryId, margin, buttonTop + Scaled(6, Dpi), exportLeft - 2 * margin,
         Scaled(14, Dpi));
    move(JournalExportId, exportLeft, buttonTop, Scaled(ExportWidth, Dpi), buttonHeight);
    move(JournalCloseId, closeLeft, buttonTop, Scaled(CloseWidth, Dpi), buttonHeight);
}

front::TJournalFilter TJournalWindow::Filter() const {
    // CB_ERR means that nothing is selected; the first choice then stands in for it.
    const auto outcome =
        SendMessageW(GetDlgItem(Window.get(), JournalOutcomeId), CB_GETCURSEL, 0, 0);
    return {PickedDay(GetDlgItem(Window.get(), JournalFromId)),
            PickedDay(GetDlgItem(Window.get(), JournalUntilId)),
            outcome == CB_ERR ? 0 : static_cast<int>(outcome)};
}

// Replaces the whole table, keeping the order of rows. Drawing is off meanwhile, so that a long
// list does not flicker or repaint for each cell.
void TJournalWindow::SetRows(const std::vector<std::vector<std::string>>& rows) {
    HWND table = GetDlgItem(Window.get(), JournalTableId);
    SendMessageW(table, WM_SETREDRAW, FALSE, 0);
    SendMessageW(table, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            std::wstring text = Wide(rows[row][column]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(row);
            item.iSubItem = static_cast<int>(column);
            item.pszText = text.data();
            // Cell 0 inserts the item and the other cells set texts on it, so cell 0 has to come
            // first in its row. The insert message wants a zero wParam, while the text message
            // takes the row there.
            SendMessageW(table, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW,
                         column == 0 ? 0 : static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    // Columns are fitted to the cells' texts; an empty table has none to measure, so its columns
    // are fitted to their headings.
    for (int column = 0; column < static_cast<int>(front::JournalColumns().size()); ++column)
        SendMessageW(table, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                     rows.empty() ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE);
    // Turning drawing on again paints nothing by itself, hence the invalidation.
    SendMessageW(table, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(table, nullptr, TRUE);
}

void TJournalWindow::SetSummary(const std::string& text) {
    SetWindowTextW(GetDlgItem(Window.get(), JournalSummaryId), Wide(text).c_str());
}

void TJournalWindow::ShowModal() {
    EnableWindow(Owner, FALSE);
    ShowWindow(Window.get(), SW_SHOW);
    // The filter is read back from the controls, so the first rows match what the window shows.
    Logic.FilterChanged(Filter());
    SetFocus(GetDlgItem(Window.get(), JournalCloseId));
    RunWhileShown(Window.get());
    // The owner first, so that the system activates it and not another program's window.
    EnableWindow(Owner, TRUE);
    SetActiveWindow(Owner);
}

LRESULT TJournalWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateControls(window);
            return 0;
        case WM_SIZE:
            // A size message may come while the window is still being created, when Dock would
            // have no handle to work with.
            if (Window) Dock();
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Either picker leads here, and Filter reads both; other notifications, such as the
            // table's, are ignored.
            if (header->code == DTN_DATETIMECHANGE) Logic.FilterChanged(Filter());
            return 0;
        }
        case WM_COMMAND:
            // Escape in dialog-style keyboard navigation arrives as IDCANCEL, with no control of
            // that id needed, and closes the window as the button does.
            if (LOWORD(wParam) == JournalOutcomeId && HIWORD(wParam) == CBN_SELCHANGE)
                Logic.FilterChanged(Filter());
            else if (LOWORD(wParam) == JournalExportId && HIWORD(wParam) == BN_CLICKED)
                Logic.ExportClicked();
            else if ((LOWORD(wParam) == JournalCloseId && HIWORD(wParam) == BN_CLICKED) ||
                     LOWORD(wParam) == IDCANCEL)
                ShowWindow(window, SW_HIDE);  // ends ShowModal's loop
            return 0;
        // Hidden and not destroyed: the default handling would destroy the window while Window
        // still owns its handle.
        case WM_CLOSE:
            ShowWindow(window, SW_HIDE);
            return 0;
        case WM_DPICHANGED:
            // Layout goes first, so that the size message caused by the move docks the controls
            // with the new Dpi.
            Layout(HIWORD(wParam));
            MoveToSuggested(window, lParam);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace nalvik::win32
