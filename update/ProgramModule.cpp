// The programming run: mark the update as started in the module, write the image block by
// block, read every block back and mend what differs, identify the module again, and only then
// commit by writing the information block, whose first byte clears the update marker. Every
// write counts as done only when the module answers "written"; the board of the run's first
// identification holds until its end.
#include <algorithm>
#include <string>

#include "link/ModuleLink.h"
#include "platform/LocalTime.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

namespace {

constexpr unsigned PauseBeforeAttempt(int attempt) {
    return attempt == 2 ? 70 : 150;
}

bool Written(const TAnswer& answer) {
    return answer[0] == WriteAcknowledged;
}

}  // namespace

TProgramResult TFirmwareUpdate::ProgramModule(const TRunOptions& options, std::stop_token stop) {
    if (Running) return {};  // a start from inside a run's event handling
    View.ClearLog();
    TProgramResult result;
    result.Outcome = RunProcedure(options, std::move(stop), [this] { return RunSteps(); });
    result.Marked = Marked;
    result.VersionBefore = VersionBefore;
    result.VersionAfter = VersionAfter;
    result.BlocksMended = static_cast<int>(Mended.size());
    return result;
}

bool TFirmwareUpdate::RunSteps() {
    if (!OpenOnModule()) return false;
    if (!MarkUpdateStarted()) return false;
    for (const TControl& control : OpeningControls) Send(control.Dst, control.Cmd, control.Value);
    if (StopRequested()) return Ends(TRunOutcome::Stopped);

    View.AddLogLine(Stamped(texts::ProgrammingStarted()));
    View.RefreshLog();
    View.SetModeQueryEnabled(false);
    // The board's image is known now: the bar follows the requests each block takes.
    Progress.Measure(
        [this](std::uint32_t a) { return Skips(a); },
        [this](std::uint32_t a, std::uint32_t previous) { return SameImage(a, previous); });
    if (!WritePass()) return false;
    View.AddLogLine(texts::Verifying());
    if (!VerifyPass()) return false;
    View.AddLogLine(texts::WriteFinished());
    View.RefreshLog();
    // The commit goes to the unit whose blocks were read. A question on the way may have let
    // another unit of the same board onto the bus: that one is marked and read again.
    for (;;) {
        const int asked = Questions;
        if (!IdentifySameBoard()) return false;
        if (Questions == asked) break;
        if (!MarkUpdateStarted() || !VerifyPass()) return false;
    }
    if (!Commit()) return false;

    View.AddLogLine(Stamped(texts::ProgrammingDone()));
    View.RefreshLog();
    FinishUpdate();
    View.Beep(2000, 100);
    Pause(10);
    View.Beep(2500, 100);
    Pause(10);
    View.Beep(3000, 100);
    View.SetModeQueryEnabled(true);
    return true;
}

bool TFirmwareUpdate::IdentifySameBoard() {
    if (IdentifyModule()) return true;
    if (LastOutcome == TRunOutcome::Failed) RunFailed();
    return false;
}

bool TFirmwareUpdate::MarkUpdateStarted() {
    // No block may be written before the marker reads "update begun": a run cut off later must
    // leave it so. The write's answer alone proves nothing (the flash may not have taken it, or
    // the answer was an earlier write's copy), so the marker is read back.
    for (int notStored = 0; notStored < NotWrittenAnswers;) {
        const auto answer = Request(CmdMemoryWrite, StartMarker, sizeof StartMarker, LongTimeoutMs);
        const TStored stored = !answer            ? TStored::Unanswered
                               : Written(*answer) ? InfoBlockReads(&MarkerBegun, 1)
                                                  : TStored::No;
        if (stored == TStored::Yes) return Marked = true;
        if (stored == TStored::No) {
            ++notStored;
            continue;
        }
        if (!AskConnection()) return Ends(TRunOutcome::Cancelled);
        // The unit that answers now may be another one: it must be of the run's board.
        if (!IdentifySameBoard()) return false;
    }
    return RunFailed();
}

TFirmwareUpdate::TUnitCheck TFirmwareUpdate::CheckMarkedUnit() {
    for (;;) {
        // The marker first: a unit of either board that reads as committed is marked before
        // anything else can end the run.
        TAnswer marker;
        if (ReadSettled(InfoBlockAddress, 1, marker) != TSettled::Read) return TUnitCheck::Unsure;
        if (marker[0] != MarkerBegun) return MarkFoundUnit(), TUnitCheck::Ended;
        // After a question the user may have connected yet another unit: its marker is read too.
        const int asked = Questions;
        if (!IdentifySameBoard()) return TUnitCheck::Ended;
        if (Questions == asked) return TUnitCheck::Marked;
    }
}

bool TFirmwareUpdate::MarkFoundUnit() {
    bool marked = false;
    for (int attempt = 0; attempt < NotWrittenAnswers && !marked; ++attempt) {
        const auto answer = Request(CmdMemoryWrite, StartMarker, sizeof StartMarker, LongTimeoutMs);
        marked = answer && Written(*answer) && InfoBlockReads(&MarkerBegun, 1) == TStored::Yes;
    }
    View.ShowError(marked ? texts::UnmarkedUnitMarked() : texts::UnmarkedUnitNotMarked());
    return RunFailed();
}

std::optional<TAnswer> TFirmwareUpdate::WriteBlock(std::uint32_t address, std::uint32_t timeoutMs) {
    std::uint8_t block[2 + BlockSize];
    block[0] = static_cast<std::uint8_t>(address & 0xFF);
    block[1] = static_cast<std::uint8_t>(address >> 8);
    for (std::uint32_t i = 0; i < BlockSize; ++i) block[2 + i] = ImageByte(address + i);
    return Request(CmdMemoryWrite, block, sizeof block, timeoutMs);
}

bool TFirmwareUpdate::RunFailed(TRunOutcome outcome) {
    View.AddLogLine(Stamped(texts::ProgrammingFailed()));
    View.RefreshLog();
    View.SetModeQueryEnabled(true);
    return Ends(outcome);
}

bool TFirmwareUpdate::WritePass() {
    std::uint32_t address = FirstAddress;
    ShowProgress(TPass::Write, address);
    int notWritten = 0;  // answers "not written" for the block at address
    // A silence or a doubtful answer since the unit on the bus was last shown to be the marked
    // one: another unit may have been switched in, and nothing more is written until it is so
    // shown again.
    bool doubt = false;
    auto confirmUnit = [&] {
        if (!doubt) return true;
        const TUnitCheck unit = CheckMarkedUnit();
        if (unit == TUnitCheck::Ended) return false;
        doubt = unit != TUnitCheck::Marked;
        return true;
    };
    while (address < EndAddress) {
        if (StopRequested()) return Ends(TRunOutcome::Stopped);
        if (SkipProtected(address, [this](std::uint32_t a) { ShowProgress(TPass::Write, a); }))
            continue;
        std::optional<TAnswer> answer;
        for (int attempt = 1;; ++attempt) {
            if (!confirmUnit()) return false;
            if (!doubt && (answer = WriteBlock(address, ShortTimeoutMs))) break;
            doubt = true;
            if (attempt >= WriteAttempts) return RunFailed(TRunOutcome::NoAnswer);
            Pause(PauseBeforeAttempt(attempt + 1));
        }
        if (answer->Resent || answer->Length != 1) doubt = true;
        // Not written: the same block again as the next step, with a fresh attempt count, as
        // long as the module keeps a bound on it.
        if (Written(*answer)) {
            address += BlockSize;
            notWritten = 0;
        } else if (++notWritten == NotWrittenAnswers) {
            return RunFailed();
        }
        ShowProgress(TPass::Write, address);
        View.ProcessEvents();
    }
    // The verify pass may rewrite blocks before its first check: the unit must be the marked one.
    for (int attempt = 1; doubt; ++attempt) {
        if (!confirmUnit()) return false;
        if (!doubt) break;
        if (attempt >= WriteAttempts) return RunFailed(TRunOutcome::NoAnswer);
        Pause(PauseBeforeAttempt(attempt + 1));
    }
    return true;
}

bool TFirmwareUpdate::BlockMatches(const TAnswer& answer, std::uint32_t address) const {
    for (std::uint32_t i = 0; i < BlockSize; ++i)
        if (answer[i] != ImageByte(address + i)) return false;
    return true;
}

bool TFirmwareUpdate::SameImage(std::uint32_t a, std::uint32_t b) const {
    for (std::uint32_t i = 0; i < BlockSize; ++i)
        if (ImageByte(a + i) != ImageByte(b + i)) return false;
    return true;
}

bool TFirmwareUpdate::SkipProtected(std::uint32_t& address, const ProgressFn& progress) {
    if (!Skips(address)) return false;
    address += ProtectedStep;
    progress(address);
    View.ProcessEvents();
    return true;
}

bool TFirmwareUpdate::ResumeAfterSilence() {
    if (!AskConnection()) {
        View.SetModeQueryEnabled(true);
        return Ends(TRunOutcome::Cancelled);
    }
    return IdentifySameBoard() && MarkUpdateStarted();
}

std::array<std::uint8_t, BlockSize> TFirmwareUpdate::CommittedInfoBlock() const {
    std::array<std::uint8_t, BlockSize> info{};  // the update marker cleared
    for (std::uint32_t i = 1; i < BlockSize; ++i) info[i] = ImageByte(InfoBlockAddress + i);
    return info;
}

bool TFirmwareUpdate::Commit() {
    std::uint8_t info[2 + BlockSize] = {0xC0, 0xFF};
    const auto committed = CommittedInfoBlock();
    std::copy(committed.begin(), committed.end(), info + 2);
    // The commit counts only when the information block then reads what was written: a "written"
    // may be a late copy of an earlier write's answer, or the flash may not have taken it.
    for (int notStored = 0; notStored < NotWrittenAnswers; ++notStored) {
        LetLineFallQuiet(CmdMemoryWrite);  // no earlier write's answer is still under way
        const auto answer = Request(CmdMemoryWrite, info, sizeof info, LongTimeoutMs);
        const TStored stored = !answer            ? TStored::Unanswered
                               : Written(*answer) ? InfoBlockReads(committed.data(), BlockSize)
                                                  : TStored::No;
        if (stored == TStored::Yes) {
            VersionAfter = TFirmwareVersion{committed[2], committed[3]};
            return true;
        }
        if (stored == TStored::Unanswered) {
            View.AskOkCancel(texts::CommitUnanswered());
            return Ends(TRunOutcome::NoAnswer);
        }
    }
    return RunFailed();
}

void TFirmwareUpdate::FinishUpdate() {
    if (!Link.Connect()) return;
    for (const TControl& control : ClosingControls) Send(control.Dst, control.Cmd, control.Value);
    Pause(200);
    Request(CmdQuery, ClosingQuery, sizeof ClosingQuery, ShortTimeoutMs);
    View.SetModeQueryEnabled(true);
}

void TFirmwareUpdate::ShowProgress(TPass pass, std::uint32_t address) {
    const int position = Progress.Position(pass, address);
    View.SetProgress(position, ProgressMaximum);
    View.SetPercentText(FormatPercent(position, ProgressMaximum, DecimalSeparator()));
}

std::string FormatPercent(int position, int maximum, const std::string& decimalSeparator) {
    // In whole tenths, rounded half up: no floating point and no printf on a path taken at every
    // block.
    const long long magnitude = position < 0 ? -static_cast<long long>(position) : position;
    const long long tenths = maximum > 0 ? (2000 * magnitude + maximum) / (2LL * maximum) : 0;
    std::string result = position < 0 && tenths > 0 ? "-" : "";
    result += std::to_string(tenths / 10);
    result += decimalSeparator;
    result += static_cast<char>('0' + tenths % 10);
    result += '%';
    return result;
}

}  // namespace nalvik
