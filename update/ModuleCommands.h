// The values of the update procedure, and the order of the controls that open and close a run;
// the command numbers are in messages/BusCommands.h.
#pragma once

#include <cstdint>

#include "messages/BusCommands.h"

namespace nalvik::module {

// One control message of a run: no answer is asked for.
struct TControl {
    std::uint8_t Dst;
    std::uint8_t Cmd;
    std::uint8_t Value;
};
// Sent once the start marker is written, before the first block.
constexpr TControl OpeningControls[] = {
    {AllNodes, CmdBusControl, 17},
    {MainModuleNode, CmdModuleControl, 1},
};
// Sent after the commit; the closing query follows 200 ms later.
constexpr TControl ClosingControls[] = {
    {MainModuleNode, CmdModuleControl, 2},
    {AllNodes, CmdBusControl, 16},
    {MainModuleNode, CmdModuleRelease, 128},
};
// The closing query's data; its answer is not examined.
constexpr std::uint8_t ClosingQuery[] = {18, 61, 0, 64};

constexpr std::uint8_t QueryIdentify = 29;
constexpr std::uint8_t QueryBoardCheck = 33;
constexpr std::uint8_t VersionItem = 29;

constexpr std::uint32_t ShortTimeoutMs = 100;
constexpr std::uint32_t LongTimeoutMs = 200;

constexpr std::uint32_t FirstAddress = 0x1100;
constexpr std::uint32_t EndAddress = 0xFF80;  // exclusive
constexpr std::uint32_t BlockSize = 8;
constexpr std::uint32_t ProtectedStep = 64;
constexpr std::uint32_t InfoBlockAddress = 0xFFC0;
// The update marker, the first byte of the information block: 0xFF "update begun"; the commit
// clears it. The start marker's write: the marker's address, then 0xFF.
constexpr std::uint8_t MarkerBegun = 0xFF;
constexpr std::uint8_t StartMarker[] = {0xC0, 0xFF, MarkerBegun};
constexpr std::uint8_t WriteAcknowledged = 8;  // a memory write's answer: written
constexpr std::uint8_t WriteNotDone = 7;       // a memory write's answer: not written
constexpr int WriteAttempts = 5;
constexpr int ProgressMaximum = 2 * (EndAddress - FirstAddress);  // 122,112

}  // namespace nalvik::module
