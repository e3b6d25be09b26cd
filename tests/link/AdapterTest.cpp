/*
 * Runs a connection against a simulated world through opening, loss, missing acknowledgements, a
 * full receive queue and destruction. Sends go through the test peer, and their effects are
 * checked as soon as the call returns. What the adapter sends is handled by the receive thread, so
 * the tests that depend on it inject a marker frame last and wait for its report before they look
 * at the queue, the posted notifications or the statuses. Posted notifications wait until a test
 * dispatches them.
 */
#include <atomic>

#include "link/AdapterNotifications.h"
#include "link/StatusTexts.h"
#include "tests/support/MessageBuilder.h"
#include "tests/support/SimFixture.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

const TStatusRecord Found{Status::AdapterFound, "адаптер обнаружен"};
const TStatusRecord NotFound{Status::AdapterNotFound, "адаптер не найден"};

const std::uint8_t Packed[] = {0x08, 0x11, 0x77, 0x01};  // node 1 to 2, command 119, data 01

// A kind-25 frame whose addressed length field reads 15: it passes the frame checks but does not
// unpack, so the receive thread reports status 6. Tests use it as a marker: once the report is
// seen, everything the adapter sent before it has been handled.
void InjectMarker(sim::TSimWorld& world) {
    world.InjectFrame(25, {0x11, 0x17, 0x01});
}

}  // namespace

class AdapterTest : public SimFixture {
protected:
    // Counts all the marker reports now in the list, so a second marker in the same test needs
    // MarkerSeen(2) unless the statuses were cleared in between; with 1 the wait would end at once
    // on the first report.
    bool MarkerSeen(std::size_t count = 1) {
        return WaitUntil([&] {
            auto s = Statuses();
            return static_cast<std::size_t>(std::count(s.begin(), s.end(), BadFormatReport)) >=
                   count;
        });
    }
};

TEST_F(AdapterTest, StartOpensTwiceAndReportsFoundTwice) {
    StartAdapter();
    EXPECT_EQ(Statuses(), (std::vector<TStatusRecord>{Found, Found}));
    EXPECT_EQ(World->Opens, 2u);
    EXPECT_TRUE(Adapter->IsConnected());
    EXPECT_TRUE(Peer().IsDeviceOpen());
    EXPECT_TRUE(Adapter->Disconnect());
    EXPECT_FALSE(Peer().IsDeviceOpen());
    EXPECT_TRUE(Adapter->Disconnect()) << "on a closed connection it does nothing";
}

TEST_F(AdapterTest, TwoConnectionsInOneProcessEachOpenTheWorldTheyWereGiven) {
    StartAdapter();
    sim::TSimWorld other;
    // Setting the description already opens the device, hence the one open of the other world
    // below. That world is declared first, so it outlives the connection that uses it.
    TAdapter second(other.Opener());
    second.SetDeviceDescription(AdapterDescription);
    EXPECT_TRUE(second.IsConnected());
    EXPECT_TRUE(Adapter->Connect())
        << "the first opens its own world again, made before the second";
    EXPECT_EQ(World->Opens, 3u);
    EXPECT_EQ(other.Opens, 1u);
}

TEST_F(AdapterTest, MissingAdapterReportsNothing) {
    World->Unplug();
    StartAdapter();
    EXPECT_FALSE(Adapter->IsConnected());
    EXPECT_TRUE(Adapter->IsOffline());
    EXPECT_TRUE(Statuses().empty());
    EXPECT_FALSE(Adapter->LastOpenFailure().empty()) << "the front ends can say why";
}

TEST_F(AdapterTest, ConnectWhileSuspendedRefusesAndKeepsTheDeviceOpen) {
    StartAdapter();
    Peer().SetSuspended(true);
    EXPECT_FALSE(Adapter->Connect());
    EXPECT_TRUE(Adapter->IsConnected());
    EXPECT_TRUE(Peer().IsDeviceOpen());
    // Connected and offline hold together here: the device is open, but a suspended connection
    // counts as offline.
    EXPECT_TRUE(Adapter->IsOffline());
    EXPECT_EQ(World->Opens, 2u);
}

TEST_F(AdapterTest, UnplugReportsOnceAndTheNextSendReconnects) {
    StartAdapter();
    ClearStatuses();
    World->Unplug();
    // The first send finds the device gone, reports it and closes the connection; the later sends
    // start from a closed connection and try to open it.
    Peer().SendFrame(FrameKind::Message, sizeof Packed, Packed);
    EXPECT_EQ(Statuses(), (std::vector<TStatusRecord>{NotFound}));
    EXPECT_FALSE(Adapter->IsConnected());

    Peer().SendFrame(FrameKind::Message, sizeof Packed, Packed);
    EXPECT_EQ(Statuses().size(), 1u) << "still unplugged: nothing sent, nothing reported";

    World->Replug();
    const auto before = World->Locked([](auto& w) { return w.Adapter.FramesAccepted; });
    Peer().SendFrame(FrameKind::Message, sizeof Packed, Packed);
    EXPECT_EQ(Statuses(), (std::vector<TStatusRecord>{NotFound, Found}));
    EXPECT_TRUE(Adapter->IsConnected());
    // The send that reopened the device also delivered its own frame, so the count rises by one.
    EXPECT_EQ(World->Locked([](auto& w) { return w.Adapter.FramesAccepted; }), before + 1);
}

TEST_F(AdapterTest, MissingAcknowledgementIsSilentForMessagesAndNothingIsWrittenAgain) {
    StartAdapter();
    ClearStatuses();
    World->Locked([](auto& w) { w.Adapter.WithholdAck = [] { return true; }; });
    Peer().SendFrame(FrameKind::Message, sizeof Packed, Packed);
    EXPECT_TRUE(Statuses().empty());
    EXPECT_EQ(World->Locked([](auto& w) { return w.Adapter.FramesAccepted; }), 1u);

    const std::uint8_t other[] = {1, 2};
    Peer().SendFrame(30, sizeof other, other);
    EXPECT_EQ(Statuses(), (std::vector<TStatusRecord>{NotFound}))
        << "an unacknowledged frame of another kind means the adapter is not there";
    EXPECT_TRUE(Adapter->IsConnected()) << "without closing the connection";
}

TEST_F(AdapterTest, LateAcknowledgementDoesNotCountForTheNextFrame) {
    StartAdapter();
    World->Locked([](auto& w) { w.Adapter.WithholdAck = [] { return true; }; });
    Peer().SendFrame(FrameKind::Message, sizeof Packed, Packed);  // waits out its 500 ms
    World->InjectFrame(sim::AckKind, {0, 0});                     // the acknowledgement comes late
    // Waiting for the marker makes sure that the late acknowledgement has been handled before the
    // next frame goes out. That frame has kind 30 because a message would stay silent without an
    // acknowledgement; had the late one been kept, no report would come.
    InjectMarker(*World);
    ASSERT_TRUE(MarkerSeen());
    ClearStatuses();

    const std::uint8_t other[] = {1, 2};
    Peer().SendFrame(30, sizeof other, other);
    EXPECT_EQ(Statuses(), (std::vector<TStatusRecord>{NotFound}));
}

TEST_F(AdapterTest, LineStatusAndUnknownKindsChangeNothing) {
    StartAdapter();
    ClearStatuses();
    World->SendLineStatus(1, 2);
    World->InjectFrame(99, {1, 2, 3});
    World->InjectFrame(FrameKind::Message, {0x08, 0x11, 0x77});
    InjectMarker(*World);
    ASSERT_TRUE(MarkerSeen());
    EXPECT_EQ(Statuses(), (std::vector<TStatusRecord>{BadFormatReport}));
    EXPECT_EQ(PostedNotifications(), 0u);
    EXPECT_TRUE(Peer().ReceivedQueue().IsEmpty());
}

TEST_F(AdapterTest, FullQueueDropsWithoutPostingAndTakesMessagesAgainAfterDispatch) {
    StartAdapter();
    for (int i = 0; i < 64; ++i)
        World->InjectBusMessage(Msg(5, 0, 50, {static_cast<std::uint8_t>(i)}));
    InjectMarker(*World);
    ASSERT_TRUE(MarkerSeen());
    // 64 messages came, numbered 0 to 63. The queue is full with 63 of them, so number 63 was
    // dropped and no notification was posted for it.
    EXPECT_EQ(PostedNotifications(), 63u);
    EXPECT_TRUE(Peer().ReceivedQueue().IsFull());

    // Called directly, this takes message 0 but leaves the 63 posted notifications pending. With
    // the next arrival there are 64 of them for 63 queued messages, so the last one dispatched
    // finds the queue empty.
    Peer().NotifyWndProc(WM_LANMSG, 1, 0);  // one message taken
    World->InjectBusMessage(Msg(5, 0, 50, {200}));
    InjectMarker(*World);
    ASSERT_TRUE(MarkerSeen(2));
    EXPECT_EQ(PostedNotifications(), 64u);

    // Drained in order: messages 1 to 62, then the one that came after the dispatch.
    std::vector<int> order;
    Peer().SetOnMessage([&](TAdapter&, TLanMsg& m, bool&) { order.push_back(m.Data[0]); });
    DispatchPostedNotifications();
    ASSERT_EQ(order.size(), 63u);
    EXPECT_EQ(order.front(), 1);
    EXPECT_EQ(order[61], 62);
    EXPECT_EQ(order.back(), 200);
}

namespace {

// Wraps the simulated device and counts the calls that are under way, so that closing it can
// tell whether a thread still uses it.
class TWatchedDevice : public IFtDevice {
public:
    TWatchedDevice(std::unique_ptr<IFtDevice> inner, std::atomic<int>& busyAtClose)
        : Inner(std::move(inner)), BusyAtClose(busyAtClose) {}
    // Runs before the members are destroyed, so the count is taken while the inner device still
    // exists.
    ~TWatchedDevice() override { BusyAtClose = InCall.load(); }

    FT_STATUS SetEventNotification(DWORD m, TEvent* e) override {
        return Call([&] { return Inner->SetEventNotification(m, e); });
    }
    FT_STATUS Purge(DWORD m) override {
        return Call([&] { return Inner->Purge(m); });
    }
    FT_STATUS GetStatus(DWORD* r, DWORD* t, DWORD* e) override {
        return Call([&] { return Inner->GetStatus(r, t, e); });
    }
    FT_STATUS Read(void* b, DWORD n, DWORD* g) override {
        return Call([&] { return Inner->Read(b, n, g); });
    }
    FT_STATUS Write(const void* b, DWORD n, DWORD* w) override {
        return Call([&] { return Inner->Write(b, n, w); });
    }

private:
    // The count stays raised for as long as the inner call runs, a blocking one included, so 0
    // means that no thread is inside the device.
    template <class F>
    FT_STATUS Call(F f) {
        ++InCall;
        const FT_STATUS s = f();
        --InCall;
        return s;
    }
    std::unique_ptr<IFtDevice> Inner;
    std::atomic<int>& BusyAtClose;
    std::atomic<int> InCall{0};
};

}  // namespace

TEST_F(AdapterTest, DestructionWhileOpenEndsBothThreadsBeforeTheDeviceCloses) {
    // -1 stands for no watched device closed yet, so a 0 can come only from the destructor.
    std::atomic<int> busyAtClose{-1};
    Opener = [&](const std::string& description) {
        TOpenResult r = World->Open(description);
        if (r.Device) r.Device = std::make_unique<TWatchedDevice>(std::move(r.Device), busyAtClose);
        return r;
    };
    StartAdapter();
    ClearStatuses();
    for (int i = 0; i < 20; ++i) World->InjectBusMessage(Msg(5, 0, 50, {1}));  // traffic under way
    // Destroying the connection has to end its threads before it releases the device; a thread
    // still inside a call would leave a count above 0.
    Adapter.reset();
    EXPECT_EQ(busyAtClose.load(), 0);
    EXPECT_TRUE(Statuses().empty()) << "closing reports nothing";
}
