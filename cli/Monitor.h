// The monitor command's watch over the bus: every record of the adapter's event log as one line
// on out, until told to stop. A lost adapter is said (its status line, and a note for the
// person) and opened again every second until it is back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>

#include "cli/ConsoleView.h"
#include "platform/Event.h"

namespace nalvik {
class TAdapter;
}

namespace nalvik::cli {

class TMonitor {
public:
    // Becomes the adapter's record observer; call before the adapter opens.
    TMonitor(TAdapter& adapter, std::FILE* out, TConsoleView& view);
    ~TMonitor();  // closes the adapter, whose threads print through this monitor
    TMonitor(const TMonitor&) = delete;
    TMonitor& operator=(const TMonitor&) = delete;

    // Dispatches what the bus sends and keeps the adapter open until stop() is true; stop is
    // asked at least every 100 ms.
    void Run(const std::function<bool()>& stop);

    static constexpr auto ReopenInterval = std::chrono::seconds(1);

private:
    void TryToReopen();

    TAdapter& Adapter;
    std::FILE* Out;
    TConsoleView& View;
    std::mutex Printing;  // one line at a time, from whichever thread made the record
    TEvent Wake;
    std::atomic<bool> Lost{false};  // set by the thread that reported the loss
    bool Missing = false;           // the adapter is closed and being opened again
    bool SaidWhyNot = false;
    std::chrono::steady_clock::time_point NextTry;
};

}  // namespace nalvik::cli
