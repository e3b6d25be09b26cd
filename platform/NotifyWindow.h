// Stands in for a hidden window of the user-interface thread: any thread posts notifications
// (number, wParam, lParam) to it without waiting for that thread, and the user-interface thread
// runs them through the window's procedure, once each, in the order of posting.
//
// Posted notifications wait until the owner thread calls DispatchPostedNotifications(): the
// command-line front end does so from ProcessEvents, the window program from its event loop,
// which a wake hook prods whenever something is posted.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace nalvik {

struct TNotification {
    std::uint32_t Msg;
    std::uintptr_t WParam;
    std::intptr_t LParam;
};

class TNotifyWindow {
public:
    using Procedure = std::function<std::intptr_t(std::uint32_t msg, std::uintptr_t wParam,
                                                  std::intptr_t lParam)>;

    explicit TNotifyWindow(Procedure procedure);
    // Notifications still waiting are discarded.
    ~TNotifyWindow();
    TNotifyWindow(const TNotifyWindow&) = delete;
    TNotifyWindow& operator=(const TNotifyWindow&) = delete;

    // Any thread. Takes a short lock and never waits for the owner thread.
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

    // Owner thread: runs the notifications posted before the call; returns how many ran.
    std::size_t DispatchPending();
    // Notifications waiting to run.
    std::size_t Pending();

    // Calls the procedure directly, as sending a message to a window would.
    std::intptr_t Send(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

    // What the platform's default window procedure returns for a message the procedure
    // does not handle.
    static std::intptr_t DefaultProcedure(std::uint32_t msg, std::uintptr_t wParam,
                                          std::intptr_t lParam);

private:
    Procedure WndProc;
    std::mutex QueueLock;
    std::deque<TNotification> Queue;
};

// Runs every waiting notification of every live notify window; returns how many ran. Called on
// the user-interface thread.
std::size_t DispatchPostedNotifications();

// Installs the function that Post calls after queueing, from the posting thread, so that an
// event loop learns that work waits. It must not block. Empty: no hook.
void SetNotifyWakeHook(std::function<void()> hook);

}  // namespace nalvik
