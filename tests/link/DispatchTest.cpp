/*
 * Puts single messages into a connection's receive queue, calls the notification procedure on the
 * test's own thread and checks what came out: answers in the simulator, calls of the message
 * handler and calls of the log sink. An acknowledgement request is answered first, then the
 * handler sees the message, and an unhandled message reaches the log if it is neither a repeat nor
 * filtered out. The later tests cover the notification numbers themselves and reconnecting. A
 * connection remembers its last status byte, so the order of status messages within a test
 * matters.
 */
#include "link/AdapterNotifications.h"
#include "tests/support/MessageBuilder.h"
#include "tests/support/SimFixture.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {
// Puts a message into the connection's queue as the receive thread would, then dispatches it.
void QueueAndDispatch(TAdapter& adapter, const TLanMsg& m) {
    TAdapterTestPeer peer(adapter);
    TMsgList& q = peer.ReceivedQueue();
    // The slot is filled before the write index moves on; in the other order the message would
    // count as queued while the slot still held old content.
    q.Items(q.WriteIndex()).AssignFrom(m);
    q.AdvanceWrite();
    peer.NotifyWndProc(WM_LANMSG, 1, 0);
}
}  // namespace

// Messages are dispatched one per notification; the automatic answers travel through the
// simulator.
class DispatchTest : public SimFixture {
protected:
    void SetUp() override {
        StartAdapter();
        Peer().SetOnMessage([this](TAdapter&, TLanMsg& m, bool& handled) {
            Seen.push_back(m);
            handled = HandleAll;
        });
        Peer().SetOnLogMessage([this](const TLanMsg& m) { Logged.push_back(m); });
    }
    // Queues a message and dispatches it; true when it reached the log sink.
    bool Dispatch(const TLanMsg& m) {
        // Comparing sizes works because the dispatch is synchronous: the sink has run, or been
        // passed over, by the time QueueAndDispatch returns.
        const std::size_t before = Logged.size();
        QueueAndDispatch(*Adapter, m);
        return Logged.size() > before;
    }
    std::vector<TLanMsg> ModuleRequests(std::uint8_t cmd) {
        std::vector<TLanMsg> out;
        for (const auto& m : World->Locked([](auto& w) { return w.MainModule.Requests; }))
            if (m.Cmd == cmd) out.push_back(m);
        return out;
    }

    bool HandleAll = false;
    std::vector<TLanMsg> Seen;
    std::vector<TLanMsg> Logged;
};

TEST_F(DispatchTest, AcknowledgementRequestsAreAnsweredBeforeTheHandlerWhateverFollows) {
    std::size_t answersWhenHandlerRan = 0;
    // Notes how many answers exist when the handler runs: 1 shows that the answer went out earlier
    // and does not depend on what the handler sets in handled.
    Peer().SetOnMessage([&](TAdapter&, TLanMsg&, bool& handled) {
        answersWhenHandlerRan = ModuleRequests(1).size();
        handled = true;
    });
    Dispatch(Msg(2, 1, 1, {}, true));
    EXPECT_EQ(answersWhenHandlerRan, 1u);
    const auto answers = ModuleRequests(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].Src, 1);
    EXPECT_TRUE(answers[0].IsReply);
    EXPECT_FALSE(answers[0].ReplyWanted);
    EXPECT_EQ(answers[0].DataLen, 0);

    Peer().SetOnMessage(nullptr);
    Dispatch(Msg(2, 14, 1, {}, true));  // not to the PC, yet answered
    Dispatch(Msg(2, 1, 1, {}, false));  // no answer wanted
    // One answer from before plus one for the message to 14; the message that wants no reply adds
    // none. No handler is set by now, so answering does not need one.
    EXPECT_EQ(ModuleRequests(1).size(), 2u);

    const int before = World->Locked([](auto& w) { return w.Peer.AcknowledgementsReceived; });
    Dispatch(Msg(3, 0, 1, {}, true));  // a broadcast is answered in the addressed form
    EXPECT_EQ(World->Locked([](auto& w) { return w.Peer.AcknowledgementsReceived; }), before + 1);
}

TEST_F(DispatchTest, StatusBroadcastsFoldAndRepeatsStayOutOfTheLog) {
    struct Step {
        std::vector<std::uint8_t> Data;
        bool Logged;
        std::uint8_t LastAfter;
    };
    // Each step starts from the byte the one before it left. 0x05 with 0x01 gives 0x05 | 0x20 =
    // 0x25, so the single byte 0x25 after it is a repeat. A second byte of 0x00 does not clear bit
    // 5: {0x25, 0x00} stays 0x25. Three data bytes are logged even though the status byte is
    // unchanged.
    const Step steps[] = {
        {{0x00}, false, 0x00},       // the folded byte starts at 0: a repeat
        {{0x05, 0x01}, true, 0x25},  // bit 0 of the second byte folds into bit 5
        {{0x25}, false, 0x25},
        {{0x25, 0x00}, false, 0x25},
        {{0x25, 0x01}, false, 0x25},
        {{0x05, 0x00}, true, 0x05},
        {{}, true, 0x05},  // no data: always fresh, leaves the byte alone
        {{0x05, 0x00, 0x00}, true, 0x05},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::PrintToString(s.Data));
        const std::size_t seen = Seen.size();
        EXPECT_EQ(Dispatch(Msg(2, 0, 7, s.Data)), s.Logged);
        EXPECT_EQ(Seen.size(), seen + 1) << "the handler sees repeats too";
        EXPECT_EQ(Peer().LastStatusByte(), s.LastAfter);
    }
    // The byte equals the last one, so a folded message would be a repeat here.
    EXPECT_TRUE(Dispatch(Msg(2, 1, 7, {0x05}))) << "an addressed command 7 is not folded";
    EXPECT_EQ(Peer().LastStatusByte(), 0x05);
}

TEST(StatusFolding, EachConnectionTellsRepeatsByWhatItSawItself) {
    TAdapter first;
    TAdapter second;
    TAdapterTestPeer firstPeer(first);
    TAdapterTestPeer secondPeer(second);
    int firstLogged = 0;
    int secondLogged = 0;
    firstPeer.SetOnLogMessage([&](const TLanMsg&) { ++firstLogged; });
    secondPeer.SetOnLogMessage([&](const TLanMsg&) { ++secondLogged; });

    QueueAndDispatch(first, Msg(2, 0, 7, {0x05}));
    EXPECT_EQ(firstPeer.LastStatusByte(), 0x05);
    EXPECT_EQ(secondPeer.LastStatusByte(), 0x00);
    QueueAndDispatch(second, Msg(2, 0, 7, {0x05}));
    EXPECT_EQ(secondLogged, 1) << "news to the second, though the first saw the same";
    QueueAndDispatch(second, Msg(2, 0, 7, {0x00}));
    // With one byte shared by both, the 0x00 seen by the second would make this 0x05 look new and
    // firstLogged would be 2.
    QueueAndDispatch(first, Msg(2, 0, 7, {0x05}));
    EXPECT_EQ(firstLogged, 1) << "a repeat to the first, whatever the second saw in between";
}

TEST_F(DispatchTest, DropFiltersOnEachSideOfTheirCondition) {
    struct Case {
        TLanMsg M;
        bool Logged;
    };
    // Command 6 is dropped as a broadcast but logged when addressed, command 65 is dropped from 24
    // but not from 23, and command 4 is dropped when either end is 2. For command 113 from 25 the
    // fifth data byte decides: 0x10 is logged, while 0x01 and 0x1F, which have low bits set, are
    // dropped.
    const Case cases[] = {
        {Msg(5, 0, 6), false},
        {Msg(5, 0, 8), false},
        {Msg(5, 0, 127), false},
        {Msg(5, 1, 6), true},
        {Msg(24, 1, 65), false},
        {Msg(23, 1, 65), true},
        {Msg(2, 1, 4), false},
        {Msg(2, 14, 4), false},
        {Msg(14, 2, 4), false},
        {Msg(14, 1, 4), true},
        {Msg(2, 1, 5), true},
        {Msg(25, 1, 3), false},
        {Msg(25, 1, 0), false},
        {Msg(25, 1, 112), false},
        {Msg(25, 1, 120), false},
        {Msg(25, 1, 121), true},
        {Msg(26, 1, 3), true},
        {Msg(25, 1, 113, {0, 0, 0, 0, 0x10}), true},
        {Msg(25, 1, 113, {0, 0, 0, 0, 0x01}), false},
        {Msg(25, 1, 113, {0, 0, 0, 0, 0x1F}), false},
        {Msg(26, 1, 113, {0, 0, 0, 0, 0x01}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "src " << int(c.M.Src) << " dst " << int(c.M.Dst)
                                          << " cmd " << int(c.M.Cmd));
        EXPECT_EQ(Dispatch(c.M), c.Logged);
    }
}

TEST_F(DispatchTest, ShortCommand113IsJudgedByItsOwnBytesNotWhatTheSlotHeld) {
    // Fill every slot's fifth data byte with 0x01, then send short messages through them.
    for (int i = 0; i < TAdapterTestPeer::ReceivedQueueSlots; ++i)
        Dispatch(Msg(25, 1, 113, {0, 0, 0, 0, 0x01}));
    // As many messages as slots, so each short one lands in a slot whose fifth byte was 0x01.
    // Judging by that byte without regard to the length of 2 would drop the message.
    for (int i = 0; i < TAdapterTestPeer::ReceivedQueueSlots; ++i)
        EXPECT_TRUE(Dispatch(Msg(25, 1, 113, {0, 0})));
}

TEST_F(DispatchTest, HandledMessagesNeverReachTheLog) {
    HandleAll = true;
    // Left unhandled, both would be logged: the first passes the filters, and 0x11 differs from
    // the starting status byte 0.
    EXPECT_FALSE(Dispatch(Msg(14, 1, 4)));
    EXPECT_FALSE(Dispatch(Msg(2, 0, 7, {0x11})));
    EXPECT_EQ(Seen.size(), 2u);
}

TEST_F(DispatchTest, WithoutHandlerOrSinkEachNotificationStillTakesAndAnswers) {
    Peer().SetOnMessage(nullptr);
    Peer().SetOnLogMessage(nullptr);
    Dispatch(Msg(2, 1, 1, {}, true));
    EXPECT_TRUE(Peer().ReceivedQueue().IsEmpty());
    EXPECT_EQ(ModuleRequests(1).size(), 1u);
}

TEST_F(DispatchTest, NotificationsThatCarryNothingDoNothing) {
    TMsgList& q = Peer().ReceivedQueue();
    q.Items(q.WriteIndex()).AssignFrom(Msg(14, 1, 4));
    q.AdvanceWrite();
    Peer().NotifyWndProc(WM_LANMSG, 0, 0);
    EXPECT_FALSE(q.IsEmpty()) << "wParam other than 1";
    Peer().NotifyWndProc(WM_LANMSG, 1, 0);
    Peer().NotifyWndProc(WM_LANMSG, 1, 0);  // queue empty now
    EXPECT_EQ(Seen.size(), 1u);
}

namespace {
// Records what reaches the default procedure and answers with a value no handled path returns.
struct TDefaultWatchingAdapter : TAdapter {
    static constexpr std::intptr_t DefaultAnswer = 0x5EED;
    std::vector<TNotification> ReachedDefault;
    int Connects = 0;

    // Replaces the real connect, so a reconnect notification is counted without opening a device.
    bool Connect() override {
        ++Connects;
        return false;
    }
    std::intptr_t DefaultProcedure(std::uint32_t msg, std::uintptr_t wParam,
                                   std::intptr_t lParam) override {
        ReachedDefault.push_back({msg, wParam, lParam});
        return DefaultAnswer;
    }
};
}  // namespace

TEST(NotifyWndProc, HandlesItsOwnNotificationsAndPassesTheRestToTheDefaultProcedure) {
    struct Case {
        std::uint32_t Number;
        std::uintptr_t WParam;
        bool Handled;
    };
    // WM_LANMSG with a wParam of 0 takes no message but still counts as handled and stays away
    // from the default procedure. The neighbouring numbers show that the match is exact.
    const Case cases[] = {
        {WM_LANMSG, 1, true},      {WM_LANMSG, 0, true},         {WM_RECONNECT, 0, true},
        {WM_LANMSG + 1, 1, false}, {WM_RECONNECT + 1, 0, false}, {0x1234, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "notification " << c.Number << ", " << c.WParam);
        TDefaultWatchingAdapter adapter;
        const std::intptr_t result =
            TAdapterTestPeer(adapter).NotifyWndProc(c.Number, c.WParam, -3);
        EXPECT_EQ(adapter.Connects, c.Number == WM_RECONNECT ? 1 : 0);
        if (c.Handled) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(adapter.ReachedDefault.empty());
            continue;
        }
        EXPECT_EQ(result, TDefaultWatchingAdapter::DefaultAnswer);
        ASSERT_EQ(adapter.ReachedDefault.size(), 1u);
        EXPECT_EQ(adapter.ReachedDefault[0].Msg, c.Number);
        EXPECT_EQ(adapter.ReachedDefault[0].WParam, c.WParam);
        EXPECT_EQ(adapter.ReachedDefault[0].LParam, -3);
    }
}

TEST_F(DispatchTest, ReconnectClearsSuspendedAndConnects) {
    Peer().SetSuspended(true);
    const auto opens = World->Opens;
    // Connect refuses while the connection is suspended, so the one new open shows that the flag
    // was cleared first.
    Peer().NotifyWindow().Post(WM_RECONNECT, 0, 0);
    DispatchPostedNotifications();
    EXPECT_FALSE(Peer().IsSuspended());
    EXPECT_TRUE(Adapter->IsConnected());
    EXPECT_EQ(World->Opens, opens + 1);
}

namespace {
struct TThrowingAdapter : TAdapter {
    bool Connect() override { throw std::runtime_error("driver fault"); }
};
}  // namespace

TEST_F(DispatchTest, ReconnectSwallowsErrors) {
    TThrowingAdapter adapter;
    TAdapterTestPeer peer(adapter);
    peer.SetSuspended(true);
    EXPECT_NO_THROW(peer.NotifyWndProc(WM_RECONNECT, 0, 0));
    // Clearing the flag does not depend on Connect succeeding: it is down although the call threw.
    EXPECT_FALSE(peer.IsSuspended());
}
