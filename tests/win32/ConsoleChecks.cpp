// Runs nalvik-flash.exe on the console that this program shares with it, as from a command
// prompt on a console left on code page 866, and checks that the program gives the console back
// as it found it (code page and output mode) on every way it can end: a normal end, usage
// errors, no arguments at all (which must not wait for a key: a prompt is also on the console),
// one Ctrl-C that stops a run, and a second Ctrl-C that quits at once; then, in Russian, that
// what the console's screen shows of a run, an error and the help is the program's text whole.
// Each run is bounded.
//
// Usage: nalvik-console-checks NALVIK-FLASH.EXE, in a Russian locale; exit 0 when every check
// holds. It needs a console of its own (scripts/test-windows gives it one on a pseudo-terminal).
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD Bound = 120'000;  // ms for anything nalvik-flash must do on its own
constexpr UINT CommandPromptPage = 866;

// A ctrl event goes to every process on the console: this one lets it pass.
BOOL WINAPI IgnoreCtrlEvents(DWORD) {
    return TRUE;
}

// Collects what the program writes to a pipe, so that a check can wait for a text in it; the
// pipe is drained to its end, so that the program never blocks on it.
class TPipeReader {
public:
    explicit TPipeReader(HANDLE pipe)
        : Reader([this, pipe] {
              char buffer[4096];
              DWORD got = 0;
              while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
                  std::lock_guard lock(Mutex);
                  Text.append(buffer, got);
                  Changed.notify_all();
              }
              CloseHandle(pipe);
              std::lock_guard lock(Mutex);
              Ended = true;
              Changed.notify_all();
          }) {}
    ~TPipeReader() { Reader.join(); }
    TPipeReader(const TPipeReader&) = delete;
    TPipeReader& operator=(const TPipeReader&) = delete;

    bool WaitFor(const std::string& text) {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, std::chrono::milliseconds(Bound), [&] {
            return Text.find(text) != std::string::npos || Ended;
        }) && Text.find(text) != std::string::npos;
    }

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    std::string Text;
    bool Ended = false;
    std::thread Reader;
};

struct TCase {
    const char* What;
    const char* Arguments;
    // When set: stderr comes through a pipe, and once this text is in it a Ctrl-C event goes to
    // the console, and with Interrupts 2 a second; stdin is a pipe that stays open (a question
    // waits on it).
    const char* Signal;
    int Interrupts;
    DWORD Exit;
};

const TCase Cases[] = {
    {"a normal end", "query --simulate", nullptr, 0, 0},
    {"an unknown command", "frobnicate", nullptr, 0, 2},
    {"an unknown option", "query --no-such-option", nullptr, 0, 2},
    {"no arguments, started from a prompt", "", nullptr, 0, 2},
    {"Ctrl-C during a run", "program --simulate --yes --progress json", "\"progress\"", 1, 1},
    {"a second Ctrl-C at a question", "program --simulate --progress json", "\"question\"", 2, 130},
};

HANDLE Inheritable(HANDLE handle) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

DWORD OutputMode(HANDLE console) {
    DWORD mode = 0;
    GetConsoleMode(console, &mode);
    return mode;
}

// The exit status of a run ended at the bound.
constexpr DWORD EndedAtTheBound = 99;

// The failures of one case, one per line, each named after the case.
struct TFailures {
    const char* Case;
    std::string Text;
    void Check(bool holds, const std::string& what) {
        if (!holds) Text += std::string(Case) + ": " + what + "\n";
    }
};

// The process's exit status once it has ended, within the bound (else it is ended there); its
// handles are closed.
DWORD ExitStatus(const PROCESS_INFORMATION& process) {
    if (WaitForSingleObject(process.hProcess, Bound) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, EndedAtTheBound);
    DWORD exit = 0;
    GetExitCodeProcess(process.hProcess, &exit);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exit;
}

// Runs one case; the failures it saw, one per line.
std::string Run(const std::string& program, const TCase& c, HANDLE console) {
    TFailures failures{c.What, {}};
    const auto check = [&](bool holds, const std::string& what) { failures.Check(holds, what); };
    if (!SetConsoleOutputCP(CommandPromptPage)) return "cannot set the console's code page\n";
    const DWORD mode = OutputMode(console);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE errRead = nullptr, errWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = Inheritable(console);
    startup.hStdError = startup.hStdOutput;
    startup.hStdInput = CreateFileA("NUL", GENERIC_READ, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    if (c.Signal) {
        CreatePipe(&errRead, &errWrite, &inherit, 0);
        SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
        CreatePipe(&inRead, &inWrite, &inherit, 0);
        SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
        CloseHandle(startup.hStdInput);
        startup.hStdInput = inRead;
        startup.hStdError = errWrite;
    }
    std::string line = "\"" + program + "\" " + c.Arguments;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(startup.hStdInput);
    if (errWrite) CloseHandle(errWrite);
    if (!started) {
        if (errRead) CloseHandle(errRead);
        if (inWrite) CloseHandle(inWrite);
        return std::string(c.What) + ": cannot start " + program + "\n";
    }
    if (c.Signal) {
        TPipeReader err(errRead);
        const bool signalled = err.WaitFor(c.Signal);
        check(signalled, std::string("no ") + c.Signal + " event within the bound");
        if (signalled) {
            check(GetConsoleOutputCP() == CommandPromptPage,
                  "the console's code page was changed during the run");
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            // Wine's console may fold events sent back to back into one, as a person pressing
            // twice never does: the later ones go one at a time, each once the program has had
            // a second to end, within the bound.
            for (DWORD waited = 0; c.Interrupts > 1 && waited < Bound; waited += 1000) {
                if (WaitForSingleObject(process.hProcess, 1000) != WAIT_TIMEOUT) break;
                GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            }
        }
        // The end comes before the pipes close: the reader above waits for the program's end.
        if (WaitForSingleObject(process.hProcess, Bound) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, EndedAtTheBound);
        CloseHandle(inWrite);
    }
    const DWORD exit = ExitStatus(process);
    check(exit != EndedAtTheBound, "still running after the bound");
    check(exit == c.Exit, "exit " + std::to_string(exit) + ", wanted " + std::to_string(c.Exit));
    const UINT page = GetConsoleOutputCP();
    check(page == CommandPromptPage,
          "the console was left on code page " + std::to_string(page) + ", not 866");
    check(OutputMode(console) == mode, "the console's output mode was not given back");
    return failures.Text;
}

// Runs on the console itself, stdin included (so a bar is drawn in place), with the console on
// code page 866 and its screen cleared: afterwards the screen must show the program's texts with
// their Cyrillic whole (text written as UTF-8 bytes would show as other letters on this code
// page), no escape sequence as text, and the progress bar on one line only.
struct TScreenCase {
    const char* What;
    const char* Arguments;
    DWORD Exit;
    std::vector<std::wstring> Shown;
    int BarLines;
};

const TScreenCase ScreenCases[] = {
    {"a run's log, notes and bar",
     "program --simulate --yes",
     0,
     {L"Программирование закончено", L"Конфигурация входов/выходов сохранится.",
      L"nalvik-flash: тестовая сборка с прошивками-заглушками"},
     1},
    {"an error",
     "query --no-such-option",
     2,
     {L"этот ключ здесь не принимается: --no-such-option"},
     0},
    {"the help", "--help", 0, {L"Использование: nalvik-flash", L"Команды:"}, 0},
};

void ClearScreen(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    DWORD written = 0;
    FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y,
                                COORD{0, 0}, &written);
    SetConsoleCursorPosition(console, COORD{0, 0});
}

// The screen's lines down to the cursor, without their trailing blanks.
std::vector<std::wstring> Screen(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    std::vector<std::wstring> lines;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, line.data(), info.dwSize.X, COORD{0, row}, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

// Runs one screen case; the failures it saw, one per line.
std::string RunOnScreen(const std::string& program, const TScreenCase& c, HANDLE console) {
    TFailures failures{c.What, {}};
    const auto check = [&](bool holds, const std::string& what) { failures.Check(holds, what); };
    if (!SetConsoleOutputCP(CommandPromptPage)) return "cannot set the console's code page\n";
    ClearScreen(console);
    const HANDLE input =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inheritable(input);
    startup.hStdOutput = Inheritable(console);
    startup.hStdError = startup.hStdOutput;
    std::string line = "\"" + program + "\" " + c.Arguments;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(input);
    if (!started) return std::string(c.What) + ": cannot start " + program + "\n";
    const DWORD exit = ExitStatus(process);
    check(exit != EndedAtTheBound, "still running after the bound");
    check(exit == c.Exit, "exit " + std::to_string(exit) + ", wanted " + std::to_string(c.Exit));

    const std::vector<std::wstring> screen = Screen(console);
    std::wstring all;
    int barLines = 0;
    for (const std::wstring& shown : screen) {
        all += shown + L"\n";
        barLines += shown.find(L"[#") != std::wstring::npos;
    }
    for (const std::wstring& text : c.Shown)
        check(all.find(text) != std::wstring::npos, "a text is not on the screen whole");
    check(all.find(L'\x1b') == std::wstring::npos, "an escape sequence shows as text");
    check(barLines == c.BarLines, "the bar shows on " + std::to_string(barLines) + " lines");
    if (!failures.Text.empty()) {  // what the screen showed, for the reader of the failure
        const std::wstring said = L"the screen showed:\n" + all;
        DWORD written = 0;
        WriteConsoleW(console, said.data(), static_cast<DWORD>(said.size()), &written, nullptr);
    }
    return failures.Text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nalvik-console-checks NALVIK-FLASH.EXE\n");
        return 2;
    }
    const HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE || GetConsoleOutputCP() == 0) {
        std::fprintf(stderr, "console checks: no console to run on\n");
        return 2;
    }
    SetConsoleCtrlHandler(IgnoreCtrlEvents, TRUE);
    std::string failures;
    for (const TCase& c : Cases) {
        const std::string failed = Run(argv[1], c, console);
        std::fprintf(stderr, "console check: %s: %s\n", c.What, failed.empty() ? "ok" : "FAILED");
        failures += failed;
    }
    for (const TScreenCase& c : ScreenCases) {
        const std::string failed = RunOnScreen(argv[1], c, console);
        // The report after the screen was read: written now, it is not among what is judged.
        std::fprintf(stderr, "console check: %s: %s\n", c.What, failed.empty() ? "ok" : "FAILED");
        failures += failed;
    }
    std::fputs(failures.c_str(), stderr);
    return failures.empty() ? 0 : 1;
}
