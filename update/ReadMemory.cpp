// The module's memory read out, for a record of its configuration before factory outputs
// overwrite it, or of its firmware for a later comparison. The module is identified first, as a
// run identifies it; every read follows the verify pass's rules; nothing is written.
#include <algorithm>

#include "platform/LocalTime.h"
#include "update/FirmwareUpdate.h"

namespace nalvik {

TReadResult TFirmwareUpdate::ReadMemory(std::uint32_t first, std::uint32_t last,
                                        std::stop_token stop) {
    if (Running) return {};
    TReadResult result;
    result.Outcome = RunProcedure({}, std::move(stop), [&] {
        const bool read = ReadModule(first, last);
        result.Board = HeldBoard;
        return read;
    });
    result.VersionBefore = VersionBefore;
    // No part of a read that did not come through.
    if (result.Outcome == TRunOutcome::Completed) result.Bytes = std::move(MemoryBytes);
    MemoryBytes.clear();
    return result;
}

bool TFirmwareUpdate::ReadModule(std::uint32_t first, std::uint32_t last) {
    if (!OpenOnModule()) return false;
    const int maximum = static_cast<int>(last - first + 1);
    MemoryBytes.assign(static_cast<std::size_t>(maximum), 0);

    TReadBack walk;
    walk.First = first;
    walk.End = last + 1;
    walk.Progress = [&](std::uint32_t address) {
        const int position = static_cast<int>(address - first);
        View.SetProgress(position, maximum);
        View.SetPercentText(FormatPercent(position, maximum, DecimalSeparator()));
    };
    walk.Fail = [this] { return Ends(TRunOutcome::Failed); };
    walk.OnSilence = [this] { return AskAndIdentify(); };
    // Nothing tells what a block should hold: a copy of any earlier answer standing in for a
    // lost one would go unnoticed, so every block is read twice.
    walk.ReadTwice = [](std::uint32_t, std::optional<std::uint32_t>) { return true; };
    walk.OnBlock = [&](std::uint32_t address, const TAnswer& answer) {
        const std::uint32_t count = std::min<std::uint32_t>(8, last + 1 - address);
        std::copy_n(answer.Data.begin(), count, MemoryBytes.begin() + (address - first));
        return TReadStep::Next;
    };
    return ReadBack(walk);
}

}  // namespace nalvik
