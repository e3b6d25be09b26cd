#include "cli/Interrupt.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>

#include "cli/Console.h"
#include "cli/SignalHandler.h"

namespace nalvik::cli {

namespace {

// Lock-free, so that handlers running at once on two threads count two requests.
std::atomic<int> Interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Filled before the handler is installed; only read by it.
char QuitLine[128];
std::size_t QuitLineSize = 0;
TLogFile::TQuitRecord QuitRecord;

void OnInterrupt(int) {
    if (Interrupts.fetch_add(1) == 0) return;  // the note comes from the program, between its lines
    if (QuitLineSize > 0) {
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, QuitLine, QuitLineSize);
    }
    WriteQuitRecord(QuitRecord, ExitQuit);
    RestoreConsole();
    _exit(ExitQuit);
}

void CountInterrupt(int) {
    Interrupts.fetch_add(1);
}

}  // namespace

void InstallInterruptCounter() {
    InstallStopHandler(CountInterrupt);
}

int InterruptCount() {
    return Interrupts;
}

void InstallInterruptHandler(const std::string& quitLine) {
    QuitLineSize = std::min(quitLine.size(), sizeof QuitLine);
    std::copy_n(quitLine.begin(), QuitLineSize, QuitLine);
    InstallStopHandler(OnInterrupt);
}

void RecordQuitIn(const TLogFile& file) {
    QuitRecord = file.QuitRecord();
}

bool InterruptRequested() {
    return Interrupts > 0;
}

}  // namespace nalvik::cli
