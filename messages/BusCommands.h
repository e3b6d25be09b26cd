// Every bus command number this program sends, answers or judges, in one place: the two that
// every node speaks, the main module's, and the other nodes' traffic that the event log leaves
// out.
#pragma once

#include <cstdint>

#include "messages/BusMessage.h"
#include "messages/BusNodes.h"

namespace nalvik {

constexpr std::uint8_t CmdAcknowledgeRequest = 1;  // a node asks to be acknowledged
constexpr std::uint8_t CmdStatusBroadcast = 7;     // a node's status, to all nodes

namespace module {

constexpr std::uint8_t CmdQuery = 122;
constexpr std::uint8_t CmdVersion = 48;
constexpr std::uint8_t CmdMemoryRead = 90;
constexpr std::uint8_t CmdMemoryWrite = 83;
// The controls that open and close a run (update/ModuleCommands.h lists them in their order).
// They ask for no answer, and what each value does in the module and in the other nodes is not
// documented: they are known only as the values a run must send, and are sent exactly so.
constexpr std::uint8_t CmdBusControl = 29;      // to all nodes
constexpr std::uint8_t CmdModuleControl = 119;  // to the main module
constexpr std::uint8_t CmdModuleRelease = 0;    // to the main module, once the run has ended

}  // namespace module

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
