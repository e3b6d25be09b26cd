#include "link/driver/ComBackend.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "link/driver/ComPorts.h"
#include "link/driver/FtDevice.h"
#include "platform/Thread.h"

namespace nalvik {

namespace {

constexpr DWORD DefaultWriteTimeoutMs = 20;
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

struct TLineSettings {
    ::DWORD Baud = 115200;
    BYTE Size = 8;
    BYTE StopBits = TWOSTOPBITS;
    BYTE Parity = NOPARITY;
};

// Raw binary line without flow control; DTR and RTS on, as the chip's driver leaves them.
bool ApplyLineSettings(HANDLE port, const TLineSettings& line) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) return false;
    dcb.BaudRate = line.Baud;
    dcb.ByteSize = line.Size;
    dcb.StopBits = line.StopBits;
    dcb.Parity = line.Parity;
    dcb.fBinary = TRUE;
    dcb.fParity = line.Parity != NOPARITY;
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

// Reads return at once with what waits; a write ends after the write time-out.
bool ApplyTimeouts(HANDLE port, DWORD writeTimeoutMs) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = writeTimeoutMs;
    return SetCommTimeouts(port, &timeouts) != 0;
}

class TComDevice final : public TNotifyingFtDevice {
public:
    TComDevice(THandle port, THandle stop)
        : Port(std::move(port)),
          Stop(std::move(stop)),
          ReadDone(NewEvent()),
          WriteDone(NewEvent()) {
        Watcher = std::make_unique<TThread>([this] { Watch(); });
    }

    ~TComDevice() override {
        SetEvent(Stop.Get());
        Watcher.reset();
    }

    FT_STATUS SetBaudRate(DWORD baud) override {
        if (baud == 0) return FT_INVALID_BAUD_RATE;
        std::lock_guard guard(LineLock);
        Line.Baud = baud;
        return ApplyLine();
    }

    FT_STATUS SetDataCharacteristics(UCHAR bits, UCHAR stopBits, UCHAR parity) override {
        if (!IsSerialLine(bits, stopBits, parity)) return FT_INVALID_PARAMETER;
        std::lock_guard guard(LineLock);
        Line.Size = bits;
        Line.StopBits = stopBits == FT_STOP_BITS_2 ? TWOSTOPBITS : ONESTOPBIT;
        Line.Parity = parity;  // the chip's and the system's codes agree: none, odd, even
        return ApplyLine();
    }

    FT_STATUS SetTimeouts(DWORD, DWORD writeTimeoutMs) override {
        std::lock_guard guard(WriteLock);
        return ApplyTimeouts(Port.Get(), writeTimeoutMs) ? FT_OK : Failed(GetLastError());
    }

    FT_STATUS Purge(DWORD mask) override {
        if (Gone) return FT_IO_ERROR;
        ::DWORD flags = 0;
        if (mask & FT_PURGE_RX) flags |= PURGE_RXCLEAR;
        if (mask & FT_PURGE_TX) flags |= PURGE_TXCLEAR;
        if (flags == 0) return FT_OK;
        return PurgeComm(Port.Get(), flags) ? FT_OK : Failed(GetLastError());
    }

    FT_STATUS GetStatus(DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) override {
        if (!rxBytes || !txBytes || !eventStatus) return FT_INVALID_PARAMETER;
        if (Gone) return FT_IO_ERROR;
        // The event status is taken before the count: the bytes behind a reported event are
        // then always counted, whichever thread's status call takes the event.
        *eventStatus = Notifier.TakeEventStatus();
        ::DWORD errors = 0;
        COMSTAT state{};
        if (!ClearCommError(Port.Get(), &errors, &state)) return Failed(GetLastError());
        *rxBytes = state.cbInQue;
        *txBytes = state.cbOutQue;
        return FT_OK;
    }

    FT_STATUS Read(void* buffer, DWORD count, DWORD* bytesRead) override {
        if (!buffer || !bytesRead) return FT_INVALID_PARAMETER;
        std::lock_guard guard(ReadLock);
        return Transfer(ReadDone, bytesRead, [&](OVERLAPPED& overlapped) {
            return ReadFile(Port.Get(), buffer, count, nullptr, &overlapped);
        });
    }

    // A write that the time-out ended reports what went out before it.
    FT_STATUS Write(const void* buffer, DWORD count, DWORD* bytesWritten) override {
        if (!buffer || !bytesWritten) return FT_INVALID_PARAMETER;
        std::lock_guard guard(WriteLock);
        return Transfer(WriteDone, bytesWritten, [&](OVERLAPPED& overlapped) {
            return WriteFile(Port.Get(), buffer, count, nullptr, &overlapped);
        });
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
                Notifier.CharsArrived();
                continue;
            }
            // A wait that ended without news (some drivers, and Wine on a pseudo-terminal, end
            // it when they cannot read the modem lines): the port's state tells whether it is
            // still there and whether characters wait; a short pause keeps this from spinning.
            if (!StillThere()) return;
            if (WaitForSingleObject(Stop.Get(), 1) == WAIT_OBJECT_0) return;
        }
    }

    // False, and the device marked gone, when the port no longer answers; tells the notifier
    // when characters wait.
    bool StillThere() {
        ::DWORD errors = 0;
        COMSTAT state{};
        if (!ClearCommError(Port.Get(), &errors, &state)) {
            Lost();
            return false;
        }
        if (state.cbInQue > 0) Notifier.CharsArrived();
        return true;
    }

    // Begins an overlapped read or write with start and waits for its end; moved: the count.
    template <class Start>
    FT_STATUS Transfer(const THandle& done, DWORD* moved, Start start) {
        *moved = 0;
        if (Gone) return FT_IO_ERROR;
        OVERLAPPED overlapped{};
        overlapped.hEvent = done.Get();
        ::DWORD count = 0;
        if (!start(overlapped) && GetLastError() != ERROR_IO_PENDING) return Failed(GetLastError());
        if (!GetOverlappedResult(Port.Get(), &overlapped, &count, TRUE))
            return Failed(GetLastError());
        *moved = count;
        return FT_OK;
    }

    void Lost() { Gone = true; }

    FT_STATUS ApplyLine() {
        return ApplyLineSettings(Port.Get(), Line) ? FT_OK : Failed(GetLastError());
    }

    FT_STATUS Failed(::DWORD error) {
        if (!MeansDeviceGone(error)) return FT_OTHER_ERROR;
        Gone = true;
        return FT_IO_ERROR;
    }

    THandle Port;
    THandle Stop;  // manual-reset: ends the watcher
    THandle ReadDone;
    THandle WriteDone;
    std::atomic<bool> Gone{false};
    std::mutex ReadLock;
    std::mutex WriteLock;
    std::mutex LineLock;
    TLineSettings Line;
    std::unique_ptr<TThread> Watcher;
};

TOpenResult Failure(FT_STATUS status, std::string reason) {
    return {status, nullptr, std::move(reason)};
}

TOpenResult OpenComPort(const std::string& port) {
    THandle handle(CreateFileA(DevicePath(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle.Valid()) return ComOpenFailure(port, GetLastError());
    if (!ApplyLineSettings(handle.Get(), TLineSettings{}) ||
        !ApplyTimeouts(handle.Get(), DefaultWriteTimeoutMs) ||
        !SetupComm(handle.Get(), QueueSize, QueueSize) || !SetCommMask(handle.Get(), EV_RXCHAR)) {
        return ComOpenFailure(port, ERROR_NOT_SUPPORTED);
    }
    PurgeComm(handle.Get(), PURGE_RXCLEAR | PURGE_TXCLEAR);
    THandle stop = NewEvent();
    if (!stop.Valid()) return ComOpenFailure(port, GetLastError());
    return {FT_OK, std::make_unique<TComDevice>(std::move(handle), std::move(stop)), {}};
}

}  // namespace

TOpenResult ComOpenFailure(const std::string& port, unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return Failure(FT_DEVICE_NOT_FOUND, "no COM port " + port +
                                                    "; is the adapter plugged in and is the "
                                                    "port right?");
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return InUse(port);
        case ERROR_NOT_SUPPORTED:
            return Failure(FT_DEVICE_NOT_OPENED,
                           port + " is not a serial port; give the adapter's COM port");
        default:
            return Failure(FT_DEVICE_NOT_OPENED, "cannot open " + port + ": " + SystemText(error));
    }
}

TOpenResult OpenCom(const TDeviceAddress& address) {
    switch (address.By) {
        case TOpenBy::Path:
            return OpenComPort(address.Text);
        case TOpenBy::Serial:
            return Failure(FT_INVALID_PARAMETER, "COM ports open by name or description");
        case TOpenBy::Description:
            break;
    }
    for (const TDeviceInfo& port : PresentComPorts()) {
        if (port.Description == address.Text) return OpenComPort(port.Path);
    }
    return Failure(FT_DEVICE_NOT_FOUND, "no COM port of a device \"" + address.Text +
                                            "\" found; is the adapter plugged in?");
}

std::vector<TDeviceInfo> ListCom() {
    return PresentComPorts();
}

}  // namespace nalvik
