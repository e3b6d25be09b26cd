// The module checked against the image of its board without writing anything: identified as a
// programming run identifies it, then every block that a run would write and the information
// block read back under the verify pass's rules, and each block that differs noted. A block
// noted from an answer that a later check puts in doubt is read again, and only what that read
// shows counts.
#include <algorithm>

#include "link/ModuleLink.h"
#include "platform/LocalTime.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"

namespace nalvik {

using namespace module;

TVerifyResult TFirmwareUpdate::VerifyModule(const TRunOptions& options, std::stop_token stop) {
    if (Running) return {};
    Differing.clear();
    TVerifyResult result;
    result.Outcome = RunProcedure(options, std::move(stop), [&] {
        const bool checked = CheckModule();
        result.Board = HeldBoard;
        return checked;
    });
    result.Differences = DifferingRanges();
    result.VersionBefore = VersionBefore;
    Differing.clear();
    return result;
}

TFirmwareUpdate::TReadStep TFirmwareUpdate::AskAndIdentify() {
    if (!AskConnection()) return Ends(TRunOutcome::Cancelled), TReadStep::End;
    // Another unit of the same board may answer now: nothing read from the first one counts.
    return IdentifyModule() ? TReadStep::FromStart : TReadStep::End;
}

bool TFirmwareUpdate::CheckModule() {
    if (!OpenOnModule()) return false;

    // One bar over the passes' blocks and the information block after them.
    constexpr int span = static_cast<int>(EndAddress - FirstAddress);
    constexpr int maximum = span + static_cast<int>(BlockSize);
    const auto show = [this](int position) {
        View.SetProgress(position, maximum);
        View.SetPercentText(FormatPercent(position, maximum, DecimalSeparator()));
    };
    TReadBack walk;
    walk.First = FirstAddress;
    walk.End = EndAddress;
    walk.SkipsProtected = true;
    walk.Progress = [&](std::uint32_t address) { show(static_cast<int>(address - FirstAddress)); };
    walk.Fail = [this] { return Ends(TRunOutcome::Failed); };
    walk.OnRestart = [this](std::uint32_t start) {
        Differing.erase(Differing.lower_bound(start), Differing.end());
    };
    walk.OnSilence = [this] { return AskAndIdentify(); };
    walk.ReadTwice = [this](std::uint32_t a, std::optional<std::uint32_t> before) {
        return before && SameImage(a, *before);
    };
    walk.OnBlock = [this](std::uint32_t address, const TAnswer& answer) {
        if (!BlockMatches(answer, address)) Differing[address] = address + BlockSize - 1;
        return TReadStep::Next;
    };

    TReadBack info = walk;
    info.First = InfoBlockAddress;
    info.End = InfoBlockAddress + BlockSize;
    info.SkipsProtected = false;
    info.Progress = [&](std::uint32_t address) {
        show(span + static_cast<int>(address - InfoBlockAddress));
    };
    info.OnBlock = [this](std::uint32_t address, const TAnswer& answer) {
        const auto committed = CommittedInfoBlock();
        if (!std::equal(committed.begin(), committed.end(), answer.Data.begin()))
            Differing[address] = address + BlockSize - 1;
        return TReadStep::Next;
    };
    // A question may have let another unit of the same board onto the bus: the walk it came in
    // starts again from its first block, and one in the information block's walk sends both back
    // to the start, so that what is reported comes from one unit.
    for (;;) {
        Differing.clear();
        if (!ReadBack(walk)) return false;
        const int asked = Questions;
        if (!ReadBack(info)) return false;
        if (Questions == asked) return true;
    }
}

std::vector<TAddressRange> TFirmwareUpdate::DifferingRanges() const {
    std::vector<TAddressRange> ranges;
    for (const auto& [first, last] : Differing) {
        if (!ranges.empty() && ranges.back().Last + 1 == first)
            ranges.back().Last = last;
        else
            ranges.push_back({first, last});
    }
    return ranges;
}

}  // namespace nalvik
