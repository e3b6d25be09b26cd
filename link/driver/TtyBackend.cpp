/*
 * Opens a serial device for this program alone, sets its line and wraps it in a device object with
 * the D2XX-shaped calls. Opening by description or serial number looks the path up in sysfs and
 * then goes through the open by path. A watcher thread sleeps in epoll and reports arrivals to the
 * notifier, while callers' threads read and write the descriptor directly. Both sides share one
 * flag: once a hang-up or a fatal errno has set it, it stays set, and later reads, writes, purges
 * and status calls fail.
 */
#include "link/driver/TtyBackend.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "link/driver/FtDevice.h"
#include "platform/Thread.h"

namespace nalvik {

namespace {

constexpr DWORD DefaultWriteTimeoutMs = 20;
constexpr UCHAR ParityOdd = 1;
constexpr UCHAR ParityEven = 2;

// A file descriptor that closes itself.
class TFd {
public:
    explicit TFd(int fd = -1) : Fd(fd) {}
    ~TFd() {
        if (Fd >= 0) close(Fd);
    }
    // Leaves -1 behind, so that only the new owner closes the descriptor.
    TFd(TFd&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
    TFd& operator=(TFd&&) = delete;

    int Get() const { return Fd; }
    bool Valid() const { return Fd >= 0; }

private:
    int Fd;
};

// Errors with which the kernel says that the device behind an open descriptor is gone.
bool MeansDeviceGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

// OpenTtyPath applies these defaults to a fresh port, and a new TTtyDevice starts its own record
// from them, so record and port agree from the start.
struct TLineSettings {
    speed_t Speed = B115200;
    tcflag_t Size = CS8;
    bool TwoStopBits = true;
    UCHAR Parity = FT_PARITY_NONE;
};

// termios takes speed constants, not numbers, so just the listed rates can be set: 115200 gives
// B115200, while 100000 gives nothing and SetBaudRate answers FT_INVALID_BAUD_RATE with the line
// unchanged.
std::optional<speed_t> SpeedOf(DWORD baud) {
    static constexpr std::array<std::pair<DWORD, speed_t>, 12> Speeds{{
        {1200, B1200},
        {2400, B2400},
        {4800, B4800},
        {9600, B9600},
        {19200, B19200},
        {38400, B38400},
        {57600, B57600},
        {115200, B115200},
        {230400, B230400},
        {460800, B460800},
        {921600, B921600},
        {1000000, B1000000},
    }};
    const auto it = std::find_if(Speeds.begin(), Speeds.end(),
                                 [baud](const auto& entry) { return entry.first == baud; });
    if (it == Speeds.end()) return std::nullopt;
    return it->second;
}

// Raw mode: no echo, no line editing, no character translation, no flow control; reads return
// what waits without waiting for more.
bool ApplyLineSettings(int fd, const TLineSettings& line) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // The fields are cleared before new bits go in: cfmakeraw leaves CS8 set, and CS8 contains the
    // bits of CS7, so or-ing in CS7 alone would keep 8 data bits.
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    tio.c_cflag |= line.Size | CLOCAL | CREAD;
    if (line.TwoStopBits) tio.c_cflag |= CSTOPB;
    if (line.Parity == ParityOdd) tio.c_cflag |= PARENB | PARODD;
    if (line.Parity == ParityEven) tio.c_cflag |= PARENB;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, line.Speed);
    cfsetospeed(&tio, line.Speed);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Asks the USB serial driver to hand over received bytes at once; a pseudo-terminal refuses,
// which changes nothing for it.
void RequestLowLatency(int fd) {
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &serial);
}

// WriteLock keeps the bytes of one write together; LineLock covers both a change of Line and its
// application. Reads, purges and status calls take neither, so a write that waits for room does
// not hold them up.
class TTtyDevice final : public TNotifyingFtDevice {
public:
    TTtyDevice(TFd port, TFd stop, TFd poller)
        : Port(std::move(port)), Stop(std::move(stop)), Poller(std::move(poller)) {
        // Started in the body, once every member that Watch uses has been built.
        Watcher = std::make_unique<TThread>([this] { Watch(); });
    }

    ~TTtyDevice() override {
        // The watcher waits without a time-out, so this write is what wakes it. Nothing reads the
        // eventfd, so it stays ready even if the watcher has not reached epoll_wait yet. Watcher
        // is reset here, before the descriptors it uses are closed with the members.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = write(Stop.Get(), &one, sizeof one);
        Watcher.reset();
    }

    FT_STATUS SetBaudRate(DWORD baud) override {
        const std::optional<speed_t> speed = SpeedOf(baud);
        if (!speed) return FT_INVALID_BAUD_RATE;
        std::lock_guard guard(LineLock);
        // Line holds the whole line, so a new speed keeps the frame set earlier, and the reverse.
        Line.Speed = *speed;
        return ApplyLine();
    }

    FT_STATUS SetDataCharacteristics(UCHAR bits, UCHAR stopBits, UCHAR parity) override {
        if (!IsSerialLine(bits, stopBits, parity)) return FT_INVALID_PARAMETER;
        std::lock_guard guard(LineLock);
        Line.Size = bits == FT_BITS_7 ? CS7 : CS8;
        Line.TwoStopBits = stopBits == FT_STOP_BITS_2;
        Line.Parity = parity;
        return ApplyLine();
    }

    // The read time-out is dropped, since Read never waits. A write under way keeps the bound it
    // started with; the new one counts from the next write.
    FT_STATUS SetTimeouts(DWORD, DWORD writeTimeoutMs) override {
        WriteTimeoutMs = writeTimeoutMs;
        return FT_OK;
    }

    FT_STATUS Purge(DWORD mask) override {
        if (Gone) return FT_IO_ERROR;
        const bool rx = mask & FT_PURGE_RX;
        const bool tx = mask & FT_PURGE_TX;
        if (!rx && !tx) return FT_OK;
        const int queue = rx && tx ? TCIOFLUSH : (rx ? TCIFLUSH : TCOFLUSH);
        return tcflush(Port.Get(), queue) == 0 ? FT_OK : Failed(errno);
    }

    FT_STATUS GetStatus(DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) override {
        if (!rxBytes || !txBytes || !eventStatus) return FT_INVALID_PARAMETER;
        if (Gone || HungUp()) return Lost();
        // The event status is taken before the count: the bytes behind a reported event are
        // then always counted, whichever thread's status call takes the event.
        *eventStatus = Notifier.TakeEventStatus();
        int waiting = 0;
        if (ioctl(Port.Get(), FIONREAD, &waiting) != 0) return Failed(errno);
        *rxBytes = static_cast<DWORD>(waiting);
        *txBytes = 0;
        return FT_OK;
    }

    FT_STATUS Read(void* buffer, DWORD count, DWORD* bytesRead) override {
        if (!buffer || !bytesRead) return FT_INVALID_PARAMETER;
        *bytesRead = 0;
        if (Gone) return FT_IO_ERROR;
        const ssize_t n = read(Port.Get(), buffer, count);
        if (n > 0) {
            *bytesRead = static_cast<DWORD>(n);
            return FT_OK;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return Failed(errno);
        // A hung-up terminal reads as if nothing waited; only its poll tells.
        if (count > 0 && HungUp()) return Lost();
        return FT_OK;
    }

    FT_STATUS Write(const void* buffer, DWORD count, DWORD* bytesWritten) override {
        if (!buffer || !bytesWritten) return FT_INVALID_PARAMETER;
        *bytesWritten = 0;
        if (Gone) return FT_IO_ERROR;
        std::lock_guard guard(WriteLock);
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        // The deadline is set after the lock is taken, so time spent behind another writer does
        // not count against this write.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteTimeoutMs.load());
        DWORD done = 0;
        // A time-out is not an error: if the kernel takes 60 of 100 bytes and no room comes in
        // time, the call returns FT_OK with bytesWritten 60. The count is stored after each piece,
        // so it is also right when a later piece fails.
        while (done < count) {
            const ssize_t n = write(Port.Get(), bytes + done, count - done);
            if (n > 0) {
                done += static_cast<DWORD>(n);
                *bytesWritten = done;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return Failed(errno);
            // The kernel's transmit buffer is full: wait for room until the write time-out.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The rest is cut to whole milliseconds, so less than 1 ms counts as expired. The
            // check also keeps a negative value from poll, which would then wait for ever.
            if (left.count() <= 0) break;
            pollfd room{Port.Get(), POLLOUT, 0};
            const int ready = poll(&room, 1, static_cast<int>(left.count()));
            if (ready > 0 && (room.revents & (POLLHUP | POLLERR | POLLNVAL))) return Lost();
        }
        return FT_OK;
    }

private:
    // Runs on the watcher thread: tells the notifier of every arrival of characters until the
    // device closes or hangs up. The descriptor is watched edge-triggered, so bytes that wait
    // unread do not wake the thread again; only new arrivals do.
    void Watch() {
        std::array<epoll_event, 2> events{};
        for (;;) {
            const int count = epoll_wait(Poller.Get(), events.data(), events.size(), -1);
            if (count < 0) {
                if (errno == EINTR) continue;
                return;
            }
            bool arrived = false;
            for (int i = 0; i < count; ++i) {
                // Stop wins over bytes in the same batch: a closing device sends no last
                // notification.
                if (events[i].data.fd == Stop.Get()) return;
                // After a hang-up the descriptor stays ready for ever: stop watching it.
                if (events[i].events & (EPOLLHUP | EPOLLERR)) {
                    Gone = true;
                    return;
                }
                if (events[i].events & EPOLLIN) arrived = true;
            }
            if (arrived) Notifier.CharsArrived();
        }
    }

    // A poll with time-out 0 returns at once. The three error bits are reported without being
    // asked for; waiting input alone gives POLLIN and so false.
    bool HungUp() const {
        pollfd state{Port.Get(), POLLIN, 0};
        return poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL));
    }

    FT_STATUS ApplyLine() { return ApplyLineSettings(Port.Get(), Line) ? FT_OK : Failed(errno); }

    FT_STATUS Lost() {
        Gone = true;
        return FT_IO_ERROR;
    }

    // EIO, for example, marks the device gone and gives FT_IO_ERROR; EINVAL gives FT_OTHER_ERROR
    // and leaves Gone as it was.
    FT_STATUS Failed(int error) { return MeansDeviceGone(error) ? Lost() : FT_OTHER_ERROR; }

    TFd Port;
    TFd Stop;    // an eventfd that ends the watcher
    TFd Poller;  // epoll over Port and Stop
    std::atomic<bool> Gone{false};
    std::atomic<DWORD> WriteTimeoutMs{DefaultWriteTimeoutMs};
    std::mutex WriteLock;
    std::mutex LineLock;
    TLineSettings Line;
    std::unique_ptr<TThread> Watcher;
};

TOpenResult Opened(std::unique_ptr<IFtDevice> device) {
    TOpenResult result;
    result.Status = FT_OK;
    result.Device = std::move(device);
    return result;
}

TOpenResult Failure(FT_STATUS status, std::string reason) {
    TOpenResult result;
    result.Status = status;
    result.Reason = std::move(reason);
    return result;
}

}  // namespace

// Takes the errno of any step of OpenTtyPath, not just of open: EBUSY comes from a port that
// another program holds with TIOCEXCL, EWOULDBLOCK from the flock, ENOTTY from a path that is no
// terminal.
TOpenResult TtyOpenFailure(const std::string& path, int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return Failure(FT_DEVICE_NOT_FOUND, "no serial device " + path +
                                                    "; is the adapter plugged in and is the "
                                                    "path right?");
        case EACCES:
        case EPERM:
            return Failure(FT_DEVICE_NOT_OPENED,
                           "permission denied on " + path +
                               ": install the udev rule (see README) or add yourself to the "
                               "'dialout' group, then log in again");
        case EBUSY:
        case EWOULDBLOCK:
            return InUse(path);
        case ENOTTY:
            return Failure(FT_DEVICE_NOT_OPENED,
                           path + " is not a serial device; give the adapter's serial port");
        default:
            return Failure(FT_DEVICE_NOT_OPENED,
                           "cannot open " + path + ": " + std::strerror(error));
    }
}

TOpenResult OpenTtyPath(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a carrier and later reads and writes from
    // blocking; O_NOCTTY keeps the port from becoming the program's controlling terminal.
    TFd port(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!port.Valid()) return TtyOpenFailure(path, errno);
    // TIOCEXCL keeps other programs from opening the port (except root); the lock also turns
    // away a second copy of this program run as root.
    if (ioctl(port.Get(), TIOCEXCL) != 0) return TtyOpenFailure(path, errno);
    if (flock(port.Get(), LOCK_EX | LOCK_NB) != 0) return TtyOpenFailure(path, errno);
    // Comes after both claims, so that a port held by another copy keeps its line settings.
    if (!ApplyLineSettings(port.Get(), TLineSettings{})) return TtyOpenFailure(path, errno);
    RequestLowLatency(port.Get());

    TFd stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    TFd poller(epoll_create1(EPOLL_CLOEXEC));
    if (!stop.Valid() || !poller.Valid()) return TtyOpenFailure(path, errno);
    epoll_event watchPort{};
    // Bytes already waiting when the port is added count as a first edge, so what arrives before
    // the watcher runs is still announced.
    watchPort.events = EPOLLIN | EPOLLET;
    watchPort.data.fd = port.Get();
    epoll_event watchStop{};
    watchStop.events = EPOLLIN;
    watchStop.data.fd = stop.Get();
    if (epoll_ctl(poller.Get(), EPOLL_CTL_ADD, port.Get(), &watchPort) != 0 ||
        epoll_ctl(poller.Get(), EPOLL_CTL_ADD, stop.Get(), &watchStop) != 0) {
        return TtyOpenFailure(path, errno);
    }
    // Moving a TFd keeps the descriptor number, so the data.fd values stored above still match in
    // Watch.
    return Opened(
        std::make_unique<TTtyDevice>(std::move(port), std::move(stop), std::move(poller)));
}

TOpenResult OpenTtyByDescription(const std::string& description, const TDeviceRoots& roots) {
    const auto paths = FindTtysByProduct(description, roots);
    if (paths.empty()) {
        return Failure(FT_DEVICE_NOT_FOUND, "no serial device with USB product \"" + description +
                                                "\" found; is the adapter plugged in?");
    }
    // Just the first match is tried: if it cannot be opened, that failure is returned even when a
    // second adapter has the same description.
    return OpenTtyPath(paths.front().string());
}

TOpenResult OpenTty(const TDeviceAddress& address, const TDeviceRoots& roots) {
    switch (address.By) {
        case TOpenBy::Path:
            return OpenTtyPath(address.Text);
        case TOpenBy::Serial:
            for (const TUsbTty& tty : ListUsbTtys(roots)) {
                if (tty.Serial == address.Text) return OpenTtyPath(tty.Path.string());
            }
            return Failure(FT_DEVICE_NOT_FOUND, "no serial device with USB serial number \"" +
                                                    address.Text +
                                                    "\" found; is the adapter plugged in?");
        case TOpenBy::Description:
            break;
    }
    return OpenTtyByDescription(address.Text, roots);
}

// Reads sysfs and opens no port, so a port that another program holds is listed too.
std::vector<TDeviceInfo> ListTtys(const TDeviceRoots& roots) {
    std::vector<TDeviceInfo> devices;
    for (const TUsbTty& tty : ListUsbTtys(roots)) {
        devices.push_back({tty.Product, tty.Serial, tty.Path.string()});
    }
    return devices;
}

}  // namespace nalvik
