// Read answers carry no address, so the verify pass must never compare a block with an answer
// that may belong to another read. In each case the module loses a byte of block B, whose image
// equals that of block A before it (both lie in an erased run), and at the read of B the verify
// pass is offered an answer that is not B's own. The run must find B's wrong byte and mend it,
// or end without committing.
#include "tests/update/UpdateFixture.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

namespace {

constexpr std::uint32_t BlockA = 0xA000;
constexpr std::uint32_t BlockB = BlockA + BlockSize;

struct TForeignAnswerCase {
    const char* Id;
    // Called with the world locked for each request the module gets; reads counts the block
    // reads of A and B so far, this one included.
    std::function<sim::TReaction(sim::TSimWorld& w, const TLanMsg& m, int readsOfA, int readsOfB)>
        React;
    bool Completes;  // else: ends without a commit
};

sim::TReaction Answer() {
    return {};
}

const TForeignAnswerCase Cases[] = {
    {"SlowModuleAnswersBothSendsOfA",
     [](sim::TSimWorld&, const TLanMsg& m, int a, int b) {
         using std::chrono::milliseconds;
         // Still busy when B's read comes: its answer follows the second answer to A.
         if (IsBlockRead(m, BlockB) && b == 1)
             return sim::TReaction{sim::TReaction::Answer, milliseconds(20)};
         if (!IsBlockRead(m, BlockA)) return Answer();
         if (a == 1) return sim::TReaction{sim::TReaction::Answer, milliseconds(150)};
         if (a == 2) return sim::TReaction{sim::TReaction::Answer, milliseconds(52)};
         return Answer();
     },
     true},
    {"LateAnswerToAArrivesWhileBIsRead",
     [](sim::TSimWorld& w, const TLanMsg& m, int, int b) {
         if (IsBlockRead(m, BlockB) && b == 1) PrecedeNextAnswerWithBlock(w, BlockA);
         return Answer();
     },
     true},
    {"AdapterDeliversEveryAnswerTwice",
     [](sim::TSimWorld& w, const TLanMsg& m, int, int) {
         if (m.Cmd == CmdMemoryRead) w.Adapter.AnswersTwice = true;
         return Answer();
     },
     false},
    {"ShortAnswerToB",
     [](sim::TSimWorld&, const TLanMsg& m, int, int b) {
         return IsBlockRead(m, BlockB) && b == 1 ? sim::TReaction{sim::TReaction::Short} : Answer();
     },
     true},
    {"FrameClaimsEightBytesAndCarriesNone",
     [](sim::TSimWorld& w, const TLanMsg& m, int, int b) {
         if (!IsBlockRead(m, BlockB) || b != 1) return Answer();
         const std::uint8_t header[] = {(2 << 3) | 0x04 | 0x01, 1 << 3, CmdMemoryRead};
         w.InjectFrame(FrameKind::BusMessage, {std::begin(header), std::end(header)});
         return sim::TReaction{sim::TReaction::Silent};
     },
     true},
};

}  // namespace

class ForeignAnswerTest : public UpdateFixture,
                          public ::testing::WithParamInterface<TForeignAnswerCase> {};

TEST_P(ForeignAnswerTest, IsNeverComparedWithTheBlock) {
    ASSERT_EQ(ImageByte(BoardV17, BlockA + 5), ImageByte(BoardV17, BlockB + 5));
    const auto& c = GetParam();
    int readsOfA = 0, readsOfB = 0;
    OnRequest([&](const TLanMsg& m) {
        auto& w = *World;  // the hook runs with the world locked
        readsOfA += IsBlockRead(m, BlockA);
        readsOfB += IsBlockRead(m, BlockB);
        // The byte goes missing after B was written, before the verify pass reads it.
        if (IsBlockRead(m, BlockA) && readsOfA == 1) w.MainModule.Flash[BlockB + 5] = 0x00;
        return c.React(w, m, readsOfA, readsOfB);
    });
    Program();

    if (c.Completes) {
        EXPECT_TRUE(Done()) << View.Log.back();
        EXPECT_EQ(Outcome, TRunOutcome::Completed);
        EXPECT_TRUE(FlashDifferences(false).empty()) << "B was never really read";
        EXPECT_EQ(FlashAt(InfoBlockAddress), 0x00);
    } else {
        EXPECT_FALSE(Done());
        EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingFailed()));
        EXPECT_EQ(Outcome, TRunOutcome::Failed);
        EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF) << "not committed";
        EXPECT_EQ(Count(CmdMemoryWrite, IsCommit), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignAnswerTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Id); });
