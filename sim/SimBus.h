// The simulated vehicle bus: every message put on it reaches every other attached node whose
// address it names (all of them for a broadcast) and the adapter, which hears everything.
#pragma once

#include <cstdint>
#include <vector>

#include "messages/BusMessage.h"
#include "sim/SimScheduler.h"

namespace nalvik::sim {

class TSimBus;

class ISimNode {
public:
    virtual ~ISimNode() = default;
    virtual std::uint8_t Address() const = 0;
    // A message for this node (or for all) appeared on the bus at simulated time t.
    virtual void OnBusMessage(const TLanMsg& message, TimePoint t, TSimBus& bus) = 0;
};

class TSimBus {
public:
    void Attach(ISimNode* node) { Nodes.push_back(node); }
    // The adapter's ear: it hears every message that a node puts on the bus.
    void SetListener(ISimNode* listener) { Listener = listener; }

    // Puts a message on the bus on behalf of a node (nullptr: the adapter, for the PC).
    void Send(const TLanMsg& message, TimePoint t, const ISimNode* from);

private:
    std::vector<ISimNode*> Nodes;
    ISimNode* Listener = nullptr;
};

}  // namespace nalvik::sim
