// The bus's node numbers that this program sends to or judges messages by.
#pragma once

#include <cstdint>

namespace nalvik {

constexpr std::uint8_t AllNodes = 0;  // a broadcast's destination
constexpr std::uint8_t PcNode = 1;    // this program, through the adapter
constexpr std::uint8_t MainModuleNode = 2;
constexpr std::uint8_t OutputExpanderNode = 14;
constexpr std::uint8_t CanModuleNode = 24;
constexpr std::uint8_t TagTransceiverNode = 25;

}  // namespace nalvik
