// What an update procedure hands back to the front end that ran it. A procedure started while
// another runs does nothing and returns its outcome as None.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "update/IntelHex.h"
#include "update/RunOutcome.h"

namespace nalvik {

// A firmware version as the module gives it: its major and minor bytes ("05.30" in hex).
struct TFirmwareVersion {
    std::uint8_t Major = 0;
    std::uint8_t Minor = 0;
    bool operator==(const TFirmwareVersion&) const = default;
};

struct TProgramResult {
    TRunOutcome Outcome = TRunOutcome::None;
    // The module was seen reading "update begun" in this run: unless the run completed, it
    // waits for a new run. False: no block was written, its firmware is as it was.
    bool Marked = false;
    // What the run's first identification reported; nothing when none answered as a run needs.
    std::optional<TFirmwareVersion> VersionBefore;
    // The version in the information block that the commit wrote and read back: the module
    // reports it once it restarts into the new firmware. Nothing unless the commit was confirmed.
    std::optional<TFirmwareVersion> VersionAfter;
    // Blocks written again because their read-back differed from the image, each counted once.
    int BlocksMended = 0;
};

struct TVerifyResult {
    TRunOutcome Outcome = TRunOutcome::None;
    int Board = 0;  // the identified board, whose image the module was compared with; 0: none
    // The blocks that differ, merged into ranges, in address order; complete only when the
    // outcome is Completed.
    std::vector<TAddressRange> Differences;
    std::optional<TFirmwareVersion> VersionBefore;  // from the identification
};

struct TReadResult {
    TRunOutcome Outcome = TRunOutcome::None;
    int Board = 0;  // the identified board; 0: none
    // The bytes from the first address to the last; empty unless the outcome is Completed.
    std::vector<std::uint8_t> Bytes;
    std::optional<TFirmwareVersion> VersionBefore;  // from the identification
};

}  // namespace nalvik
