// One walk of reads whose answers surely belong to them (ReadBack): blocks read in order, each
// answer checked, doubtful ones read again, every run of blocks confirmed by a check of the
// update marker, and the walk over only when its last read and its last check are confirmed.
// Each step and each layer of trust is a function of its own, so that each decision reads alone.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "update/FirmwareUpdate.h"

namespace nalvik {

class TReadWalk {
public:
    using Clock = TFirmwareUpdate::Clock;
    using TReadBack = TFirmwareUpdate::TReadBack;
    using TReadStep = TFirmwareUpdate::TReadStep;
    using TReadCheck = TFirmwareUpdate::TReadCheck;

    TReadWalk(TFirmwareUpdate& update, const TReadBack& walk);
    // True when every block from First to End was read and confirmed, with nothing written
    // meanwhile; false when the walk ended otherwise (the outcome recorded).
    bool Run();

private:
    // A read answered and accepted, not yet confirmed by a check.
    struct TOpenRead {
        std::uint32_t Address;
        Clock::time_point Ended;
    };
    // The last clean check, until its own answer window has closed.
    struct TPendingCheck {
        std::uint32_t ConfirmsBelow;  // the reads below it had closed their windows
        Clock::time_point Ended;
    };

    // The steps.
    bool CheckDue() const;
    void Check();
    void ReadBlock();
    // After a clean check: the reads and the check whose windows had closed when it began are
    // confirmed, and it waits for its own window.
    void Confirm(Clock::time_point began);
    // At the end, the last reads' and the last check's own answers have had time to come.
    void WaitOutLastWindows();
    // Every block is confirmed: the last read and the last check alike.
    bool AllConfirmed() const { return Checked >= Walk.End; }
    // A block whose answer was taken: open until a check confirms it.
    void Accept(std::uint32_t length);
    // The answer to a block's read, checked; read twice where a copy could stand in for it.
    TReadCheck ReadChecked(const std::uint8_t* read, std::uint8_t length, std::uint32_t address);
    // Sent twice: the first send's answer may still come.
    void Doubtful();

    // Where the walk goes next.
    void From(std::uint32_t start);
    void WholeWalk();
    void Follow(TReadStep step);
    // Every read since the last confirmed block may have been displaced.
    void ReadAgainSinceConfirmed();
    void BusTooBusy();
    void Ends(bool result) { Result = result; }

    TFirmwareUpdate& Update;
    const TReadBack& Walk;
    std::optional<bool> Result;  // once the walk ended

    std::uint32_t Address;
    std::uint32_t Checked;       // every read below it is confirmed
    std::deque<TOpenRead> Open;  // reads not yet confirmed, oldest first
    std::optional<TPendingCheck> Pending;
    std::uint32_t Blocks = 0;  // blocks read since the last check
    bool CheckFirst = true;    // before the first read: nothing is rewritten into an unmarked unit
    int Doubts = 0;            // doubtful reads of the block at Address
    std::optional<std::uint32_t> LastRead;  // the block read last, if any since the restart

    // The bounds. Every request of a walk counts against one bound over the whole walk; only a
    // question, after which the user decides, starts it afresh.
    const std::uint32_t Budget;
    std::uint32_t Requests = 0;
    int Rereads = 0;         // times the walk went back since it last got further than ever
    std::uint32_t Furthest;  // the furthest block it got to
    // This walk wrote into the module. A write erases a whole erase unit (row) and programs it
    // back, and a restart in the middle of that leaves the row erased, blocks confirmed before
    // included; the row's size is the module's own. So a walk that wrote is followed by another
    // whole walk, up to WritingWalks, and the walk ends only with one that wrote nothing: nothing
    // else in the walk can change the flash (a restart with no write under way erases nothing,
    // and a silence starts the walk again from its first block anyway).
    bool Wrote = false;
    int WritingWalks = 0;
};

}  // namespace nalvik
