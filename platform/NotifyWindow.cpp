#include "platform/NotifyWindow.h"

#include <algorithm>
#include <memory>

namespace nalvik {

namespace {

// Live windows, so that one call can serve every window of the user-interface thread.
std::mutex RegistryLock;
std::vector<TNotifyWindow*>& Registry() {
    static std::vector<TNotifyWindow*> windows;
    return windows;
}

std::mutex HookLock;
std::shared_ptr<const std::function<void()>>& WakeHook() {
    static std::shared_ptr<const std::function<void()>> hook;
    return hook;
}

}  // namespace

TNotifyWindow::TNotifyWindow(Procedure procedure) : WndProc(std::move(procedure)) {
    std::lock_guard guard(RegistryLock);
    Registry().push_back(this);
}

TNotifyWindow::~TNotifyWindow() {
    std::lock_guard guard(RegistryLock);
    auto& windows = Registry();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void TNotifyWindow::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    {
        std::lock_guard guard(QueueLock);
        Queue.push_back({msg, wParam, lParam});
    }
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard guard(HookLock);
        hook = WakeHook();
    }
    if (hook && *hook) (*hook)();
}

std::size_t TNotifyWindow::DispatchPending() {
    // One at a time from the front: a procedure that runs a nested event loop then still sees
    // the notifications in the order of posting, and none runs twice.
    std::size_t ran = 0;
    for (std::size_t todo = Pending(); todo > 0; --todo) {
        TNotification n;
        {
            std::lock_guard guard(QueueLock);
            if (Queue.empty()) break;
            n = Queue.front();
            Queue.pop_front();
        }
        Send(n.Msg, n.WParam, n.LParam);
        ++ran;
    }
    return ran;
}

std::size_t TNotifyWindow::Pending() {
    std::lock_guard guard(QueueLock);
    return Queue.size();
}

std::intptr_t TNotifyWindow::Send(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    return WndProc ? WndProc(msg, wParam, lParam) : DefaultProcedure(msg, wParam, lParam);
}

std::intptr_t TNotifyWindow::DefaultProcedure(std::uint32_t, std::uintptr_t, std::intptr_t) {
    return 0;
}

std::size_t DispatchPostedNotifications() {
    // Only the windows that have something waiting: called at every block of a run, this then
    // allocates nothing when nothing was posted.
    std::vector<TNotifyWindow*> windows;
    {
        std::lock_guard guard(RegistryLock);
        for (TNotifyWindow* window : Registry())
            if (window->Pending() > 0) windows.push_back(window);
    }
    std::size_t ran = 0;
    for (TNotifyWindow* window : windows) {
        // A procedure may destroy a window; skip the ones that are gone.
        {
            std::lock_guard guard(RegistryLock);
            const auto& live = Registry();
            if (std::find(live.begin(), live.end(), window) == live.end()) continue;
        }
        ran += window->DispatchPending();
    }
    return ran;
}

void SetNotifyWakeHook(std::function<void()> hook) {
    auto shared = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard guard(HookLock);
    WakeHook() = std::move(shared);
}

}  // namespace nalvik
