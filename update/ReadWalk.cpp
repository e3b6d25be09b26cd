/*
 * Reads a range of module memory block by block and succeeds only after marker checks have
 * confirmed what was read. Each turn of Run makes a check, skips a protected step or reads a
 * block, whose answer goes to the caller's OnBlock. Doubt sends the walk back to Checked, the
 * address up to which blocks are confirmed, and a walk that rewrote a block is repeated whole.
 * Counters bound the retries.
 */
#include "update/ReadWalk.h"

#include <algorithm>
#include <chrono>

#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

namespace {

constexpr auto AnswerWindow = std::chrono::milliseconds(TFirmwareUpdate::AnswerWindowMs);

}  // namespace

TReadWalk::TReadWalk(TFirmwareUpdate& update, const TReadBack& walk)
    : Update(update),
      Walk(walk),
      Address(walk.First),
      Checked(walk.First),
      Budget(TFirmwareUpdate::RequestsPerBlock * ((walk.End - walk.First) / BlockSize + 16)),
      Furthest(walk.First) {}

bool TReadWalk::Run() {
    Update.ReadStrays = Update.StrayAnswers(CmdMemoryRead);
    From(Walk.First);
    while (!Result) {
        if (Update.StopRequested()) return Update.Ends(TRunOutcome::Stopped);
        // Checks and skipped steps use up the budget too, so a walk that is sent back again and
        // again still ends.
        if (++Requests > Budget) {
            BusTooBusy();
        } else if (CheckDue()) {
            Check();
        } else if (!(Walk.SkipsProtected && Update.SkipProtected(Address, Walk.Progress))) {
            ReadBlock();
        }
    }
    return *Result;
}

bool TReadWalk::CheckDue() const {
    return CheckFirst || Blocks == TFirmwareUpdate::BlocksBetweenChecks || Address >= Walk.End;
}

void TReadWalk::Check() {
    const bool atEnd = Address >= Walk.End;
    if (atEnd) WaitOutLastWindows();
    const auto began = Update.Now();
    switch (Update.CheckMarker()) {
        case TFirmwareUpdate::TMarkerCheck::NotMarked:
            // Without a MarkerLost handler the marker's value does not matter, and the check
            // counts as confirmed.
            if (Walk.MarkerLost) return Ends(Walk.MarkerLost());
            break;
        case TFirmwareUpdate::TMarkerCheck::Doubtful:
            return ReadAgainSinceConfirmed();
        case TFirmwareUpdate::TMarkerCheck::Unanswered:
            return Follow(Walk.OnSilence());
        case TFirmwareUpdate::TMarkerCheck::Confirmed:
            break;
    }
    Confirm(began);
    if (!atEnd || !AllConfirmed()) return;
    if (!Wrote) return Ends(true);
    // A walk that rewrote blocks cannot succeed itself: only a later one that reads the whole
    // range without rewriting does.
    if (++WritingWalks == TFirmwareUpdate::WritingWalks) return BusTooBusy();
    WholeWalk();
}

void TReadWalk::WaitOutLastWindows() {
    // Blocks still open at the end need two more checks: one to close them and another, a window
    // later, to confirm them.
    Update.WaitUntil(std::max(Open.empty() ? Clock::time_point{} : Open.back().Ended,
                              Pending ? Pending->Ended : Clock::time_point{}) +
                     AnswerWindow);
}

// A block is confirmed by a check begun a full window after it was read, followed by another begun
// a full window after that check ended. With a 100 ms window, block A read at 0, B at 150 and a
// check from 200 to 220, A is closed and B stays open, so the check can confirm only below B. A
// next check begun at 320 or later moves Checked to B.
void TReadWalk::Confirm(Clock::time_point began) {
    if (Pending && Pending->Ended + AnswerWindow <= began) Checked = Pending->ConfirmsBelow;
    while (!Open.empty() && Open.front().Ended + AnswerWindow <= began) Open.pop_front();
    Pending = TPendingCheck{Open.empty() ? Address : Open.front().Address, Update.Now()};
    Blocks = 0;
    CheckFirst = false;
}

void TReadWalk::ReadBlock() {
    // The last block may be short: with 3 bytes left, only 3 are requested and compared.
    const auto length = static_cast<std::uint8_t>(std::min(BlockSize, Walk.End - Address));
    const std::uint8_t read[] = {length, static_cast<std::uint8_t>(Address & 0xFF),
                                 static_cast<std::uint8_t>(Address >> 8)};
    const auto answer = Update.Request(CmdMemoryRead, read, sizeof read, ShortTimeoutMs);
    if (!answer) return Follow(Walk.OnSilence());
    TReadCheck check = Update.CheckRead(*answer, length);
    if (check == TReadCheck::Clean && Walk.ReadTwice && Walk.ReadTwice(Address, LastRead)) {
        // A copy of the last answer taking the place of a lost one would look right here.
        const auto again = Update.Request(CmdMemoryRead, read, sizeof read, ShortTimeoutMs);
        // Run counted one request for this turn; the second read is added here.
        ++Requests;
        if (!again) return Follow(Walk.OnSilence());
        check = Update.CheckRead(*again, length);
        if (check == TReadCheck::Clean &&
            !std::equal(answer->Data.begin(), answer->Data.begin() + length, again->Data.begin()))
            check = TReadCheck::Stray;
    }
    if (check == TReadCheck::Stray) return ReadAgainSinceConfirmed();
    if (check == TReadCheck::Doubtful) return Doubtful();
    Doubts = 0;
    const TReadStep step = Walk.OnBlock(Address, *answer);
    if (step != TReadStep::Next) return Follow(step);
    Accept(length);
}

void TReadWalk::Doubtful() {
    // Read the block again once the first send's answer has come, unless something else came
    // meanwhile.
    if (Walk.OnDoubt) Walk.OnDoubt();
    if (Update.ReadsFallQuiet()) return ReadAgainSinceConfirmed();
    // The address has not moved, so the next turn reads the same block again; a clean read clears
    // the count.
    if (++Doubts > TFirmwareUpdate::DoubtfulReads) BusTooBusy();
}

void TReadWalk::Accept(std::uint32_t length) {
    Open.push_back({Address, Update.Now()});
    LastRead = Address;
    Address += length;
    // Only new ground clears Rereads. Clearing it on blocks read before would renew the allowance
    // after each step back.
    if (Address > Furthest) {
        Furthest = Address;
        Rereads = 0;
    }
    ++Blocks;
    Walk.Progress(Address);
    Update.View.ProcessEvents();
}

// Drops all open blocks and the pending check, as they belong to reads now discarded, and has the
// marker checked before the next read. Rereads, Furthest and Requests stay, so that their limits
// hold across restarts.
void TReadWalk::From(std::uint32_t start) {
    Address = start;
    Checked = start;
    Open.clear();
    Pending.reset();
    LastRead.reset();
    Blocks = 0;
    Doubts = 0;
    CheckFirst = true;
    if (Walk.OnRestart) Walk.OnRestart(start);
    Walk.Progress(Address);
}

// WritingWalks is left alone here, or the limit on repeated writing walks would never be reached;
// only FromStart clears it.
void TReadWalk::WholeWalk() {
    From(Walk.First);
    Requests = 0;
    Rereads = 0;
    Furthest = Walk.First;
    Wrote = false;
}

void TReadWalk::Follow(TReadStep step) {
    switch (step) {
        // Address stays where it is, so the block is simply read again.
        case TReadStep::Next:
            break;
        case TReadStep::Doubted:
            ReadAgainSinceConfirmed();
            break;
        case TReadStep::Rewritten:
            Wrote = true;
            break;
        case TReadStep::FromStart:
            WholeWalk();
            WritingWalks = 0;
            break;
        case TReadStep::End:
            Ends(false);
            break;
    }
}

// Goes back to Checked rather than to the doubted block, because the blocks accepted since then
// are not confirmed either.
void TReadWalk::ReadAgainSinceConfirmed() {
    if (Walk.OnDoubt) Walk.OnDoubt();
    Update.ReadsFallQuiet();
    if (++Rereads > TFirmwareUpdate::DoubtfulReads) return BusTooBusy();
    From(Checked);
}

void TReadWalk::BusTooBusy() {
    Update.View.ShowError(texts::BusTooBusy());
    Ends(Walk.Fail());
}

}  // namespace nalvik
