// Reads that can be trusted, and the verify pass built on them: every block that the write pass
// wrote is read back and compared with the image, and a block that differs is written again and
// read once more. verify and read (VerifyModule.cpp, ReadMemory.cpp) walk the same reads.
//
// Answers carry no address: an answer that the module sent for an earlier read (late, or
// delivered twice) is taken by whichever read waits at the time, and the shift goes on from
// there. In firmware full of equal blocks (erased runs) such an answer can match the image of a
// block that was never read. So a read answer counts only when it surely answers its own read:
// it was sent once, it carries exactly the bytes asked for, and no read answer of the module's
// came that no read was waiting for. A doubtful read is made again after the line has fallen
// quiet; any other doubt sends the walk back to the last confirmed block.
//
// The checks read the update marker, a one-byte read that a shifted eight-byte answer cannot
// pass, and that also proves, in the verify pass, that the unit still reads "update begun"
// before anything is rewritten. A displaced read's own answer may come up to an answer window
// after it, and may be taken unnoticed by a later read on the far side of a check: so a check
// confirms only the reads whose window had closed when it began, and only once its own window
// has closed without doubt. A walk ends when its last read and its last check are so confirmed.
#include <algorithm>
#include <chrono>
#include <optional>

#include "link/ModuleLink.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ReadWalk.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

void TFirmwareUpdate::WaitUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Now());
    if (left.count() > 0) Wait(static_cast<unsigned>(left.count()));
}

std::uint32_t TFirmwareUpdate::StrayAnswers(std::uint8_t cmd) const {
    return Link.UnclaimedAnswers(MainModuleNode, cmd);
}

TFirmwareUpdate::TReadCheck TFirmwareUpdate::CheckRead(const TAnswer& answer,
                                                       std::uint8_t length) const {
    if (StrayAnswers(CmdMemoryRead) != ReadStrays) return TReadCheck::Stray;
    if (answer.Length != length) return TReadCheck::Stray;  // another read's answer was taken
    if (answer.Resent) return TReadCheck::Doubtful;
    return TReadCheck::Clean;
}

void TFirmwareUpdate::LetLineFallQuiet(std::uint8_t cmd) {
    // Until a whole answer time-out passes without an answer of this command that nobody asked
    // for, so that every answer still under way has come and been set aside; bounded.
    for (int round = 0; round < DoubtfulReads; ++round) {
        const std::uint32_t before = StrayAnswers(cmd);
        Wait(ShortTimeoutMs);
        if (StrayAnswers(cmd) == before) break;
    }
}

bool TFirmwareUpdate::ReadsFallQuiet() {
    LetLineFallQuiet(CmdMemoryRead);
    const std::uint32_t strays = StrayAnswers(CmdMemoryRead);
    const bool came = strays != ReadStrays;
    ReadStrays = strays;
    return came;
}

TFirmwareUpdate::TMarkerCheck TFirmwareUpdate::CheckMarker() {
    static constexpr std::uint8_t ReadMarker[] = {1, 0xC0, 0xFF};
    const auto answer = Request(CmdMemoryRead, ReadMarker, sizeof ReadMarker, ShortTimeoutMs);
    if (!answer) return TMarkerCheck::Unanswered;
    if (CheckRead(*answer, 1) != TReadCheck::Clean) return TMarkerCheck::Doubtful;
    return (*answer)[0] == MarkerBegun ? TMarkerCheck::Confirmed : TMarkerCheck::NotMarked;
}

bool TFirmwareUpdate::ReadBack(const TReadBack& walk) {
    return TReadWalk(*this, walk).Run();
}

TFirmwareUpdate::TSettled TFirmwareUpdate::ReadSettled(std::uint32_t address, std::uint8_t length,
                                                       TAnswer& answer) {
    const std::uint8_t read[] = {length, static_cast<std::uint8_t>(address & 0xFF),
                                 static_cast<std::uint8_t>(address >> 8)};
    for (int attempt = 0; attempt < DoubtfulReads; ++attempt) {
        ReadsFallQuiet();
        const auto got = Request(CmdMemoryRead, read, sizeof read, ShortTimeoutMs);
        if (!got) return TSettled::Unanswered;
        Wait(AnswerWindowMs);
        if (CheckRead(*got, length) == TReadCheck::Clean) {
            answer = *got;
            return TSettled::Read;
        }
    }
    return TSettled::Doubtful;
}

TFirmwareUpdate::TStored TFirmwareUpdate::InfoBlockReads(const std::uint8_t* expected,
                                                         std::uint8_t length) {
    TAnswer answer;
    switch (ReadSettled(InfoBlockAddress, length, answer)) {
        case TSettled::Unanswered:
            return TStored::Unanswered;
        case TSettled::Doubtful:
            return TStored::No;
        case TSettled::Read:
            break;
    }
    return std::equal(expected, expected + length, answer.Data.begin()) ? TStored::Yes
                                                                        : TStored::No;
}

bool TFirmwareUpdate::VerifyPass() {
    int rewrites = 0;  // of the block at address
    // No block is rewritten into a unit not shown, since the pass began or since the last doubtful
    // answer, to read "update begun" and be of the run's board: a plain check's answer may be a
    // late copy of an earlier one, and a unit switched in without a silence shows only as a doubt.
    // Only a pass that has a block to mend pays for it.
    bool unitShown = false;
    // Silence, the user's OK and an identification: the unit may be another one of the same
    // board, so nothing read before counts.
    auto resume = [this] { return ResumeAfterSilence() ? TReadStep::FromStart : TReadStep::End; };
    TReadBack walk;
    walk.First = FirstAddress;
    walk.End = EndAddress;
    walk.SkipsProtected = true;
    // A unit that no longer reads "update begun" may have had blocks of this run written into
    // it, before it was switched in or lost its marker: it is marked again, and the run fails.
    walk.MarkerLost = [this] { return MarkFoundUnit(); };
    walk.Progress = [this](std::uint32_t address) { ShowProgress(TPass::Verify, address); };
    walk.Fail = [this] { return RunFailed(); };
    walk.OnRestart = [&](std::uint32_t) { rewrites = 0; };
    walk.OnSilence = resume;
    walk.OnDoubt = [&] { unitShown = false; };
    walk.ReadTwice = [this](std::uint32_t a, std::optional<std::uint32_t> before) {
        return before && SameImage(a, *before);
    };
    walk.OnBlock = [&](std::uint32_t address, const TAnswer& answer) {
        if (BlockMatches(answer, address)) {
            rewrites = 0;
            return TReadStep::Next;
        }
        // Mend the block, then read and compare it again; a block that will not take the
        // image fails the run before anything is committed.
        if (rewrites == RewritesPerBlock) return RunFailed(), TReadStep::End;
        if (!unitShown) {
            switch (CheckMarkedUnit()) {
                case TUnitCheck::Ended:
                    return TReadStep::End;
                case TUnitCheck::Unsure:
                    return TReadStep::Doubted;
                case TUnitCheck::Marked:
                    unitShown = true;
                    break;
            }
        }
        ++rewrites;
        Mended.insert(address);
        const auto written = WriteBlock(address, ShortTimeoutMs);
        Pause(50);
        if (!written) return resume();
        if (written->Resent)
            LetLineFallQuiet(CmdMemoryWrite);  // its second answer must not confirm a later write
        return TReadStep::Rewritten;
    };
    return ReadBack(walk);
}

}  // namespace nalvik
