#include <cstring>

#include "link/AdapterError.h"
#include "tests/support/MessageBuilder.h"
#include "tests/support/SimFixture.h"
#include "update/ModuleCommands.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

namespace {

const TStatusRecord NoAnswerFromModule{Status::NoAnswer, "Главный модуль не отвечает на запрос"};

constexpr std::uint8_t Query[] = {QueryIdentify, 0, 0, 0};

}  // namespace

class TransactTest : public SimFixture {
protected:
    void SetUp() override {
        StartAdapter();
        ClearStatuses();
    }
    // Module requests so far.
    std::size_t Requests() {
        return World->Locked([](auto& w) { return w.MainModule.Requests.size(); });
    }
    void ReactWith(std::function<sim::TReaction(int attempt)> reaction) {
        World->Locked([&](auto& w) {
            w.MainModule.OnRequest = [reaction, n = 0](const TLanMsg&) mutable {
                return reaction(++n);
            };
        });
    }
    std::uint8_t Answer[MaxDataLen];
};

TEST_F(TransactTest, AnsweredFirstTimeKeepsLaterDataBytesOfThePendingRequest) {
    EXPECT_TRUE(
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100).Answered);
    EXPECT_EQ(Requests(), 1u);
    const std::uint8_t expected[MaxDataLen] = {0x00, 0x05, 0x30, 0x17};  // fresh: zeros after
    EXPECT_EQ(0, std::memcmp(Answer, expected, MaxDataLen));

    // A one-byte answer to a 10-byte request: the request's own bytes stand after it.
    const std::uint8_t write[10] = {0x00, 0x11, 1, 2, 3, 4, 5, 6, 7, 8};
    Adapter->Transact(PcNode, MainModuleNode, CmdMemoryWrite, 10, write, Answer, 100);
    const std::uint8_t afterWrite[MaxDataLen] = {0x08, 0x11, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(Answer, afterWrite, MaxDataLen));
    EXPECT_EQ(Peer().PendingRequest().Src, 2) << "the answer replaced the request";
    EXPECT_TRUE(Statuses().empty());
}

TEST_F(TransactTest, NeverAnsweredSendsTwiceAndReportsTheModuleByName) {
    ReactWith([](int) { return sim::TReaction{sim::TReaction::Silent}; });
    std::memset(Answer, 0xEE, sizeof Answer);
    EXPECT_FALSE(
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100).Answered);
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(Statuses(), (std::vector<TStatusRecord>{NoAnswerFromModule}));
    for (auto b : Answer) EXPECT_EQ(b, 0);
}

TEST_F(TransactTest, AnsweredOnlyTheSecondTime) {
    ReactWith([](int n) {
        return sim::TReaction{n == 1 ? sim::TReaction::Silent : sim::TReaction::Answer};
    });
    EXPECT_TRUE(
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100).Answered);
    EXPECT_EQ(Requests(), 2u);
    EXPECT_TRUE(Statuses().empty());
    EXPECT_EQ(Answer[3], 0x17);
}

TEST_F(TransactTest, LateFirstAnswerIsTakenInTheSecondWait) {
    // The first answer comes 150 ms late: after the first 100 ms wait, during the second; the
    // second request is never answered.
    ReactWith([](int n) {
        if (n == 1) return sim::TReaction{sim::TReaction::Answer, std::chrono::milliseconds(150)};
        return sim::TReaction{sim::TReaction::Silent};
    });
    EXPECT_TRUE(
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100).Answered);
    EXPECT_EQ(Answer[3], 0x17);
    EXPECT_TRUE(Statuses().empty());
}

TEST_F(TransactTest, AnswerAfterGivingUpDoesNotChangeWhatTheCallerReadsAndIsQueued) {
    ReactWith([](int n) {
        if (n == 1) return sim::TReaction{sim::TReaction::Answer, std::chrono::milliseconds(400)};
        return sim::TReaction{sim::TReaction::Silent};
    });
    ASSERT_FALSE(
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 50).Answered);
    ASSERT_TRUE(WaitUntil([&] { return PostedNotifications() == 1; }));
    EXPECT_FALSE(Peer().AnswerHandedOver());
    EXPECT_EQ(Peer().PendingRequest().Src, 1) << "the request was not overwritten";
}

TEST_F(TransactTest, AnswerHandedOverAfterTheLastWaitTimedOutCountsWithItsData) {
    // Only the second send is answered, later than its wait: the hook holds Transact between
    // the wait's time-out and its look at the outcome until the answer has been handed over.
    ReactWith([](int n) {
        if (n == 1) return sim::TReaction{sim::TReaction::Silent};
        return sim::TReaction{sim::TReaction::Answer, std::chrono::milliseconds(60)};
    });
    int waits = 0;
    Peer().SetAfterReplyWait([&] {
        if (++waits == 2) {
            EXPECT_TRUE(WaitUntil([&] { return Peer().AnswerHandedOver(); }));
        }
    });
    const TExchange exchange =
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 20);
    EXPECT_TRUE(exchange.Answered);
    EXPECT_EQ(exchange.Sends, 2);
    EXPECT_EQ(exchange.AnswerLength, 4);
    EXPECT_EQ(Answer[3], 0x17) << "the answer's data, not zeros";
    EXPECT_TRUE(Statuses().empty()) << "no report that the module does not answer";
}

TEST_F(TransactTest, AnswersNobodyTookAreCountedBySenderAndCommand) {
    ReactWith([](int n) {
        if (n == 1) return sim::TReaction{sim::TReaction::Answer, std::chrono::milliseconds(150)};
        return sim::TReaction{sim::TReaction::Answer};
    });
    const TExchange exchange =
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100);
    EXPECT_TRUE(exchange.Answered);
    EXPECT_EQ(exchange.Sends, 2);
    // The first send's late answer arrives after the second's was taken.
    EXPECT_TRUE(
        WaitUntil([&] { return Adapter->UnclaimedAnswers(MainModuleNode, CmdQuery) == 1; }));
    EXPECT_EQ(Adapter->UnclaimedAnswers(MainModuleNode, CmdMemoryRead), 0u);

    // Another node's answer is no answer of the module's, for or against.
    TLanMsg foreign = Msg(5, PcNode, CmdQuery, {0x00});
    foreign.IsReply = 1;
    World->InjectBusMessage(foreign);
    EXPECT_TRUE(WaitUntil([&] { return Adapter->UnclaimedAnswers(5, CmdQuery) == 1; }));
    EXPECT_EQ(Adapter->UnclaimedAnswers(MainModuleNode, CmdQuery), 1u);
}

TEST_F(TransactTest, NonMatchingAnswersAreQueuedAndDoNotEndTheTransaction) {
    // Three wrong answers arrive while the request waits: no reply flag, another node, another
    // command. The real answer follows.
    World->Locked([](auto& w) {
        w.MainModule.OnAnswer = [&w](const TLanMsg& answer, sim::TSimBus& bus, sim::TimePoint t) {
            TLanMsg wrong[3] = {answer, answer, answer};
            wrong[0].IsReply = 0;
            wrong[1].Src = 3;
            wrong[2].Cmd = CmdVersion;
            for (const auto& m : wrong) bus.Send(m, t, &w.MainModule);
            w.MainModule.OnAnswer = nullptr;
        };
    });
    EXPECT_TRUE(
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100).Answered);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(PostedNotifications(), 3u);
}

TEST_F(TransactTest, MessagesThatDoNotPackAreReportedAndNotSent) {
    const std::uint8_t data[15] = {};
    const TExchange exchange =
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 15, data, Answer, 100);
    EXPECT_FALSE(exchange.Answered);
    EXPECT_EQ(exchange.Sends, 0);
    Adapter->SendMessage(1, 0, 29, 3, data, false, false);
    EXPECT_EQ(Statuses(), (std::vector<TStatusRecord>{BadFormatReport, BadFormatReport}));
    EXPECT_EQ(World->Locked([](auto& w) { return w.Adapter.FramesAccepted; }), 0u);
}

TEST_F(TransactTest, OfflineSendsNothingAndLeavesTheAnswer) {
    ASSERT_TRUE(
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100).Answered);
    Adapter->Disconnect();
    std::memset(Answer, 0xEE, sizeof Answer);
    const TExchange exchange =
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100);
    EXPECT_FALSE(exchange.Answered);
    EXPECT_EQ(exchange.Sends, 0);
    EXPECT_EQ(Answer[0], 0xEE);
    EXPECT_EQ(Requests(), 1u);
}

TEST_F(TransactTest, BroadcastGoesInShortFormAndItsFailureTextStartsWithABlank) {
    const std::uint8_t data[2] = {7, 8};
    Adapter->Transact(1, 0, 29, 2, data, Answer, 20);
    EXPECT_EQ(Statuses(),
              (std::vector<TStatusRecord>{{Status::NoAnswer, " не отвечает на запрос"}}));
    const auto controls = World->Locked([](auto& w) { return w.MainModule.Controls; });
    ASSERT_EQ(controls.size(), 2u) << "both attempts reached the bus";
    EXPECT_EQ(controls[0].Dst, 0);
    EXPECT_EQ(controls[0].DataLen, 2) << "the short form's length comes from the frame";
}

TEST_F(TransactTest, RaiseOnNoReplyThrowsInsteadOfReporting) {
    ReactWith([](int) { return sim::TReaction{sim::TReaction::Silent}; });
    Peer().SetRaiseOnNoReply(true);
    try {
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 20);
        FAIL() << "no EAdapter";
    } catch (const EAdapter& e) {
        EXPECT_STREQ(e.what(), "Главный модуль не отвечает на запрос");
        EXPECT_EQ(e.Code, 0);
    }
    EXPECT_TRUE(Statuses().empty());
}

// Once a send has its answer, the slot takes nothing more until the next send: a message of the
// PC's node to the module (another program at the PC's address, a bus that echoes) matches the
// answer's sender and command reversed, and goes to the log like any other message.
TEST_F(TransactTest, AfterTheHandOverTheSlotTakesNothingMore) {
    ASSERT_TRUE(
        Adapter->Transact(PcNode, MainModuleNode, CmdQuery, 4, Query, Answer, 100).Answered);
    World->InjectBusMessage(Msg(PcNode, MainModuleNode, CmdQuery, {QueryIdentify, 0, 0, 0}));
    EXPECT_TRUE(WaitUntil([&] { return PostedNotifications() == 1; }));
}

// The receive thread never waits for the dispatcher: with the received queue full, a message is
// dropped, but an answer nobody took still counts against the reads that a walk trusts.
TEST_F(TransactTest, AnswersNobodyTookAreCountedWhileTheReceivedQueueIsFull) {
    TLanMsg other = Msg(5, PcNode, CmdQuery, {0x00});
    for (std::int32_t i = 0; i < TAdapterTestPeer::ReceivedQueueSlots; ++i)
        World->InjectBusMessage(other);
    ASSERT_TRUE(WaitUntil([&] { return Peer().ReceivedQueue().IsFull(); }));
    TLanMsg stray = Msg(MainModuleNode, PcNode, CmdMemoryRead, {1, 2, 3, 4, 5, 6, 7, 8});
    stray.IsReply = 1;
    World->InjectBusMessage(stray);
    EXPECT_TRUE(
        WaitUntil([&] { return Adapter->UnclaimedAnswers(MainModuleNode, CmdMemoryRead) == 1; }));
}
