// Where a programming run stands on the progress bar: each block weighs the requests it takes in
// each pass, so that the bar follows the run's time rather than its block count. The write pass
// writes a block once; the verify pass reads it once, or twice where its image equals that of the
// block read before it. Requests take about the same time on the line, whichever they are.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "update/ModuleCommands.h"

namespace nalvik {

enum class TPass { Write, Verify };

class TProgressScale {
public:
    // Every block weighs one request in each pass, until Measure.
    TProgressScale();
    // The weights of a run: skipped(address) for the blocks it steps over, readTwice(address,
    // previous) for those the verify pass reads twice (previous: the block read before it).
    void Measure(
        const std::function<bool(std::uint32_t address)>& skipped,
        const std::function<bool(std::uint32_t address, std::uint32_t previous)>& readTwice);
    // The position for a pass at an address from FirstAddress to EndAddress, out of
    // module::ProgressMaximum.
    int Position(TPass pass, std::uint32_t address) const;

private:
    // Requests of each pass before each block (one entry per block, and one for the end).
    std::vector<std::uint32_t> WritesBefore;
    std::vector<std::uint32_t> ReadsBefore;
};

}  // namespace nalvik
