// The decisions of the reads and the write pass, against the scripted link: answers, silences,
// late copies and another node's answers played in a given order on a fake clock, so that each
// case runs in milliseconds with no thread and no real time-out. The simulator-backed tests beside
// these run the same procedures through the real adapter connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/MessageBuilder.h"
#include "tests/support/RecordingView.h"
#include "tests/support/ScriptedLink.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

namespace {

using std::chrono::milliseconds;
using TLines = std::vector<std::string>;

// The address travels low byte first: a read of 0x2018 carries 0x18 in Data[1] and 0x20 in
// Data[2]. A request for a length other than a whole block does not match, even at the same
// address.
bool IsRead(const TLanMsg& m, std::uint32_t address) {
    return m.Cmd == CmdMemoryRead && m.DataLen == 3 && m.Data[0] == BlockSize &&
           static_cast<std::uint32_t>(m.Data[1] | (m.Data[2] << 8)) == address;
}
// A block write has no length byte: two address bytes, low byte first, then eight bytes of data,
// ten in all. The length check keeps other memory writes out of the counts.
bool IsWrite(const TLanMsg& m, std::uint32_t address) {
    return m.Cmd == CmdMemoryWrite && m.DataLen == 10 &&
           static_cast<std::uint32_t>(m.Data[0] | (m.Data[1] << 8)) == address;
}

// Runs the real TFirmwareUpdate with its clock, waits and pauses handed to the scripted link. Link
// and View are declared before Update because its constructor is given both, so they exist before
// it and outlive it.
class ScriptedDecisions : public ::testing::Test {
protected:
    ScriptedDecisions() : Update(Link, View) {
        // Only Pause is recorded. Wait below moves the same clock but leaves no entry, so an
        // expected list of pauses holds no Wait calls.
        Update.Pause = [this](unsigned ms) {
            Pauses.push_back(ms);
            Link.Sleep(ms);
        };
        Update.TimeText = [] { return std::string("12:00:00"); };
        // Must read the clock that Sleep moves; on another clock a wait would not see its own time
        // pass.
        Update.Now = [this] { return Link.Now(); };
        Update.Wait = [this](unsigned ms) { Link.Sleep(ms); };
        // Every byte of the read range differs from its neighbours' blocks.
        for (std::uint32_t a = 0; a < 0x10000; ++a)
            Link.Module.Flash[a] = static_cast<std::uint8_t>(a * 7 + (a >> 8));
    }
    // Reads that the module was asked for at the address.
    int Reads(std::uint32_t address) {
        // Every request that reached the module counts, unanswered ones and repeated sends
        // included: one read sent twice counts as two.
        return static_cast<int>(
            std::count_if(Link.Module.Requests.begin(), Link.Module.Requests.end(),
                          [&](const TLanMsg& m) { return IsRead(m, address); }));
    }
    int Writes(std::uint32_t address) {
        return static_cast<int>(
            std::count_if(Link.Module.Requests.begin(), Link.Module.Requests.end(),
                          [&](const TLanMsg& m) { return IsWrite(m, address); }));
    }
    // The last address is included, hence the + 1: 0x2000 to 0x203F gives 64 bytes.
    std::vector<std::uint8_t> FlashFrom(std::uint32_t first, std::uint32_t last) {
        return {Link.Module.Flash.begin() + first, Link.Module.Flash.begin() + last + 1};
    }

    TScriptedLink Link;
    TRecordingView View;
    TFirmwareUpdate Update;
    std::vector<unsigned> Pauses;
};

constexpr std::uint32_t First = 0x2000, Last = 0x203F;  // eight blocks
// The fourth of the eight, so a shifted answer can come from a block before it or spill into one
// after it.
constexpr std::uint32_t Block = 0x2018;                 // the block a case plays with
constexpr std::uint32_t LastBlock = 0x2038;

// The bytes that the module holds in the block at address, as its read answer carries them.
std::vector<std::uint8_t> BlockBytes(const TScriptedLink& link, std::uint32_t address) {
    // With the fixture's fill, bytes eight addresses apart differ by 56: 0x2010 holds 0x90 and
    // 0x2018 holds 0xC8. An answer taken for the neighbouring block is therefore wrong in every
    // byte.
    return {link.Module.Flash.begin() + address, link.Module.Flash.begin() + address + 8};
}

// What the module and the bus do while a read walks eight blocks, and what the walk must make of
// it.
struct TReadCase {
    const char* What;
    // Called once before the walk starts; it installs the module's reactions or schedules arrivals
    // on the link.
    std::function<void(TScriptedLink&)> Play;
    std::deque<bool> Answers;  // to the connection questions
    TRunOutcome Outcome;
    // Counts the sends for 0x2018 even in the case that disturbs another block; a negative number
    // leaves the count unchecked.
    int ReadsOfBlock;  // requests for the block's read
    TLines Errors;
};

}  // namespace

class ReadDecisions : public ScriptedDecisions, public ::testing::WithParamInterface<TReadCase> {};

const TReadCase ReadCases[] = {
    {"answered as asked: every block read twice, nothing again",
     [](TScriptedLink&) {},
     {},
     TRunOutcome::Completed,
     2,
     {}},
    {"a copy of the block's answer comes 1 ms after it: the next read takes it, and the walk "
     "reads again from the last confirmed block",
     [](TScriptedLink& link) {
         // The count lives in the lambda and is lowered only when the block matches, since &&
         // tests IsRead first. Reads of other blocks do not use it up.
         int copies = 1;
         link.OnRequest = [copies](const TLanMsg& m) mutable {
             sim::TReaction r;
             if (IsRead(m, Block) && copies-- > 0) r.CopyAfter = milliseconds(1);
             return r;
         };
     },
     {},
     TRunOutcome::Completed,
     4,
     {}},
    {"the block's answer comes late, after the request was sent again: the answer taken is in "
     "doubt, and the block is read again once the line is quiet",
     [](TScriptedLink& link) {
         // Only the first send is delayed, by 150 ms, which outlasts the wait before the request
         // is sent again; the second send is answered normally, so two answers come for one read.
         int late = 1;
         link.OnRequest = [late](const TLanMsg& m) mutable {
             sim::TReaction r;
             if (IsRead(m, Block) && late-- > 0) r.Delay = milliseconds(150);
             return r;
         };
     },
     {},
     TRunOutcome::Completed,
     4,
     {}},
    {"a short answer to the block cannot be its own: read again",
     [](TScriptedLink& link) {
         // The short answer costs one extra request: 1 refused and the 2 reads that a block needs
         // make 3.
         int shorts = 1;
         link.OnRequest = [shorts](const TLanMsg& m) mutable {
             return sim::TReaction{IsRead(m, Block) && shorts-- > 0 ? sim::TReaction::Short
                                                                    : sim::TReaction::Answer};
         };
     },
     {},
     TRunOutcome::Completed,
     3,
     {}},
    {"another node's read answers neither count nor stall the walk",
     [](TScriptedLink& link) {
         // Forty full-length read answers from node 5, one every 3 ms from 0 to 117 ms. Only the
         // sender tells them from the module's own.
         for (int i = 0; i < 40; ++i)
             link.Arrive(Answer(5, CmdMemoryRead, {1, 2, 3, 4, 5, 6, 7, 8}),
                         link.Now() + milliseconds(3 * i));
     },
     {},
     TRunOutcome::Completed,
     2,
     {}},
    {"the last block's two reads each take a copy of the block before's answer, and its own "
     "answers come while the walk waits at its end: only the answers nobody claimed show the "
     "shift, and the walk reads again",
     [](TScriptedLink& link) {
         // Both reads must be hit: they then return the same wrong bytes, and comparing them shows
         // nothing. The expected 4 is for 0x2018, not the last block, so it also proves that the
         // walk went back that far.
         int played = 2;
         link.OnRequest = [&link, played](const TLanMsg& m) mutable {
             sim::TReaction r;
             if (IsRead(m, LastBlock) && played-- > 0) {
                 link.Arrive(Answer(MainModuleNode, CmdMemoryRead, BlockBytes(link, LastBlock - 8)),
                             link.Now() + milliseconds(1));
                 // The copy arrives at 1 ms and the block's own answer at 20 ms, so the read has
                 // already taken the copy.
                 r.Delay = milliseconds(20);
             }
             return r;
         };
     },
     {},
     TRunOutcome::Completed,
     4,
     {}},
    {"the block's first read takes a copy of the block before's answer and the module leaves its "
     "second read unanswered: only the two reads' comparison shows it, and the walk reads again",
     [](TScriptedLink& link) {
         // The first read leaves played at 1 and gets the copy as well as its own answer; the
         // second leaves it at 0 and gets silence. The first read's own answer is then left for
         // the second, so two reads have two answers and no surplus gives the shift away.
         int played = 2;
         link.OnRequest = [&link, played](const TLanMsg& m) mutable {
             sim::TReaction r;
             if (!IsRead(m, Block) || played-- <= 0) return r;
             if (played == 1)
                 link.Arrive(Answer(MainModuleNode, CmdMemoryRead, BlockBytes(link, Block - 8)),
                             link.Now() + milliseconds(1));
             else
                 r.What = sim::TReaction::Silent;
             return r;
         };
     },
     {},
     TRunOutcome::Completed,
     4,
     {}},
    {"copies of every answer without end: the walk gives up with the busy bus's text",
     [](TScriptedLink& link) {
         // No count here: each memory read is copied, so reading again never meets a quiet bus.
         link.OnRequest = [](const TLanMsg& m) {
             sim::TReaction r;
             if (m.Cmd == CmdMemoryRead) r.CopyAfter = milliseconds(1);
             return r;
         };
     },
     {},
     TRunOutcome::Failed,
     -1,
     {texts::BusTooBusy()}},
    {"the block unanswered, OK at the question: the module is identified and read from the start",
     [](TScriptedLink& link) {
         // The 2 unanswered sends and the 2 reads of the walk begun anew make the expected 4.
         int silent = 2;  // both sends
         link.OnRequest = [silent](const TLanMsg& m) mutable {
             return sim::TReaction{IsRead(m, Block) && silent-- > 0 ? sim::TReaction::Silent
                                                                    : sim::TReaction::Answer};
         };
     },
     {true},
     TRunOutcome::Completed,
     4,
     {}},
    {"the block unanswered, Cancel at the question: the read ends with nothing",
     [](TScriptedLink& link) {
         // Silent for good: the 2 expected requests are the two sends of one read, and nothing is
         // asked after Cancel.
         link.OnRequest = [](const TLanMsg& m) {
             return sim::TReaction{IsRead(m, Block) ? sim::TReaction::Silent
                                                    : sim::TReaction::Answer};
         };
     },
     {false},
     TRunOutcome::Cancelled,
     2,
     {}},
};

TEST_P(ReadDecisions, EveryByteIsTheModulesOwnOrNothingIsReturned) {
    const TReadCase& c = GetParam();
    c.Play(Link);
    View.Answers = c.Answers;
    // Measured on the real clock, unlike everything the walk itself sees, to catch a wait that
    // bypasses the scripted one.
    const auto started = std::chrono::steady_clock::now();
    const TReadResult result = Update.ReadMemory(First, Last, {});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
        << "no real waiting";
    EXPECT_EQ(result.Outcome, c.Outcome);
    EXPECT_EQ(View.Errors, c.Errors);
    EXPECT_TRUE(View.Answers.empty()) << "a question that should have come did not";
    // The endless copies give -1, as the number of reads there follows from how often the walk
    // retries.
    if (c.ReadsOfBlock >= 0) {
        EXPECT_EQ(Reads(Block), c.ReadsOfBlock);
    }
    if (c.Outcome == TRunOutcome::Completed) {
        EXPECT_EQ(result.Bytes, FlashFrom(First, Last));
        EXPECT_EQ(result.Board, 0x17);
    } else {
        // A read that ends early must hand back no bytes at all, not even the blocks it had
        // confirmed.
        EXPECT_TRUE(result.Bytes.empty());
    }
}

// The cases are named by index because What is a sentence, and test names allow no spaces or
// punctuation. A case inserted in the table renames those after it.
INSTANTIATE_TEST_SUITE_P(Cases, ReadDecisions, ::testing::ValuesIn(ReadCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The write pass and the verify pass of a whole programming run, on the fake clock.
struct TRunCase {
    const char* What;
    // Copied into the link by the test, so a count inside the lambda starts afresh from the
    // table's value in each run.
    std::function<sim::TReaction(const TLanMsg&)> React;
    TRunOutcome Outcome;
    // Counts sends, not attempts: an unanswered write is sent twice in each attempt, a refused one
    // once.
    int WritesOfBlock;
    // Compared with the tail of the recorded pauses only, so the pauses of the run's opening need
    // not be listed.
    std::vector<unsigned> LastPauses;  // when given
    TLines Errors;
};

class RunDecisions : public ScriptedDecisions, public ::testing::WithParamInterface<TRunCase> {};

const TRunCase RunCases[] = {
    {"answered as asked: written, read back and committed",
     nullptr,
     TRunOutcome::Completed,
     1,
     {},
     {}},
    {"the block answered \"not written\" four times: written at the fifth",
     [] {
         // The outer lambda is called at once and only supplies the starting count. Writes one to
         // four find 4, 3, 2 and 1 and are refused; the fifth finds 0 and is stored.
         int refusals = 4;
         return [refusals](const TLanMsg& m) mutable {
             return sim::TReaction{IsWrite(m, Block) && refusals-- > 0 ? sim::TReaction::NotDone
                                                                       : sim::TReaction::Answer};
         };
     }(),
     TRunOutcome::Completed,
     5,
     {},
     {}},
    {"the block answered \"not written\" without end: the run fails at the fifth",
     [](const TLanMsg& m) {
         return sim::TReaction{IsWrite(m, Block) ? sim::TReaction::NotDone
                                                 : sim::TReaction::Answer};
     },
     TRunOutcome::Failed,
     5,
     {},
     {}},
    {"the block never answered: five attempts with their pauses, before each after the first the "
     "unit's marker read and the unit identified (pauses of 10 and 100 ms), then no answer",
     [](const TLanMsg& m) {
         // Five attempts of two sends give the 10 writes. Between them lie four gaps: 70 ms first,
         // then 150 ms three times, each followed by the 10 and 100 of the identification, which
         // makes the twelve entries. No pause follows the fifth attempt.
         return sim::TReaction{IsWrite(m, Block) ? sim::TReaction::Silent : sim::TReaction::Answer};
     },
     TRunOutcome::NoAnswer,
     10,
     {70, 10, 100, 150, 10, 100, 150, 10, 100, 150, 10, 100},
     {}},
    {"the block answered \"written\" and not stored: the verify pass writes it again",
     [] {
         // The write pass is told "written" and moves on, so the loss shows only when the block is
         // read back. The second write, from the verify pass, is stored.
         int unstored = 1;
         return [unstored](const TLanMsg& m) mutable {
             return sim::TReaction{IsWrite(m, Block) && unstored-- > 0 ? sim::TReaction::Unstored
                                                                       : sim::TReaction::Answer};
         };
     }(),
     TRunOutcome::Completed,
     2,
     {},
     {}},
};

TEST_P(RunDecisions, OnlyAWholeImageIsCommitted) {
    const TRunCase& c = GetParam();
    Link.OnRequest = c.React;
    const TProgramResult result = Update.ProgramModule({}, {});
    EXPECT_EQ(result.Outcome, c.Outcome);
    // Holds for failed runs too: the start marker goes out before the first block, so the unit is
    // already marked when a block write fails.
    EXPECT_TRUE(result.Marked);
    EXPECT_EQ(Writes(Block), c.WritesOfBlock);
    EXPECT_EQ(View.Errors, c.Errors);
    const bool committed = Link.Module.Flash[InfoBlockAddress] == 0x00;
    // Checked in both directions: a completed run must have committed, and a failed or unanswered
    // one must not.
    EXPECT_EQ(committed, c.Outcome == TRunOutcome::Completed);
    if (c.Outcome == TRunOutcome::Completed) {
        EXPECT_TRUE(Link.HoldsImage());
    }
    if (!c.LastPauses.empty()) {
        // Must stop the test here: with fewer pauses than expected, the subtraction below would
        // reach before the start of the vector.
        ASSERT_GE(Pauses.size(), c.LastPauses.size());
        EXPECT_EQ(std::vector<unsigned>(Pauses.end() - static_cast<long>(c.LastPauses.size()),
                                        Pauses.end()),
                  c.LastPauses);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunDecisions, ::testing::ValuesIn(RunCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The verify pass's checkpoint: a unit that no longer reads "update begun" is never rewritten
// or committed.
TEST_F(ScriptedDecisions, AUnitThatLosesTheMarkerEndsTheVerifyPass) {
    bool verifying = false;
    Link.OnRequest = [&](const TLanMsg& m) {
        // The verify pass is the first to read this block. Changing the marker any earlier would
        // disturb the start marker's read-back and end the run before the pass under test.
        if (IsRead(m, FirstAddress)) verifying = true;
        // The marker reads as committed from the first block's read on.
        if (verifying) Link.Module.Flash[InfoBlockAddress] = 0x00;
        return sim::TReaction{};
    };
    const TProgramResult result = Update.ProgramModule({}, {});
    EXPECT_EQ(result.Outcome, TRunOutcome::Failed);
    EXPECT_EQ(View.Errors, TLines{texts::UnmarkedUnitNotMarked()});
    // The flash cannot show whether a commit was sent, since the test itself put 0x00 there. The
    // requests are searched instead for a ten-byte write to 0xFFC0, low address byte first.
    EXPECT_EQ(std::count_if(Link.Module.Requests.begin(), Link.Module.Requests.end(),
                            [](const TLanMsg& m) {
                                return m.Cmd == CmdMemoryWrite && m.DataLen == 10 &&
                                       m.Data[0] == 0xC0 && m.Data[1] == 0xFF;
                            }),
              0)
        << "no commit";
}
