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
#include <deque>
#include <optional>

#include "link/ModuleLink.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

namespace {

using Clock = TFirmwareUpdate::Clock;

constexpr auto AnswerWindow = std::chrono::milliseconds(TFirmwareUpdate::AnswerWindowMs);

}  // namespace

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
    struct TOpenRead {
        std::uint32_t Address;
        Clock::time_point Ended;
    };
    struct TPendingCheck {
        std::uint32_t ConfirmsBelow;  // the reads below it had closed their windows
        Clock::time_point Ended;
    };
    std::uint32_t address = walk.First;
    std::uint32_t checked = walk.First;    // every read below it is confirmed
    std::deque<TOpenRead> open;            // reads not yet confirmed, oldest first
    std::optional<TPendingCheck> pending;  // the last clean check, until its window closes
    std::uint32_t blocks = 0;              // blocks read since the last check
    bool checkDue = true;  // before the first read: nothing is rewritten into an unmarked unit
    int doubts = 0;        // doubtful reads of the block at address
    int rereads = 0;       // times the walk went back since it last got further than ever
    // This walk wrote into the module. A write erases a whole erase unit (row) and programs it
    // back, and a restart in the middle of that leaves the row erased, blocks confirmed before
    // included; the row's size is the module's own. So a walk that wrote is followed by another
    // whole walk, up to WritingWalks, and the walk ends only with one that wrote nothing: nothing
    // else in the walk can change the flash (a restart with no write under way erases nothing,
    // and a silence starts the walk again from its first block anyway).
    bool wrote = false;
    int writingWalks = 0;
    std::uint32_t furthest = walk.First;    // the furthest block it got to
    std::optional<std::uint32_t> lastRead;  // the block read last, if any since the restart
    // Every request of the walk counts against one bound over the whole walk; only a question,
    // after which the user decides, starts it afresh.
    const std::uint32_t budget = RequestsPerBlock * ((walk.End - walk.First) / BlockSize + 16);
    std::uint32_t requests = 0;

    auto from = [&](std::uint32_t start) {
        address = start;
        checked = start;
        open.clear();
        pending.reset();
        lastRead.reset();
        blocks = 0;
        doubts = 0;
        checkDue = true;
        if (walk.OnRestart) walk.OnRestart(start);
        walk.Progress(address);
    };
    auto busTooBusy = [&] {
        View.ShowError(texts::BusTooBusy);
        return walk.Fail();
    };
    // A doubtful answer: every read since the last confirmed block may have been displaced.
    auto readAgainSinceConfirmed = [&] {
        ReadsFallQuiet();
        if (++rereads > DoubtfulReads) return busTooBusy();
        from(checked);
        return true;
    };
    // What the walk's owner chose after a block or a silence; false when the walk ends.
    // A whole walk from the first block, with bounds of its own.
    auto wholeWalk = [&] {
        from(walk.First);
        requests = 0;
        rereads = 0;
        furthest = walk.First;
        wrote = false;
    };
    auto follow = [&](TReadStep step) {
        if (step == TReadStep::FromStart) {
            wholeWalk();
            writingWalks = 0;
        }
        if (step == TReadStep::Rewritten) wrote = true;
        return step != TReadStep::End;
    };

    ReadStrays = StrayAnswers(CmdMemoryRead);
    from(walk.First);
    for (;;) {
        if (StopRequested()) return Ends(TRunOutcome::Stopped);
        if (++requests > budget) return busTooBusy();
        const bool atEnd = address >= walk.End;
        if (checkDue || blocks == BlocksBetweenChecks || atEnd) {
            // At the end, the last reads' and the last check's own answers have had time to come.
            if (atEnd)
                WaitUntil(std::max(open.empty() ? Clock::time_point{} : open.back().Ended,
                                   pending ? pending->Ended : Clock::time_point{}) +
                          AnswerWindow);
            const auto began = Now();
            const TMarkerCheck marker = CheckMarker();
            if (marker == TMarkerCheck::NotMarked && walk.MarkerLost) return walk.MarkerLost();
            if (marker == TMarkerCheck::Doubtful) {
                if (!readAgainSinceConfirmed()) return false;
                continue;
            }
            if (marker == TMarkerCheck::Unanswered) {
                if (!follow(walk.OnSilence())) return false;
                continue;
            }
            if (pending && pending->Ended + AnswerWindow <= began) checked = pending->ConfirmsBelow;
            while (!open.empty() && open.front().Ended + AnswerWindow <= began) open.pop_front();
            pending = TPendingCheck{open.empty() ? address : open.front().Address, Now()};
            blocks = 0;
            checkDue = false;
            if (atEnd && checked >= walk.End) {
                if (!wrote) return true;
                if (++writingWalks == WritingWalks) return busTooBusy();
                wholeWalk();
            }
            continue;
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
        TReadCheck check = CheckRead(*answer, length);
        if (check == TReadCheck::Clean && walk.ReadTwice && walk.ReadTwice(address, lastRead)) {
            // A copy of the last answer taking the place of a lost one would look right here.
            const auto again = Request(CmdMemoryRead, read, sizeof read, ShortTimeoutMs);
            ++requests;
            if (!again) {
                if (!follow(walk.OnSilence())) return false;
                continue;
            }
            check = CheckRead(*again, length);
            if (check == TReadCheck::Clean &&
                !std::equal(answer->Data.begin(), answer->Data.begin() + length,
                            again->Data.begin()))
                check = TReadCheck::Stray;
        }
        if (check == TReadCheck::Stray) {
            if (!readAgainSinceConfirmed()) return false;
            continue;
        }
        if (check == TReadCheck::Doubtful) {
            // Sent twice: the first send's answer may still come. Read the block again once it
            // has, unless something else came meanwhile.
            if (ReadsFallQuiet()) {
                if (!readAgainSinceConfirmed()) return false;
            } else if (++doubts > DoubtfulReads) {
                return busTooBusy();
            }
            continue;
        }
        doubts = 0;

        const TReadStep step = walk.OnBlock(address, *answer);
        if (step != TReadStep::Next) {
            if (!follow(step)) return false;
            continue;
        }
        open.push_back({address, Now()});
        lastRead = address;
        address += length;
        if (address > furthest) {
            furthest = address;
            rereads = 0;
        }
        ++blocks;
        walk.Progress(address);
        View.ProcessEvents();
    }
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
        ++rewrites;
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
