// The monitor command's watch over the bus: every record of the adapter's event log as one line
// on out, until told to stop. A lost adapter is said (its status line, and a note for the
// person) and opened again every second until it is back. The lines go out through a queue, so
// that a reader who stops reading holds up neither the adapter nor the end of the monitor.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>

#include "cli/ConsoleView.h"
#include "cli/OutputQueue.h"
#include "log/LogLine.h"
#include "platform/Event.h"

namespace nalvik {
class TAdapter;
}
namespace nalvik::front {
class TAdapterSession;
}

namespace nalvik::cli {

class TMonitor {
public:
    // Becomes the record observer of the session's adapter; call before the adapter opens.
    TMonitor(front::TAdapterSession& session, std::FILE* out, TConsoleView& view);
    // Closes the adapter, whose threads print through this monitor; the lines not yet written
    // get DrainLimit to go out, and are given up after it.
    ~TMonitor();
    TMonitor(const TMonitor&) = delete;
    TMonitor& operator=(const TMonitor&) = delete;

    // Dispatches what the bus sends and keeps the adapter open until stop() is true; stop is
    // asked at least every 100 ms.
    void Run(const std::function<bool()>& stop);

    static constexpr auto ReopenInterval = std::chrono::seconds(1);
    static constexpr auto DrainLimit = std::chrono::seconds(2);
    // Lines held for a reader who does not read, beyond which records are counted, not kept.
    static constexpr std::size_t MaxWaiting = 10000;

private:
    void TryToReopen();
    void SayUnshown();

    front::TAdapterSession& Session;
    TAdapter& Adapter;
    std::FILE* Out;
    TConsoleView& View;
    const TLogLineWords Words;
    TOutputQueue Lines;
    std::atomic<unsigned> Unshown{0};  // records dropped while the reader did not read
    unsigned UnshownSaid = 0;
    TEvent Wake;
    std::atomic<bool> Lost{false};  // set by the thread that reported the loss
    bool Missing = false;           // the adapter is closed and being opened again
    bool SaidWhyNot = false;
    std::chrono::steady_clock::time_point NextTry;
};

}  // namespace nalvik::cli
