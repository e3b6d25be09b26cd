// Restarts of the module and units changed on the bus in whole programming runs through the real
// adapter connection and its threads, as a run against a module goes: the same cases as on the
// scripted link, and the simulated module's own random restarts and swaps at fixed seeds, for
// both boards. Every run ends with the module holding its image and committed, or reading
// "update begun".
#include <gtest/gtest.h>
#include <ostream>

#include <string>
#include <vector>

#include "tests/update/ResetCases.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::test::resets;
using namespace nalvik::module;

namespace {

// The end every run must have: committed over the board's image, or reading "update begun".
void ExpectThePromiseKept(sim::TSimWorld& w) {
    const std::uint8_t marker = w.MainModule.Flash[InfoBlockAddress];
    if (marker == 0xFF) return;
    EXPECT_EQ(marker, 0x00);
    for (std::uint32_t a = FirstAddress; a < EndAddress; ++a)
        if (!IsProtectedAddress(w.MainModule.Identity.Board, a) &&
            w.MainModule.Flash[a] != ImageByte(w.MainModule.Identity.Board, a)) {
            ADD_FAILURE() << "committed over another image at 0x" << std::hex << a;
            return;
        }
}

class ResetThroughTheLink : public UpdateFixture,
                            public ::testing::WithParamInterface<TResetCase> {};

TEST_P(ResetThroughTheLink, EndsCommittedOverTheImageOrReadingUpdateBegun) {
    const TResetCase& c = GetParam();
    std::vector<int> seen(c.Strikes.size(), 0);
    bool swapped = false;
    int blocksIntoTheOtherUnit = 0;
    World->Locked([&](auto& w) {
        w.MainModule.RowSize = c.RowSize;
        w.MainModule.OnRequest = [&](const TLanMsg& m) {
            if (swapped) blocksIntoTheOtherUnit += m.Cmd == CmdMemoryWrite && m.DataLen == 10;
            const sim::TReaction reaction = Strike(c, seen, m);
            swapped = swapped || reaction.SwapTo != 0;
            return reaction;
        };
    });
    View.Answers = {true, true, true};
    Program();

    World->Locked([&](auto& w) {
        for (std::size_t i = 0; i < c.Strikes.size(); ++i)
            EXPECT_GE(seen[i], c.Strikes[i].Nth) << "strike " << i << " never came";
        ExpectThePromiseKept(w);
        if (c.Outcome == TRunOutcome::Completed) {
            EXPECT_EQ(w.MainModule.Flash[InfoBlockAddress], 0x00);
        }
        // No block goes into another unit before its marker has been read.
        EXPECT_EQ(blocksIntoTheOtherUnit, 0);
        w.MainModule.OnRequest = nullptr;
    });
    EXPECT_EQ(Outcome, c.Outcome);
    if (c.Error) {
        EXPECT_EQ(View.Errors, std::vector<std::string>{c.Error});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetThroughTheLink, ::testing::ValuesIn(ResetCases),
                         [](const auto& info) { return std::string(info.param.Id); });

// The simulated module's own faults, as nalvik-flash --simulate and nalvik-sim draw them.
struct TRandomCase {
    const char* Id;
    std::uint8_t Board;
    std::uint32_t RowSize;
    double ResetRate;
    double SwapRate;
    std::uint64_t Seed;
};

// A failing case is named by its Id, not shown as the bytes of its fields.
void PrintTo(const TRandomCase& c, std::ostream* out) {
    *out << c.Id;
}

const TRandomCase RandomCases[] = {
    {"RestartsV14Rows128", BoardV14, 128, 1.0 / 1500, 0.0, 11},
    {"RestartsV17Rows512", BoardV17, 512, 1.0 / 1500, 0.0, 12},
    {"SwapV14", BoardV14, 64, 0.0, 1.0 / 3000, 13},
    {"SwapV17", BoardV17, 64, 0.0, 1.0 / 3000, 14},
};

sim::TSimOptions OptionsOf(const TRandomCase& c) {
    sim::TSimOptions options;
    options.Module.Board = c.Board;
    options.RowSize = c.RowSize;
    options.ResetRate = c.ResetRate;
    options.SwapRate = c.SwapRate;
    options.Seed = c.Seed;
    return options;
}

class RandomFaultsThroughTheLink : public ::testing::WithParamInterface<TRandomCase>,
                                   public UpdateFixture {
protected:
    RandomFaultsThroughTheLink() : UpdateFixture(OptionsOf(GetParam())) {}
};

TEST_P(RandomFaultsThroughTheLink, EndsCommittedOverTheImageOrReadingUpdateBegun) {
    View.Answers = {true, true, true};
    Program();
    World->Locked([&](auto& w) {
        EXPECT_GT(w.MainModule.Resets + w.MainModule.Swaps, 0u) << "no fault struck";
        ExpectThePromiseKept(w);
        if (Outcome == TRunOutcome::Completed) {
            EXPECT_EQ(w.MainModule.Flash[InfoBlockAddress], 0x00);
        }
    });
    EXPECT_EQ(Done(), Outcome == TRunOutcome::Completed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFaultsThroughTheLink, ::testing::ValuesIn(RandomCases),
                         [](const auto& info) { return std::string(info.param.Id); });

}  // namespace
