#include "sim/SimPeerNode.h"

namespace nalvik::sim {

namespace {
constexpr std::uint8_t PcNode = 1;
constexpr std::uint8_t CmdAcknowledge = 1;
}  // namespace

void TSimPeerNode::OnBusMessage(const TLanMsg& message, TimePoint, TSimBus&) {
    if (message.Src == PcNode && message.Cmd == CmdAcknowledge && message.IsReply &&
        message.DataLen == 0)
        ++AcknowledgementsReceived;
}

void TSimPeerNode::AskForAcknowledgement(TimePoint t, TSimBus& bus) {
    TLanMsg m;
    m.Src = Own;
    m.Dst = PcNode;
    m.Cmd = CmdAcknowledge;
    m.ReplyWanted = 1;
    ++AcknowledgementsAsked;
    bus.Send(m, t, this);
}

}  // namespace nalvik::sim
