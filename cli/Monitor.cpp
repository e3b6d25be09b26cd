/*
 * Prints each record of the adapter's event log through an output queue and reopens the adapter
 * after a loss. The observers installed by the constructor run on the thread that made the record;
 * they only queue or count lines, set Lost and wake the loop. Notes, reconnecting and the Missing
 * state belong to Run's thread.
 */
#include "cli/Monitor.h"

#include "cli/LossWatch.h"
#include "cli/OpenFailureNote.h"
#include "front/AdapterSession.h"
#include "link/Adapter.h"
#include "log/LogLine.h"
#include "log/Logger.h"
#include "platform/NotifyWindow.h"
#include "texts/Translation.h"

namespace nalvik::cli {

namespace {

constexpr auto WakeInterval = std::chrono::milliseconds(100);  // bounds the delay of a stop

// The words of the monitor's lines in the user's language.
TLogLineWords MonitorWords() {
    constexpr const char* Context = "monitor";
    return {.All = Translate(Context, "all"),
            .Status = Translate(Context, "status"),
            .Command = Translate(Context, "cmd"),
            .Reply = Translate(Context, "reply"),
            .WantsReply = Translate(Context, "wants-reply"),
            .Data = Translate(Context, "data")};
}

}  // namespace

TMonitor::TMonitor(front::TAdapterSession& session, std::FILE* out, TConsoleView& view)
    : Session(session), Adapter(session.Adapter()), Out(out), View(view), Words(MonitorWords()) {
    WatchForLoss(
        Adapter,
        [this] {
            Lost = true;
            Wake.Set();
        },
        [this](const TLogData& record) {
            // Beyond the limit a record is counted, not queued, so a stalled reader cannot make
            // memory grow without end.
            if (Lines.Pending() >= MaxWaiting)
                ++Unshown;
            else
                Lines.Put(Out, FormatLogRecord(record, Words) + "\n");
        });
}

TMonitor::~TMonitor() {
    // First, since the adapter's threads still call the observer, which uses Lines and Words; only
    // then is it removed and the queue emptied.
    Adapter.Disconnect();
    Adapter.EventLog()->OnRecord = nullptr;
    // Without Abandon, the queue's destructor would wait without limit for a reader who has
    // stopped.
    if (!Lines.Drain(DrainLimit)) Lines.Abandon();
}

void TMonitor::Run(const std::function<bool()>& stop) {
    SetNotifyWakeHook([this] { Wake.Set(); });
    while (!stop()) {
        Wake.Wait(WakeInterval);
        // Reset before the work is looked at: a Set that arrives during the handling then ends the
        // next Wait instead of being lost.
        Wake.Reset();
        DispatchPostedNotifications();
        // The flag is cleared even while Missing, so a loss reported during the reopening attempts
        // does not start a second round.
        if (Lost.exchange(false) && !Missing) {
            View.Note(AdapterLostNote() + "; " + Tr("opening it again every second"));
            Adapter.Disconnect();
            Missing = true;
            SaidWhyNot = false;
            // Due at once: the first attempt follows in this same pass.
            NextTry = std::chrono::steady_clock::now();
        }
        if (Missing && std::chrono::steady_clock::now() >= NextTry) TryToReopen();
        SayUnshown();
    }
    SetNotifyWakeHook(nullptr);
}

void TMonitor::SayUnshown() {
    const unsigned unshown = Unshown;
    // Waits until the queue is empty, so that the note comes when the reader has caught up and
    // covers the whole gap with one number.
    if (unshown == UnshownSaid || Lines.Pending() > 0) return;
    View.Note("nalvik-flash: " + Tr("{1} records were not shown: the output was not read",
                                    {std::to_string(unshown - UnshownSaid)}));
    UnshownSaid = unshown;
}

void TMonitor::TryToReopen() {
    if (Adapter.Connect()) {  // its status line says "адаптер обнаружен"
        Missing = false;
        View.Note("nalvik-flash: " + Tr("the adapter is back; monitoring goes on"));
        return;
    }
    NextTry = std::chrono::steady_clock::now() + ReopenInterval;
    // The reason is given once per loss, not at every attempt.
    if (SaidWhyNot) return;
    SaidWhyNot = true;
    View.Note("nalvik-flash: " + Tr("the adapter cannot be opened yet: {1}",
                                    {OpenFailureNote(Session.LastFailure())}));
}

}  // namespace nalvik::cli
