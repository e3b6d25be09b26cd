// A further unit on the bus (a GSM unit by default) that now and then asks the PC to acknowledge
// it (command 1 with an answer wanted) and counts the acknowledgements it gets back.
#pragma once

#include "sim/SimBus.h"

namespace nalvik::sim {

class TSimPeerNode : public ISimNode {
public:
    explicit TSimPeerNode(std::uint8_t address = 3) : Own(address) {}

    std::uint8_t Address() const override { return Own; }
    void OnBusMessage(const TLanMsg& message, TimePoint t, TSimBus& bus) override;

    void AskForAcknowledgement(TimePoint t, TSimBus& bus);

    int AcknowledgementsAsked = 0;
    int AcknowledgementsReceived = 0;

private:
    std::uint8_t Own;
};

}  // namespace nalvik::sim
