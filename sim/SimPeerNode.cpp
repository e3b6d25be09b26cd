/*
 * Sends the PC a request that wants a reply and counts the PC's replies to that command, leaving
 * out replies that carry data.
 */
#include "sim/SimPeerNode.h"

#include "messages/BusCommands.h"

namespace nalvik::sim {

void TSimPeerNode::OnBusMessage(const TLanMsg& message, TimePoint, TSimBus&) {
    if (message.Src == PcNode && message.Cmd == CmdAcknowledgeRequest && message.IsReply &&
        message.DataLen == 0)
        ++AcknowledgementsReceived;
}

void TSimPeerNode::AskForAcknowledgement(TimePoint t, TSimBus& bus) {
    TLanMsg m;
    m.Src = Own;
    m.Dst = PcNode;
    m.Cmd = CmdAcknowledgeRequest;
    m.ReplyWanted = 1;
    ++AcknowledgementsAsked;
    bus.Send(m, t, this);
}

}  // namespace nalvik::sim
