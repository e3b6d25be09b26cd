// Runs the adapter connection's posted notifications on the Qt event loop. The wake hook that a
// posting thread calls queues one dispatch on the application object; posts that come before it
// has run share it. Between updates this is what takes unsolicited bus messages off the queue;
// during an update ProcessEvents dispatches as well.
#pragma once

#include <atomic>
#include <memory>

namespace nalvik {

class TQtNotifyPump {
public:
    TQtNotifyPump();   // installs the wake hook; needs the QApplication
    ~TQtNotifyPump();  // removes it
    TQtNotifyPump(const TQtNotifyPump&) = delete;
    TQtNotifyPump& operator=(const TQtNotifyPump&) = delete;

private:
    // Shared with the hook, which a posting thread may still be running when the pump goes.
    std::shared_ptr<std::atomic<bool>> DispatchQueued;
};

}  // namespace nalvik
