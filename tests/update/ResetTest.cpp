// A module that restarts in the middle of a write, and a unit changed on the bus, in whole
// programming runs on the scripted link's clock. The module's flash is erased in rows: a restart
// in a row's erase leaves the whole row erased, blocks that were read and confirmed included.
// Every such run ends with the module holding its image and committed, or reading "update begun".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "tests/support/RecordingView.h"
#include "tests/support/ScriptedLink.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;
using std::chrono::milliseconds;

namespace {

bool IsBlockWrite(const TLanMsg& m, std::uint32_t address) {
    return m.Cmd == CmdMemoryWrite && m.DataLen == 10 &&
           static_cast<std::uint32_t>(m.Data[0] | (m.Data[1] << 8)) == address;
}
bool IsMarkerWrite(const TLanMsg& m, std::uint8_t length) {
    return m.Cmd == CmdMemoryWrite && m.DataLen == length && m.Data[0] == 0xC0 && m.Data[1] == 0xFF;
}
bool IsMarkerRead(const TLanMsg& m) {
    return m.Cmd == CmdMemoryRead && m.DataLen == 3 && m.Data[1] == 0xC0 && m.Data[2] == 0xFF;
}

// What becomes of the module's requests in a case: a reaction for the n-th request (from 1)
// that matches, everything else answered as asked.
struct TStrike {
    std::function<bool(const TLanMsg&)> Matches;
    int Nth;
    sim::TReaction Reaction;
};

sim::TReaction BrownoutBeforeAnswer(int powerUpMs) {
    sim::TReaction r{sim::TReaction::Silent};
    r.PowerUp = milliseconds(powerUpMs);
    return r;
}
sim::TReaction BrownoutAfterAnswer(int powerUpMs) {
    sim::TReaction r;
    r.PowerUp = milliseconds(powerUpMs);
    return r;
}
sim::TReaction SwapTo(std::uint8_t board, int silenceMs) {
    sim::TReaction r;
    r.SwapTo = board;
    r.PowerUp = milliseconds(silenceMs);
    return r;
}
const sim::TReaction Unstored{sim::TReaction::Unstored};

auto Write(std::uint32_t address) {
    return [address](const TLanMsg& m) { return IsBlockWrite(m, address); };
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

const TResetCase ResetCases[] = {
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
     {{[](const TLanMsg& m) { return IsMarkerWrite(m, 3); }, 1, BrownoutAfterAnswer(30)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    {"StartMarkerReadBackCut",
     {{IsMarkerRead, 1, BrownoutBeforeAnswer(70)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    {"CommitCutAfterItsAnswer",
     {{[](const TLanMsg& m) { return IsMarkerWrite(m, 10); }, 1, BrownoutAfterAnswer(30)}},
     64,
     TRunOutcome::Completed,
     nullptr},
    // A unit of either board switched onto the bus in a silence the write pass rides through.
    {"UnitOfTheSameBoardSwappedInTheWritePass",
     {{Write(Block), 1, SwapTo(BoardV17, 600)}},
     64,
     TRunOutcome::Failed,
     texts::UnmarkedUnitMarked},
    {"UnitOfTheOtherBoardSwappedInTheWritePass",
     {{Write(Block), 1, SwapTo(BoardV14, 600)}},
     64,
     TRunOutcome::Failed,
     texts::UnmarkedUnitMarked},
};

class ResetRun : public ::testing::TestWithParam<TResetCase> {
protected:
    ResetRun() : Update(Link, View) {
        Update.Pause = [this](unsigned ms) { Link.Sleep(ms); };
        Update.TimeText = [] { return std::string("12:00:00"); };
        Update.Now = [this] { return Link.Now(); };
        Update.Wait = [this](unsigned ms) { Link.Sleep(ms); };
    }

    TScriptedLink Link;
    TRecordingView View;
    TFirmwareUpdate Update;
};

}  // namespace

TEST_P(ResetRun, EndsCommittedOverTheImageOrReadingUpdateBegun) {
    const TResetCase& c = GetParam();
    Link.Module.RowSize = c.RowSize;
    std::vector<int> seen(c.Strikes.size(), 0);
    bool swapped = false;
    int blocksIntoTheOtherUnit = 0;
    Link.OnRequest = [&](const TLanMsg& m) {
        if (swapped) blocksIntoTheOtherUnit += m.Cmd == CmdMemoryWrite && m.DataLen == 10;
        sim::TReaction reaction;
        for (std::size_t i = 0; i < c.Strikes.size(); ++i)
            if (c.Strikes[i].Matches(m) && ++seen[i] == c.Strikes[i].Nth)
                reaction = c.Strikes[i].Reaction;
        swapped = swapped || reaction.SwapTo != 0;
        return reaction;
    };
    View.Answers = {true, true, true};
    const TProgramResult result = Update.ProgramModule({}, {});

    for (std::size_t i = 0; i < c.Strikes.size(); ++i)
        ASSERT_GE(seen[i], c.Strikes[i].Nth) << "strike " << i << " never came";
    const std::uint8_t marker = Link.Module.Flash[InfoBlockAddress];
    if (marker != 0xFF) {
        EXPECT_EQ(marker, 0x00);
        EXPECT_TRUE(Link.HoldsImage()) << "committed over another image";
    }
    EXPECT_EQ(result.Outcome, c.Outcome);
    if (c.Outcome == TRunOutcome::Completed) {
        EXPECT_EQ(marker, 0x00);
        EXPECT_TRUE(Link.HoldsImage());
    }
    if (c.Error) {
        EXPECT_EQ(View.Errors, std::vector<std::string>{c.Error});
    }
    // The other unit is marked in any case, at the latest by the verify pass's first check; but
    // no block goes into it before its marker has been read.
    EXPECT_EQ(blocksIntoTheOtherUnit, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetRun, ::testing::ValuesIn(ResetCases),
                         [](const auto& info) { return std::string(info.param.Id); });

// A module whose block changes again in every walk: the walks that wrote are bounded, and the
// run fails before the commit.
TEST_F(ResetRun, AModuleThatKeepsLosingABlockEndsTheRunBeforeTheCommit) {
    int walks = 0;
    Link.OnRequest = [&](const TLanMsg& m) {
        if (m.Cmd == CmdMemoryRead && m.DataLen == 3 && m.Data[0] == BlockSize &&
            m.Data[1] == (FirstAddress & 0xFF) && m.Data[2] == FirstAddress >> 8) {
            ++walks;
            Link.Module.ChangeBlock(Block);
        }
        return sim::TReaction{};
    };
    const TProgramResult result = Update.ProgramModule({}, {});
    EXPECT_EQ(result.Outcome, TRunOutcome::Failed);
    EXPECT_EQ(View.Errors, std::vector<std::string>{texts::BusTooBusy});
    EXPECT_EQ(walks, TFirmwareUpdate::WritingWalks);
    EXPECT_EQ(Link.Module.Flash[InfoBlockAddress], 0xFF);
}
