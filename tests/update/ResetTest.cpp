// A module that restarts in the middle of a write, and a unit changed on the bus, in whole
// programming runs on the scripted link's clock. The module's flash is erased in rows: a restart
// in a row's erase leaves the whole row erased, blocks that were read and confirmed included.
// Every such run ends with the module holding its image and committed, or reading "update begun".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

#include "tests/support/MessageBuilder.h"
#include "tests/support/RecordingView.h"
#include "tests/support/ScriptedLink.h"
#include "tests/update/ResetCases.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

namespace {

using namespace nalvik::test::resets;

class RunFixture : public ::testing::Test {
protected:
    RunFixture() : Update(Link, View) {
        Update.Pause = [this](unsigned ms) { Link.Sleep(ms); };
        Update.TimeText = [] { return std::string("12:00:00"); };
        Update.Now = [this] { return Link.Now(); };
        Update.Wait = [this](unsigned ms) { Link.Sleep(ms); };
    }

    TScriptedLink Link;
    TRecordingView View;
    TFirmwareUpdate Update;
};

class ResetRun : public RunFixture, public ::testing::WithParamInterface<TResetCase> {};

}  // namespace

TEST_P(ResetRun, EndsCommittedOverTheImageOrReadingUpdateBegun) {
    const TResetCase& c = GetParam();
    Link.Module.RowSize = c.RowSize;
    std::vector<int> seen(c.Strikes.size(), 0);
    bool swapped = false;
    int blocksIntoTheOtherUnit = 0;
    Link.OnRequest = [&](const TLanMsg& m) {
        if (swapped) blocksIntoTheOtherUnit += m.Cmd == CmdMemoryWrite && m.DataLen == 10;
        const sim::TReaction reaction = Strike(c, seen, m);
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
    EXPECT_EQ(View.Errors, std::vector<std::string>{texts::BusTooBusy()});
    EXPECT_EQ(walks, TFirmwareUpdate::WritingWalks);
    EXPECT_EQ(Link.Module.Flash[InfoBlockAddress], 0xFF);
}

// The verify pass's first check is answered by a late copy of an earlier marker answer ("update
// begun") while another unit, reading as committed, takes the module's place unheard. That unit's
// blocks differ from the image, and nothing after the check is doubtful.
class CopyAtTheFirstCheck : public RunFixture,
                            public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(CopyAtTheFirstCheck, NoBlockGoesIntoTheSwappedUnit) {
    int markerReads = 0;
    bool swapped = false;
    int blocksIntoTheOtherUnit = 0;
    Link.OnRequest = [&](const TLanMsg& m) {
        if (swapped) blocksIntoTheOtherUnit += m.Cmd == CmdMemoryWrite && m.DataLen == 10;
        sim::TReaction reaction;
        // The start marker's read-back is the first marker read, the verify pass's check the
        // second.
        if (IsMarkerRead(m) && ++markerReads == 2) {
            Link.Arrive(Answer(MainModuleNode, CmdMemoryRead, {MarkerBegun}),
                        Link.Now() + std::chrono::milliseconds(20));
            reaction.SwapTo = GetParam();
            swapped = true;
        }
        return reaction;
    };
    View.Answers = {true, true, true};
    const TProgramResult result = Update.ProgramModule({}, {});

    ASSERT_TRUE(swapped);
    EXPECT_EQ(blocksIntoTheOtherUnit, 0);
    EXPECT_EQ(result.Outcome, TRunOutcome::Failed);
    EXPECT_EQ(Link.Module.Flash[InfoBlockAddress], 0xFF) << "the swapped unit is marked";
    EXPECT_EQ(View.Errors, std::vector<std::string>{texts::UnmarkedUnitMarked()});
}

INSTANTIATE_TEST_SUITE_P(Boards, CopyAtTheFirstCheck,
                         ::testing::Values(module::BoardV17, module::BoardV14));

// The same swap, and every marker read of the other unit answered short: its marker never reads
// settled. Nothing is written into it, and the walk gives up within its bound on doubts.
TEST_F(RunFixture, AUnitWhoseMarkerNeverReadsSettledGetsNoBlock) {
    int markerReads = 0;
    int requests = 0;
    bool swapped = false;
    int blocksIntoTheOtherUnit = 0;
    std::stop_source stop;
    Link.OnRequest = [&](const TLanMsg& m) {
        if (swapped) blocksIntoTheOtherUnit += m.Cmd == CmdMemoryWrite && m.DataLen == 10;
        if (++requests == 20000) stop.request_stop();  // far past any bound the walk keeps
        sim::TReaction reaction;
        if (IsMarkerRead(m) && ++markerReads == 2) {
            Link.Arrive(Answer(MainModuleNode, CmdMemoryRead, {MarkerBegun}),
                        Link.Now() + std::chrono::milliseconds(20));
            reaction.SwapTo = module::BoardV17;
            swapped = true;
        } else if (swapped && IsMarkerRead(m)) {
            reaction.What = sim::TReaction::Short;
        }
        return reaction;
    };
    const TProgramResult result = Update.ProgramModule({}, stop.get_token());

    EXPECT_EQ(blocksIntoTheOtherUnit, 0);
    EXPECT_EQ(result.Outcome, TRunOutcome::Failed);
    EXPECT_EQ(View.Errors, std::vector<std::string>{texts::BusTooBusy()});
    EXPECT_LT(requests, 20000);
}
