// Drives nalvik-programmer.exe from another process through its windows, as a user would: it
// finds the windows by class and control identifier, presses buttons and keys by posting their
// messages, and reads texts and the progress bar back. Each scenario starts the program afresh
// with the arguments given and waits on the windows' state with generous bounds.
//
// Usage: nalvik-window-scenarios SCENARIO PROGRAM [ARGUMENTS...]; exit 0 when every check holds.
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "front/JournalTexts.h"
#include "front/WindowTexts.h"
#include "texts/Translation.h"
#include "ui/win32/BenchIds.h"
#include "ui/win32/JournalIds.h"
#include "ui/win32/WindowIds.h"

using namespace nalvik::win32;
namespace texts = nalvik::front::texts;

namespace {

constexpr DWORD Bound = 120'000;  // ms for anything the program must do on its own
constexpr int ProgressMaximum = 122112;

struct TFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

void Check(bool condition, const std::string& what) {
    if (!condition) throw TFailure(what);
}

// Waits until condition holds, looking every 20 ms; fails with what after the bound.
void WaitFor(const std::function<bool()>& condition, const std::string& what,
             DWORD boundMs = Bound) {
    const ULONGLONG end = GetTickCount64() + boundMs;
    while (!condition()) {
        if (GetTickCount64() > end) throw TFailure("timed out waiting for " + what);
        Sleep(20);
    }
}

// The program under test, ended when the scenario ends.
class TProgram {
public:
    TProgram(const std::wstring& path, const std::vector<std::wstring>& arguments) {
        std::wstring line = L"\"" + path + L"\"";
        for (const std::wstring& argument : arguments) line += L" " + argument;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &Process))
            throw TFailure("cannot start the program");
    }
    ~TProgram() {
        if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(Process.hProcess, 99);
        CloseHandle(Process.hThread);
        CloseHandle(Process.hProcess);
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // The program's visible top-level window of the class, or null.
    HWND Find(const wchar_t* className) const {
        struct TSearch {
            DWORD Id;
            const wchar_t* Class;
            HWND Found;
        } search{Process.dwProcessId, className, nullptr};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto& s = *reinterpret_cast<TSearch*>(data);
                DWORD id = 0;
                GetWindowThreadProcessId(window, &id);
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                if (id != s.Id || !IsWindowVisible(window) || lstrcmpW(name, s.Class) != 0)
                    return TRUE;
                s.Found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.Found;
    }
    HWND WaitFor(const wchar_t* className, const std::string& what) const {
        HWND found = nullptr;
        ::WaitFor([&] { return (found = Find(className)) != nullptr; }, what);
        return found;
    }
    // The program's user-interface thread stops and goes on, as under a load that keeps it from
    // running while the user's input queues up.
    void Freeze() const { SuspendThread(Process.hThread); }
    void Thaw() const { ResumeThread(Process.hThread); }
    bool Ended() const { return WaitForSingleObject(Process.hProcess, 0) == WAIT_OBJECT_0; }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(Process.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION Process{};
};

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, Bound, &result))
        throw TFailure("the program does not answer its window's message " +
                       std::to_string(message));
    return static_cast<LRESULT>(result);
}

std::string Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(Send(window, WM_GETTEXTLENGTH)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return Utf8(text);
}

// The log's lines; the rich edit may end them with CR or CR LF.
std::vector<std::string> LogLines(HWND main) {
    const std::string text = Text(GetDlgItem(main, LogId));
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    lines.push_back(line);
    return lines;
}

void Click(HWND parent, int id) {
    PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
}

void PressEscape(HWND control) {
    PostMessageW(control, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageW(control, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001));
}

int Position(HWND main) {
    return static_cast<int>(Send(GetDlgItem(main, ProgressBarId), PBM_GETPOS));
}
int Maximum(HWND main) {
    return static_cast<int>(Send(GetDlgItem(main, ProgressBarId), PBM_GETRANGE, FALSE));
}

// A key pressed and released on the keyboard, to whichever window has the focus when the
// program takes it.
void TypeKey(WORD key) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// The program's message box (the system's dialog class), or null.
HWND FindBox(const TProgram& program) {
    return program.Find(L"#32770");
}
std::string BoxText(HWND box) {
    return Text(GetDlgItem(box, 0xFFFF));  // the system's message box keeps its text here
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

void ExpectLine(const std::vector<std::string>& lines, std::size_t i, const std::string& start,
                bool stamped) {
    Check(i < lines.size(), "log line " + std::to_string(i + 1) + " missing");
    Check(StartsWith(lines[i], start),
          "log line " + std::to_string(i + 1) + " is \"" + lines[i] + "\"");
    if (stamped)
        Check(std::regex_search(lines[i], std::regex("[0-9]{1,2}:[0-9]{2}:[0-9]{2}")),
              "log line " + std::to_string(i + 1) + " has no time: \"" + lines[i] + "\"");
}

// OK in the warning dialog, once it answers (a moment after it has shown itself).
void PressOk(HWND dialog) {
    WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }, "OK to answer");
    Click(dialog, IDOK);
}

// The start button, then OK in the warning dialog; returns the main window.
HWND StartRun(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Click(main, StartButtonId);
    PressOk(program.WaitFor(WarningDialogClass, "the warning dialog"));
    WaitFor([&] { return program.Find(WarningDialogClass) == nullptr; }, "the dialog to hide");
    return main;
}

// The start refused while a run goes on: the dialog showing after the start button proves that
// the run has ended. Cancel hides it again.
void WaitForIdle(const TProgram& program, HWND main) {
    WaitFor(
        [&] {
            Click(main, StartButtonId);
            Sleep(200);
            return program.Find(WarningDialogClass) != nullptr;
        },
        "the start button to open the dialog again after the run");
    Click(program.Find(WarningDialogClass), IDCANCEL);
    WaitFor([&] { return program.Find(WarningDialogClass) == nullptr; }, "the dialog to hide");
}

void ExpectStartTexts(HWND main) {
    Check(Text(GetDlgItem(main, StartButtonId)) == "Начать программирование", "start caption");
    Check(Text(GetDlgItem(main, ModeQueryButtonId)) == "Запрос режима работы",
          "mode query caption");
    Check(Text(GetDlgItem(main, VersionsLabelId)) ==
              "Обновление PCB: V14,V17 Ver: 05.30\r\n"
              "        Обновление доступно для версий:\r\n"
              "        - PCB: V14,V17; Ver: 05.23 - 05.30\r\n",
          "the versions text");
    const std::string status = Text(GetDlgItem(main, StatusLineId));
    Check(std::regex_match(status, std::regex("  Поддерживаемые версии плат: V14,V17   "
                                              "Программа [0-9]+\\.[0-9]+\\.[0-9]+")),
          "the status line is \"" + status + "\"");
    Check(LogLines(main) == std::vector<std::string>{texts::AdapterFound()},
          "the log says that the adapter is there");
}

// A whole run: the log's lines, the progress bar's range and position, the percentage and the
// mode query enabled again.
void WholeRun(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    ExpectStartTexts(main);
    Check(Maximum(main) == 49152, "the progress bar's range before a run");
    StartRun(program);
    WaitFor([&] { return Position(main) > 0; }, "the progress bar to move");
    Check(!IsWindowEnabled(GetDlgItem(main, ModeQueryButtonId)),
          "the mode query is disabled during the run");
    WaitFor(
        [&] {
            return std::regex_match(
                Text(GetDlgItem(main, RunTimeTextId)),
                std::regex("прошло [0-9]+:[0-9]{2}, осталось ≈ [0-9]+:[0-9]{2}"));
        },
        "the run's elapsed time and time left");
    // A whole run over a COM port mapped in Wine takes two minutes.
    WaitFor([&] { return LogLines(main).size() == 4; }, "the run's last log line", 600'000);
    const std::vector<std::string> lines = LogLines(main);
    ExpectLine(lines, 0, "Начало программирования ", true);
    ExpectLine(lines, 1, "Проверка", false);
    ExpectLine(lines, 2, "Запись завершена. Ожидайте... ", false);
    ExpectLine(lines, 3, "Программирование закончено ", true);
    WaitFor([&] { return IsWindowEnabled(GetDlgItem(main, ModeQueryButtonId)) != FALSE; },
            "the mode query enabled after the run");
    Check(Maximum(main) == ProgressMaximum, "the progress bar's range after the run");
    Check(Position(main) == ProgressMaximum, "the progress bar's position after the run");
    const std::string percent = Text(GetDlgItem(main, PercentTextId));
    Check(percent == "100.0%" || percent == "100,0%", "the percentage is \"" + percent + "\"");
    const std::string took = Text(GetDlgItem(main, RunTimeTextId));
    Check(std::regex_match(took, std::regex("прошло [0-9]+:[0-9]{2}")),
          "after the run the time it took, not \"" + took + "\"");
    Check(FindBox(program) == nullptr, "no message box after a good run");
}

void ModeQuery(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Click(main, ModeQueryButtonId);
    // After the line that says the adapter is there.
    WaitFor([&] { return LogLines(main).size() == 5; }, "the mode query's four lines");
    std::vector<std::string> lines = LogLines(main);
    lines.erase(lines.begin());
    ExpectLine(lines, 0, "Процесс обновления ПО ещё не начат;", false);
    Check(std::regex_match(lines[1], std::regex("PCB: V17; Текущая версия: 05\\.30  от "
                                                "[0-9]{2}\\.[0-9]{2}\\.20[0-9]{2};")),
          "the version line is \"" + lines[1] + "\"");
    ExpectLine(lines, 2, "Разрешено обновление ПО", false);
    ExpectLine(lines, 3, "В модуле уже версия 05.30", false);
}

// The start button pressed while the program cannot run, with Enter, Space and a click on OK
// queued behind it: none of them may reach the warning dialog that the press opens. No run
// starts (the log stays empty, the bar at 0, the box clear) until the user presses OK in the
// dialog that has shown itself.
void QueuedInputAfterStart(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    const std::vector<std::string> atStart = LogLines(main);  // a run clears it first
    HWND dialog = FindWindowW(WarningDialogClass, nullptr);
    Check(dialog != nullptr, "the hidden warning dialog exists");
    SetForegroundWindow(main);
    WaitFor([&] { return GetForegroundWindow() == main; }, "the main window in front");
    program.Freeze();
    Click(main, StartButtonId);
    for (int i = 0; i < 3; ++i) {
        TypeKey(VK_RETURN);
        TypeKey(VK_SPACE);
    }
    HWND ok = GetDlgItem(dialog, IDOK);
    PostMessageW(ok, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(ok, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Click(dialog, IDOK);
    program.Thaw();
    program.WaitFor(WarningDialogClass, "the warning dialog");
    const ULONGLONG until = GetTickCount64() + 3000;
    while (GetTickCount64() < until) {
        Check(LogLines(main) == atStart && Position(main) == 0, "a run started without OK");
        Check(program.Find(WarningDialogClass) == dialog, "the dialog went without OK");
        Sleep(50);
    }
    Check(Send(GetDlgItem(dialog, FactoryOutputsBoxId), BM_GETCHECK) == BST_UNCHECKED,
          "a queued Space ticked the box");
    PressOk(dialog);
    WaitFor([&] { return Position(main) > 0; }, "the run to start after OK");
}

// The width and height of text in Tahoma of pixelsAt96 at dpi, as the program draws it.
SIZE MeasuredText(const std::string& utf8, int pixelsAt96, bool bold, UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(pixelsAt96, static_cast<int>(dpi), 96);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
    HFONT handle = CreateFontIndirectW(&font);
    HDC context = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(context, handle);
    std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                        static_cast<int>(text.size()));
    RECT bounds{};
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(context, previous);
    ReleaseDC(nullptr, context);
    DeleteObject(handle);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// Every text of the warning dialog shows whole: with the box clear and ticked, each static's and
// the box's text, measured in its font, fits its control, and each control lies inside the
// dialog without overlapping the others.
void DialogTextsFit(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Click(main, StartButtonId);
    HWND dialog = program.WaitFor(WarningDialogClass, "the warning dialog");
    const std::string plan = Text(GetDlgItem(dialog, PlanLabelId));
    Check(plan == "Модуль V17: 05.30, эта версия будет записана заново",
          "the dialog's line on the simulated module is \"" + plan + "\"");
    const UINT dpi = GetDpiForWindow(dialog) != 0 ? GetDpiForWindow(dialog) : 96;
    const struct {
        int Id;
        int Pixels;
        bool Bold;
        int Extra;  // beside the text: the check mark
    } controls[] = {
        {AttentionLabelId, 16, true, 0},
        {PlanLabelId, 16, false, 0},
        {WarningLabelId, 16, false, 0},
        {OutputsNoteId, 11, false, 0},
        {FactoryOutputsBoxId, 16, false, MulDiv(18, static_cast<int>(dpi), 96)},
    };
    for (const bool ticked : {false, true}) {
        const std::string state = ticked ? " (box ticked)" : " (box clear)";
        if (ticked) {
            Send(GetDlgItem(dialog, FactoryOutputsBoxId), BM_CLICK);
            Check(Text(GetDlgItem(dialog, WarningLabelId)) == texts::OutputsNotKept(),
                  "the warning follows the box" + state);
        }
        RECT client{};
        GetClientRect(dialog, &client);
        std::vector<RECT> places;
        for (const auto& c : controls) {
            HWND control = GetDlgItem(dialog, c.Id);
            const std::string text = Text(control);
            RECT place{};
            GetWindowRect(control, &place);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
            const SIZE needed = MeasuredText(text, c.Pixels, c.Bold, dpi);
            const std::string what = "\"" + text + "\"" + state;
            Check(needed.cx + c.Extra <= place.right - place.left &&
                      needed.cy <= place.bottom - place.top,
                  what + " needs " + std::to_string(needed.cx + c.Extra) + "x" +
                      std::to_string(needed.cy) + ", its control is " +
                      std::to_string(place.right - place.left) + "x" +
                      std::to_string(place.bottom - place.top));
            RECT inside{};
            Check(IntersectRect(&inside, &place, &client) && EqualRect(&inside, &place),
                  what + " reaches beyond the dialog");
            for (const RECT& other : places)
                Check(!IntersectRect(&inside, &place, &other), what + " overlaps another text");
            places.push_back(place);
        }
    }
    Click(dialog, IDCANCEL);
    WaitFor([&] { return program.Find(WarningDialogClass) == nullptr; }, "the dialog to hide");
}

// Escape during a run: the question, and OK stops the run cleanly, saying so in the log.
void EscapeStopsRun(const TProgram& program) {
    HWND main = StartRun(program);
    WaitFor([&] { return Position(main) > 0; }, "the progress bar to move");
    PressEscape(GetDlgItem(main, StartButtonId));
    HWND box = program.WaitFor(L"#32770", "the stop question");
    Check(BoxText(box) == texts::StopQuestion(), "the question is \"" + BoxText(box) + "\"");
    Check(Text(box) == texts::ApplicationTitle(), "the question's title is \"" + Text(box) + "\"");
    Check(GetWindow(box, GW_OWNER) == main, "the question is owned by the main window");
    Click(box, IDOK);
    WaitForIdle(program, main);
    const std::vector<std::string> lines = LogLines(main);
    Check(lines.size() == 2, "a stopped run writes its first line and how it ended, not " +
                                 std::to_string(lines.size()) + " lines");
    ExpectLine(lines, 0, "Начало программирования ", true);
    Check(lines[1] == std::string(texts::RunStopped()) + texts::ModuleAwaitsRun(),
          "the stopped run's last line is \"" + lines[1] + "\"");
    Check(Position(main) == 0 && Text(GetDlgItem(main, PercentTextId)).empty(),
          "the bar and the percentage are reset after the stop");
    Check(IsWindowEnabled(GetDlgItem(main, ModeQueryButtonId)) != FALSE,
          "the confirmed stop enables the mode query");
    Check(FindBox(program) == nullptr, "no message box after the stop");
}

// Closing the main window during a run asks the stop question; OK ends the run at its next
// check and the program with it.
void CloseDuringRun(const TProgram& program) {
    HWND main = StartRun(program);
    WaitFor([&] { return Position(main) > 0; }, "the progress bar to move");
    PostMessageW(main, WM_CLOSE, 0, 0);
    HWND box = program.WaitFor(L"#32770", "the stop question");
    Check(BoxText(box) == texts::StopQuestion(), "the question is \"" + BoxText(box) + "\"");
    Click(box, IDOK);
    WaitFor([&] { return program.Ended(); }, "the program to end", 20'000);
    Check(program.ExitCode() == 0, "exit code " + std::to_string(program.ExitCode()));
}

// A message box opened while the warning dialog shows (here: the mode query finds no adapter) is
// in front of the dialog, which stays on top of other windows.
void BoxAboveDialog(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Click(main, StartButtonId);
    HWND dialog = program.WaitFor(WarningDialogClass, "the warning dialog");
    Check((GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the dialog stays on top");
    Click(main, ModeQueryButtonId);
    HWND box = program.WaitFor(L"#32770", "the message that no adapter was found");
    Check(StartsWith(BoxText(box), "Драйвер адаптера не установлен: установите драйвер FTDI (CDM)"),
          "without ftd2xx.dll the message is \"" + BoxText(box) + "\"");
    Check(GetWindow(box, GW_OWNER) == dialog, "the message is owned by the dialog");
    Check((GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0,
          "the message stays on top as the dialog does");
    bool dialogBelow = false;
    for (HWND next = GetWindow(box, GW_HWNDNEXT); next != nullptr;
         next = GetWindow(next, GW_HWNDNEXT))
        dialogBelow = dialogBelow || next == dialog;
    Check(dialogBelow, "the message is above the dialog");
    Click(box, IDOK);
    WaitFor([&] { return FindBox(program) == nullptr; }, "the message to close");
    Check(program.Find(WarningDialogClass) == dialog, "the dialog still shows");
    Click(dialog, IDCANCEL);
    WaitFor([&] { return program.Find(WarningDialogClass) == nullptr; }, "the dialog to hide");
    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitFor([&] { return program.Ended(); }, "the program to end");
}

// Every control of the main window, its own and those the skins put in it, whole inside the
// client area and none over another (a control with nothing to show has no place to cover).
void NothingCovered(HWND main, const std::string& when) {
    RECT client{};
    GetClientRect(main, &client);
    std::vector<std::pair<int, RECT>> places;
    for (HWND child = GetWindow(main, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&place), 2);
        if (IsWindowVisible(child) != FALSE && IsRectEmpty(&place) == FALSE)
            places.emplace_back(GetDlgCtrlID(child), place);
    }
    // Its own (the percentage not yet shown) and the three that the skins put in it.
    Check(places.size() >= 13,
          when + ": the window shows " + std::to_string(places.size()) + " controls");
    const auto name = [](const std::pair<int, RECT>& control) {
        const RECT& r = control.second;
        return "control " + std::to_string(control.first) + " (" + std::to_string(r.left) + "," +
               std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + ")";
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        RECT inside{};
        Check(IntersectRect(&inside, &places[i].second, &client) &&
                  EqualRect(&inside, &places[i].second),
              when + ": " + name(places[i]) + " is cut off at " + std::to_string(client.right) +
                  "x" + std::to_string(client.bottom));
        for (std::size_t j = i + 1; j < places.size(); ++j)
            Check(!IntersectRect(&inside, &places[i].second, &places[j].second),
                  when + ": " + name(places[i]) + " lies over " + name(places[j]));
    }
}

// At its own size and made as small as it goes, the main window shows every caption whole and
// no control over another, the log and the status line below the rows and texts above them.
void SmallestWindow(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    WaitFor([&] { return !Text(GetDlgItem(main, TodayCountsId)).empty(); }, "today's counts");
    const UINT dpi = GetDpiForWindow(main) != 0 ? GetDpiForWindow(main) : 96;
    for (int id : std::initializer_list<int>{StartButtonId, ModeQueryButtonId, ChangesButtonId,
                                             SaveLogButtonId, BenchButtonId, JournalButtonId,
                                             TodayCountsId}) {
        HWND control = GetDlgItem(main, id);
        RECT place{};
        GetClientRect(control, &place);
        const SIZE needed = MeasuredText(Text(control), 11, false, dpi);
        const int frame = id == TodayCountsId ? 0 : MulDiv(8, static_cast<int>(dpi), 96);
        Check(needed.cx + frame <= place.right,
              "the text \"" + Text(control) + "\" is cut: it needs " + std::to_string(needed.cx) +
                  " of " + std::to_string(place.right));
    }
    NothingCovered(main, "at the window's own size");
    SetWindowPos(main, nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    NothingCovered(main, "at the smallest size");
    RECT log{};
    GetClientRect(GetDlgItem(main, LogId), &log);
    Check(log.bottom >= MulDiv(40, static_cast<int>(dpi), 96), "the log is squeezed");
}

// The log's button: the system's file dialog, the name typed in it, and the log in that file as
// UTF-8 (with the byte-order mark and CR LF that the system's editor expects).
void SaveLog(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Check(IsWindowEnabled(GetDlgItem(main, SaveLogButtonId)) != FALSE,
          "the button is on with a line in the log");
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"\\журнал-окна.txt";
    DeleteFileW(path.c_str());
    Click(main, SaveLogButtonId);
    HWND dialog = program.WaitFor(L"#32770", "the file dialog");
    HWND name = GetDlgItem(dialog, 0x47C);                  // cmb13: the name of the file
    if (name == nullptr) name = GetDlgItem(dialog, 0x480);  // edt1, in the older dialog
    Check(name != nullptr, "the file dialog has a field for the name");
    Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    Click(dialog, IDOK);
    WaitFor([&] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; },
            "the log's file", 20'000);
    WaitFor([&] { return FindBox(program) == nullptr; }, "the file dialog to close");
    Sleep(500);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    Check(file != INVALID_HANDLE_VALUE, "the log's file cannot be read");
    char bytes[512] = {};
    DWORD count = 0;
    ReadFile(file, bytes, sizeof bytes, &count, nullptr);
    CloseHandle(file);
    const std::string saved(bytes, count);
    Check(saved == "\xEF\xBB\xBF" + std::string(texts::AdapterFound()) + "\r\n",
          "the file holds \"" + saved + "\"");
}

// The program opens its main window with the texts of its start, and ends when it is closed.
void StartsAndCloses(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    ExpectStartTexts(main);
    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitFor([&] { return program.Ended(); }, "the program to end");
    Check(program.ExitCode() == 0, "exit code " + std::to_string(program.ExitCode()));
}

// The change-log window: modal over the main window, Windows's change log loaded from the
// program's resources, gone when closed.
void ChangeLog(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Click(main, ChangesButtonId);  // the button is hidden: its click comes as the window's would
    HWND changes = program.WaitFor(ChangeLogWindowClass, "the change-log window");
    Check(Text(changes) == "Изменения", "the change-log window's title");
    Check(!IsWindowEnabled(main), "the main window waits while the change log shows");
    RECT owner{};
    RECT window{};
    GetWindowRect(main, &owner);
    GetWindowRect(changes, &window);
    Check(std::abs((owner.left + owner.right) - (window.left + window.right)) <= 4 &&
              std::abs((owner.top + owner.bottom) - (window.top + window.bottom)) <= 4,
          "the change-log window is centred on the main window");
    const std::string text = Text(GetDlgItem(changes, ChangeLogViewId));
    Check(StartsWith(text, "Программатор для Nalvik") &&
              text.find("История изменений") != std::string::npos,
          "the change log begins \"" + text.substr(0, 80) + "\"");
    Check(text.find("nalvik-programmer.exe --port COM5") != std::string::npos,
          "the change log is the one written for Windows");
    PostMessageW(changes, WM_CLOSE, 0, 0);
    WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, "the main window enabled again");
    Check(program.Find(ChangeLogWindowClass) == nullptr, "the change-log window is gone");
}

// Saves what the screen shows of the window, its frame included, as a 24-bit BMP file.
void Shot(HWND window, const std::string& name) {
    Sleep(500);  // the window has painted what it was last told
    RECT place{};
    GetWindowRect(window, &place);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    SelectObject(memory, previous);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const DWORD row = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<char> pixels(row * static_cast<DWORD>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = std::fopen((name + ".bmp").c_str(), "wb");
    Check(out != nullptr, "cannot write " + name + ".bmp");
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    std::fclose(out);
}

// Pictures of the windows for the user guide, in the current folder: the main window at rest,
// the warning dialog, the main window during a run with the stop question, the main window after
// the run, and the change-log window.
void Screenshots(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Shot(main, "main-window");
    Click(main, StartButtonId);
    HWND dialog = program.WaitFor(WarningDialogClass, "the warning dialog");
    WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }, "OK to answer");
    Shot(dialog, "warning-dialog");
    PressOk(dialog);
    WaitFor([&] { return Position(main) > ProgressMaximum / 3; }, "a third of the run");
    PressEscape(GetDlgItem(main, StartButtonId));
    HWND box = program.WaitFor(L"#32770", "the stop question");
    Shot(main, "main-window-during-run");
    Click(box, IDCANCEL);
    WaitFor([&] { return LogLines(main).size() == 4; }, "the run's last log line");
    Shot(main, "main-window-after-run");
    Click(main, ChangesButtonId);
    HWND changes = program.WaitFor(ChangeLogWindowClass, "the change-log window");
    Shot(changes, "change-log");
    PostMessageW(changes, WM_CLOSE, 0, 0);
    WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, "the main window enabled again");
    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitFor([&] { return program.Ended(); }, "the program to end");
}

// The text of a cell of a list view in the program, read through memory lent in its process
// (a list view's item messages carry pointers, which no other process can give it).
std::string CellText(HWND table, int row, int column) {
    DWORD id = 0;
    GetWindowThreadProcessId(table, &id);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    Check(process != nullptr, "cannot reach the program's memory");
    constexpr int Characters = 512;
    auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr,
                                                     sizeof(LVITEMW) + Characters * sizeof(wchar_t),
                                                     MEM_COMMIT, PAGE_READWRITE));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    item.cchTextMax = Characters;
    WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    Send(table, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
    std::wstring text(Characters, L'\0');
    ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(), Characters * sizeof(wchar_t),
                      nullptr);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    text.resize(text.find(L'\0'));
    return Utf8(text);
}

// The number before the first comma of "Сегодня: выполнено N, не выполнено M".
int DoneToday(HWND main) {
    const std::string text = Text(GetDlgItem(main, TodayCountsId));
    std::smatch found;
    Check(std::regex_match(text, found,
                           std::regex("Сегодня: выполнено ([0-9]+), не выполнено "
                                      "[0-9]+")),
          "today's counts read \"" + text + "\"");
    return std::stoi(found[1]);
}

// The program's message box that says text, answered with OK.
void AnswerBox(const TProgram& program, const std::string& start) {
    HWND box = nullptr;
    WaitFor(
        [&] {
            box = FindBox(program);  // the save dialog, closing, is of that class too
            return box != nullptr && GetDlgItem(box, 0xFFFF) != nullptr &&
                   StartsWith(BoxText(box), start);
        },
        "a box that says \"" + start + "\"");
    Click(box, IDOK);
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, "the box to close");
}

// A mode query on the simulated module is a job: today's count of jobs done grows by one, and
// the journal shows it first, keeps it under the outcome "готово" and not under "отказано", and
// exports it to a CSV file through the save dialog.
void Journal(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Check(Text(GetDlgItem(main, JournalButtonId)) == texts::JournalButton(), "the journal button");
    WaitFor([&] { return !Text(GetDlgItem(main, TodayCountsId)).empty(); }, "today's counts");
    const int before = DoneToday(main);
    Click(main, ModeQueryButtonId);
    WaitFor([&] { return DoneToday(main) == before + 1; }, "today's count of jobs done to grow");

    Click(main, JournalButtonId);
    HWND journal = program.WaitFor(JournalWindowClass, "the journal window");
    Check(IsWindowEnabled(main) == FALSE, "the main window waits while the journal is open");
    HWND table = GetDlgItem(journal, JournalTableId);
    WaitFor([&] { return Send(table, LVM_GETITEMCOUNT) >= 1; }, "the journal's rows");
    Check(CellText(table, 0, 1) == "запрос режима",
          "the newest job's command is \"" + CellText(table, 0, 1) + "\"");
    Check(CellText(table, 0, 2) == "V17", "the newest job's board");
    Check(CellText(table, 0, 5) == "готово",
          "the newest job's outcome is \"" + CellText(table, 0, 5) + "\"");
    const auto rows = Send(table, LVM_GETITEMCOUNT);

    // The outcome filter: "отказано" (index 4) takes none of this program's jobs, "все" all.
    HWND outcome = GetDlgItem(journal, JournalOutcomeId);
    const auto choose = [&](int index) {
        Send(outcome, CB_SETCURSEL, static_cast<WPARAM>(index));
        PostMessageW(journal, WM_COMMAND, MAKEWPARAM(JournalOutcomeId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(outcome));
    };
    choose(4);
    WaitFor([&] { return Send(table, LVM_GETITEMCOUNT) == 0; }, "no refused jobs shown");
    Check(StartsWith(Text(GetDlgItem(journal, JournalSummaryId)), "Работ: 0 "),
          "the summary reads \"" + Text(GetDlgItem(journal, JournalSummaryId)) + "\"");
    choose(0);
    WaitFor([&] { return Send(table, LVM_GETITEMCOUNT) == rows; }, "every job shown again");

    // The export, through the system's save dialog.
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring file = std::wstring(folder) + L"\\journal-export.csv";
    DeleteFileW(file.c_str());
    Click(journal, JournalExportId);
    HWND save = nullptr;
    WaitFor(
        [&] {
            save = FindBox(program);
            return save != nullptr && (GetDlgItem(save, edt1) || GetDlgItem(save, cmb13));
        },
        "the save dialog");
    HWND name = GetDlgItem(save, edt1) ? GetDlgItem(save, edt1) : GetDlgItem(save, cmb13);
    Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
    Click(save, IDOK);
    AnswerBox(program, "Сохранено работ: " + std::to_string(rows) + ", файл ");
    HANDLE exported = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    Check(exported != INVALID_HANDLE_VALUE, "the CSV file was not written");
    char head[64] = {};
    DWORD read = 0;
    ReadFile(exported, head, sizeof head - 1, &read, nullptr);
    CloseHandle(exported);
    Check(StartsWith(head, "\xEF\xBB\xBF\xD0\xBD\xD0\xB0\xD1\x87\xD0\xB0\xD0\xBB\xD0\xBE;"),
          "the CSV file begins \"" + std::string(head) + "\"");

    Click(journal, JournalCloseId);
    WaitFor([&] { return program.Find(JournalWindowClass) == nullptr; }, "the journal to close");
    WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, "the main window enabled again");
    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitFor([&] { return program.Ended(); }, "the program to end");
}

// The window of several modules on the adapters given with --bench-port (simulators behind COM
// ports): one row per adapter, one warning that names each, every module programmed by its own
// nalvik-flash.exe and asked its version after, and each run a job that today's count sees.
void Bench(const TProgram& program) {
    HWND main = program.WaitFor(MainWindowClass, "the main window");
    Check(Text(GetDlgItem(main, BenchButtonId)) == texts::BenchButton(), "the bench button");
    WaitFor([&] { return !Text(GetDlgItem(main, TodayCountsId)).empty(); }, "today's counts");
    const int before = DoneToday(main);
    Click(main, BenchButtonId);
    HWND bench = program.WaitFor(BenchWindowClass, "the window of several modules");
    Check(IsWindowEnabled(main) == FALSE, "the main window waits while the bench is open");
    HWND table = GetDlgItem(bench, BenchTableId);
    const auto rows = static_cast<int>(Send(table, LVM_GETITEMCOUNT));
    Check(rows >= 2, "the bench shows " + std::to_string(rows) + " rows");
    Click(bench, BenchStartId);
    HWND warning = nullptr;
    WaitFor(
        [&] {
            warning = FindBox(program);
            return warning != nullptr && GetDlgItem(warning, 0xFFFF) != nullptr;
        },
        "the warning for every module");
    const std::string text = BoxText(warning);
    for (int row = 0; row < rows; ++row)
        Check(text.find(CellText(table, row, 0) + ": Модуль V17: ") != std::string::npos,
              "the warning names " + CellText(table, row, 0) + ": \"" + text + "\"");
    Click(warning, IDOK);
    WaitFor([&] { return StartsWith(Text(GetDlgItem(bench, BenchSummaryId)), "Выполнено: "); },
            "every module's runs to end", 10 * Bound);
    for (int row = 0; row < rows; ++row) {
        Check(CellText(table, row, 5) == texts::BenchDone(),
              CellText(table, row, 0) + " ended \"" + CellText(table, row, 5) + "\"");
        Check(CellText(table, row, 3) != "-", CellText(table, row, 0) + " has no version after");
    }
    Click(bench, BenchCloseId);
    WaitFor([&] { return program.Find(BenchWindowClass) == nullptr; }, "the bench to close");
    // Per module: the query before, the programming, the query after.
    WaitFor([&] { return DoneToday(main) == before + 3 * rows; },
            "today's count of jobs done to grow by three a module");
    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitFor([&] { return program.Ended(); }, "the program to end");
}

struct TScenario {
    const wchar_t* Name;
    void (*Run)(const TProgram&);
};
constexpr TScenario Scenarios[] = {
    // clang-format off
    {L"starts",           &StartsAndCloses},
    {L"run",              &WholeRun},
    {L"mode-query",       &ModeQuery},
    {L"escape",           &EscapeStopsRun},
    {L"close",            &CloseDuringRun},
    {L"box-above-dialog", &BoxAboveDialog},
    {L"queued-start",     &QueuedInputAfterStart},
    {L"dialog-fits",      &DialogTextsFit},
    {L"smallest",         &SmallestWindow},
    {L"change-log",       &ChangeLog},
    {L"save-log",         &SaveLog},
    {L"journal",          &Journal},
    {L"bench",            &Bench},
    {L"screenshots",      &Screenshots},
    // clang-format on
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: nalvik-window-scenarios SCENARIO PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    // The scenarios look for the window program's Russian texts: scripts/test-windows starts
    // both in a Russian locale.
    nalvik::ChooseLanguage(nalvik::TLanguage::Russian);
    for (const TScenario& scenario : Scenarios) {
        if (lstrcmpW(scenario.Name, argv[1]) != 0) continue;
        try {
            const TProgram program(argv[2], std::vector<std::wstring>(argv + 3, argv + argc));
            scenario.Run(program);
        } catch (const TFailure& failure) {
            std::fprintf(stderr, "window scenario %s: FAILED: %s\n", Utf8(argv[1]).c_str(),
                         failure.what());
            return 1;
        }
        std::printf("window scenario %s: ok\n", Utf8(argv[1]).c_str());
        return 0;
    }
    std::fprintf(stderr, "nalvik-window-scenarios: no scenario %s\n", Utf8(argv[1]).c_str());
    return 2;
}
