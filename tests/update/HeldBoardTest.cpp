// The board of a run's first identification holds to its end, and a commit goes only to the
// unit whose every block was read back. A question lets the user change the unit on the bus.
#include "tests/update/UpdateFixture.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

class HeldBoardTest : public UpdateFixture {
protected:
    // The module stays silent to both sends of the first request that matches.
    template <class F>
    void SilentOnceAt(F matches) {
        OnRequest([matches, silent = 0](const TLanMsg& m) mutable {
            if (silent < 2 && matches(m)) {
                ++silent;
                return sim::TReaction{sim::TReaction::Silent};
            }
            return sim::TReaction{};
        });
    }
    // At the user's question another unit takes the bus: a committed module of this board, with
    // an older firmware than the first.
    void SwapUnitAtTheQuestion(std::uint8_t board) {
        View.OnAsk = [this, board](const std::string&) {
            World->Locked([board](auto& w) {
                w.MainModule.Flash.fill(0xFF);
                w.MainModule.Flash[InfoBlockAddress] = 0x00;
                w.MainModule.Identity.Board = board;
                w.MainModule.Identity.Minor = 0x23;
            });
            View.OnAsk = nullptr;
        };
        View.Answers = {true, true};
    }
    void ExpectEndedWithoutCommit() {
        EXPECT_FALSE(Done());
        EXPECT_EQ(Count(CmdMemoryWrite, IsCommit), 0);
        EXPECT_EQ(Outcome, TRunOutcome::Failed);
        EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingFailed()));
        ASSERT_EQ(View.Errors.size(), 1u);
        EXPECT_NE(View.Errors[0].find("V14 вместо V17"), std::string::npos) << View.Errors[0];
        EXPECT_EQ(Update->BoardCode, BoardV17) << "the other board's image is never used";
    }
};

TEST_F(HeldBoardTest, OtherBoardAtTheStartMarkerQuestionGetsNoBlock) {
    SilentOnceAt(IsStartMarker);
    SwapUnitAtTheQuestion(BoardV14);
    Program();
    ExpectEndedWithoutCommit();
    EXPECT_EQ(Count(CmdMemoryWrite, [](const TLanMsg& m) { return m.DataLen == 10; }), 0);
}

TEST_F(HeldBoardTest, OtherBoardAtAVerifyQuestionEndsTheRun) {
    SilentOnceAt([](const TLanMsg& m) { return IsBlockRead(m, 0x6000); });
    SwapUnitAtTheQuestion(BoardV14);
    Program();
    ExpectEndedWithoutCommit();
}

TEST_F(HeldBoardTest, OneGarbledIdentificationBeforeTheCommitEndsTheRun) {
    // The identification after the verify pass answers board 0x14 once.
    bool verified = false;
    OnRequest([&](const TLanMsg& m) {
        auto& module = World->MainModule;
        module.Identity.Board = BoardV17;
        if (IsBlockRead(m, 0xFF78)) verified = true;
        if (verified && m.Cmd == CmdQuery && m.Data[0] == QueryIdentify) {
            module.Identity.Board = BoardV14;
            verified = false;
        }
        return sim::TReaction{};
    });
    Program();
    ExpectEndedWithoutCommit();
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF);
}

TEST_F(HeldBoardTest, SameBoardAfterAVerifyQuestionIsMarkedAndReadFromTheStart) {
    SilentOnceAt([](const TLanMsg& m) { return IsBlockRead(m, 0x6000); });
    SwapUnitAtTheQuestion(BoardV17);  // its flash erased, its marker 0x00
    Program();
    EXPECT_TRUE(Done());
    EXPECT_TRUE(FlashDifferences(false).empty())
        << "blocks read before the question were read again";
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0x00);
    EXPECT_EQ(Count(CmdMemoryWrite, IsStartMarker), 2) << "the new unit was marked first";
    EXPECT_EQ(Count(CmdMemoryRead, [](const TLanMsg& m) { return IsBlockRead(m, FirstAddress); }),
              4)
        << "read in the first verify pass, then read, rewritten and read again in the new unit, "
           "and once more in a whole walk without a rewrite";
    // Every block of the erased unit that the image does not leave erased was written again.
    int notErased = 0;
    for (std::uint32_t a = FirstAddress; a < EndAddress; a += BlockSize) {
        if (IsProtectedAddress(BoardV17, a)) continue;
        bool erased = true;
        for (std::uint32_t i = 0; i < BlockSize; ++i) erased &= ImageByte(BoardV17, a + i) == 0xFF;
        notErased += !erased;
    }
    EXPECT_EQ(Programmed.BlocksMended, notErased);
    EXPECT_EQ(Programmed.VersionBefore, (TFirmwareVersion{0x05, 0x30})) << "the first unit's";
    EXPECT_EQ(Programmed.VersionAfter, (TFirmwareVersion{0x05, 0x30})) << "the image's";
}

TEST_F(HeldBoardTest, UnitThatNoLongerReadsUpdateBegunEndsTheVerifyPass) {
    // Another unit, committed, takes the bus unasked in the middle of the verify pass.
    OnRequest([this](const TLanMsg& m) {
        if (IsBlockRead(m, 0x6000)) World->MainModule.Flash[InfoBlockAddress] = 0x00;
        return sim::TReaction{};
    });
    Program();
    EXPECT_FALSE(Done());
    EXPECT_EQ(Count(CmdMemoryWrite, IsCommit), 0);
    EXPECT_EQ(View.Errors, (std::vector<std::string>{texts::UnmarkedUnitMarked()}));
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0xFF) << "the unit, written into, is marked again";
    EXPECT_EQ(View.Log.back(), Stamp(texts::ProgrammingFailed()));
    const auto reads = Count(CmdMemoryRead, [](const TLanMsg& m) {
        return IsBlockRead(m, 0x6000 + BlockSize * TFirmwareUpdate::BlocksBetweenChecks);
    });
    EXPECT_EQ(reads, 0) << "found at the next check, within its number of blocks";
}

TEST_F(HeldBoardTest, SameBoardAtTheQuestionBeforeTheCommitIsMarkedAndReadAgain) {
    // The identification after the verify pass goes unanswered once.
    bool verified = false;
    int silent = 2;
    OnRequest([&](const TLanMsg& m) {
        if (IsBlockRead(m, 0xFF78)) verified = true;
        if (verified && silent > 0 && m.Cmd == CmdQuery && m.Data[0] == QueryIdentify) {
            --silent;
            return sim::TReaction{sim::TReaction::Silent};
        }
        return sim::TReaction{};
    });
    SwapUnitAtTheQuestion(BoardV17);  // its flash erased, its marker 0x00
    Program();
    EXPECT_TRUE(Done());
    EXPECT_TRUE(FlashDifferences(false).empty()) << "the new unit was read and mended";
    EXPECT_EQ(FlashAt(InfoBlockAddress), 0x00);
    EXPECT_EQ(Count(CmdMemoryWrite, IsStartMarker), 2) << "the new unit was marked first";
}
