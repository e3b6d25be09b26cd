// The other nodes' traffic that the event log leaves out, as a table of senders, receivers and
// commands. Apart from messages/BusCommands.h because its rules look into a message, which the
// command numbers alone need not know about.
#pragma once

#include <cstdint>

#include "messages/BusMessage.h"
#include "messages/BusNodes.h"

namespace nalvik {

// Messages of the running system that reach the PC over and over while nothing is being
// programmed: the dispatcher still offers them to the front end's handler, but keeps them out of
// the event log, where they would bury the messages and faults that a technician reads it for.
// A row matches a message from Src (any sender when AnyNode) to Dst (any receiver when AnyNode)
// with command Cmd, and, when Also is given, only when Also holds for it.
constexpr std::uint8_t AnyNode = 0xFF;

struct TLogDropRule {
    std::uint8_t Src;
    std::uint8_t Dst;
    std::uint8_t Cmd;
    bool (*Also)(const TLanMsg& message);
};

namespace drop {
// The fifth data byte with any of its low four bits set; a byte the message does not carry
// counts as 0, rather than whatever an earlier message left in its queue slot.
constexpr bool FifthByteLowBitsSet(const TLanMsg& m) {
    return m.DataLen >= 5 && (m.Data[4] & 0x0F) != 0;
}
}  // namespace drop

constexpr TLogDropRule LogDropRules[] = {
    // Broadcasts of these commands, from any node.
    {AnyNode, AllNodes, 6, nullptr},
    {AnyNode, AllNodes, 8, nullptr},
    {AnyNode, AllNodes, 127, nullptr},
    // The CAN module's command 65, to anyone.
    {CanModuleNode, AnyNode, 65, nullptr},
    // Command 4 of the main module to the PC, and between it and the output expander.
    {MainModuleNode, PcNode, 4, nullptr},
    {MainModuleNode, OutputExpanderNode, 4, nullptr},
    {OutputExpanderNode, MainModuleNode, 4, nullptr},
    // The tag transceiver's commands 0, 3, 112 and 120, and its command 113 when the low half
    // of its fifth data byte is set.
    {TagTransceiverNode, AnyNode, 0, nullptr},
    {TagTransceiverNode, AnyNode, 3, nullptr},
    {TagTransceiverNode, AnyNode, 112, nullptr},
    {TagTransceiverNode, AnyNode, 120, nullptr},
    {TagTransceiverNode, AnyNode, 113, drop::FifthByteLowBitsSet},
};

}  // namespace nalvik
