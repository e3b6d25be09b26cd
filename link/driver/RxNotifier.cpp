#include "link/driver/FtDevice.h"
#include "platform/Event.h"

namespace nalvik {

void TRxNotifier::Configure(DWORD mask, TEvent* event) {
    std::lock_guard guard(Lock);
    Mask = mask;
    Event = event;
}

void TRxNotifier::CharsArrived() {
    std::lock_guard guard(Lock);
    Pending |= FT_EVENT_RXCHAR;
    // Set under the lock: once FT_SetEventNotification(0) has returned, the event is not touched
    // again, so its owner may free it.
    if ((Mask & FT_EVENT_RXCHAR) && Event) Event->Set();
}

DWORD TRxNotifier::TakeEventStatus() {
    std::lock_guard guard(Lock);
    const DWORD status = Pending;
    Pending = 0;
    return status;
}

}  // namespace nalvik
