/*
 * Turns a pass and an address into a bar position through running sums of requests, one table per
 * pass. Measure rebuilds both tables and Position only looks them up, so the bar keeps the old
 * weights until Measure runs again.
 */
#include "update/ProgressScale.h"

#include <algorithm>
#include <optional>

namespace nalvik {

using namespace module;

namespace {

constexpr std::uint32_t Blocks = (EndAddress - FirstAddress) / BlockSize;

}  // namespace

TProgressScale::TProgressScale() {
    Measure([](std::uint32_t) { return false; },
            [](std::uint32_t, std::uint32_t) { return false; });
}

void TProgressScale::Measure(const std::function<bool(std::uint32_t)>& skipped,
                             const std::function<bool(std::uint32_t, std::uint32_t)>& readTwice) {
    WritesBefore.assign(Blocks + 1, 0);
    ReadsBefore.assign(Blocks + 1, 0);
    // Skipped blocks leave this unchanged, and the first block read has no predecessor, so it
    // weighs one read.
    std::optional<std::uint32_t> previous;
    for (std::uint32_t i = 0; i < Blocks; ++i) {
        const std::uint32_t address = FirstAddress + i * BlockSize;
        std::uint32_t writes = 0, reads = 0;
        if (!skipped(address)) {
            writes = 1;
            reads = previous && readTwice(address, *previous) ? 2 : 1;
            previous = address;
        }
        WritesBefore[i + 1] = WritesBefore[i] + writes;
        ReadsBefore[i + 1] = ReadsBefore[i] + reads;
    }
}

int TProgressScale::Position(TPass pass, std::uint32_t address) const {
    const std::uint32_t block =
        (std::clamp(address, FirstAddress, EndAddress) - FirstAddress) / BlockSize;
    // Reads count on from the end of all writes: with 4 writes and 6 reads, two reads into the
    // verify pass is 6 of 10.
    const std::uint64_t done =
        pass == TPass::Write ? WritesBefore[block] : WritesBefore[Blocks] + ReadsBefore[block];
    const std::uint64_t all = WritesBefore[Blocks] + ReadsBefore[Blocks];
    return all == 0 ? 0 : static_cast<int>(done * ProgressMaximum / all);
}

}  // namespace nalvik
