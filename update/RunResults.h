// What an update procedure hands back to the front end that ran it. A procedure started while
// another runs does nothing and returns its outcome as None.
#pragma once

#include <cstdint>
#include <vector>

#include "update/IntelHex.h"
#include "update/RunOutcome.h"

namespace nalvik {

struct TProgramResult {
    TRunOutcome Outcome = TRunOutcome::None;
    // The module was seen reading "update begun" in this run: unless the run completed, it
    // waits for a new run. False: no block was written, its firmware is as it was.
    bool Marked = false;
};

struct TVerifyResult {
    TRunOutcome Outcome = TRunOutcome::None;
    int Board = 0;  // the identified board, whose image the module was compared with; 0: none
    // The blocks that differ, merged into ranges, in address order; complete only when the
    // outcome is Completed.
    std::vector<TAddressRange> Differences;
};

struct TReadResult {
    TRunOutcome Outcome = TRunOutcome::None;
    int Board = 0;  // the identified board; 0: none
    // The bytes from the first address to the last; empty unless the outcome is Completed.
    std::vector<std::uint8_t> Bytes;
};

}  // namespace nalvik
