/*
 * Satisfies the interface for child runs without starting a process: Start fails with the reason
 * that ChildRunsAvailable gives, and the calls on a running child do nothing. Only ThisProgram
 * does real work.
 */
#include "cli/ChildRuns.h"

#include <windows.h>

#include "platform/windows/WideText.h"
#include "texts/Translation.h"

namespace nalvik::cli {

// Not built on Windows yet: the bench options say so instead of starting anything.
bool ChildRunsAvailable(std::string& whyNot) {
    whyNot =
        Tr("--all and several --serial or --port are not available on Windows yet; program "
           "one module at a time");
    return false;
}

struct TChildRuns::TState {};

std::string ThisProgram() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that did not fit is reported as the full buffer size, and a failure as 0; both leave
    // the path empty, so a truncated one is never returned.
    path.resize(n < path.size() ? n : 0);
    return Utf8(path.c_str());
}

TChildRuns::TChildRuns(std::string, int) {}
TChildRuns::~TChildRuns() = default;

int TChildRuns::Start(const std::vector<std::string>&, std::string& whyNot) {
    // Called for its text alone; the -1 below tells the caller that no child exists.
    ChildRunsAvailable(whyNot);
    return -1;
}

TChildNews TChildRuns::Wait(std::chrono::milliseconds, bool) {
    return {};
}

void TChildRuns::Answer(int, const std::string&) {}
void TChildRuns::Interrupt(int, bool) {}
void TChildRuns::Kill(int) {}

}  // namespace nalvik::cli
