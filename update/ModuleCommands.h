// The main module's commands and the values of the update procedure.
#pragma once

#include <cstdint>

#include "messages/BusNodes.h"

namespace nalvik::module {

constexpr std::uint8_t CmdQuery = 122;
constexpr std::uint8_t CmdVersion = 48;
constexpr std::uint8_t CmdMemoryRead = 90;
constexpr std::uint8_t CmdMemoryWrite = 83;
constexpr std::uint8_t CmdControl = 29;  // to all nodes
constexpr std::uint8_t CmdControl119 = 119;
constexpr std::uint8_t CmdControl0 = 0;

constexpr std::uint8_t QueryIdentify = 29;
constexpr std::uint8_t QueryBoardCheck = 33;
constexpr std::uint8_t VersionItem = 29;

constexpr std::uint8_t BoardV14 = 0x14;
constexpr std::uint8_t BoardV17 = 0x17;
constexpr std::uint8_t SupportedMajor = 5;
constexpr std::uint8_t MinorFrom = 0x23;
constexpr std::uint8_t MinorTo = 0x30;

constexpr std::uint32_t ShortTimeoutMs = 100;
constexpr std::uint32_t LongTimeoutMs = 200;

constexpr std::uint32_t FirstAddress = 0x1100;
constexpr std::uint32_t EndAddress = 0xFF80;  // exclusive
constexpr std::uint32_t BlockSize = 8;
constexpr std::uint32_t ProtectedStep = 64;
constexpr std::uint32_t InfoBlockAddress = 0xFFC0;
constexpr std::uint8_t WriteAcknowledged = 8;  // a memory write's answer: written
constexpr std::uint8_t WriteNotDone = 7;       // a memory write's answer: not written
constexpr int WriteAttempts = 5;
constexpr int ProgressMaximum = 2 * (EndAddress - FirstAddress);  // 122,112

}  // namespace nalvik::module
