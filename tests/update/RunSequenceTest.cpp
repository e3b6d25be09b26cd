// The order of a whole run on the bus, its pauses, and the ways a run ends in its verify pass.
#include <atomic>
#include <ostream>

#include "tests/update/UpdateFixture.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

namespace {

// What a message of the run is, in a word; consecutive block writes or reads make one step.
std::string Step(const TLanMsg& m) {
    const auto d = m.Data;
    if (m.Cmd == CmdQuery && d[0] == QueryIdentify) return "identify";
    if (m.Cmd == CmdQuery && d[0] == QueryBoardCheck) return "board check";
    if (m.Cmd == CmdQuery) return "closing query " + std::to_string(d[0]);
    if (IsStartMarker(m)) return "start marker";
    if (IsCommit(m)) return "commit";
    if (m.Cmd == CmdMemoryWrite) return "writes";
    if (m.Cmd == CmdMemoryRead) return "reads";  // the blocks and the marker checks among them
    return "control " + std::to_string(m.Cmd) + ":" + std::to_string(d[0]) +
           (m.Dst == AllNodes ? " to all" : "");
}

// How many of the module's requests so far, the one at hand included, pass the test.
template <class F>
long Seen(const sim::TSimMainModule& module, F test) {
    return std::count_if(module.Requests.begin(), module.Requests.end(), test);
}

struct TSequenceCase {
    const char* Id;
    sim::TModuleIdentity Module;
    std::function<void(sim::TSimMainModule&, const TLanMsg&)> Fault;  // may change the module
    std::vector<std::string> Steps;
    std::vector<unsigned> Pauses;
};

// A failing case is named by its Id, not shown as the bytes of its fields.
void PrintTo(const TSequenceCase& c, std::ostream* out) {
    *out << c.Id;
}

// The marker and the commit are each read back before they count.
const std::vector<std::string> Opening = {"start marker", "reads", "control 29:17 to all",
                                          "control 119:1"};
const std::vector<std::string> Closing = {"commit",        "reads",
                                          "control 119:2", "control 29:16 to all",
                                          "control 0:128", "closing query 18"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// clang-format off
const TSequenceCase Cases[] = {
    {"V17", {.Board = 0x17}, nullptr,
     Join({{"identify"}, Opening, {"writes", "reads", "identify"}, Closing}),
     {10, 100, 10, 100, 200, 10, 10}},
    {"V14", {.Board = 0x14, .Minor = 0x23, .BoardCheck = 2}, nullptr,
     Join({{"identify", "board check"}, Opening,
           {"writes", "reads", "identify", "board check"}, Closing}),
     {10, 100, 10, 100, 10, 100, 10, 100, 200, 10, 10}},
    // An unusable answer to the board check asks the board check again, not the version.
    {"V14BoardCheckAnswered3Once", {.Board = 0x14, .Minor = 0x23, .BoardCheck = 3},
     [](sim::TSimMainModule& module, const TLanMsg&) {
         if (Seen(module, [](const TLanMsg& m) {
                 return m.Cmd == CmdQuery && m.Data[0] == QueryBoardCheck;
             }) == 2)
             module.Identity.BoardCheck = 2;
     },
     Join({{"identify", "board check", "board check"}, Opening,
           {"writes", "reads", "identify", "board check"}, Closing}),
     {10, 100, 10, 100, 10, 100, 10, 100, 10, 100, 200, 10, 10}},
    // A block found wrong is written again, 50 ms before it is read again; before the pass's
    // first rewrite the unit's marker is read once the line is quiet, and the unit identified.
    {"V17OneRewrite", {.Board = 0x17},
     [](sim::TSimMainModule& module, const TLanMsg&) {
         // Lost after it was written, found by the first read.
         if (Seen(module, [](const TLanMsg& m) { return IsBlockRead(m, 0x3000); }) == 1)
             module.Flash[0x3000] ^= 0x5A;
     },
     Join({{"identify"}, Opening,
           {"writes", "reads", "identify", "writes", "reads", "identify"}, Closing}),
     {10, 100, 10, 100, 50, 10, 100, 200, 10, 10}},
};
// clang-format on

}  // namespace

class RunSequenceTest : public UpdateFixture,
                        public ::testing::WithParamInterface<TSequenceCase> {};

TEST_P(RunSequenceTest, MessagesAndPausesInTheirOrder) {
    const auto& c = GetParam();
    SetModule(c.Module);
    OnRequest([&](const TLanMsg& m) {
        if (c.Fault) c.Fault(World->MainModule, m);
        return sim::TReaction{};
    });
    Program();
    ASSERT_TRUE(Done());

    std::vector<std::string> steps;
    for (const auto& m : World->Locked([](auto& w) { return w.MainModule.Heard; })) {
        std::string step = Step(m);
        if ((step == "writes" || step == "reads") && !steps.empty() && steps.back() == step)
            continue;
        steps.push_back(step);
    }
    EXPECT_EQ(steps, c.Steps);
    EXPECT_EQ(Pauses, c.Pauses);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunSequenceTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Id); });

class RunEndTest : public UpdateFixture {};

TEST_F(RunEndTest, StopInTheVerifyPassEndsBeforeTheNextBlock) {
    std::atomic<bool> read{false};
    OnRequest([&](const TLanMsg& m) {
        if (IsBlockRead(m, 0x30F8)) read = true;
        return sim::TReaction{};
    });
    int stopAt = -1;
    View.OnProcessEvents = [&] {
        if (read && stopAt < 0) {
            stopAt = View.Position;
            Stop.request_stop();
        }
    };
    Program();
    EXPECT_EQ(Outcome, TRunOutcome::Stopped);
    EXPECT_EQ(View.Log.back(), texts::Verifying());
    EXPECT_EQ(View.ModeQuery, (std::vector<bool>{false}));
    EXPECT_EQ(View.Position, stopAt);
    EXPECT_EQ(Count(CmdMemoryRead, [](const TLanMsg& m) { return IsBlockRead(m, 0x3100); }), 0);
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF);
}

TEST_F(RunEndTest, CancelAfterAnUnansweredReadEndsWithTheModeQueryBack) {
    OnRequest([](const TLanMsg& m) {
        return sim::TReaction{IsBlockRead(m, 0x4000) ? sim::TReaction::Silent
                                                     : sim::TReaction::Answer};
    });
    View.Answers = {false};
    Program();
    EXPECT_EQ(Outcome, TRunOutcome::Cancelled);
    EXPECT_EQ(View.Questions, (std::vector<std::string>{texts::CheckConnection()}));
    EXPECT_EQ(View.Log.back(), texts::Verifying());
    EXPECT_EQ(View.ModeQuery.back(), true);
    EXPECT_EQ(Count(CmdQuery, [](const TLanMsg&) { return true; }), 1) << "no identification";
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF);
}
