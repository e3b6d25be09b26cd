// Every bus command number this program sends or answers, in one place: the two that every
// node speaks and the main module's. The other nodes' traffic that the event log leaves out is
// in messages/LogDropRules.h.
#pragma once

#include <cstdint>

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

}  // namespace nalvik
