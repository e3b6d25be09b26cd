#include <conio.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "cli/Console.h"

namespace nalvik::cli {

namespace {

// What the console had before the program changed it (0: nothing was changed).
std::atomic<UINT> OutputCodePage{0};
std::atomic<DWORD> ErrorMode{0};
std::atomic<bool> ModeChanged{false};

}  // namespace

bool PrepareConsole() {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    DWORD outMode = 0;
    const bool errConsole = GetConsoleMode(err, &mode);
    if (!errConsole && !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &outMode))
        return false;  // both redirected: UTF-8 bytes, no bar
    // The texts are UTF-8; the console shows them so only on its UTF-8 code page.
    OutputCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(RestoreConsole);
    if (!errConsole) return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    // A console older than the escape sequences refuses the mode: plain lines there.
    if (!SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    ErrorMode = mode;
    ModeChanged = true;
    return true;
}

void RestoreConsole() {
    if (const UINT page = OutputCodePage.exchange(0)) SetConsoleOutputCP(page);
    if (ModeChanged.exchange(false)) SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), ErrorMode);
}

bool AloneOnItsConsole() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForAKey() {
    _getch();
}

bool WriteToStream(std::FILE* stream, const std::string& text) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    for (std::size_t done = 0; done < text.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 16));
        if (!WriteFile(handle, text.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace nalvik::cli
