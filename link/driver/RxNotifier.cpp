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
    Pending.fetch_or(FT_EVENT_RXCHAR, std::memory_order_acq_rel);
    // Set under the lock: once FT_SetEventNotification(0) has returned, the event is not touched
    // again, so its owner may free it.
    if ((Mask & FT_EVENT_RXCHAR) && Event) Event->Set();
}

DWORD TRxNotifier::TakeEventStatus() {
    return Pending.exchange(0, std::memory_order_acq_rel);
}

}  // namespace nalvik
