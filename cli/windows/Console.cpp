#include <conio.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "cli/Console.h"

namespace nalvik::cli {

namespace {

// The output mode stderr's console had before the program changed it.
std::atomic<DWORD> ErrorMode{0};
std::atomic<bool> ModeChanged{false};

HANDLE HandleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// text as the console's own characters, so that it shows whatever code page the console is on.
bool WriteToConsole(HANDLE console, std::string_view text) {
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    // Bytes that are not UTF-8 become the replacement character.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        // A character in two halves goes in one call.
        if (done + chunk < wide.size() && IS_HIGH_SURROGATE(wide[done + chunk - 1])) --chunk;
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// Whether the console acts on escape sequences instead of showing them: some accept the mode
// that asks for them and still print them as text. A colour reset, which changes nothing where
// it is acted on, is written; where it moved the cursor it was shown, and is wiped again.
bool ActsOnEscapes(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO before{};
    CONSOLE_SCREEN_BUFFER_INFO after{};
    constexpr wchar_t Probe[] = L"\x1b[0m";
    constexpr DWORD ProbeLength = 4;
    DWORD written = 0;
    if (!GetConsoleScreenBufferInfo(console, &before) ||
        !WriteConsoleW(console, Probe, ProbeLength, &written, nullptr) ||
        !GetConsoleScreenBufferInfo(console, &after))
        return false;
    const COORD at = before.dwCursorPosition;
    if (after.dwCursorPosition.X == at.X && after.dwCursorPosition.Y == at.Y) return true;
    FillConsoleOutputCharacterW(console, L' ', ProbeLength, at, &written);
    SetConsoleCursorPosition(console, at);
    return false;
}

}  // namespace

TRedraw PrepareConsole() {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(err, &mode)) return TRedraw::None;  // redirected: UTF-8 bytes, no bar
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        // A console older than the escape sequences refuses the mode.
        if (!SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return TRedraw::Spaces;
        ErrorMode = mode;
        ModeChanged = true;
        std::atexit(RestoreConsole);
    }
    if (ActsOnEscapes(err)) return TRedraw::Escapes;
    RestoreConsole();
    return TRedraw::Spaces;
}

void RestoreConsole() {
    if (ModeChanged.exchange(false)) SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), ErrorMode);
}

bool AloneOnItsConsole() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForAKey() {
    _getch();
}

void WriteText(std::FILE* stream, std::string_view text) {
    const HANDLE handle = HandleOf(stream);
    if (IsConsole(handle)) {
        std::fflush(stream);  // nothing may wait there to come after this text
        WriteToConsole(handle, text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

bool WriteToStream(std::FILE* stream, const std::string& text) {
    const HANDLE handle = HandleOf(stream);
    if (IsConsole(handle)) return WriteToConsole(handle, text);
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
