/*
 * Runs the whole programming procedure against a simulated main module, then checks the frames
 * sent, the flash left behind and what the view was told. Tests script faults through a request
 * hook or the module's write corruption, start the run with Program() and read Outcome, Programmed
 * and View. Recorded requests pile up across runs, so a test that programs repeatedly clears them
 * in between. The byte at InfoBlockAddress tells the end state: 0xFF while unfinished, 0x00 once
 * committed.
 */
#include <atomic>
#include <map>

#include "tests/update/UpdateFixture.h"
#include "update/UpdateTexts.h"
#include "update/WrittenBytes.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

// Turns the recorded requests into block addresses, so that tests can compare the order of the
// walk. Only neighbouring repeats are merged: a block written again after others appears a second
// time.
class ProgramTest : public UpdateFixture {
protected:
    // The addresses of the block writes (or reads), in order. A transaction's second attempt
    // repeats the frame when the first answer is late on a loaded machine; it is counted once.
    std::vector<std::uint32_t> WrittenBlocks() {
        std::vector<std::uint32_t> out;
        // A block write carries two address bytes and eight data bytes, hence the length of 10.
        // The commit is as long but goes to 0xFFC0, past EndAddress, so the address check leaves
        // it out.
        for (const auto& m : Requests(CmdMemoryWrite))
            if (m.DataLen == 10 && AddressOf(m) < EndAddress) out.push_back(AddressOf(m));
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    std::vector<std::uint32_t> ReadBlocks() {
        std::vector<std::uint32_t> out;
        // A read request holds the count, then the address with its low byte first: 08 F8 20 gives
        // 0x20F8. Marker reads ask for one byte and drop out, while the commit's read-back asks
        // for a whole block and stays in.
        for (const auto& m : Requests(CmdMemoryRead))
            if (m.DataLen == 3 && m.Data[0] == BlockSize)
                out.push_back(static_cast<std::uint32_t>(m.Data[1] | (m.Data[2] << 8)));
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
};

TEST_F(ProgramTest, WholeRunWritesVerifiesAndCommitsTheBoardsImage) {
    std::uint8_t markerDuringWrites = 0;
    OnRequest([&](const TLanMsg& m) {
        if (IsBlockWrite(m, 0x8000)) markerDuringWrites = World->MainModule.Flash[InfoBlockAddress];
        return sim::TReaction{};
    });
    Program();

    EXPECT_EQ(View.Log,
              (std::vector<std::string>{Stamp(texts::ProgrammingStarted()), texts::Verifying(),
                                        texts::WriteFinished(), Stamp(texts::ProgrammingDone())}));
    EXPECT_TRUE(View.Questions.empty());
    EXPECT_EQ(markerDuringWrites, 0xFF);
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0x00);
    EXPECT_TRUE(FlashDifferences(false).empty());
    EXPECT_EQ(Update->BoardCode, BoardV17);

    const auto writes = WrittenBlocks();
    // From 0x1100 up to 0xFF80 lie 61056 bytes, or 7632 blocks of eight. The protected ranges take
    // 1216 bytes, or 152 blocks, which leaves 7480.
    ASSERT_EQ(writes.size(), 7480u);
    EXPECT_EQ(writes.front(), 0x1100u);
    EXPECT_EQ(writes.back(), 0xFF78u);
    const auto first = Requests(CmdMemoryWrite)[1];  // after the start marker
    for (int i = 0; i < 8; ++i) EXPECT_EQ(first.Data[2 + i], ImageByte(BoardV17, 0x1100 + i));
    EXPECT_EQ(first.Data[2], 0x12);
    const auto reads = ReadBlocks();
    EXPECT_EQ(reads.size(), 7480u + 1);
    EXPECT_EQ(reads.back(), InfoBlockAddress) << "the commit read back";

    const auto commit = Requests(CmdMemoryWrite).back();
    // The commit is a block write to 0xFFC0, low address byte first. Its data starts with the
    // marker 0x00, the board code 0x17 and the version 05.30; the last three bytes are the date
    // 23.09.2020, one decimal digit per half byte.
    EXPECT_EQ(
        std::vector<std::uint8_t>(commit.Data.begin(), commit.Data.begin() + commit.DataLen),
        (std::vector<std::uint8_t>{0xC0, 0xFF, 0x00, 0x17, 0x05, 0x30, 0x02, 0x23, 0x09, 0x20}));

    std::vector<std::pair<int, int>> controls;
    for (const auto& m : World->Locked([](auto& w) { return w.MainModule.Controls; }))
        controls.emplace_back(m.Cmd, m.Data[0]);
    // Each pair is a control command and its first data byte. The first two go out before the
    // blocks and the last three close a successful run; a run that fails in the verify pass stops
    // at two.
    EXPECT_EQ(controls,
              (std::vector<std::pair<int, int>>{{29, 17}, {119, 1}, {119, 2}, {29, 16}, {0, 128}}));
    EXPECT_EQ(Requests(CmdQuery).back().Data[0], 18) << "the closing query";
    EXPECT_EQ(View.Beeps,
              (std::vector<std::pair<unsigned, unsigned>>{{2000, 100}, {2500, 100}, {3000, 100}}));
    EXPECT_EQ(View.ModeQuery.front(), false);
    EXPECT_EQ(View.ModeQuery.back(), true);
    EXPECT_EQ(View.Position, ProgressMaximum);
    EXPECT_EQ(View.PercentText, "100.0%");
}

TEST_F(ProgramTest, BoardV14CommitsItsOwnImage) {
    SetModule({.Board = 0x14, .Minor = 0x23, .BoardCheck = 2});
    Program();
    ASSERT_EQ(View.Log.back(), Stamp(texts::ProgrammingDone()));
    EXPECT_TRUE(FlashDifferences(false).empty());
    const auto commit = Requests(CmdMemoryWrite).back();
    EXPECT_EQ(
        std::vector<std::uint8_t>(commit.Data.begin(), commit.Data.begin() + 10),
        (std::vector<std::uint8_t>{0xC0, 0xFF, 0x00, 0x14, 0x05, 0x30, 0x02, 0x23, 0x09, 0x20}));
    // The module was set to minor version 0x23, so the version identified at the start, 05.23, can
    // be told apart from the 05.30 that the run commits.
    EXPECT_EQ(Programmed.VersionBefore, (TFirmwareVersion{0x05, 0x23})) << "as identified";
    EXPECT_EQ(Programmed.VersionAfter, (TFirmwareVersion{0x05, 0x30})) << "as committed";
    EXPECT_EQ(Programmed.BlocksMended, 0);

    // The module then reports the version it was given, as the mode query after a run shows.
    View.Log.clear();
    EXPECT_EQ(Update->QueryMode(), TRunOutcome::Completed);
    EXPECT_EQ(View.Log, (std::vector<std::string>{texts::UpdateNotStarted(),
                                                  "PCB: V14; Текущая версия: 05.30  от 23.09.2020;",
                                                  texts::UpdateAllowed(),
                                                  "В модуле уже версия 05.30, которую записывает "
                                                  "эта программа: обновлять его не нужно"}));
}

TEST_F(ProgramTest, ProtectedRangesAreSkippedUnlessFactoryOutputs) {
    Program();
    auto writes = WrittenBlocks();
    auto at = std::find(writes.begin(), writes.end(), 0xF3F8u);
    ASSERT_NE(at, writes.end());
    EXPECT_EQ(*(at + 1), 0xF440u) << "the 64 addresses after 0xF3FF are skipped in one step";

    // Without this the second list would hold the first run's writes as well, and the count below
    // would be 7480 too high.
    World->Locked([](auto& w) { w.MainModule.Requests.clear(); });
    Options.FactoryOutputs = true;
    Program();
    writes = WrittenBlocks();
    EXPECT_EQ(writes.size(), (EndAddress - FirstAddress) / BlockSize);
    EXPECT_TRUE(FlashDifferences(true).empty());
}

// What a job record hashes as the bytes written is what the module was sent, block by block.
TEST_F(ProgramTest, BytesARunWritesAreTheBlocksTheModuleWasSent) {
    for (const bool factoryOutputs : {false, true}) {
        SCOPED_TRACE(factoryOutputs);
        World->Locked([](auto& w) { w.MainModule.Requests.clear(); });
        Options.FactoryOutputs = factoryOutputs;
        Program();
        ASSERT_TRUE(Done());
        // Keyed by address, so the blocks come out in address order and a frame sent twice counts
        // once, with its last bytes kept. The commit has the length of a block write too, so its
        // eight bytes at 0xFFC0 close the sequence and belong to the expected bytes.
        std::map<std::uint32_t, std::vector<std::uint8_t>> blocks;
        for (const auto& m : Requests(CmdMemoryWrite))
            if (m.DataLen == 2 + BlockSize)
                blocks[AddressOf(m)].assign(m.Data.begin() + 2, m.Data.begin() + m.DataLen);
        std::vector<std::uint8_t> sent;
        for (const auto& [address, bytes] : blocks)
            sent.insert(sent.end(), bytes.begin(), bytes.end());
        const std::vector<std::uint8_t> expected = BytesARunWrites(BoardV17, factoryOutputs);
        // The sizes must agree first: mismatch walks the second range for the length of the first
        // and would read past a shorter one.
        ASSERT_EQ(sent.size(), expected.size());
        const auto differing = std::mismatch(sent.begin(), sent.end(), expected.begin()).first;
        EXPECT_EQ(differing - sent.begin(), std::ssize(sent)) << "the first byte that differs";
    }
}

TEST_F(ProgramTest, BlockWriteAnsweredNotDoneIsSentAgainWithAFreshCount) {
    int notDone = 0;
    OnRequest([&](const TLanMsg& m) {
        if (IsBlockWrite(m, 0x2000) && notDone < 3) {
            ++notDone;
            return sim::TReaction{sim::TReaction::NotDone};
        }
        return sim::TReaction{};
    });
    Program();
    int sends = 0;
    for (const auto& m : Requests(CmdMemoryWrite)) sends += IsBlockWrite(m, 0x2000);
    // Three refusals and one accepted write. The transaction does not repeat a request that was
    // answered, so each attempt is one frame here, where a silent one costs two.
    EXPECT_EQ(sends, 4);
    EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingDone()));
}

TEST_F(ProgramTest, NeverAnsweredBlockFailsAfterFiveAttemptsWithTheirPauses) {
    OnRequest([&](const TLanMsg& m) {
        return sim::TReaction{IsBlockWrite(m, 0x3000) ? sim::TReaction::Silent
                                                      : sim::TReaction::Answer};
    });
    Program();
    int frames = 0;
    for (const auto& m : Requests(CmdMemoryWrite)) frames += IsBlockWrite(m, 0x3000);
    EXPECT_EQ(frames, 10) << "five attempts, each sent twice by the transaction";
    // Before each attempt after the first, the unit's marker is read and the unit identified
    // (pauses of 10 and 100 ms).
    const std::vector<unsigned> retryPauses(Pauses.end() - 12, Pauses.end());
    EXPECT_EQ(retryPauses,
              (std::vector<unsigned>{70, 10, 100, 150, 10, 100, 150, 10, 100, 150, 10, 100}));
    EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingFailed()));
    EXPECT_EQ(View.ModeQuery.back(), true);
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF) << "not committed";
    EXPECT_EQ(Count(CmdMemoryRead, [](const TLanMsg& m) { return m.Data[0] == BlockSize; }), 0)
        << "no verify pass";
}

TEST_F(ProgramTest, StopDuringTheWritePassEndsBeforeTheNextBlock) {
    // Set in the request hook and read in the view's callback, which may run on different threads,
    // hence the atomic.
    std::atomic<bool> written{false};
    OnRequest([&](const TLanMsg& m) {
        if (IsBlockWrite(m, 0x20F8)) written = true;
        return sim::TReaction{};
    });
    int stoppedAt = -1;
    View.OnProcessEvents = [&] {
        // The check of stoppedAt lets this happen once, so it keeps the position shown when the
        // stop was requested; the bar must not move after that.
        if (written && stoppedAt < 0) {
            stoppedAt = View.Position;
            Stop.request_stop();
        }
    };
    Program();
    const auto writes = WrittenBlocks();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back(), 0x20F8u);
    EXPECT_EQ(View.Log, (std::vector<std::string>{Stamp(texts::ProgrammingStarted())}));
    // No closing true is recorded: unlike a failed run, a stopped one leaves the mode query as the
    // start set it.
    EXPECT_EQ(View.ModeQuery, (std::vector<bool>{false}));
    EXPECT_EQ(View.Position, stoppedAt);
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF);
    EXPECT_EQ(Outcome, TRunOutcome::Stopped);
    EXPECT_TRUE(Programmed.Marked);
}

TEST_F(ProgramTest, UnansweredBlockReadIsReadAgainAfterOkAndIdentification) {
    int silent = 2;  // both attempts of the transaction
    OnRequest([&](const TLanMsg& m) {
        if (IsBlockRead(m, 0x4000) && silent > 0) {
            --silent;
            return sim::TReaction{sim::TReaction::Silent};
        }
        return sim::TReaction{};
    });
    // The block's flash is damaged after it was written: only a real comparison finds it.
    World->Locked([](auto& w) {
        // Returns the offset within the block of the byte to spoil, or NoCorruption. Here 0 spoils
        // the first byte, and only at the first write, so the rewrite takes.
        w.MainModule.CorruptWrite = [](std::uint16_t address, bool first) {
            return address == 0x4000 && first ? 0 : sim::TSimMainModule::NoCorruption;
        };
    });
    View.Answers = {true};
    Program();
    EXPECT_EQ(View.Questions, (std::vector<std::string>{texts::CheckConnection()}));
    int reads = 0;
    for (const auto& m : Requests(CmdMemoryRead)) reads += IsBlockRead(m, 0x4000);
    EXPECT_EQ(reads, 2 + 2 + 1) << "silent read sent twice, then read, rewritten and read again, "
                                   "and once more in a whole walk without a rewrite";
    EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingDone()));
    EXPECT_TRUE(FlashDifferences(false).empty());
}

TEST_F(ProgramTest, BlockThatWillNotTakeTheImageFailsTheRunWithoutCommit) {
    World->Locked([](auto& w) {
        w.MainModule.CorruptWrite = [](std::uint16_t address, bool) {
            return address == 0x5008 ? 7 : sim::TSimMainModule::NoCorruption;
        };
    });
    Program();
    int writes = 0;
    for (const auto& m : Requests(CmdMemoryWrite)) writes += IsBlockWrite(m, 0x5008);
    EXPECT_EQ(writes, 1 + TFirmwareUpdate::RewritesPerBlock);
    EXPECT_EQ(Programmed.BlocksMended, 1) << "one block, however often written again";
    // The simulated module already reports 05.30, the version of the image, so VersionBefore
    // cannot show whether a commit happened; the empty VersionAfter does.
    EXPECT_EQ(Programmed.VersionBefore, (TFirmwareVersion{0x05, 0x30}));
    EXPECT_FALSE(Programmed.VersionAfter) << "nothing committed";
    EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingFailed()));
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF);
    EXPECT_TRUE(World->Locked([](auto& w) { return w.MainModule.Controls.size() == 2; }))
        << "no closing messages";
}

TEST_F(ProgramTest, UnansweredCommitTellsTheUserAndEnds) {
    OnRequest([](const TLanMsg& m) {
        // Matches both the address 0xFFC0 and the marker value 0x00, so the start marker, which
        // goes to the same address, is still answered.
        const bool commit = m.Cmd == CmdMemoryWrite && m.DataLen == 10 && m.Data[0] == 0xC0 &&
                            m.Data[1] == 0xFF && m.Data[2] == 0x00;
        return sim::TReaction{commit ? sim::TReaction::Silent : sim::TReaction::Answer};
    });
    View.Answers = {true};
    Program();
    EXPECT_EQ(View.Questions, (std::vector<std::string>{texts::CommitUnanswered()}));
    EXPECT_EQ(View.Log.back(), texts::WriteFinished());
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF);
    EXPECT_FALSE(Programmed.VersionAfter) << "a commit not read back tells no version";
}

TEST_F(ProgramTest, LostAdapterIsNeverTakenForAnAnswer) {
    // The cable goes at a block of the verify pass and stays away: every later request must
    // count as unanswered, never as the answer an earlier request left behind.
    OnRequest([&](const TLanMsg& m) {
        if (IsBlockRead(m, 0x6000)) World->Unplug();
        return sim::TReaction{};
    });
    // Two answers carry on and the third gives up, so three questions show that the run met
    // silence again each time it resumed.
    View.Answers = {true, true, false};
    Program();
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF);
    EXPECT_NE(View.Log.back(), Stamp(texts::ProgrammingDone()));
    EXPECT_EQ(View.Questions.size(), 3u);
}

TEST_F(ProgramTest, SecondStartDuringARunIsRefused) {
    int nested = 0;
    TProgramResult refused;
    // Preset to values that a refusal must replace, so the checks below fail if the nested call
    // never happens.
    refused.Outcome = TRunOutcome::Failed;
    refused.Marked = true;
    View.OnProcessEvents = [&] {
        // This runs inside the first run's own event processing, once the bar has moved. The short
        // circuit keeps nested at 0 until then, so exactly one second start is tried.
        if (View.Position > 0 && nested++ == 0)
            refused = Update->ProgramModule(Options, Stop.get_token());
    };
    Program();
    EXPECT_EQ(refused.Outcome, TRunOutcome::None);
    EXPECT_FALSE(refused.Marked);
    EXPECT_EQ(Outcome, TRunOutcome::Completed);
    EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingDone()));
    EXPECT_EQ(std::count(View.Log.begin(), View.Log.end(), Stamp(texts::ProgrammingStarted())), 1);
    EXPECT_EQ(WrittenBlocks().size(), 7480u);
}

TEST_F(ProgramTest, MissingAdapterEndsSilentlyAfterClearing) {
    Adapter->Disconnect();
    World->Unplug();
    // Leftovers of an earlier run, so that the empty log and percent text below show that clearing
    // took place.
    View.Log = {"old line"};
    View.PercentText = "42.0%";
    Program();
    EXPECT_EQ(Outcome, TRunOutcome::NoAdapter);
    EXPECT_FALSE(Programmed.Marked);
    EXPECT_TRUE(View.Log.empty());
    EXPECT_EQ(View.PercentText, "");
    EXPECT_TRUE(View.Questions.empty());
    EXPECT_TRUE(View.ModeQuery.empty());
}

TEST_F(ProgramTest, AWrongByteAtAnyOffsetOfABlockIsFoundAndMended) {
    for (int offset = 0; offset < static_cast<int>(BlockSize); ++offset) {
        SCOPED_TRACE(offset);
        // Puts the module back to a committed but otherwise blank state for each offset. If the
        // requests were kept, the count of two writes would grow to four in the second round.
        World->Locked([offset](auto& w) {
            w.MainModule.Flash.fill(0xFF);
            w.MainModule.Flash[InfoBlockAddress] = 0x00;
            std::fill(w.MainModule.Written.begin(), w.MainModule.Written.end(), false);
            w.MainModule.Requests.clear();
            w.MainModule.CorruptWrite = [offset](std::uint16_t address, bool first) {
                return address == 0x7000 && first ? offset : sim::TSimMainModule::NoCorruption;
            };
        });
        Program();
        EXPECT_TRUE(Done());
        EXPECT_TRUE(FlashDifferences(false).empty());
        EXPECT_EQ(Count(CmdMemoryWrite, [](const TLanMsg& m) { return IsBlockWrite(m, 0x7000); }),
                  2)
            << "written, found to differ, written again";
        EXPECT_EQ(Programmed.BlocksMended, 1);
    }
}

TEST_F(ProgramTest, EachBlockWrittenAgainIsCountedOnce) {
    // Two blocks come out wrong at their first write, a third at its first two.
    int writesOf9000 = 0;
    World->Locked([&](auto& w) {
        // The counter sits behind the address test, so it moves only for 0x9000: the first and
        // second writes there come out wrong and the third takes.
        w.MainModule.CorruptWrite = [&](std::uint16_t address, bool first) {
            const bool wrong = ((address == 0x2000 || address == 0x7000) && first) ||
                               (address == 0x9000 && ++writesOf9000 <= 2);
            return wrong ? 3 : sim::TSimMainModule::NoCorruption;
        };
    });
    Program();
    EXPECT_TRUE(Done());
    EXPECT_EQ(Count(CmdMemoryWrite, [](const TLanMsg& m) { return IsBlockWrite(m, 0x9000); }), 3);
    // Four rewrites were needed, one each at 0x2000 and 0x7000 and two at 0x9000, yet only three
    // blocks count as mended.
    EXPECT_EQ(Programmed.BlocksMended, 3);
}
