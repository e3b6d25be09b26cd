// The settings that the adapter's FTDI chip gets when a backend that drives the chip (the D2XX
// library, libftdi) opens it. Kernel serial devices, COM ports and the simulator have no such
// knobs.
#pragma once

#include <cstdint>

#include "link/FrameCodec.h"

namespace nalvik::chip {

// The chip holds back a short answer until its latency timer runs out, unless the event
// character ends it: the frame's end mark hands each frame over at once.
inline constexpr std::uint8_t LatencyMs = 5;
inline constexpr std::uint8_t EventChar = EndMark;
inline constexpr std::uint32_t InTransferSize = 640;
inline constexpr std::uint32_t OutTransferSize = 64;
// The D2XX library's read waits for the whole count asked for up to this; the link asks only
// for what waits, so this bounds a read that the count's check and the read race over.
inline constexpr std::uint32_t ReadTimeoutMs = 1;

}  // namespace nalvik::chip
