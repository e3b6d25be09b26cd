/*
 * Drives the serial backend through its FT_* calls, with pseudo-terminals in place of the
 * adapter's port. What the test writes to the master comes out of FT_Read, and what FT_Write sends
 * is read back from the master. The TtyBackend fixture opens one device per test and ties its
 * arrivals to an event, while the TtyOpen tests open devices themselves by path, description or
 * serial number. Those that search by product or serial use a TFakeSysfs whose entries can lead to
 * a pseudo-terminal.
 */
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
#include "link/driver/DriverCalls.h"
#include "link/driver/TtyBackend.h"
#include "platform/Event.h"
#include "tests/driver/FakeSysfs.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace std::chrono_literals;

namespace {

// An upper bound for things that should happen: the waits end as soon as their condition holds, so
// only a failing test spends the full time.
constexpr auto Patience = 5s;

// A pseudo-terminal pair: the test holds the master and plays the adapter; the backend opens
// the slave as the adapter's serial device.
class TPty {
public:
    // A failed openpty leaves SlavePath empty, which is how users of this class detect it; a
    // constructor cannot use ASSERT.
    TPty() {
        // openpty is not told the size of the buffer, so it has to be large enough for any name.
        std::array<char, 4096> name{};
        int slave = -1;
        if (openpty(&Master, &slave, name.data(), nullptr, nullptr) != 0) return;
        // Only the path is kept, which leaves the backend to open the slave by name as it would a
        // real port.
        close(slave);
        SlavePath = name.data();
    }
    ~TPty() { CloseMaster(); }
    // A copy would close the same descriptor a second time.
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;

    // May be called more than once: Master becomes -1, so after a test has hung up the destructor
    // closes nothing.
    void CloseMaster() {
        if (Master >= 0) close(Master);
        Master = -1;
    }

    // What the adapter sends to the computer.
    void Send(std::string_view bytes) const {
        // A failed ASSERT returns from Send alone; the calling test is marked as failed but runs
        // on.
        ASSERT_EQ(write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What the computer sent to the adapter: count bytes, or fewer when they do not come.
    std::string Receive(std::size_t count) const {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{Master, POLLIN, 0};
            // Waits in slices of 100 ms, so that the deadline is looked at again even when nothing
            // arrives.
            if (poll(&ready, 1, 100) <= 0) continue;
            std::array<char, 4096> chunk{};
            const ssize_t n =
                read(Master, chunk.data(), std::min(chunk.size(), count - got.size()));
            if (n <= 0) break;
            got.append(chunk.data(), static_cast<std::size_t>(n));
        }
        return got;
    }

    // Looks without waiting, so it tells only of bytes already there. POLLIN is tested by itself
    // because poll also returns a positive count for a hang-up without data.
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

// The kernel keeps one entry per thread in this folder, the calling thread included, so tests
// compare counts before and after instead of expecting a fixed number.
std::size_t ThreadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Opens the slave before each test and keeps the thread count from before the open, so that a test
// can tell the backend's watcher from threads that were already there. A failed ASSERT in SetUp
// keeps the test body from running on a null handle.
class TtyBackend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Pty.SlavePath.empty()) << "openpty failed: " << std::strerror(errno);
        // ThreadSanitizer starts a helper thread with the process's first thread: let it start
        // now, so that the counts below see the backend's threads alone.
        std::thread([] {}).join();
        ThreadsBefore = ThreadsOfThisProcess();
        Opened = OpenTtyPath(Pty.SlavePath);
        ASSERT_EQ(Opened.Status, FT_OK) << Opened.Reason;
        // Borrowed from Opened, which owns the device: the handle is valid only until
        // Opened.Device is reset.
        Handle = Opened.Device.get();
        ASSERT_EQ(FT_SetEventNotification(Handle, FT_EVENT_RXCHAR, &Arrived), FT_OK);
    }

    // Waits until count bytes wait to be read and returns the event status that GetStatus
    // reported on the way.
    DWORD AwaitWaiting(DWORD count) {
        DWORD events = 0;
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        for (;;) {
            DWORD rx = 0, tx = 0, status = 0;
            EXPECT_EQ(FT_GetStatus(Handle, &rx, &tx, &status), FT_OK);
            // Collected over all rounds, because GetStatus reports an arrival once: if 2 of 5
            // bytes come first, their event shows in that round and may be gone in the next.
            events |= status;
            if (rx >= count) return events;
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= 0s) {
                ADD_FAILURE() << rx << " of " << count << " bytes arrived";
                return events;
            }
            Arrived.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(left));
            // Reset comes before the next GetStatus, so bytes that arrive between the wait and the
            // reset are still counted in the next round. Resetting after the status was read could
            // lose an arrival and leave the loop asleep until the deadline.
            Arrived.Reset();
        }
    }

    // Drops the event status, and since that is reported once, a later AwaitWaiting will not see
    // it.
    DWORD Waiting() {
        DWORD rx = 0, tx = 0, status = 0;
        EXPECT_EQ(FT_GetStatus(Handle, &rx, &tx, &status), FT_OK);
        return rx;
    }

    std::string ReadBytes(DWORD count) {
        // Sized for the full count first, since FT_Read fills it in place, then cut down to what
        // was really read.
        std::string buffer(count, '\0');
        DWORD got = 0;
        EXPECT_EQ(FT_Read(Handle, buffer.data(), count, &got), FT_OK);
        buffer.resize(got);
        return buffer;
    }

    // In this order, so that the device closes before the event and the pseudo-terminal go.
    TPty Pty;
    TEvent Arrived;
    std::size_t ThreadsBefore = 0;
    TOpenResult Opened;
    FT_HANDLE Handle = nullptr;
};

TEST_F(TtyBackend, OpensRaw115200With8DataBits2StopBitsNoParity) {
    const termios line = Pty.Line();
    EXPECT_EQ(cfgetispeed(&line), B115200);
    EXPECT_EQ(cfgetospeed(&line), B115200);
    // CSIZE covers a field of two bits, so the field is compared whole: a mere test for non-zero
    // would pass for CS6 and CS7 too.
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_TRUE(line.c_cflag & CSTOPB);
    EXPECT_FALSE(line.c_cflag & (PARENB | CRTSCTS));
    // Compared with both flags together, as a plain test of the mask would pass with only one of
    // them set.
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    EXPECT_FALSE(line.c_lflag & (ICANON | ECHO | ISIG));
    // Each of these would alter binary input: ICRNL turns 0x0D into 0x0A, IXON swallows the stop
    // and start characters 0x13 and 0x11, and ISTRIP clears the top bit.
    EXPECT_FALSE(line.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP));
    EXPECT_FALSE(line.c_oflag & OPOST);
}

TEST_F(TtyBackend, ArrivalSetsTheEventAndWaitingBytesAreReadInOrder) {
    // The frame end mark and the escape byte must pass unchanged.
    const std::string frame = "\x40\x01\x0D\x19\x0D";
    Pty.Send(frame);
    ASSERT_TRUE(Arrived.Wait(Patience));

    EXPECT_EQ(AwaitWaiting(5), FT_EVENT_RXCHAR);
    DWORD rx = 0, tx = 0, status = 0;
    ASSERT_EQ(FT_GetStatus(Handle, &rx, &tx, &status), FT_OK);
    EXPECT_EQ(rx, 5u);
    EXPECT_EQ(tx, 0u);
    EXPECT_EQ(status, 0u) << "the arrival is reported once";

    EXPECT_EQ(ReadBytes(2), frame.substr(0, 2)) << "at most the count asked for";
    // Three of the five bytes are left after the first read, so a request for 255 returns those
    // three.
    EXPECT_EQ(ReadBytes(255), frame.substr(2)) << "what waits, without waiting for more";
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(ReadBytes(255), "") << "nothing waits: the read returns at once";
}

TEST_F(TtyBackend, OnlyNewArrivalsSetTheEventAgain) {
    Pty.Send("ab");
    // The bytes may show in the status before the watcher has told of them.
    ASSERT_TRUE(Arrived.Wait(Patience));
    AwaitWaiting(2);
    Arrived.Reset();
    EXPECT_FALSE(Arrived.Wait(100ms)) << "bytes waiting unread are no new arrival";

    Pty.Send("cd");
    EXPECT_TRUE(Arrived.Wait(Patience)) << "an arrival while bytes wait unread";
    AwaitWaiting(4);
    EXPECT_EQ(ReadBytes(255), "abcd");

    // An event mask of 0 switches the notification off. The reset follows it, so that a signal
    // from the earlier bytes is not taken for one caused by "e".
    ASSERT_EQ(FT_SetEventNotification(Handle, 0, &Arrived), FT_OK);
    Arrived.Reset();
    Pty.Send("e");
    DWORD rx = 0;
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    // Polls the status instead of calling AwaitWaiting, which sleeps on the event that must now
    // stay silent and resets it, and so would hide a wrong signal from the check below.
    while ((rx = Waiting()) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(rx, 1u);
    EXPECT_FALSE(Arrived.IsSet()) << "notification switched off";
}

TEST_F(TtyBackend, PurgeDropsWaitingBytes) {
    Pty.Send("stale");
    // All five bytes must be in before the purge, or late ones would survive it and turn up in
    // front of "new".
    AwaitWaiting(5);
    ASSERT_EQ(FT_Purge(Handle, FT_PURGE_RX), FT_OK);
    EXPECT_EQ(Waiting(), 0u);
    Pty.Send("new");
    AwaitWaiting(3);
    EXPECT_EQ(ReadBytes(255), "new");
}

TEST_F(TtyBackend, WriteReachesTheAdapterUnchanged) {
    // Holds both 0x0D and 0x0A because output processing could change them: with a newline sent as
    // 0x0D 0x0A, these five bytes would reach the adapter as six.
    const std::string frame = "\x16\x40\x0D\x0A\x0D";
    DWORD written = 0;
    ASSERT_EQ(FT_Write(Handle, frame.data(), static_cast<DWORD>(frame.size()), &written), FT_OK);
    EXPECT_EQ(written, frame.size());
    EXPECT_EQ(Pty.Receive(frame.size()), frame);
    EXPECT_FALSE(Pty.MoreToReceive()) << "no echo, no added bytes";
}

TEST_F(TtyBackend, WriteThatDoesNotFitWithinTheTimeOutReportsWhatWentOut) {
    // Nobody reads the master, so the kernel's buffers fill up long before a mebibyte.
    const std::string big(1 << 20, 'x');
    // The times are in milliseconds, 1 for reads and 20 for writes, so the write gives up soon
    // after the buffers are full.
    ASSERT_EQ(FT_SetTimeouts(Handle, 1, 20), FT_OK);
    DWORD written = 0;
    // A write cut short by the time-out still returns FT_OK; only the written count tells the
    // caller that part of the data did not go.
    ASSERT_EQ(FT_Write(Handle, big.data(), static_cast<DWORD>(big.size()), &written), FT_OK);
    EXPECT_GT(written, 0u);
    ASSERT_LT(written, big.size());
    EXPECT_EQ(Pty.Receive(written), big.substr(0, written));
    // Receive has made room in the buffers by now, so this also shows that the unsent rest is
    // dropped and not sent later.
    EXPECT_FALSE(Pty.MoreToReceive());
}

// A pseudo-terminal keeps 8 data bits and no parity whatever it is told, so only the speed and
// the stop bits show here.
TEST_F(TtyBackend, LineSettingsChangeOnRequest) {
    // The device opens at 115200 with 2 stop bits, so both new values differ from what was there
    // before.
    EXPECT_EQ(FT_SetBaudRate(Handle, 9600), FT_OK);
    EXPECT_EQ(FT_SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE), FT_OK);
    termios line = Pty.Line();
    EXPECT_EQ(cfgetospeed(&line), B9600);
    EXPECT_FALSE(line.c_cflag & CSTOPB);

    EXPECT_EQ(FT_SetBaudRate(Handle, 12345), FT_INVALID_BAUD_RATE);
    // Asks for 2 stop bits along with the refused 5 data bits: if the call applied the valid part
    // before refusing, CSTOPB would show below.
    EXPECT_EQ(FT_SetDataCharacteristics(Handle, 5, FT_STOP_BITS_2, FT_PARITY_NONE),
              FT_INVALID_PARAMETER);
    line = Pty.Line();
    EXPECT_EQ(cfgetospeed(&line), B9600) << "a refused setting changes nothing";
    EXPECT_FALSE(line.c_cflag & CSTOPB);
}

TEST_F(TtyBackend, HangUpReportsTheDeviceGoneAndStopsTheWatcher) {
    EXPECT_EQ(ThreadsOfThisProcess(), ThreadsBefore + 1) << "one watcher thread per device";
    Pty.CloseMaster();

    DWORD written = 0;
    EXPECT_EQ(FT_Write(Handle, "x", 1, &written), FT_IO_ERROR);
    DWORD rx = 0, tx = 0, status = 0;
    EXPECT_EQ(FT_GetStatus(Handle, &rx, &tx, &status), FT_IO_ERROR);
    char byte = 0;
    DWORD got = 0;
    EXPECT_EQ(FT_Read(Handle, &byte, 1, &got), FT_IO_ERROR);

    // A hung-up terminal stays ready for ever: the watcher must end, not spin on it.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    // The thread ends on its own time after the hang-up, so the count is polled up to the deadline
    // before it is checked.
    while (ThreadsOfThisProcess() > ThreadsBefore && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(ThreadsOfThisProcess(), ThreadsBefore) << "the watcher ended after the hang-up";
    // Closing must also work when the watcher has already ended. Handle dangles from here on.
    Opened.Device.reset();
}

// In the test above a write fails first and could be what makes the loss known; here GetStatus is
// the first call after the hang-up.
TEST_F(TtyBackend, HangUpIsSeenByStatusAloneToo) {
    Pty.CloseMaster();
    DWORD rx = 0, tx = 0, status = 0;
    EXPECT_EQ(FT_GetStatus(Handle, &rx, &tx, &status), FT_IO_ERROR);
}

// The fixture still holds the device open, and a second open is refused even from within the same
// process.
TEST_F(TtyBackend, SecondOpenOfTheSameDeviceIsRefusedAsBusy) {
    const TOpenResult second = OpenTtyPath(Pty.SlavePath);
    EXPECT_EQ(second.Status, FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(second.Device, nullptr);
    EXPECT_EQ(second.Reason, Pty.SlavePath +
                                 " is in use by another program; close that program and try "
                                 "again");
}

TEST(TtyOpen, FailuresSayWhatHappenedAndWhatToDo) {
    struct Case {
        const char* Path;
        FT_STATUS Status;
        const char* Reason;
    };
    // The second path exists and can be opened but is no terminal, so it gets a different status
    // and different advice than a path that is missing.
    const Case cases[] = {
        {"/dev/nalvik-no-such-port", FT_DEVICE_NOT_FOUND,
         "no serial device /dev/nalvik-no-such-port; is the adapter plugged in and is the path "
         "right?"},
        {"/dev/null", FT_DEVICE_NOT_OPENED,
         "/dev/null is not a serial device; give the adapter's serial port"},
    };
    for (const Case& c : cases) {
        const TOpenResult result = OpenTtyPath(c.Path);
        EXPECT_EQ(result.Status, c.Status) << c.Path;
        EXPECT_EQ(result.Device, nullptr) << c.Path;
        EXPECT_EQ(result.Reason, c.Reason);
    }
}

// Refusals that a test run as root cannot provoke, mapped from the errno of the open.
TEST(TtyOpen, ErrnoOfAFailedOpenMapsToStatusAndReason) {
    struct Case {
        int Error;
        FT_STATUS Status;
        // A std::string and not a pointer, as the EIO row builds its text at run time and the
        // table has to own it.
        std::string Reason;
    };
    // The path serves only as text for the message, so no such device is needed. EIO stands for
    // errors without advice of their own, which fall back to the system's description.
    const Case cases[] = {
        {EACCES, FT_DEVICE_NOT_OPENED,
         "permission denied on /dev/ttyUSB0: install the udev rule (see README) or add yourself "
         "to the 'dialout' group, then log in again"},
        {EBUSY, FT_DEVICE_NOT_OPENED,
         "/dev/ttyUSB0 is in use by another program; close that program and try again"},
        {ENODEV, FT_DEVICE_NOT_FOUND,
         "no serial device /dev/ttyUSB0; is the adapter plugged in and is the path right?"},
        {EIO, FT_DEVICE_NOT_OPENED, std::string("cannot open /dev/ttyUSB0: ") + std::strerror(EIO)},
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
    // ttyUSB1 is added first, so opening the first adapter by order of creation would reach the
    // wrong pseudo-terminal.
    sys.AddUsbTty("ttyUSB1", "Tavrin USB adapter", TtyKind::UsbSerial, second.SlavePath);
    sys.AddUsbTty("ttyUSB0", "Tavrin USB adapter", TtyKind::UsbSerial, first.SlavePath);

    const TOpenResult opened = OpenTtyByDescription("Tavrin USB adapter", sys.Roots());
    ASSERT_EQ(opened.Status, FT_OK) << opened.Reason;
    DWORD written = 0;
    // Both adapters have the same product, so one byte is sent to see which of the two terminals
    // was opened.
    EXPECT_EQ(FT_Write(opened.Device.get(), "1", 1, &written), FT_OK);
    EXPECT_EQ(first.Receive(1), "1");
    EXPECT_FALSE(second.MoreToReceive());
}

TEST(TtyOpen, TheTableRowOpensByDescriptionSerialOrPathAndListsWhatItSees) {
    TPty adapter, other;
    ASSERT_FALSE(adapter.SlavePath.empty());
    ASSERT_FALSE(other.SlavePath.empty());
    TFakeSysfs sys;
    // The foreign device comes first by name, so an open that ignored the address and took the
    // first serial device would write to it.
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
        // Lives for one round only: the device closes before the next address opens the same
        // terminal, which would otherwise be refused as busy.
        const TOpenResult opened = OpenTty(address, sys.Roots());
        ASSERT_EQ(opened.Status, FT_OK) << address.Text << ": " << opened.Reason;
        DWORD written = 0;
        EXPECT_EQ(FT_Write(opened.Device.get(), "1", 1, &written), FT_OK);
        // Also takes the byte out of the terminal, so the next round cannot pass on a byte left
        // over from this one.
        EXPECT_EQ(adapter.Receive(1), "1") << address.Text;
        EXPECT_FALSE(other.MoreToReceive()) << address.Text;
    }

    // An address that matches nothing is an error even with other devices present, and the reason
    // names the kind of address and the text looked for.
    const TOpenResult unknown = OpenTty({TOpenBy::Serial, "TA999999"}, sys.Roots());
    EXPECT_EQ(unknown.Status, FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(unknown.Reason,
              "no serial device with USB serial number \"TA999999\" found; is the adapter "
              "plugged in?");
}

TEST(TtyOpen, ByDescriptionWithoutAMatchSaysSo) {
    TFakeSysfs sys;
    // A USB serial device is present but with another product, so the search must fail instead of
    // settling for the only device there is.
    sys.AddUsbTty("ttyUSB0", "FT232R USB UART", TtyKind::UsbSerial);
    const TOpenResult result = OpenTtyByDescription("Tavrin USB adapter", sys.Roots());
    EXPECT_EQ(result.Status, FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(result.Reason,
              "no serial device with USB product \"Tavrin USB adapter\" found; is the adapter "
              "plugged in?");
}

}  // namespace
