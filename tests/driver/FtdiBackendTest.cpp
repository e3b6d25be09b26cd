// The libftdi backend over a stand-in chip: what it asks of the chip when the adapter
// connection sets the line up, how it maps the chip's results, how received bytes reach the
// reads, how writes are cut into chunks, and what a chip that disappears leaves behind.
#include <gtest/gtest.h>

#include <libusb.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/Adapter.h"
#include "link/AdapterDescription.h"
#include "link/StatusTexts.h"
#include "link/driver/DeviceOpener.h"
#include "link/driver/FtdiBackend.h"
#include "link/driver/FtdiChip.h"
#include "log/Logger.h"
#include "platform/Event.h"
#include "tests/support/SimFixture.h"

using namespace nalvik;
using namespace std::chrono_literals;

namespace {

// Differs from libusb's own LIBUSB_ERROR_NO_DEVICE, so the backend has to take both values as a
// lost device.
constexpr int Gone = -666;  // libftdi: no USB device any more

// What the stand-in chip was asked, and what it answers; shared with the test, which keeps it
// after the device has taken the chip.
struct TChipState {
    // The device's reader thread takes from Incoming while the test adds to it, so both sides hold
    // this lock.
    std::mutex Lock;
    std::vector<std::string> Calls;  // settings, in order
    std::deque<unsigned char> Incoming;
    int ReadFailure = 0;  // when negative, what every read returns
    std::string Written;
    std::vector<int> WriteSizes;
    std::deque<int> WriteResults;  // scripted results of the next writes; else all is taken
    // Used up by one call: Set hands it out and puts 0 back.
    int SettingResult = 0;         // what the next settings return
    // Small, so that a short frame already needs several writes. SetWriteChunkSize is only
    // recorded and does not change it.
    unsigned Chunk = 4;

    std::vector<std::string> TakeCalls() {
        // Empties the list, so each check sees only the calls made since the one before.
        std::lock_guard guard(Lock);
        return std::exchange(Calls, {});
    }
};

class TFakeChip final : public IFtdiChip {
public:
    explicit TFakeChip(std::shared_ptr<TChipState> state) : State(std::move(state)) {}

    int SetLatencyTimer(unsigned char ms) override { return Set("latency " + std::to_string(ms)); }
    int SetReadChunkSize(unsigned size) override {
        return Set("read chunk " + std::to_string(size));
    }
    int SetWriteChunkSize(unsigned size) override {
        return Set("write chunk " + std::to_string(size));
    }
    unsigned WriteChunkSize() override {
        std::lock_guard guard(State->Lock);
        return State->Chunk;
    }
    int SetBaudRate(int baud) override { return Set("baud " + std::to_string(baud)); }
    int SetEventChar(unsigned char c, unsigned char on) override {
        return Set("event char " + std::to_string(c) + (on ? " on" : " off"));
    }
    int SetErrorChar(unsigned char c, unsigned char on) override {
        return Set("error char " + std::to_string(c) + (on ? " on" : " off"));
    }
    int SetLineProperty(int bits, int stopBits, int parity) override {
        return Set("line " + std::to_string(bits) + " " + std::to_string(stopBits) + " " +
                   std::to_string(parity));
    }
    int PurgeReceived() override { return Set("purge rx"); }
    int PurgeTransmitted() override { return Set("purge tx"); }
    // Returns at once with what is there, 0 when nothing has come, and does not wait for the read
    // timeout. A set ReadFailure comes before any bytes still in Incoming.
    int Read(unsigned char* buffer, int size) override {
        std::lock_guard guard(State->Lock);
        if (State->ReadFailure < 0) return State->ReadFailure;
        int n = 0;
        for (; n < size && !State->Incoming.empty(); ++n) {
            buffer[n] = State->Incoming.front();
            State->Incoming.pop_front();
        }
        return n;
    }
    int Write(const unsigned char* bytes, int size) override {
        std::lock_guard guard(State->Lock);
        State->WriteSizes.push_back(size);
        int result = size;
        // A scripted result stands for the number of bytes taken: 4 records the first four, and a
        // negative one records none. It must not exceed the size, because that many bytes are
        // copied from the buffer.
        if (!State->WriteResults.empty()) {
            result = State->WriteResults.front();
            State->WriteResults.pop_front();
        }
        if (result > 0) State->Written.append(reinterpret_cast<const char*>(bytes), result);
        return result;
    }
    // Has no result to return, but it still goes through Set and so uses up a scripted
    // SettingResult.
    void SetReadTimeout(int ms) override { Set("read timeout " + std::to_string(ms)); }
    void SetWriteTimeout(int ms) override { Set("write timeout " + std::to_string(ms)); }

private:
    int Set(const std::string& call) {
        std::lock_guard guard(State->Lock);
        State->Calls.push_back(call);
        return std::exchange(State->SettingResult, 0);
    }

    std::shared_ptr<TChipState> State;
};

class FtdiDeviceTest : public testing::Test {
protected:
    // Must be declared before Device, whose initializer hands this state to the chip.
    std::shared_ptr<TChipState> Chip = std::make_shared<TChipState>();
    std::unique_ptr<IFtDevice> Device = MakeFtdiDevice(std::make_unique<TFakeChip>(Chip));

    void Receive(const std::string& bytes) {
        std::lock_guard guard(Chip->Lock);
        Chip->Incoming.insert(Chip->Incoming.end(), bytes.begin(), bytes.end());
    }
    // Makes only the reads fail. A write that finds the chip gone has to be scripted in
    // WriteResults.
    void Pull() {
        std::lock_guard guard(Chip->Lock);
        Chip->ReadFailure = LIBUSB_ERROR_NO_DEVICE;
    }
    // Gives 0 for a failed status call as well as for an empty queue. Each call also takes the
    // event status, which a later GetStatus then no longer sees.
    DWORD Waiting() {
        DWORD rx = 0, tx = 0, events = 0;
        return Device->GetStatus(&rx, &tx, &events) == FT_OK ? rx : 0;
    }
    // An opener that hands the connection the fixture's device, whatever it is asked for.
    TDeviceOpener TheDevice() {
        // Moves the device out, so the opener can serve one open, and the fixture's Device is null
        // afterwards.
        return [this](const std::string&) { return TOpenResult{FT_OK, std::move(Device), {}}; };
    }
};

// No adapter is plugged into the machines that run the tests.
TEST(FtdiBackend, WithoutTheAdapterFailsWithAReason) {
    const TOpenResult result = OpenFtdiByDescription("Tavrin USB adapter");
    EXPECT_NE(result.Status, FT_OK);
    EXPECT_EQ(result.Device, nullptr);
    EXPECT_FALSE(result.Reason.empty());
}

TEST_F(FtdiDeviceTest, TheAdaptersLineSetUpReachesTheChip) {
    // Taking the calls here also clears them, so the second check sees only what the connection
    // asked for.
    EXPECT_EQ(Chip->TakeCalls(), (std::vector<std::string>{"read timeout 1000"}))
        << "the reader thread's reads wait up to a second";
    {
        TAdapter adapter(TheDevice());
        adapter.SetDeviceDescription(AdapterDescription);
        ASSERT_TRUE(adapter.IsConnected());
    }
    EXPECT_EQ(Chip->TakeCalls(),
              (std::vector<std::string>{"latency 5", "read chunk 640", "write chunk 64",
                                        "baud 115200", "event char 13 on", "error char 0 off",
                                        "line 8 2 0", "write timeout 20", "purge rx"}));
}

// The same chip result can mean different things: -1 becomes an invalid baud rate from SetBaudRate
// but a general error from Purge. Only a lost device may make later calls fail.
TEST_F(FtdiDeviceTest, ChipResultsBecomeDriverStatuses) {
    const struct {
        const char* Name;
        int ChipResult;
        std::function<FT_STATUS(IFtDevice&)> Call;
        FT_STATUS Status;
        bool DeviceGoneAfter;
    } cases[] = {
        {"baud rate the chip cannot make", -1, [](IFtDevice& d) { return d.SetBaudRate(3); },
         FT_INVALID_BAUD_RATE, false},
        {"setting refused", -2, [](IFtDevice& d) { return d.SetLatencyTimer(5); }, FT_OTHER_ERROR,
         false},
        // -1 is libusb's input/output error, but not when a setting of libftdi returns it.
        {"purge failed", -1, [](IFtDevice& d) { return d.Purge(FT_PURGE_TX); }, FT_OTHER_ERROR,
         false},
        {"word length the chip has not", 0,
         [](IFtDevice& d) { return d.SetDataCharacteristics(9, FT_STOP_BITS_2, FT_PARITY_NONE); },
         FT_INVALID_PARAMETER, false},
        {"chip gone during a setting", Gone, [](IFtDevice& d) { return d.SetLatencyTimer(5); },
         FT_IO_ERROR, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs its own chip and device, because a device that has lost its chip stays
        // failed.
        Chip = std::make_shared<TChipState>();
        Device = MakeFtdiDevice(std::make_unique<TFakeChip>(Chip));
        // Set only after the device is made, since making it already sets the read timeout, which
        // would use the result up.
        Chip->SettingResult = c.ChipResult;
        EXPECT_EQ(c.Call(*Device), c.Status);
        DWORD rx = 0, tx = 0, events = 0;
        // The scripted result is spent by now, so a failure here shows that the device remembers
        // the loss.
        EXPECT_EQ(Device->GetStatus(&rx, &tx, &events), c.DeviceGoneAfter ? FT_IO_ERROR : FT_OK);
    }
}

TEST_F(FtdiDeviceTest, ReceivedBytesAreSignalledCountedAndReadInOrder) {
    TEvent arrived;
    ASSERT_EQ(Device->SetEventNotification(FT_EVENT_RXCHAR, &arrived), FT_OK);
    Receive("\x40\x0D\x12");
    // The signal tells that something has come but not how much, so the count is waited for
    // separately.
    ASSERT_TRUE(arrived.Wait(5s));
    ASSERT_TRUE(test::WaitUntil([&] { return Waiting() == 3; }));

    DWORD rx = 0, tx = 0, events = 0;
    // The polling in Waiting() has already asked for the status, which is why no event is left.
    EXPECT_EQ(Device->GetStatus(&rx, &tx, &events), FT_OK);
    EXPECT_EQ(events, 0u) << "the event status was taken by the first status call";
    unsigned char buffer[8] = {};
    DWORD got = 0;
    // Takes two of the three bytes. The next read asks for eight and comes back with the one that
    // is left, without waiting for more.
    ASSERT_EQ(Device->Read(buffer, 2, &got), FT_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "\x40\x0D");
    ASSERT_EQ(Device->Read(buffer, sizeof buffer, &got), FT_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "\x12");

    Receive("stale");
    ASSERT_TRUE(test::WaitUntil([&] { return Waiting() == 5; }));
    EXPECT_EQ(Device->Purge(FT_PURGE_RX), FT_OK);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(Chip->TakeCalls().back(), "purge rx");
}

TEST_F(FtdiDeviceTest, WritesGoOutInChunksAndATimeOutSaysHowMuchWent) {
    const std::string frame = "0123456789";
    DWORD written = 0;
    // Ten bytes with a chunk of 4 go out as 4, 4 and 2.
    ASSERT_EQ(Device->Write(frame.data(), 10, &written), FT_OK);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(Chip->Written, frame);
    EXPECT_EQ(Chip->WriteSizes, (std::vector<int>{4, 4, 2}));

    Chip->Written.clear();
    // The first chunk is taken and the second times out. The status is still FT_OK, so a caller
    // learns of the short write only from the count, 4 of 10.
    Chip->WriteResults = {4, LIBUSB_ERROR_TIMEOUT};
    EXPECT_EQ(Device->Write(frame.data(), 10, &written), FT_OK);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(Chip->Written, "0123");
}

TEST_F(FtdiDeviceTest, AChipLostMidRunFailsEveryCallForGood) {
    Receive("ab");
    ASSERT_TRUE(test::WaitUntil([&] { return Waiting() == 2; }));
    Pull();
    DWORD rx = 0, tx = 0, events = 0;
    // The reader thread finds the loss at its next read, so the failure comes a little after
    // Pull() and has to be waited for.
    ASSERT_TRUE(
        test::WaitUntil([&] { return Device->GetStatus(&rx, &tx, &events) == FT_IO_ERROR; }));
    unsigned char buffer[4];
    DWORD n = 0;
    // Fails even though "ab" was counted and has not been read.
    EXPECT_EQ(Device->Read(buffer, sizeof buffer, &n), FT_IO_ERROR);
    EXPECT_EQ(Device->Write("x", 1, &n), FT_IO_ERROR);
    EXPECT_EQ(Device->Purge(FT_PURGE_RX), FT_IO_ERROR);

    Chip = std::make_shared<TChipState>();
    Device = MakeFtdiDevice(std::make_unique<TFakeChip>(Chip));
    Chip->WriteResults = {LIBUSB_ERROR_NO_DEVICE};
    EXPECT_EQ(Device->Write("x", 1, &n), FT_IO_ERROR) << "a write can find it gone first";
    // Reads of this chip still succeed, so the failure can only come from what the write found.
    EXPECT_EQ(Device->GetStatus(&rx, &tx, &events), FT_IO_ERROR);
}

// The adapter connection over the backend learns of the loss without sending anything.
TEST_F(FtdiDeviceTest, ALostChipIsReportedByTheListeningAdapter) {
    // Declared outside the adapter's scope because the handler refers to both, and locked because
    // the loss is noticed on another thread than the test's.
    std::mutex lock;
    std::vector<int> codes;
    {
        TAdapter adapter(TheDevice());
        // Set before the description, so that the record of the adapter being found is caught as
        // well.
        adapter.EventLog()->OnRecord = [&](const TLogData& record) {
            std::lock_guard guard(lock);
            if (!record.Text.empty()) codes.push_back(record.Message.Cmd);
        };
        adapter.SetDeviceDescription(AdapterDescription);
        Pull();
        EXPECT_TRUE(test::WaitUntil([&] {
            std::lock_guard guard(lock);
            return codes.size() == 2;
        }));
        adapter.EventLog()->OnRecord = nullptr;  // before the adapter goes
    }
    // Needs no lock, since the adapter and its handler are gone. The order matters: found first,
    // then lost.
    EXPECT_EQ(codes, (std::vector<int>{Status::AdapterFound, Status::AdapterNotFound}));
}

}  // namespace
