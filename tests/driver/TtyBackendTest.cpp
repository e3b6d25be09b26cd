#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "link/driver/DeviceOpener.h"
#include "link/driver/TtyBackend.h"
#include "platform/Event.h"
#include "tests/driver/FakeSysfs.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace std::chrono_literals;

namespace {

constexpr auto Patience = 5s;

// A pseudo-terminal pair: the test holds the master and plays the adapter; the backend opens
// the slave as the adapter's serial device.
class TPty {
public:
    TPty() {
        std::array<char, 4096> name{};
        int slave = -1;
        if (openpty(&Master, &slave, name.data(), nullptr, nullptr) != 0) return;
        close(slave);
        SlavePath = name.data();
    }
    ~TPty() { CloseMaster(); }
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;

    void CloseMaster() {
        if (Master >= 0) close(Master);
        Master = -1;
    }

    // What the adapter sends to the computer.
    void Send(std::string_view bytes) const {
        ASSERT_EQ(write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What the computer sent to the adapter: count bytes, or fewer when they do not come.
    std::string Receive(std::size_t count) const {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{Master, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            std::array<char, 4096> chunk{};
            const ssize_t n =
                read(Master, chunk.data(), std::min(chunk.size(), count - got.size()));
            if (n <= 0) break;
            got.append(chunk.data(), static_cast<std::size_t>(n));
        }
        return got;
    }

    bool MoreToReceive() const {
        pollfd ready{Master, POLLIN, 0};
        return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN);
    }

    termios Line() const {
        termios line{};
        tcgetattr(Master, &line);  // a master reports its slave's settings
        return line;
    }

    int Master = -1;
    std::string SlavePath;
};

std::size_t ThreadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

class TtyBackend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Pty.SlavePath.empty()) << "openpty failed: " << std::strerror(errno);
        // ThreadSanitizer starts a helper thread with the process's first thread: let it start
        // now, so that the counts below see the backend's threads alone.
        std::thread([] {}).join();
        ThreadsBefore = ThreadsOfThisProcess();
        Opened = OpenTtyPath(Pty.SlavePath);
        ASSERT_EQ(Opened.Status, TOpenStatus::Opened) << Opened.Reason;
        Channel = Opened.Channel.get();
    }

    // What waits now, up to count bytes, without waiting.
    std::string ReadBytes(std::size_t count) {
        std::vector<std::uint8_t> buffer(count);
        std::size_t got = 0;
        EXPECT_EQ(Channel->Read(buffer, got), TChannelStatus::Ok);
        return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }

    // count bytes, waiting for them as they arrive, or what came until the patience ran out.
    std::string ReadArriving(std::size_t count) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            got += ReadBytes(count - got.size());
            if (got.size() < count) Channel->WaitForBytes(Stop, 100ms);
        }
        return got;
    }

    TChannelStatus Write(std::string_view bytes, std::size_t& written) {
        return Channel->Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                              written);
    }

    // In this order, so that the channel closes before the pseudo-terminal goes.
    TPty Pty;
    TEvent Stop;
    std::size_t ThreadsBefore = 0;
    TOpenResult Opened;
    ISerialChannel* Channel = nullptr;
};

TEST_F(TtyBackend, OpensRaw115200With8DataBits2StopBitsNoParity) {
    const termios line = Pty.Line();
    EXPECT_EQ(cfgetispeed(&line), B115200);
    EXPECT_EQ(cfgetospeed(&line), B115200);
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_TRUE(line.c_cflag & CSTOPB);
    EXPECT_FALSE(line.c_cflag & (PARENB | CRTSCTS));
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    EXPECT_FALSE(line.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(line.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP));
    EXPECT_FALSE(line.c_oflag & OPOST);
}

TEST_F(TtyBackend, AnArrivalEndsTheWaitAndWaitingBytesAreReadInOrder) {
    // The frame end mark and the escape byte must pass unchanged.
    const std::string frame = "\x40\x01\x0D\x19\x0D";
    Pty.Send(frame);
    ASSERT_EQ(Channel->WaitForBytes(Stop, Patience), TArrival::Bytes);
    EXPECT_EQ(ReadArriving(2), frame.substr(0, 2)) << "at most the count asked for";
    EXPECT_EQ(ReadArriving(3), frame.substr(2));
    EXPECT_EQ(ReadBytes(255), "") << "nothing waits: the read returns at once";
}

TEST_F(TtyBackend, OnlyNewArrivalsEndTheWaitAgain) {
    Pty.Send("ab");
    ASSERT_EQ(Channel->WaitForBytes(Stop, Patience), TArrival::Bytes);
    // The bytes may come in two arrivals: take the second's news, if any, before looking.
    Channel->WaitForBytes(Stop, 100ms);
    EXPECT_EQ(Channel->WaitForBytes(Stop, 100ms), TArrival::Quiet)
        << "bytes waiting unread are no new arrival";

    Pty.Send("cd");
    EXPECT_EQ(Channel->WaitForBytes(Stop, Patience), TArrival::Bytes)
        << "an arrival while bytes wait unread";
    EXPECT_EQ(ReadArriving(4), "abcd");

    Stop.Set();
    EXPECT_EQ(Channel->WaitForBytes(Stop, Patience), TArrival::Stopped);
}

TEST(TtyOpen, BytesThatWaitedBeforeTheOpeningAreDropped) {
    TPty pty;
    ASSERT_FALSE(pty.SlavePath.empty());
    // Held open, so that what the adapter sends waits in the device for the next opening.
    const int holder = open(pty.SlavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    termios raw{};
    ASSERT_EQ(tcgetattr(holder, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(holder, TCSANOW, &raw), 0);  // a byte waits without a line's end
    pty.Send("stale");
    pollfd waiting{holder, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1);
    const TOpenResult opened = OpenTtyPath(pty.SlavePath);
    close(holder);
    ASSERT_EQ(opened.Status, TOpenStatus::Opened) << opened.Reason;
    pty.Send("new");
    TEvent stop;
    ASSERT_EQ(opened.Channel->WaitForBytes(stop, Patience), TArrival::Bytes);
    std::array<std::uint8_t, 16> buffer{};
    std::size_t got = 0;
    ASSERT_EQ(opened.Channel->Read(buffer, got), TChannelStatus::Ok);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got)),
              "new");
}

TEST_F(TtyBackend, WriteReachesTheAdapterUnchanged) {
    const std::string frame = "\x16\x40\x0D\x0A\x0D";
    std::size_t written = 0;
    ASSERT_EQ(Write(frame, written), TChannelStatus::Ok);
    EXPECT_EQ(written, frame.size());
    EXPECT_EQ(Pty.Receive(frame.size()), frame);
    EXPECT_FALSE(Pty.MoreToReceive()) << "no echo, no added bytes";
}

TEST_F(TtyBackend, WriteThatDoesNotFitWithinTheBoundReportsWhatWentOut) {
    // Nobody reads the master, so the kernel's buffers fill up long before a mebibyte.
    const std::string big(1 << 20, 'x');
    std::size_t written = 0;
    ASSERT_EQ(Write(big, written), TChannelStatus::Ok);
    EXPECT_GT(written, 0u);
    ASSERT_LT(written, big.size());
    EXPECT_EQ(Pty.Receive(written), big.substr(0, written));
    EXPECT_FALSE(Pty.MoreToReceive());
}

// A pseudo-terminal keeps 8 data bits and no parity whatever it is told, so only the speed and
// the stop bits show here.
TEST_F(TtyBackend, LineSettingsChangeOnRequest) {
    EXPECT_EQ(Channel->SetLine({9600, 8, TStopBits::One, TParity::None}), TChannelStatus::Ok);
    termios line = Pty.Line();
    EXPECT_EQ(cfgetospeed(&line), B9600);
    EXPECT_FALSE(line.c_cflag & CSTOPB);

    EXPECT_EQ(Channel->SetLine({12345, 8, TStopBits::Two, TParity::None}), TChannelStatus::Refused);
    EXPECT_EQ(Channel->SetLine({115200, 5, TStopBits::Two, TParity::None}),
              TChannelStatus::Refused);
    line = Pty.Line();
    EXPECT_EQ(cfgetospeed(&line), B9600) << "a refused line changes nothing";
    EXPECT_FALSE(line.c_cflag & CSTOPB);
}

TEST_F(TtyBackend, HangUpReportsTheDeviceGoneAndStopsTheWatcher) {
    EXPECT_EQ(ThreadsOfThisProcess(), ThreadsBefore + 1) << "one watcher thread per channel";
    Pty.CloseMaster();

    std::size_t written = 0;
    EXPECT_EQ(Write("x", written), TChannelStatus::Gone);
    std::uint8_t byte = 0;
    std::size_t got = 0;
    EXPECT_EQ(Channel->Read({&byte, 1}, got), TChannelStatus::Gone);
    EXPECT_EQ(Channel->WaitForBytes(Stop, 10ms), TArrival::Gone);

    // A hung-up terminal stays ready for ever: the watcher must end, not spin on it.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (ThreadsOfThisProcess() > ThreadsBefore && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(ThreadsOfThisProcess(), ThreadsBefore) << "the watcher ended after the hang-up";
    Opened.Channel.reset();
}

// Without a read or write: the wait's own look at the device sees the hang-up.
TEST_F(TtyBackend, HangUpIsSeenByTheWaitAloneToo) {
    Pty.CloseMaster();
    EXPECT_EQ(Channel->WaitForBytes(Stop, 10ms), TArrival::Gone);
}

TEST_F(TtyBackend, SecondOpenOfTheSameDeviceIsRefusedAsBusy) {
    const TOpenResult second = OpenTtyPath(Pty.SlavePath);
    EXPECT_EQ(second.Status, TOpenStatus::NotOpened);
    EXPECT_EQ(second.Channel, nullptr);
    EXPECT_EQ(second.Reason, Pty.SlavePath +
                                 " is in use by another program; close that program and try "
                                 "again");
}

TEST(TtyOpen, FailuresSayWhatHappenedAndWhatToDo) {
    struct Case {
        const char* Path;
        TOpenStatus Status;
        const char* Reason;
    };
    const Case cases[] = {
        {"/dev/nalvik-no-such-port", TOpenStatus::NotFound,
         "no serial device /dev/nalvik-no-such-port; is the adapter plugged in and is the path "
         "right?"},
        {"/dev/null", TOpenStatus::NotOpened,
         "/dev/null is not a serial device; give the adapter's serial port"},
    };
    for (const Case& c : cases) {
        const TOpenResult result = OpenTtyPath(c.Path);
        EXPECT_EQ(result.Status, c.Status) << c.Path;
        EXPECT_EQ(result.Channel, nullptr) << c.Path;
        EXPECT_EQ(result.Reason, c.Reason);
    }
}

// Refusals that a test run as root cannot provoke, mapped from the errno of the open.
TEST(TtyOpen, ErrnoOfAFailedOpenMapsToStatusAndReason) {
    struct Case {
        int Error;
        TOpenStatus Status;
        std::string Reason;
    };
    const Case cases[] = {
        {EACCES, TOpenStatus::NotOpened,
         "permission denied on /dev/ttyUSB0: install the udev rule (see README) or add yourself "
         "to the 'dialout' group, then log in again"},
        {EBUSY, TOpenStatus::NotOpened,
         "/dev/ttyUSB0 is in use by another program; close that program and try again"},
        {ENODEV, TOpenStatus::NotFound,
         "no serial device /dev/ttyUSB0; is the adapter plugged in and is the path right?"},
        {EIO, TOpenStatus::NotOpened,
         std::string("cannot open /dev/ttyUSB0: ") + std::strerror(EIO)},
    };
    for (const Case& c : cases) {
        const TOpenResult result = TtyOpenFailure("/dev/ttyUSB0", c.Error);
        EXPECT_EQ(result.Status, c.Status) << std::strerror(c.Error);
        EXPECT_EQ(result.Reason, c.Reason);
    }
}

TEST(TtyOpen, ByDescriptionOpensTheFirstAdapterByName) {
    TPty first, second;
    ASSERT_FALSE(first.SlavePath.empty());
    ASSERT_FALSE(second.SlavePath.empty());
    TFakeSysfs sys;
    sys.AddUsbTty("ttyUSB1", "Tavrin USB adapter", TtyKind::UsbSerial, second.SlavePath);
    sys.AddUsbTty("ttyUSB0", "Tavrin USB adapter", TtyKind::UsbSerial, first.SlavePath);

    const TOpenResult opened = OpenTtyByDescription("Tavrin USB adapter", sys.Roots());
    ASSERT_EQ(opened.Status, TOpenStatus::Opened) << opened.Reason;
    std::size_t written = 0;
    const std::uint8_t one = '1';
    EXPECT_EQ(opened.Channel->Write({&one, 1}, written), TChannelStatus::Ok);
    EXPECT_EQ(first.Receive(1), "1");
    EXPECT_FALSE(second.MoreToReceive());
}

TEST(TtyOpen, TheTableRowOpensByDescriptionSerialOrPathAndListsWhatItSees) {
    TPty adapter, other;
    ASSERT_FALSE(adapter.SlavePath.empty());
    ASSERT_FALSE(other.SlavePath.empty());
    TFakeSysfs sys;
    sys.AddUsbTty("ttyUSB0", "FT232R USB UART", TtyKind::UsbSerial, other.SlavePath, "A50285BI");
    sys.AddUsbTty("ttyUSB1", "Tavrin USB adapter", TtyKind::UsbSerial, adapter.SlavePath,
                  "TA000123");
    const std::string adapterPath = sys.Dev("ttyUSB1").string();

    EXPECT_EQ(
        ListTtys(sys.Roots()),
        (std::vector<TDeviceInfo>{{"FT232R USB UART", "A50285BI", sys.Dev("ttyUSB0").string()},
                                  {"Tavrin USB adapter", "TA000123", adapterPath}}));

    const TDeviceAddress addresses[] = {{TOpenBy::Description, "Tavrin USB adapter"},
                                        {TOpenBy::Serial, "TA000123"},
                                        {TOpenBy::Path, adapterPath}};
    for (const TDeviceAddress& address : addresses) {
        const TOpenResult opened = OpenTty(address, sys.Roots());
        ASSERT_EQ(opened.Status, TOpenStatus::Opened) << address.Text << ": " << opened.Reason;
        std::size_t written = 0;
        const std::uint8_t one = '1';
        EXPECT_EQ(opened.Channel->Write({&one, 1}, written), TChannelStatus::Ok);
        EXPECT_EQ(adapter.Receive(1), "1") << address.Text;
        EXPECT_FALSE(other.MoreToReceive()) << address.Text;
    }

    const TOpenResult unknown = OpenTty({TOpenBy::Serial, "TA999999"}, sys.Roots());
    EXPECT_EQ(unknown.Status, TOpenStatus::NotFound);
    EXPECT_EQ(unknown.Reason,
              "no serial device with USB serial number \"TA999999\" found; is the adapter "
              "plugged in?");
}

TEST(TtyOpen, ByDescriptionWithoutAMatchSaysSo) {
    TFakeSysfs sys;
    sys.AddUsbTty("ttyUSB0", "FT232R USB UART", TtyKind::UsbSerial);
    const TOpenResult result = OpenTtyByDescription("Tavrin USB adapter", sys.Roots());
    EXPECT_EQ(result.Status, TOpenStatus::NotFound);
    EXPECT_EQ(result.Reason,
              "no serial device with USB product \"Tavrin USB adapter\" found; is the adapter "
              "plugged in?");
}

}  // namespace
