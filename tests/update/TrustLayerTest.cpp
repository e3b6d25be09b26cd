// Each layer of trust in the answers, in a run where it alone stands between a stray answer and a
// broken promise, on the scripted link's clock: a read answer that the module did not send for
// the request that takes it arrives while that request waits, and the request's own answer is
// lost or comes later.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "messages/BusNodes.h"
#include "tests/support/BoardCodes.h"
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

bool IsMarkerRead(const TLanMsg& m, std::uint8_t length) {
    return m.Cmd == CmdMemoryRead && m.DataLen == 3 && m.Data[0] == length && m.Data[1] == 0xC0 &&
           m.Data[2] == 0xFF;
}
bool IsBlockRead(const TLanMsg& m, std::uint32_t address) {
    return m.Cmd == CmdMemoryRead && m.DataLen == 3 && m.Data[0] == BlockSize &&
           static_cast<std::uint32_t>(m.Data[1] | (m.Data[2] << 8)) == address;
}
bool IsBlockWrite(const TLanMsg& m) {
    return m.Cmd == CmdMemoryWrite && m.DataLen == 10 && m.Data[1] != 0xFF;
}
bool IsMarkerWrite(const TLanMsg& m, std::uint8_t length) {
    return m.Cmd == CmdMemoryWrite && m.DataLen == length && m.Data[0] == 0xC0 && m.Data[1] == 0xFF;
}

// A read answer of the module's carrying the given bytes.
TLanMsg ReadAnswer(std::vector<std::uint8_t> bytes) {
    TLanMsg m;
    m.Src = MainModuleNode;
    m.Dst = PcNode;
    m.Cmd = CmdMemoryRead;
    m.IsReply = 1;
    m.DataLen = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), m.Data.begin());
    return m;
}

class TrustLayer : public ::testing::Test {
protected:
    TrustLayer() : Update(Link, View) {
        Update.Pause = [this](unsigned ms) { Link.Sleep(ms); };
        Update.TimeText = [] { return std::string("12:00:00"); };
        Update.Now = [this] { return Link.Now(); };
        Update.Wait = [this](unsigned ms) { Link.Sleep(ms); };
    }
    // The stray answer arrives 10 ms after the request, before any answer of the module's.
    void StrayAfter(const TLanMsg& stray) { Link.Arrive(stray, Link.Now() + milliseconds(10)); }

    TScriptedLink Link;
    TRecordingView View;
    TFirmwareUpdate Update;
};

// A unit of the other board switched in without a silence, at a check of the verify pass whose
// own answer is lost to the switch: a stray answer reading 0xFF first takes the check's place.
struct TSwapCase {
    const char* Id;
    // The check that the switch strikes: given the 1-byte marker reads so far (this one
    // included) and whether the verify pass read its last block.
    std::function<bool(int markerReads, bool lastBlockRead)> Strikes;
    std::vector<std::uint8_t> Stray;
};

const TSwapCase SwapCases[] = {
    // The first check, before anything is rewritten: an 8-byte answer beginning with 0xFF (a
    // late block answer) passes only a check that takes "at least" the byte asked for.
    {"EightByteAnswerAtTheFirstCheck",
     // The start marker's read-back is the first marker read, the first check the second.
     [](int markerReads, bool) { return markerReads == 2; },
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    // The walk's last check: a copy of an earlier check's answer passes it; only the check after
    // it, once its answer window has closed, reads the new unit before the commit.
    {"CopyOfACheckAnswerAtTheLastCheck",
     [](int, bool lastBlockRead) { return lastBlockRead; },
     {0xFF}},
};

class SwapAtACheck : public TrustLayer, public ::testing::WithParamInterface<TSwapCase> {};

TEST_P(SwapAtACheck, TheNewUnitIsMarkedAndTakesNoBlock) {
    const TSwapCase& c = GetParam();
    int markerReads = 0;
    bool lastBlockRead = false;
    bool swapped = false;
    int blocksIntoTheNewUnit = 0;
    Link.OnRequest = [&](const TLanMsg& m) {
        sim::TReaction reaction;
        if (swapped) {
            blocksIntoTheNewUnit += IsBlockWrite(m) || IsMarkerWrite(m, 10);
            return reaction;
        }
        lastBlockRead = lastBlockRead || IsBlockRead(m, EndAddress - BlockSize);
        if (IsMarkerRead(m, 1) && c.Strikes(++markerReads, lastBlockRead)) {
            swapped = true;
            reaction.SwapTo = BoardV14;
            StrayAfter(ReadAnswer(c.Stray));
        }
        return reaction;
    };
    const TProgramResult result = Update.ProgramModule({}, {});

    ASSERT_TRUE(swapped) << "the check never came";
    EXPECT_EQ(result.Outcome, TRunOutcome::Failed);
    EXPECT_EQ(View.Errors, std::vector<std::string>{texts::UnmarkedUnitMarked()});
    EXPECT_EQ(Link.Module.Flash[InfoBlockAddress], 0xFF) << "the new unit reads as committed";
    EXPECT_EQ(blocksIntoTheNewUnit, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwapAtACheck, ::testing::ValuesIn(SwapCases),
                         [](const auto& info) { return std::string(info.param.Id); });

// The read-backs of the start marker and of the commit: the write was not stored, the read's own
// answer comes 50 ms late, and a stray answer carrying what the write should have stored comes
// first. Only waiting out the read's answer window shows that its own answer was still to come.
struct TReadBackCase {
    const char* Id;
    std::uint8_t WriteLength;  // of the write that is not stored: 3 the marker, 10 the commit
    std::uint8_t ReadLength;
};

const TReadBackCase ReadBackCases[] = {
    {"StartMarker", 3, 1},
    {"Commit", 10, 8},
};

class ReadBackWindow : public TrustLayer, public ::testing::WithParamInterface<TReadBackCase> {};

TEST_P(ReadBackWindow, AStrayAnswerBeforeTheReadsOwnDoesNotConfirmTheWrite) {
    const TReadBackCase& c = GetParam();
    std::vector<std::uint8_t> written;  // what the unstored write carried
    bool struck = false;
    std::vector<std::uint8_t> markerAtBlockWrites;
    Link.OnRequest = [&](const TLanMsg& m) {
        sim::TReaction reaction;
        if (IsBlockWrite(m)) markerAtBlockWrites.push_back(Link.Module.Flash[InfoBlockAddress]);
        if (written.empty() && IsMarkerWrite(m, c.WriteLength)) {
            written.assign(m.Data.begin() + 2, m.Data.begin() + m.DataLen);
            reaction.What = sim::TReaction::Unstored;
        } else if (!written.empty() && !struck && IsMarkerRead(m, c.ReadLength)) {
            struck = true;
            reaction.Delay = milliseconds(50);
            StrayAfter(ReadAnswer(written));
        }
        return reaction;
    };
    const TProgramResult result = Update.ProgramModule({}, {});

    ASSERT_TRUE(struck) << "the read-back never came";
    EXPECT_EQ(result.Outcome, TRunOutcome::Completed);
    EXPECT_EQ(Link.Module.Flash[InfoBlockAddress], 0x00);
    EXPECT_TRUE(Link.HoldsImage());
    // No block went into the unit before its marker read "update begun".
    EXPECT_TRUE(std::all_of(markerAtBlockWrites.begin(), markerAtBlockWrites.end(),
                            [](std::uint8_t marker) { return marker == 0xFF; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadBackWindow, ::testing::ValuesIn(ReadBackCases),
                         [](const auto& info) { return std::string(info.param.Id); });

}  // namespace
