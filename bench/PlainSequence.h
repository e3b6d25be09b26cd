// The plain sequence of a programming run's passes: one block write and one block read for every
// block the run writes, and the commit, each one request answered at once. What it costs the
// 115200-baud line, and what it costs at best through the USB model: the benchmark sets a whole
// run against these figures.
#pragma once

#include <cstdint>

#include "sim/SimUsbLink.h"

namespace nalvik::bench {

struct TPlainSequence {
    std::uint64_t Transactions = 0;
    // The bytes of every request, its acknowledgement and its answer on the line.
    double LineS = 0;
    // Each transaction through the USB model with nothing but the model's own waits: its request
    // leaves in the frame after the answer before it reached the PC (the PC writes just after
    // that frame began), and its answer reaches the PC at the first frame after its last byte
    // came off the line.
    double UsbS = 0;
};

TPlainSequence PlainSequence(int board, bool factoryOutputs, const sim::TUsbTiming& usb);

}  // namespace nalvik::bench
