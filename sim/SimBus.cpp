/*
 * Delivers each message synchronously, to the nodes in attach order and then to the listener.
 */
#include "sim/SimBus.h"

namespace nalvik::sim {

void TSimBus::Send(const TLanMsg& message, TimePoint t, const ISimNode* from) {
    for (ISimNode* node : Nodes) {
        if (node == from) continue;
        if (message.Dst == 0 || message.Dst == node->Address())
            node->OnBusMessage(message, t, *this);
    }
    // A null sender is the adapter itself, which must not hear its own message.
    if (from && Listener) Listener->OnBusMessage(message, t, *this);
}

}  // namespace nalvik::sim
