#include "link/driver/ComBackend.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "link/driver/ComPorts.h"
#include "platform/Thread.h"

namespace nalvik {

namespace {

constexpr ::DWORD QueueSize = 4096;

// A handle that closes itself.
class THandle {
public:
    explicit THandle(HANDLE handle = INVALID_HANDLE_VALUE) : Handle(handle) {}
    ~THandle() {
        if (Valid()) CloseHandle(Handle);
    }
    THandle(THandle&& other) noexcept : Handle(other.Handle) {
        other.Handle = INVALID_HANDLE_VALUE;
    }
    THandle& operator=(THandle&&) = delete;

    HANDLE Get() const { return Handle; }
    bool Valid() const { return Handle != INVALID_HANDLE_VALUE && Handle != nullptr; }

private:
    HANDLE Handle;
};

THandle NewEvent() {
    return THandle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}

// Errors with which the system says that the port behind an open handle is gone (the USB
// adapter was unplugged).
bool MeansDeviceGone(::DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEVICE_REMOVED:
        case ERROR_OPERATION_ABORTED:
        case ERROR_INVALID_HANDLE:
            return true;
        default:
            return false;
    }
}

std::string SystemText(::DWORD error) {
    char* text = nullptr;
    const ::DWORD size = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = size > 0 && text ? std::string(text, size) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.'))
        out.pop_back();
    return out;
}

// "COM5" and "\\.\COM5" both name the port; the second form reaches COM10 and above too.
std::string DevicePath(const std::string& port) {
    return port.starts_with("\\\\.\\") ? port : "\\\\.\\" + port;
}

// The line at which a port opens: the adapter's.
constexpr TSerialLine OpeningLine{115200, 8, TStopBits::Two, TParity::None};

// Raw binary line without flow control; DTR and RTS on, as the chip's driver leaves them.
bool ApplyLineSettings(HANDLE port, const TSerialLine& line) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) return false;
    dcb.BaudRate = line.Baud;
    dcb.ByteSize = line.DataBits;
    dcb.StopBits = line.StopBits == TStopBits::Two ? TWOSTOPBITS : ONESTOPBIT;
    dcb.Parity = line.Parity == TParity::Odd    ? ODDPARITY
                 : line.Parity == TParity::Even ? EVENPARITY
                                                : NOPARITY;
    dcb.fBinary = TRUE;
    dcb.fParity = line.Parity != TParity::None;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    return SetCommState(port, &dcb) != 0;
}

// Reads return at once with what waits; a write ends after the write bound.
bool ApplyTimeouts(HANDLE port) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = static_cast<::DWORD>(WriteBound.count());
    return SetCommTimeouts(port, &timeouts) != 0;
}

class TComChannel final : public ISerialChannel {
public:
    TComChannel(THandle port, THandle stop)
        : Port(std::move(port)),
          Stop(std::move(stop)),
          ReadDone(NewEvent()),
          WriteDone(NewEvent()) {
        Watcher = std::make_unique<TThread>([this] { Watch(); });
    }

    ~TComChannel() override {
        SetEvent(Stop.Get());
        Watcher.reset();
    }

    TChannelStatus SetLine(const TSerialLine& line) override {
        if (line.Baud == 0 || (line.DataBits != 7 && line.DataBits != 8))
            return TChannelStatus::Refused;
        std::lock_guard guard(LineLock);
        return ApplyLineSettings(Port.Get(), line) ? TChannelStatus::Ok : Failed(GetLastError());
    }

    TChannelStatus Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        std::lock_guard guard(ReadLock);
        return Transfer(ReadDone, got, [&](OVERLAPPED& overlapped) {
            return ReadFile(Port.Get(), buffer.data(), static_cast<::DWORD>(buffer.size()), nullptr,
                            &overlapped);
        });
    }

    // A write that the bound ended reports what went out before it.
    TChannelStatus Write(std::span<const std::uint8_t> bytes, std::size_t& written) override {
        std::lock_guard guard(WriteLock);
        return Transfer(WriteDone, written, [&](OVERLAPPED& overlapped) {
            return WriteFile(Port.Get(), bytes.data(), static_cast<::DWORD>(bytes.size()), nullptr,
                             &overlapped);
        });
    }

    TArrival WaitForBytes(TEvent& stop, std::chrono::milliseconds bound) override {
        return Signal.Wait(stop, bound, [this] { return StillThere(); });
    }

private:
    // Runs on the watcher thread: tells the notifier of every arrival of characters until the
    // device closes or the port goes. The stop is looked at on every round, not only while a
    // wait is pending: a wait can end at once round after round (Wine reports characters as long
    // as any wait unread, and the reader has stopped before the device closes while the far end
    // may still be speaking), and a loop that never pended would never end.
    void Watch() {
        THandle waited = NewEvent();
        while (WaitForSingleObject(Stop.Get(), 0) != WAIT_OBJECT_0) {
            OVERLAPPED overlapped{};
            overlapped.hEvent = waited.Get();
            ::DWORD mask = 0;
            bool done = WaitCommEvent(Port.Get(), &mask, &overlapped) != 0;
            if (!done && GetLastError() == ERROR_IO_PENDING) {
                const HANDLE events[] = {Stop.Get(), waited.Get()};
                if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
                    CancelIoEx(Port.Get(), &overlapped);
                    ::DWORD ignored = 0;
                    GetOverlappedResult(Port.Get(), &overlapped, &ignored, TRUE);
                    return;
                }
                ::DWORD ignored = 0;
                done = GetOverlappedResult(Port.Get(), &overlapped, &ignored, FALSE) != 0;
            }
            if (done && (mask & EV_RXCHAR)) {
                Signal.BytesArrived();
                continue;
            }
            // A wait that ended without news (some drivers, and Wine on a pseudo-terminal, end
            // it when they cannot read the modem lines): the port's state tells whether it is
            // still there and whether characters wait; a short pause keeps this from spinning.
            if (!StillThere()) return;
            if (WaitForSingleObject(Stop.Get(), 1) == WAIT_OBJECT_0) return;
        }
    }

    // False, and the device marked gone, when the port no longer answers; tells the channel's
    // wait when characters wait.
    bool StillThere() {
        ::DWORD errors = 0;
        COMSTAT state{};
        if (!ClearCommError(Port.Get(), &errors, &state)) {
            Signal.DeviceGone();
            return false;
        }
        if (state.cbInQue > 0) Signal.BytesArrived();
        return true;
    }

    // Begins an overlapped read or write with start and waits for its end; moved: the count.
    template <class Start>
    TChannelStatus Transfer(const THandle& done, std::size_t& moved, Start start) {
        moved = 0;
        if (Signal.Gone()) return TChannelStatus::Gone;
        OVERLAPPED overlapped{};
        overlapped.hEvent = done.Get();
        ::DWORD count = 0;
        if (!start(overlapped) && GetLastError() != ERROR_IO_PENDING) return Failed(GetLastError());
        if (!GetOverlappedResult(Port.Get(), &overlapped, &count, TRUE))
            return Failed(GetLastError());
        moved = count;
        return TChannelStatus::Ok;
    }

    TChannelStatus Failed(::DWORD error) {
        if (!MeansDeviceGone(error)) return TChannelStatus::Failed;
        Signal.DeviceGone();
        return TChannelStatus::Gone;
    }

    THandle Port;
    THandle Stop;  // manual-reset: ends the watcher
    THandle ReadDone;
    THandle WriteDone;
    TChannelSignal Signal;
    std::mutex ReadLock;
    std::mutex WriteLock;
    std::mutex LineLock;
    std::unique_ptr<TThread> Watcher;
};

TOpenResult Failure(TOpenStatus status, std::string reason) {
    return {status, nullptr, std::move(reason)};
}

TOpenResult OpenComPort(const std::string& port) {
    THandle handle(CreateFileA(DevicePath(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle.Valid()) return ComOpenFailure(port, GetLastError());
    if (!ApplyLineSettings(handle.Get(), OpeningLine) || !ApplyTimeouts(handle.Get()) ||
        !SetupComm(handle.Get(), QueueSize, QueueSize) || !SetCommMask(handle.Get(), EV_RXCHAR)) {
        return ComOpenFailure(port, ERROR_NOT_SUPPORTED);
    }
    PurgeComm(handle.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR);
    THandle stop = NewEvent();
    if (!stop.Valid()) return ComOpenFailure(port, GetLastError());
    return {
        TOpenStatus::Opened, std::make_unique<TComChannel>(std::move(handle), std::move(stop)), {}};
}

}  // namespace

TOpenResult ComOpenFailure(const std::string& port, unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return Failure(TOpenStatus::NotFound, "no COM port " + port +
                                                      "; is the adapter plugged in and is the "
                                                      "port right?");
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return InUse(port);
        case ERROR_NOT_SUPPORTED:
            return Failure(TOpenStatus::NotOpened,
                           port + " is not a serial port; give the adapter's COM port");
        default:
            return Failure(TOpenStatus::NotOpened,
                           "cannot open " + port + ": " + SystemText(error));
    }
}

TOpenResult OpenCom(const TDeviceAddress& address) {
    switch (address.By) {
        case TOpenBy::Path:
            return OpenComPort(address.Text);
        case TOpenBy::Serial:
            return Failure(TOpenStatus::BadRequest, "COM ports open by name or description");
        case TOpenBy::Description:
            break;
    }
    for (const TDeviceInfo& port : PresentComPorts()) {
        if (port.Description == address.Text) return OpenComPort(port.Path);
    }
    return Failure(TOpenStatus::NotFound, "no COM port of a device \"" + address.Text +
                                              "\" found; is the adapter plugged in?");
}

std::vector<TDeviceInfo> ListCom() {
    return PresentComPorts();
}

}  // namespace nalvik
