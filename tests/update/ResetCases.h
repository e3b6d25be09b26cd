// Restarts of the module and units changed on the bus, one per case, in every phase of a run:
// the requests each case strikes and what the run must end with. The scripted link's clock
// (ResetTest.cpp) and the real adapter connection (ResetThroughTheLinkTest.cpp) run them alike.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <vector>

#include "tests/update/UpdateFixture.h"

namespace nalvik::test::resets {

using std::chrono::milliseconds;

inline bool IsMarkerRead(const TLanMsg& m) {
    return m.Cmd == module::CmdMemoryRead && m.DataLen == 3 && m.Data[1] == 0xC0 &&
           m.Data[2] == 0xFF;
}

// What becomes of the module's requests in a case: a reaction for the n-th request (from 1)
// that matches, everything else answered as asked.
struct TStrike {
    std::function<bool(const TLanMsg&)> Matches;
    int Nth;
    sim::TReaction Reaction;
};

inline sim::TReaction BrownoutBeforeAnswer(int powerUpMs) {
    sim::TReaction r{sim::TReaction::Silent};
    r.PowerUp = milliseconds(powerUpMs);
    return r;
}
inline sim::TReaction BrownoutAfterAnswer(int powerUpMs) {
    sim::TReaction r;
    r.PowerUp = milliseconds(powerUpMs);
    return r;
}
inline sim::TReaction SwapTo(std::uint8_t board, int silenceMs) {
    sim::TReaction r;
    r.SwapTo = board;
    r.PowerUp = milliseconds(silenceMs);
    return r;
}
inline const sim::TReaction Unstored{sim::TReaction::Unstored};

inline auto Write(std::uint32_t address) {
    return [address](const TLanMsg& m) { return IsBlockWrite(m, address); };
}
inline auto Read(std::uint32_t address) {
    return [address](const TLanMsg& m) { return IsBlockRead(m, address); };
}

// The block at 0x2010 and the two before it share a 64-byte row; the verify pass's check
// confirms the blocks up to 0x1500 with the read after it.
constexpr std::uint32_t Block = 0x2010;

struct TResetCase {
    const char* Id;
    std::vector<TStrike> Strikes;
    std::uint32_t RowSize;
    TRunOutcome Outcome;
    const char* Error;  // shown, when given
};

// A failing case is named by its Id, not shown as the bytes of its fields.
inline void PrintTo(const TResetCase& c, std::ostream* out) {
    *out << c.Id;
}

inline const TResetCase ResetCases[] = {
    {"WritePassCutBeforeItsAnswer",
     {{Write(Block), 1, BrownoutBeforeAnswer(50)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    {"WritePassCutAfterItsAnswer",
     {{Write(Block), 1, BrownoutAfterAnswer(30)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    // The verify pass rewrites a block that was not stored, and the rewrite is cut off.
    {"RewriteCutBeforeItsAnswer",
     {{Write(Block), 1, Unstored}, {Write(Block), 2, BrownoutBeforeAnswer(50)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    {"RewriteCutAfterItsAnswer",
     {{Write(Block), 1, Unstored}, {Write(Block), 2, BrownoutAfterAnswer(30)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    {"RewriteCutInA512ByteRow",
     {{Write(Block), 1, Unstored}, {Write(Block), 2, BrownoutAfterAnswer(70)}},
     512,
     TRunOutcome::Completed,
     nullptr},
    // Around a check: the last block before it, whose row's other blocks the check confirms.
    {"RewriteOfTheLastBlockBeforeACheck",
     {{Write(0x14F8), 1, Unstored}, {Write(0x14F8), 2, BrownoutAfterAnswer(30)}},
     128,
     TRunOutcome::Completed,
     nullptr},
    {"RewriteOfTheFirstBlockAfterACheck",
     {{Write(0x1508), 1, Unstored}, {Write(0x1508), 2, BrownoutAfterAnswer(30)}},
     128,
     TRunOutcome::Completed,
     nullptr},
    {"CheckReadCut",
     {{Write(Block), 1, Unstored}, {IsMarkerRead, 3, BrownoutBeforeAnswer(70)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    {"StartMarkerCutAfterItsAnswer",
     {{IsStartMarker, 1, BrownoutAfterAnswer(30)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    {"StartMarkerReadBackCut",
     {{IsMarkerRead, 1, BrownoutBeforeAnswer(70)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    {"CommitCutAfterItsAnswer",
     {{IsCommit, 1, BrownoutAfterAnswer(30)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    // A unit of either board switched onto the bus in a silence the write pass rides through.
    {"UnitOfTheSameBoardSwappedInTheWritePass",
     {{Write(Block), 1, SwapTo(module::BoardV17, 600)}},
     64,
     TRunOutcome::Failed,
     texts::UnmarkedUnitMarked()},
    {"UnitOfTheOtherBoardSwappedInTheWritePass",
     {{Write(Block), 1, SwapTo(module::BoardV14, 600)}},
     64,
     TRunOutcome::Failed,
     texts::UnmarkedUnitMarked()},
    // Switched in with no silence at a read of the verify pass, after the pass had mended a block
    // (the unit shown to be the marked one then): the read is answered only on its second send,
    // by the other unit, whose block differs from the image.
    {"UnitOfTheSameBoardSwappedAtAVerifyRead",
     {{Write(0x1508), 1, Unstored}, {Read(Block), 1, SwapTo(module::BoardV17, 0)}},
     64,
     TRunOutcome::Failed,
     texts::UnmarkedUnitMarked()},
    {"UnitOfTheOtherBoardSwappedAtAVerifyRead",
     {{Write(0x1508), 1, Unstored}, {Read(Block), 1, SwapTo(module::BoardV14, 0)}},
     64,
     TRunOutcome::Failed,
     texts::UnmarkedUnitMarked()},
};

// The reaction of the module to a request in a case; seen counts the matches of each strike.
inline sim::TReaction Strike(const TResetCase& c, std::vector<int>& seen, const TLanMsg& m) {
    sim::TReaction reaction;
    for (std::size_t i = 0; i < c.Strikes.size(); ++i)
        if (c.Strikes[i].Matches(m) && ++seen[i] == c.Strikes[i].Nth)
            reaction = c.Strikes[i].Reaction;
    return reaction;
}

}  // namespace nalvik::test::resets
