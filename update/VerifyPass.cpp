// Reads that can be trusted, and the verify pass built on them: every block that the write pass
// wrote is read back and compared with the image, and a block that differs is written again and
// read once more. verify and read (VerifyModule.cpp, ReadMemory.cpp) walk the same reads.
//
// Answers carry no address: an answer that the module sent for an earlier read (late, or
// delivered twice) is taken by whichever read waits at the time, and the shift goes on from
// there. In firmware full of equal blocks (erased runs) such an answer can match the image of a
// block that was never read. So a read answer counts only when it surely answers its own read:
// it was sent once, it carries exactly the bytes asked for, and no read answer came that no read
// was waiting for. A doubtful read is made again after the line has fallen quiet; an answer
// nobody waited for puts every block since the last check in doubt, and they are read again.
// The checks read the update marker, a one-byte read that a shifted eight-byte answer cannot
// pass, and that also proves, in the verify pass, that the unit still reads "update begun"
// before anything is rewritten; a walk that writes nothing counts only that the answer is clean.
#include <algorithm>

#include "link/uAdapter.h"
#include "platform/Sleep.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

namespace {

constexpr std::uint8_t MarkerBegun = 0xFF;

}  // namespace

TFirmwareUpdate::TReadCheck TFirmwareUpdate::CheckRead(const TAnswer& answer,
                                                       std::uint8_t length) const {
    if (Adapter.UnclaimedAnswers(CmdMemoryRead) != ReadStrays) return TReadCheck::Stray;
    if (answer.Resent || answer.Length != length) return TReadCheck::Doubtful;
    return TReadCheck::Clean;
}

void TFirmwareUpdate::LetLineFallQuiet(std::uint8_t cmd) {
    // Until a whole answer time-out passes without an answer of this command that nobody asked
    // for, so that every answer still under way has come and been set aside; bounded.
    for (int round = 0; round < DoubtfulReads; ++round) {
        const std::uint32_t before = Adapter.UnclaimedAnswers(cmd);
        SleepMs(ShortTimeoutMs);
        if (Adapter.UnclaimedAnswers(cmd) == before) break;
    }
    ReadStrays = Adapter.UnclaimedAnswers(CmdMemoryRead);
}

TFirmwareUpdate::TMarkerCheck TFirmwareUpdate::CheckMarker() {
    static constexpr std::uint8_t ReadMarker[] = {1, 0xC0, 0xFF};
    const auto answer = Request(CmdMemoryRead, ReadMarker, sizeof ReadMarker, ShortTimeoutMs);
    if (!answer) return TMarkerCheck::Unanswered;
    if (CheckRead(*answer, 1) != TReadCheck::Clean) return TMarkerCheck::Doubtful;
    return (*answer)[0] == MarkerBegun ? TMarkerCheck::Confirmed : TMarkerCheck::NotMarked;
}

bool TFirmwareUpdate::ReadBack(const TReadBack& walk) {
    std::uint32_t address = walk.First;
    std::uint32_t checked = walk.First;  // every block below it was read cleanly
    std::uint32_t blocks = 0;            // blocks read since the last check
    bool checkDue = true;  // before the first read: nothing is rewritten into an unmarked unit
    int doubts = 0;        // doubtful reads of the block at address
    int rereads = 0;       // times the blocks since the last check were read again

    auto from = [&](std::uint32_t start) {
        address = start;
        checked = start;
        blocks = 0;
        doubts = 0;
        checkDue = true;
        if (walk.OnRestart) walk.OnRestart(start);
        walk.Progress(address);
    };
    // An answer nobody waited for: the reads since the last check may have taken it.
    auto readAgainSinceCheck = [&] {
        LetLineFallQuiet(CmdMemoryRead);
        if (++rereads > DoubtfulReads) return walk.Fail();
        from(checked);
        return true;
    };
    // What the walk's owner chose after a block or a silence; false when the walk ends.
    auto follow = [&](TReadStep step) {
        if (step == TReadStep::FromStart) from(walk.First);
        return step != TReadStep::End;
    };

    ReadStrays = Adapter.UnclaimedAnswers(CmdMemoryRead);
    from(walk.First);
    for (;;) {
        if (View.StopRequested) return Ends(TRunOutcome::Stopped);
        if (checkDue || blocks == BlocksBetweenChecks || address >= walk.End) {
            const TMarkerCheck marker = CheckMarker();
            if (marker == TMarkerCheck::NotMarked && walk.CheckpointMarked) {
                View.ShowError(texts::MarkerLost);
                return walk.Fail();
            }
            if (marker == TMarkerCheck::Doubtful) {
                if (!readAgainSinceCheck()) return false;
                continue;
            }
            if (marker == TMarkerCheck::Unanswered) {
                if (!follow(walk.OnSilence())) return false;
                continue;
            }
            checked = address;
            blocks = 0;
            rereads = 0;
            checkDue = false;
            if (address >= walk.End) return true;
        }
        if (walk.SkipsProtected && SkipProtected(address, walk.Progress)) continue;

        const auto length = static_cast<std::uint8_t>(std::min(BlockSize, walk.End - address));
        const std::uint8_t read[] = {length, static_cast<std::uint8_t>(address & 0xFF),
                                     static_cast<std::uint8_t>(address >> 8)};
        const auto answer = Request(CmdMemoryRead, read, sizeof read, ShortTimeoutMs);
        if (!answer) {
            if (!follow(walk.OnSilence())) return false;
            continue;
        }
        const TReadCheck check = CheckRead(*answer, length);
        if (check == TReadCheck::Stray) {
            if (!readAgainSinceCheck()) return false;
            continue;
        }
        if (check == TReadCheck::Doubtful) {
            LetLineFallQuiet(CmdMemoryRead);
            if (++doubts > DoubtfulReads) return walk.Fail();
            continue;
        }
        doubts = 0;

        const TReadStep step = walk.OnBlock(address, *answer);
        if (step != TReadStep::Next) {
            if (!follow(step)) return false;
            continue;
        }
        address += length;
        ++blocks;
        walk.Progress(address);
        View.ProcessEvents();
    }
}

bool TFirmwareUpdate::VerifyPass() {
    int rewrites = 0;  // of the block at address
    // Silence, the user's OK and an identification: the unit may be another one of the same
    // board, so nothing read before counts.
    auto resume = [this] { return ResumeAfterSilence() ? TReadStep::FromStart : TReadStep::End; };
    TReadBack walk;
    walk.First = FirstAddress;
    walk.End = EndAddress;
    walk.SkipsProtected = true;
    walk.CheckpointMarked = true;
    walk.Progress = [this](std::uint32_t address) { ShowProgress(TPass::Verify, address); };
    walk.Fail = [this] { return RunFailed(); };
    walk.OnRestart = [&](std::uint32_t) { rewrites = 0; };
    walk.OnSilence = resume;
    walk.OnBlock = [&](std::uint32_t address, const TAnswer& answer) {
        if (BlockMatches(answer, address)) {
            rewrites = 0;
            return TReadStep::Next;
        }
        // Mend the block, then read and compare it again; a block that will not take the
        // image fails the run before anything is committed.
        if (rewrites == RewritesPerBlock) return RunFailed(), TReadStep::End;
        ++rewrites;
        const auto written = WriteBlock(address, ShortTimeoutMs);
        Pause(50);
        if (!written) return resume();
        if (written->Resent)
            LetLineFallQuiet(CmdMemoryWrite);  // its second answer must not confirm a later write
        return TReadStep::Again;
    };
    return ReadBack(walk);
}

}  // namespace nalvik
