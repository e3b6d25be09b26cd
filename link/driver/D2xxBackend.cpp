#include "link/driver/D2xxBackend.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "link/driver/AdapterChip.h"
#include "platform/Thread.h"

namespace nalvik {

namespace {

// The library's calls, as its programmer's guide declares them, with the codes and flags that
// this backend passes or looks at.
using FtHandle = void*;
using FtStatus = ULONG;

constexpr FtStatus FT_OK = 0;
constexpr FtStatus FT_DEVICE_NOT_FOUND = 2;
constexpr FtStatus FT_DEVICE_NOT_OPENED = 3;
constexpr FtStatus FT_IO_ERROR = 4;
constexpr FtStatus FT_INVALID_PARAMETER = 6;
constexpr FtStatus FT_INVALID_BAUD_RATE = 7;
constexpr ::DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr ::DWORD FT_OPEN_BY_DESCRIPTION = 2;
constexpr ::DWORD FT_EVENT_RXCHAR = 1;
constexpr ULONG FT_PURGE_RX = 1;
constexpr UCHAR FT_STOP_BITS_1 = 0;
constexpr UCHAR FT_STOP_BITS_2 = 2;

constexpr std::size_t SerialSize = 16;       // FT_GetDeviceInfoDetail's serial number buffer
constexpr std::size_t DescriptionSize = 64;  // and its description buffer

struct TD2xxLibrary {
    HMODULE Module = nullptr;
    FtStatus(WINAPI* OpenEx)(void*, ::DWORD, FtHandle*) = nullptr;
    FtStatus(WINAPI* Close)(FtHandle) = nullptr;
    FtStatus(WINAPI* SetLatencyTimer)(FtHandle, UCHAR) = nullptr;
    FtStatus(WINAPI* SetUSBParameters)(FtHandle, ULONG, ULONG) = nullptr;
    FtStatus(WINAPI* SetBaudRate)(FtHandle, ULONG) = nullptr;
    FtStatus(WINAPI* SetChars)(FtHandle, UCHAR, UCHAR, UCHAR, UCHAR) = nullptr;
    FtStatus(WINAPI* SetDataCharacteristics)(FtHandle, UCHAR, UCHAR, UCHAR) = nullptr;
    FtStatus(WINAPI* SetTimeouts)(FtHandle, ULONG, ULONG) = nullptr;
    FtStatus(WINAPI* SetEventNotification)(FtHandle, ::DWORD, void*) = nullptr;
    FtStatus(WINAPI* Purge)(FtHandle, ULONG) = nullptr;
    FtStatus(WINAPI* GetStatus)(FtHandle, ::DWORD*, ::DWORD*, ::DWORD*) = nullptr;
    FtStatus(WINAPI* Read)(FtHandle, void*, ::DWORD, ::DWORD*) = nullptr;
    FtStatus(WINAPI* Write)(FtHandle, void*, ::DWORD, ::DWORD*) = nullptr;
    FtStatus(WINAPI* CreateDeviceInfoList)(::DWORD*) = nullptr;
    FtStatus(WINAPI* GetDeviceInfoDetail)(::DWORD, ::DWORD*, ::DWORD*, ::DWORD*, ::DWORD*, void*,
                                          void*, FtHandle*) = nullptr;

    ~TD2xxLibrary() {
        if (Module) FreeLibrary(Module);
    }
};

using TLibrary = std::shared_ptr<const TD2xxLibrary>;

template <class Function>
bool Bind(HMODULE module, const char* name, Function& function, std::string& missing) {
    // Through void*: a function pointer of one type from one of another without a warning.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!function && missing.empty()) missing = name;
    return function != nullptr;
}

// The library with every call bound, or nothing with the reason.
TLibrary Load(const std::string& file, std::string& whyNot) {
    auto library = std::make_shared<TD2xxLibrary>();
    library->Module = LoadLibraryA(file.c_str());
    if (!library->Module) {
        whyNot = "FTDI D2XX driver not installed (" + file +
                 " could not be loaded): install the FTDI driver for the adapter (see README), "
                 "or name the adapter's COM port with --port";
        return nullptr;
    }
    const HMODULE m = library->Module;
    std::string missing;
    TD2xxLibrary& l = *library;
    Bind(m, "FT_OpenEx", l.OpenEx, missing);
    Bind(m, "FT_Close", l.Close, missing);
    Bind(m, "FT_SetLatencyTimer", l.SetLatencyTimer, missing);
    Bind(m, "FT_SetUSBParameters", l.SetUSBParameters, missing);
    Bind(m, "FT_SetBaudRate", l.SetBaudRate, missing);
    Bind(m, "FT_SetChars", l.SetChars, missing);
    Bind(m, "FT_SetDataCharacteristics", l.SetDataCharacteristics, missing);
    Bind(m, "FT_SetTimeouts", l.SetTimeouts, missing);
    Bind(m, "FT_SetEventNotification", l.SetEventNotification, missing);
    Bind(m, "FT_Purge", l.Purge, missing);
    Bind(m, "FT_GetStatus", l.GetStatus, missing);
    Bind(m, "FT_Read", l.Read, missing);
    Bind(m, "FT_Write", l.Write, missing);
    Bind(m, "FT_CreateDeviceInfoList", l.CreateDeviceInfoList, missing);
    Bind(m, "FT_GetDeviceInfoDetail", l.GetDeviceInfoDetail, missing);
    if (!missing.empty()) {
        whyNot = file + " has no " + missing +
                 ": it is not the FTDI D2XX driver's library, or too old; install the FTDI "
                 "driver for the adapter again";
        return nullptr;
    }
    return library;
}

// A Win32 event that closes itself.
class TWinEvent {
public:
    explicit TWinEvent(bool manualReset)
        : Handle(CreateEventA(nullptr, manualReset, FALSE, nullptr)) {}
    ~TWinEvent() {
        if (Handle) CloseHandle(Handle);
    }
    TWinEvent(const TWinEvent&) = delete;
    TWinEvent& operator=(const TWinEvent&) = delete;
    HANDLE Get() const { return Handle; }

private:
    HANDLE Handle;
};

// The library's result as the channel's.
TChannelStatus ChannelStatus(FtStatus status) {
    switch (status) {
        case FT_OK:
            return TChannelStatus::Ok;
        case FT_IO_ERROR:
            return TChannelStatus::Gone;
        case FT_INVALID_BAUD_RATE:
        case FT_INVALID_PARAMETER:
            return TChannelStatus::Refused;
        default:
            return TChannelStatus::Failed;
    }
}

class TD2xxChannel final : public ISerialChannel {
public:
    // Makes the chip's settings, has the library signal arrivals to the watcher and drops what
    // the chip received before. Results are not examined: a setting the chip refuses changes
    // nothing the link relies on, and a chip that is gone says so at the first read or write.
    TD2xxChannel(TLibrary library, FtHandle handle)
        : Lib(std::move(library)), Handle(handle), Arrival(false), Stop(true) {
        Lib->SetLatencyTimer(Handle, chip::LatencyMs);
        Lib->SetUSBParameters(Handle, chip::InTransferSize, chip::OutTransferSize);
        Lib->SetChars(Handle, chip::EventChar, 1, 0, 0);
        Lib->SetTimeouts(Handle, chip::ReadTimeoutMs, static_cast<ULONG>(WriteBound.count()));
        Lib->SetEventNotification(Handle, FT_EVENT_RXCHAR, Arrival.Get());
        Lib->Purge(Handle, FT_PURGE_RX);
        Watcher = std::make_unique<TThread>([this] { Watch(); });
    }

    ~TD2xxChannel() override {
        Lib->SetEventNotification(Handle, 0, Arrival.Get());
        SetEvent(Stop.Get());
        Watcher.reset();
        Lib->Close(Handle);
    }

    TChannelStatus SetLine(const TSerialLine& line) override {
        if (line.DataBits != 7 && line.DataBits != 8) return TChannelStatus::Refused;
        const TChannelStatus baud = ChannelStatus(Lib->SetBaudRate(Handle, line.Baud));
        if (baud != TChannelStatus::Ok) return baud;
        const UCHAR stopBits = line.StopBits == TStopBits::Two ? FT_STOP_BITS_2 : FT_STOP_BITS_1;
        // The library's parity codes are the channel's: none, odd, even.
        return ChannelStatus(Lib->SetDataCharacteristics(Handle, line.DataBits, stopBits,
                                                         static_cast<UCHAR>(line.Parity)));
    }

    // Asks for what waits, no more: the library's read would wait for the rest of the count.
    TChannelStatus Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        got = 0;
        ::DWORD waiting = 0, sending = 0, events = 0;
        const FtStatus status = Lib->GetStatus(Handle, &waiting, &sending, &events);
        if (status != FT_OK) return ChannelStatus(status);
        if (waiting == 0 || buffer.empty()) return TChannelStatus::Ok;
        const auto count = static_cast<::DWORD>(std::min<std::size_t>(waiting, buffer.size()));
        ::DWORD read = 0;
        const FtStatus result = Lib->Read(Handle, buffer.data(), count, &read);
        got = read;
        return ChannelStatus(result);
    }

    TChannelStatus Write(std::span<const std::uint8_t> bytes, std::size_t& written) override {
        ::DWORD count = 0;
        // The library's declaration takes a pointer to non-constant bytes; it does not write.
        const FtStatus status = Lib->Write(Handle, const_cast<std::uint8_t*>(bytes.data()),
                                           static_cast<::DWORD>(bytes.size()), &count);
        written = count;
        return ChannelStatus(status);
    }

    // The library tells of an unplugged adapter only through its calls' results.
    TArrival WaitForBytes(TEvent& stop, std::chrono::milliseconds bound) override {
        return Signal.Wait(stop, bound, [this] {
            ::DWORD waiting = 0, sending = 0, events = 0;
            return Lib->GetStatus(Handle, &waiting, &sending, &events) != FT_IO_ERROR;
        });
    }

private:
    void Watch() {
        const HANDLE events[] = {Stop.Get(), Arrival.Get()};
        while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            Signal.BytesArrived();
        }
    }

    TLibrary Lib;
    FtHandle Handle;
    TWinEvent Arrival;  // auto-reset: the library sets it when characters arrive
    TWinEvent Stop;     // manual-reset: ends the watcher
    TChannelSignal Signal;
    std::unique_ptr<TThread> Watcher;
};

std::string Sought(const TDeviceAddress& address) {
    return (address.By == TOpenBy::Serial ? "with serial number \"" : "\"") + address.Text + "\"";
}

}  // namespace

TOpenResult OpenD2xx(const TDeviceAddress& address, const std::string& library) {
    if (address.By == TOpenBy::Path) {
        return {TOpenStatus::BadRequest, nullptr,
                "the D2XX driver opens by description or serial number"};
    }
    std::string whyNot;
    const TLibrary lib = Load(library, whyNot);
    if (!lib) return {TOpenStatus::DriverMissing, nullptr, whyNot};
    const ::DWORD flags =
        address.By == TOpenBy::Serial ? FT_OPEN_BY_SERIAL_NUMBER : FT_OPEN_BY_DESCRIPTION;
    FtHandle handle = nullptr;
    const FtStatus status = lib->OpenEx(const_cast<char*>(address.Text.c_str()), flags, &handle);
    if (status == FT_OK && handle)
        return {TOpenStatus::Opened, std::make_unique<TD2xxChannel>(lib, handle), {}};
    if (status == FT_DEVICE_NOT_FOUND || status == FT_OK) {
        return {TOpenStatus::NotFound, nullptr,
                "no adapter " + Sought(address) +
                    " found by the FTDI D2XX driver; is the adapter plugged in?"};
    }
    if (status == FT_DEVICE_NOT_OPENED) {
        return InUse("the adapter " + Sought(address));
    }
    return {TOpenStatus::NotOpened, nullptr,
            "the FTDI D2XX driver could not open the adapter " + Sought(address) + " (status " +
                std::to_string(status) + "); unplug the adapter and plug it in again"};
}

std::vector<TDeviceInfo> ListD2xx(const std::string& library) {
    std::vector<TDeviceInfo> devices;
    std::string ignored;
    const TLibrary lib = Load(library, ignored);
    ::DWORD count = 0;
    if (!lib || lib->CreateDeviceInfoList(&count) != FT_OK) return devices;
    for (::DWORD i = 0; i < count; ++i) {
        ::DWORD flags = 0, type = 0, id = 0, location = 0;
        std::array<char, SerialSize + 1> serial{};
        std::array<char, DescriptionSize + 1> description{};
        FtHandle unused = nullptr;
        if (lib->GetDeviceInfoDetail(i, &flags, &type, &id, &location, serial.data(),
                                     description.data(), &unused) != FT_OK) {
            continue;
        }
        std::array<char, 32> where{};
        std::snprintf(where.data(), where.size(), "USB location 0x%lX", location);
        devices.push_back({description.data(), serial.data(), where.data()});
    }
    return devices;
}

}  // namespace nalvik
