// verify: the module compared with the image of its board without a single write, the blocks
// that differ named exactly, also when answers go astray or the module falls silent.
#include "tests/update/UpdateFixture.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

namespace {

// Runs the verify procedure against a simulated module holding ImageV17 and checks the address
// ranges it reports as differing. The fixture loads the image and clears the recorded requests; a
// test then alters flash directly or scripts reactions through OnRequest, calls Verify, and judges
// the outcome, the ranges and the requests recorded. Flash alterations go past the bus, so they do
// not count as writes.
struct TVerifyCase {
    const char* Id;
    std::vector<std::uint16_t> Changed;  // blocks changed in the programmed module
    bool FactoryOutputs;
    std::uint8_t Marker;  // at 0xFFC0
    // Both ends are included and touching blocks join: changes at 0x1A08 and 0x1A10 give the one
    // range 0x1A08 to 0x1A17.
    std::vector<TAddressRange> Differences;
};

// clang-format off
const TVerifyCase Cases[] = {
    {"FreshlyProgrammed", {}, false, 0x00, {}},
    {"OneBlock", {0x1A08}, false, 0x00, {{0x1A08, 0x1A0F}}},
    {"NeighboursMerge", {0x1A08, 0x1A10, 0x3000}, false, 0x00,
     {{0x1A08, 0x1A17}, {0x3000, 0x3007}}},
    {"FirstAndLastBlocks", {0x1100, 0xFF78}, false, 0x00, {{0x1100, 0x1107}, {0xFF78, 0xFF7F}}},
    {"ProtectedLeftAlone", {0xF400}, false, 0x00, {}},
    // The simulated module keeps a configuration of its own in every protected range.
    {"ProtectedWithFactoryOutputs", {0xF400}, true, 0x00,
     {{0xF400, 0xF43F}, {0xF500, 0xF57F}, {0xF5C0, 0xF7FF}, {0xF900, 0xF93F}, {0xFA00, 0xFA3F},
      {0xFB00, 0xFB3F}, {0xFC00, 0xFCFF}}},
    {"UpdateBegunNotCommitted", {}, false, 0xFF, {{0xFFC0, 0xFFC7}}},
};
// clang-format on

class VerifyModuleTest : public UpdateFixture {
protected:
    VerifyModuleTest() {
        World->Locked([](sim::TSimWorld& w) {
            w.MainModule.HoldFirmware(ImageV17);
            // The tests' request counts start from here, after the base fixture has started the
            // adapter.
            w.MainModule.Requests.clear();
        });
    }
    void Change(std::uint16_t block) {
        World->Locked([&](sim::TSimWorld& w) { w.MainModule.ChangeBlock(block); });
    }
    void ExpectNothingWritten() {
        EXPECT_EQ(Requests(CmdMemoryWrite).size(), 0u);
        EXPECT_TRUE(World->Locked([](auto& w) { return w.MainModule.Controls.empty(); }));
    }
};

class VerifyCases : public VerifyModuleTest, public ::testing::WithParamInterface<TVerifyCase> {};

}  // namespace

TEST_P(VerifyCases, NamesExactlyTheBlocksThatDiffer) {
    const auto& c = GetParam();
    for (const std::uint16_t block : c.Changed) Change(block);
    World->Locked([&](sim::TSimWorld& w) { w.MainModule.Flash[InfoBlockAddress] = c.Marker; });
    Options.FactoryOutputs = c.FactoryOutputs;
    Verify();
    EXPECT_EQ(Outcome, TRunOutcome::Completed);
    EXPECT_EQ(Verified.Differences, c.Differences);
    ExpectNothingWritten();
    EXPECT_TRUE(View.Log.empty()) << "the log is the command's to write";
    EXPECT_EQ(View.PercentText, "100.0%");
    // Data[0] is the length asked for, so reads of other lengths stay out of the count.
    const int blockReads = Count(CmdMemoryRead, [](const TLanMsg& m) { return m.Data[0] == 8; });
    int reads = 1;  // the information block
    std::optional<std::uint32_t> before;
    for (std::uint32_t a = FirstAddress; a < EndAddress; a += BlockSize) {
        if (!c.FactoryOutputs && IsProtectedAddress(0x17, a)) continue;
        const auto image = ImageV17.begin();
        // A read answer carries no address, so where two blocks read in succession hold equal
        // image bytes, a late answer to the first could pass for the second; such a block costs
        // one more read. Three equal blocks at the start would cost 1 + 2 + 2 = 5.
        reads += 1 + (before && std::equal(image + a, image + a + BlockSize, image + *before));
        // Skipped protected blocks leave this as it is: without factory outputs, 0xF440 is
        // compared with 0xF3F8, the block read last.
        before = a;
    }
    EXPECT_EQ(blockReads, reads)
        << "each block once, twice where the block before holds the same image bytes, and the "
           "information block";
}

INSTANTIATE_TEST_SUITE_P(Cases, VerifyCases, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Id); });

// As in the foreign-answer cases of the programming run: block B, whose image equals A's, is
// changed, and at the read of B an answer that belongs to A's read arrives.
TEST_F(VerifyModuleTest, AnAnswerThatMayBelongToAnotherReadIsNeverCompared) {
    constexpr std::uint32_t BlockA = 0xA000, BlockB = BlockA + BlockSize;
    // Equal image bytes give the case its point: A's content is what B should hold, so taking it
    // for B's would hide the change.
    ASSERT_EQ(ImageByte(BoardV17, BlockA + 5), ImageByte(BoardV17, BlockB + 5));
    Change(BlockB);
    int readsOfB = 0;
    OnRequest([&](const TLanMsg& m) {
        // The hook armed here fires on the answer to this very read, puts A's bytes on the bus
        // first and then removes itself; the count keeps a reread from arming it again.
        if (IsBlockRead(m, BlockB) && ++readsOfB == 1) PrecedeNextAnswerWithBlock(*World, BlockA);
        return sim::TReaction{};
    });
    Verify();
    EXPECT_EQ(Outcome, TRunOutcome::Completed);
    EXPECT_EQ(Verified.Differences, (std::vector<TAddressRange>{{BlockB, BlockB + 7}}));
    EXPECT_GE(readsOfB, 2) << "B read again after the stray answer";
    ExpectNothingWritten();
}

TEST_F(VerifyModuleTest, SilenceAsksIdentifiesAndReadsFromTheStartAgain) {
    constexpr std::uint32_t Block = 0x2000;
    Change(Block);
    int reads = 0;
    OnRequest([&](const TLanMsg& m) {
        // The counter moves on reads of this block only, so the third, after the question is
        // answered, gets its answer.
        const bool silent = IsBlockRead(m, Block) && ++reads <= 2;  // both sends of the first read
        return sim::TReaction{silent ? sim::TReaction::Silent : sim::TReaction::Answer};
    });
    View.Answers = {true};
    Verify();
    EXPECT_EQ(View.Questions, std::vector<std::string>{texts::CheckConnection()});
    EXPECT_EQ(Outcome, TRunOutcome::Completed);
    EXPECT_EQ(Verified.Differences, (std::vector<TAddressRange>{{Block, Block + 7}}));
    EXPECT_EQ(Count(CmdMemoryRead, [](const TLanMsg& m) { return IsBlockRead(m, 0x1100); }), 2)
        << "from the start again: the unit that answers now may be another one";
    EXPECT_EQ(Count(CmdQuery, [](const TLanMsg& m) { return m.Data[0] == QueryIdentify; }), 2);
    ExpectNothingWritten();

    View.Answers = {false};
    // The reaction holds the counter by reference, so this reset makes the block silent for two
    // sends again.
    reads = 0;
    Verify();
    EXPECT_EQ(Outcome, TRunOutcome::Cancelled);
}

TEST_F(VerifyModuleTest, RefusesAModuleARunWouldRefuse) {
    SetModule({.Board = 0x17, .Major = 5, .Minor = 0x31});
    // A yes does not lift the refusal: the run still ends as Refused, before any memory is read.
    View.Answers = {true};
    Verify();
    EXPECT_EQ(Outcome, TRunOutcome::Refused);
    EXPECT_EQ(View.Questions, std::vector<std::string>{texts::UnsupportedVersion()});
    EXPECT_EQ(Requests(CmdMemoryRead).size(), 0u);
    EXPECT_EQ(Verified.VersionBefore, (TFirmwareVersion{0x05, 0x31})) << "the version refused";

    View.Answers = {true};
    Read(0x1000, 0x10FF);
    EXPECT_EQ(Outcome, TRunOutcome::Refused);
    EXPECT_EQ(ReadBack.VersionBefore, (TFirmwareVersion{0x05, 0x31}));
}
