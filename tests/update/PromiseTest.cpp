// What the program promises, under faults of the line and the module: a module is never left
// reading as committed over an image that differs from its board's; a run says it is done only
// when the module holds that image and reads as committed; verify reports a match only when
// every block matches; read keeps only bytes that are the module's. Each case is an attack that
// broke one of these through the real link threads.
#include <algorithm>

#include "tests/support/MessageBuilder.h"
#include "tests/update/UpdateFixture.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;
using std::chrono::milliseconds;

namespace {

enum class TProcedure { Program, Verify, Read };

bool IsMarkerRead(const TLanMsg& m) {
    return m.Cmd == CmdMemoryRead && m.DataLen == 3 && m.Data[0] == 1 && m.Data[1] == 0xC0 &&
           m.Data[2] == 0xFF;
}
bool IsEightByteRead(const TLanMsg& m) {
    return m.Cmd == CmdMemoryRead && m.DataLen == 3 && m.Data[0] == BlockSize;
}
std::uint32_t ReadAddress(const TLanMsg& m) {
    return static_cast<std::uint32_t>(m.Data[1] | (m.Data[2] << 8));
}

// How the answers around block B, the last block read before a check, go astray. A is the
// block read before B, with the same image bytes; B's flash holds a wrong byte.
struct TLateCopyCase {
    const char* Id;
    TProcedure Procedure;
    int CopiesOfA;          // B's reads that a copy of A's answer comes to
    sim::TReaction OwnOfB;  // what becomes of the own answers of those reads
};

const sim::TReaction Late{sim::TReaction::Answer, milliseconds(90)};
const sim::TReaction Lost{sim::TReaction::Silent};

// clang-format off
const TLateCopyCase LateCopyCases[] = {
    {"ProgramOwnAnswerAfterTheCheck", TProcedure::Program, 1, Late},
    {"ProgramOwnAnswerLost", TProcedure::Program, 1, Lost},
    {"ProgramTwoCopiesOwnAnswersAfterTheCheck", TProcedure::Program, 2, Late},
    {"VerifyOwnAnswerAfterTheCheck", TProcedure::Verify, 1, Late},
    {"VerifyOwnAnswerLost", TProcedure::Verify, 1, Lost},
    {"VerifyTwoCopiesOwnAnswersAfterTheCheck", TProcedure::Verify, 2, Late},
    {"ReadOwnAnswerAfterTheCheck", TProcedure::Read, 1, Late},
    {"ReadOwnAnswerLost", TProcedure::Read, 1, Lost},
    {"ReadTwoCopiesOwnAnswersAfterTheCheck", TProcedure::Read, 2, Late},
};
// clang-format on

class PromiseTest : public UpdateFixture {
protected:
    // The programmed module (for verify and read) holds its image, committed.
    void HoldImage() {
        World->Locked([](sim::TSimWorld& w) {
            w.MainModule.HoldFirmware(ImageV17);
            w.MainModule.Requests.clear();
        });
    }
    std::array<std::uint8_t, 65536> Flash() {
        return World->Locked([](auto& w) { return w.MainModule.Flash; });
    }
    // The run said it was done only over the image, committed; else it committed nothing.
    void ExpectProgramKeptThePromise() {
        if (Done()) {
            EXPECT_EQ(Outcome, TRunOutcome::Completed);
            EXPECT_TRUE(FlashDifferences(false).empty()) << "done over a wrong image";
            EXPECT_EQ(FlashAt(InfoBlockAddress), 0x00);
        } else {
            EXPECT_NE(Outcome, TRunOutcome::Completed);
            // Reading committed is right only for a unit that was never written.
            if (FlashAt(InfoBlockAddress) != 0xFF) {
                EXPECT_EQ(Count(CmdMemoryWrite, [](const TLanMsg& m) { return m.DataLen == 10; }),
                          0)
                    << "committed without saying so";
            }
        }
    }
    void ReadAll() { Read(0x1000, 0xFFFF); }
    void ExpectReadKeptThePromise() {
        if (Outcome != TRunOutcome::Completed) {
            EXPECT_TRUE(ReadBack.Bytes.empty());
            return;
        }
        const auto flash = Flash();
        ASSERT_EQ(ReadBack.Bytes.size(), 0xF000u);
        for (std::uint32_t a = 0x1000; a <= 0xFFFF; ++a)
            ASSERT_EQ(ReadBack.Bytes[a - 0x1000], flash[a]) << std::hex << "at " << a;
    }
};

class LateCopy : public PromiseTest, public ::testing::WithParamInterface<TLateCopyCase> {};

}  // namespace

TEST_P(LateCopy, ThatStandsInForALastReadBeforeACheckIsNeverTrusted) {
    const auto& c = GetParam();
    if (c.Procedure != TProcedure::Program) HoldImage();
    // The hook follows the walk: blocks read since the last check, and the block read last. At
    // the last block before a check, B, whose image equals that of the block before it, A, the
    // module's answers go astray, and copies of A's answer come 20 ms after each of B's reads.
    int blocksSinceCheck = 0;
    std::uint32_t last = 0, blockA = 0, blockB = 0;
    int armed = 0;  // reads of B still to go astray
    OnRequest([&](const TLanMsg& m) {
        auto& w = *World;  // the hook runs with the world locked
        if (IsMarkerRead(m)) blocksSinceCheck = 0;
        if (!IsEightByteRead(m)) return sim::TReaction{};
        const std::uint32_t at = ReadAddress(m);
        const std::uint32_t before = last;
        if (at != last) ++blocksSinceCheck;
        last = at;
        const auto image = ImageV17.begin();
        if (blockB == 0 && blocksSinceCheck == TFirmwareUpdate::BlocksBetweenChecks &&
            at == before + BlockSize &&
            std::equal(image + at, image + at + BlockSize, image + before)) {
            blockA = before;
            blockB = at;
            armed = c.CopiesOfA;
            w.MainModule.Flash[blockB + 3] ^= 0x20;
        }
        if (armed == 0 || at != blockB) return sim::TReaction{};
        --armed;
        const auto flashOfA = w.MainModule.Flash.begin() + blockA;
        const TLanMsg copy =
            Answer(MainModuleNode, CmdMemoryRead, {flashOfA, flashOfA + BlockSize});
        w.MainModule.Later(sim::Clock::now() + milliseconds(20),
                           [&w, copy](sim::TimePoint) { w.InjectBusMessage(copy); });
        return c.OwnOfB;
    });

    switch (c.Procedure) {
        case TProcedure::Program:
            View.Answers = {true, true, true};
            Program();
            ASSERT_NE(blockB, 0u) << "the attack never found its pair of blocks";
            ExpectProgramKeptThePromise();
            break;
        case TProcedure::Verify:
            View.Answers = {true, true, true};
            Verify();
            ASSERT_NE(blockB, 0u);
            EXPECT_EQ(Outcome, TRunOutcome::Completed);
            EXPECT_EQ(Verified.Differences, (std::vector<TAddressRange>{{blockB, blockB + 7}}));
            break;
        case TProcedure::Read:
            View.Answers = {true, true, true};
            ReadAll();
            ASSERT_NE(blockB, 0u);
            ExpectReadKeptThePromise();
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LateCopy, ::testing::ValuesIn(LateCopyCases),
                         [](const auto& info) { return std::string(info.param.Id); });

// A late copy of an earlier write's "written" stands in for the commit's own answer.
TEST_F(PromiseTest, CommitIsNotTakenFromAnEchoOfAnEarlierWrite) {
    struct TCase {
        const char* Id;
        sim::TReaction Commit;  // the commit's own fate, the first time
    };
    const TCase cases[] = {
        {"CommitLost", {sim::TReaction::Silent}},
        {"CommitNotWrittenLate", {sim::TReaction::NotDone, milliseconds(150)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        World->Locked([](sim::TSimWorld& w) {
            w.MainModule.Flash.fill(0xFF);
            w.MainModule.Flash[InfoBlockAddress] = 0x00;
            w.MainModule.Requests.clear();
        });
        bool echoed = false;
        OnRequest([&](const TLanMsg& m) {
            if (!IsCommit(m) || echoed) return sim::TReaction{};
            echoed = true;
            World->InjectBusMessage(Answer(MainModuleNode, CmdMemoryWrite, {WriteAcknowledged}));
            return c.Commit;
        });
        View.Answers = {true};
        Program();
        EXPECT_TRUE(echoed);
        ExpectProgramKeptThePromise();
        EXPECT_TRUE(Done()) << "the commit sent again is answered";
    }
}

// A write answered "written" that the flash did not take: the marker and the commit count only
// as read back.
TEST_F(PromiseTest, MarkerAndCommitCountOnlyAsReadBack) {
    struct TCase {
        const char* Id;
        bool (*Matches)(const TLanMsg&);
        int Unstored;  // times the write is answered "written" and not stored
        bool Completes;
    };
    const TCase cases[] = {
        {"StartMarkerOnce", IsStartMarker, 1, true},
        {"StartMarkerAlways", IsStartMarker, 1000, false},
        {"CommitOnce", IsCommit, 1, true},
        {"CommitAlways", IsCommit, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        // A committed module: a start marker that does not take leaves 0x00 in place.
        World->Locked([](sim::TSimWorld& w) {
            w.MainModule.Flash.fill(0xFF);
            w.MainModule.Flash[InfoBlockAddress] = 0x00;
            w.MainModule.Requests.clear();
        });
        int left = c.Unstored;
        OnRequest([&](const TLanMsg& m) {
            if (c.Matches(m) && left > 0) {
                --left;
                return sim::TReaction{sim::TReaction::Unstored};
            }
            return sim::TReaction{};
        });
        View.Log.clear();
        Program();
        EXPECT_EQ(Done(), c.Completes);
        ExpectProgramKeptThePromise();
        if (!c.Completes) {
            EXPECT_EQ(Outcome, TRunOutcome::Failed);
            EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingFailed()));
        }
        if (c.Matches == IsStartMarker && !c.Completes) {
            EXPECT_EQ(Count(CmdMemoryWrite, [](const TLanMsg& m) { return m.DataLen == 10; }), 0)
                << "no block written while the marker does not read 'update begun'";
        }
    }
}

// Read answers from another node to the PC, again and again: no answer of the module's, and no
// doubt about one either; the walk ends.
TEST_F(PromiseTest, AnotherNodesReadAnswersNeitherCountNorStallThePass) {
    int requests = 0;
    OnRequest([&](const TLanMsg& m) {
        if (m.Cmd == CmdMemoryRead && ++requests % 40 == 0) {
            World->InjectBusMessage(Answer(5, CmdMemoryRead, std::vector<std::uint8_t>(BlockSize)));
        }
        return sim::TReaction{};
    });
    Program();
    EXPECT_TRUE(Done());
    ExpectProgramKeptThePromise();
    // Each block read once, and twice where the block before holds the same image bytes.
    EXPECT_LT(Requests(CmdMemoryRead).size(), 2u * (EndAddress - FirstAddress) / BlockSize);
}

// Answers the module's own reads can never be told apart from: the walk gives up within its
// bound, says why, and commits nothing.
TEST_F(PromiseTest, APassThatCannotMakeProgressFailsBeforeTheCommit) {
    OnRequest([&](const TLanMsg& m) {
        if (IsEightByteRead(m)) {
            sim::TReaction twice{sim::TReaction::Answer};
            twice.CopyAfter = milliseconds(1);
            return twice;
        }
        return sim::TReaction{};
    });
    Program();
    EXPECT_FALSE(Done());
    EXPECT_EQ(Outcome, TRunOutcome::Failed);
    EXPECT_EQ(View.Errors, (std::vector<std::string>{texts::BusTooBusy()}));
    EXPECT_EQ(Count(CmdMemoryWrite, IsCommit), 0);
}

// A read goes unanswered; at the question another unit of the same board, with one block of its
// own, takes the bus. What verify and read report comes from that unit alone.
TEST_F(PromiseTest, ReadOnlyWalksStartAgainAfterAQuestion) {
    constexpr std::uint32_t Silent = 0x8000, Other = 0x2000;
    for (const TProcedure procedure : {TProcedure::Verify, TProcedure::Read}) {
        SCOPED_TRACE(procedure == TProcedure::Verify ? "verify" : "read");
        HoldImage();
        int silent = 2;  // both sends of the first read of the block
        OnRequest([&](const TLanMsg& m) {
            if (IsBlockRead(m, Silent) && silent > 0) {
                --silent;
                return sim::TReaction{sim::TReaction::Silent};
            }
            return sim::TReaction{};
        });
        View.Answers = {true};
        View.OnAsk = [this](const std::string&) {
            World->Locked([](sim::TSimWorld& w) { w.MainModule.ChangeBlock(Other); });
        };
        if (procedure == TProcedure::Verify) {
            Verify();
            EXPECT_EQ(Outcome, TRunOutcome::Completed);
            EXPECT_EQ(Verified.Differences, (std::vector<TAddressRange>{{Other, Other + 7}}));
        } else {
            ReadAll();
            EXPECT_EQ(Outcome, TRunOutcome::Completed);
            ExpectReadKeptThePromise();
        }
        View.OnAsk = nullptr;
    }
}
