// The libftdi backend over a stand-in chip: what it asks of the chip when it opens and when the
// adapter connection sets the line, how it maps the chip's results, how received bytes reach
// the reads, how writes are cut into chunks, and what a chip that disappears leaves behind.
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

constexpr int Gone = -666;  // libftdi: no USB device any more

// What the stand-in chip was asked, and what it answers; shared with the test, which keeps it
// after the device has taken the chip.
struct TChipState {
    std::mutex Lock;
    std::vector<std::string> Calls;  // settings, in order
    std::deque<unsigned char> Incoming;
    int ReadFailure = 0;  // when negative, what every read returns
    std::string Written;
    std::vector<int> WriteSizes;
    std::deque<int> WriteResults;  // scripted results of the next writes; else all is taken
    int SettingResult = 0;         // what the next settings return
    unsigned Chunk = 4;

    std::vector<std::string> TakeCalls() {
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
        if (!State->WriteResults.empty()) {
            result = State->WriteResults.front();
            State->WriteResults.pop_front();
        }
        if (result > 0) State->Written.append(reinterpret_cast<const char*>(bytes), result);
        return result;
    }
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

class FtdiChannelTest : public testing::Test {
protected:
    std::shared_ptr<TChipState> Chip = std::make_shared<TChipState>();
    std::unique_ptr<ISerialChannel> Channel = MakeFtdiChannel(std::make_unique<TFakeChip>(Chip));
    TEvent Stop;

    void Receive(const std::string& bytes) {
        std::lock_guard guard(Chip->Lock);
        Chip->Incoming.insert(Chip->Incoming.end(), bytes.begin(), bytes.end());
    }
    void Pull() {
        std::lock_guard guard(Chip->Lock);
        Chip->ReadFailure = LIBUSB_ERROR_NO_DEVICE;
    }
    std::string Read(std::size_t count) {
        std::vector<std::uint8_t> buffer(count);
        std::size_t got = 0;
        EXPECT_EQ(Channel->Read(buffer, got), TChannelStatus::Ok);
        return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    TChannelStatus Write(const std::string& bytes, std::size_t& written) {
        return Channel->Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                              written);
    }
    // An opener that hands the connection the fixture's channel, whatever it is asked for.
    TDeviceOpener TheChannel() {
        return [this](const std::string&) {
            return TOpenResult{TOpenStatus::Opened, std::move(Channel), {}};
        };
    }
};

// No adapter is plugged into the machines that run the tests.
TEST(FtdiBackend, WithoutTheAdapterFailsWithAReason) {
    const TOpenResult result = OpenFtdiByDescription("Tavrin USB adapter");
    EXPECT_NE(result.Status, TOpenStatus::Opened);
    EXPECT_EQ(result.Channel, nullptr);
    EXPECT_FALSE(result.Reason.empty());
}

TEST_F(FtdiChannelTest, TheChipSettingsAndTheAdaptersLineReachTheChip) {
    EXPECT_EQ(Chip->TakeCalls(),
              (std::vector<std::string>{"read timeout 1000", "latency 5", "read chunk 640",
                                        "write chunk 64", "event char 13 on", "error char 0 off",
                                        "write timeout 20", "purge rx"}))
        << "made when the chip opens; the reader thread's reads wait up to a second";
    {
        TAdapter adapter(TheChannel());
        adapter.SetDeviceDescription(AdapterDescription);
        ASSERT_TRUE(adapter.IsConnected());
    }
    EXPECT_EQ(Chip->TakeCalls(), (std::vector<std::string>{"baud 115200", "line 8 2 0"}));
}

TEST_F(FtdiChannelTest, ChipResultsBecomeChannelStatuses) {
    const TSerialLine adapterLine{115200, 8, TStopBits::Two, TParity::None};
    const struct {
        const char* Name;
        int ChipResult;  // of the baud rate, the line's first setting
        TSerialLine Line;
        TChannelStatus Status;
        bool GoneAfter;
    } cases[] = {
        {"baud rate the chip cannot make",
         -1,
         {3, 8, TStopBits::Two, TParity::None},
         TChannelStatus::Refused,
         false},
        {"setting refused", -2, adapterLine, TChannelStatus::Failed, false},
        {"word length the chip has not",
         0,
         {115200, 9, TStopBits::Two, TParity::None},
         TChannelStatus::Refused,
         false},
        {"chip gone during a setting", Gone, adapterLine, TChannelStatus::Gone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Chip = std::make_shared<TChipState>();
        Channel = MakeFtdiChannel(std::make_unique<TFakeChip>(Chip));
        Chip->SettingResult = c.ChipResult;
        EXPECT_EQ(Channel->SetLine(c.Line), c.Status);
        std::uint8_t byte = 0;
        std::size_t got = 0;
        EXPECT_EQ(Channel->Read({&byte, 1}, got),
                  c.GoneAfter ? TChannelStatus::Gone : TChannelStatus::Ok);
    }
}

TEST_F(FtdiChannelTest, ReceivedBytesWakeTheWaitOnceAndAreReadInOrder) {
    Receive("\x40\x0D\x12");
    ASSERT_EQ(Channel->WaitForBytes(Stop, 5s), TArrival::Bytes);
    EXPECT_EQ(Read(2), "\x40\x0D");
    EXPECT_EQ(Read(8), "\x12");
    EXPECT_EQ(Read(8), "") << "nothing waits: the read returns at once";
    EXPECT_EQ(Channel->WaitForBytes(Stop, 50ms), TArrival::Quiet) << "the arrival was told once";
    Stop.Set();
    EXPECT_EQ(Channel->WaitForBytes(Stop, 5s), TArrival::Stopped);
}

TEST_F(FtdiChannelTest, WritesGoOutInChunksAndATimeOutSaysHowMuchWent) {
    const std::string frame = "0123456789";
    std::size_t written = 0;
    ASSERT_EQ(Write(frame, written), TChannelStatus::Ok);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(Chip->Written, frame);
    EXPECT_EQ(Chip->WriteSizes, (std::vector<int>{4, 4, 2}));

    Chip->Written.clear();
    Chip->WriteResults = {4, LIBUSB_ERROR_TIMEOUT};
    EXPECT_EQ(Write(frame, written), TChannelStatus::Ok);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(Chip->Written, "0123");
}

TEST_F(FtdiChannelTest, AChipLostMidRunFailsEveryCallForGood) {
    Receive("ab");
    ASSERT_EQ(Channel->WaitForBytes(Stop, 5s), TArrival::Bytes);
    Pull();
    ASSERT_TRUE(
        test::WaitUntil([&] { return Channel->WaitForBytes(Stop, 10ms) == TArrival::Gone; }));
    std::uint8_t buffer[4];
    std::size_t n = 0;
    EXPECT_EQ(Channel->Read(buffer, n), TChannelStatus::Gone);
    EXPECT_EQ(Write("x", n), TChannelStatus::Gone);

    Chip = std::make_shared<TChipState>();
    Channel = MakeFtdiChannel(std::make_unique<TFakeChip>(Chip));
    Chip->WriteResults = {LIBUSB_ERROR_NO_DEVICE};
    EXPECT_EQ(Write("x", n), TChannelStatus::Gone) << "a write can find it gone first";
    EXPECT_EQ(Channel->Read(buffer, n), TChannelStatus::Gone);
}

// The adapter connection over the backend learns of the loss without sending anything.
TEST_F(FtdiChannelTest, ALostChipIsReportedByTheListeningAdapter) {
    std::mutex lock;
    std::vector<int> codes;
    {
        TAdapter adapter(TheChannel());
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
    EXPECT_EQ(codes, (std::vector<int>{Status::AdapterFound, Status::AdapterNotFound}));
}

}  // namespace
