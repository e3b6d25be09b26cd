// The bus's node numbers and the two commands that every node speaks, whatever its kind.
#pragma once

#include <cstdint>

namespace nalvik {

constexpr std::uint8_t AllNodes = 0;  // a broadcast's destination
constexpr std::uint8_t PcNode = 1;    // this program, through the adapter
constexpr std::uint8_t MainModuleNode = 2;

constexpr std::uint8_t CmdAcknowledgeRequest = 1;  // a node asks to be acknowledged
constexpr std::uint8_t CmdStatusBroadcast = 7;     // a node's status, to all nodes

}  // namespace nalvik
