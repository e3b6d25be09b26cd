// A stand-in for the FTDI D2XX driver's library (ftd2xx.dll), built for the tests of the d2xx
// backend: the library's calls over the simulated adapter and main module. It lists one adapter,
// "Tavrin USB adapter" with serial number FakeSerial, keeps the chip settings it was asked for,
// and lets a test read them and the module's flash.
// Without the window manager's part, whose WM_USER macro the adapter's header has as a constant.
#define NOUSER
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "sim/SimWorld.h"

namespace {

using namespace nalvik;

constexpr const char* FakeSerial = "TA000001";
constexpr ::DWORD FakeLocation = 0x0211;

// The library's codes and flags that the stand-in answers with or looks at.
constexpr ULONG FT_OK = 0;
constexpr ULONG FT_DEVICE_NOT_FOUND = 2;
constexpr ULONG FT_DEVICE_NOT_OPENED = 3;
constexpr ULONG FT_IO_ERROR = 4;
constexpr ULONG FT_INVALID_PARAMETER = 6;
constexpr ::DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr ::DWORD FT_OPEN_BY_DESCRIPTION = 2;
constexpr ::DWORD FT_EVENT_RXCHAR = 1;
constexpr ULONG FT_PURGE_RX = 1;

// Made once and never destroyed: its threads must not be joined while the system unloads the
// library.
sim::TSimWorld& World() {
    static sim::TSimWorld* world = new sim::TSimWorld();
    return *world;
}

// The settings calls, as "name arguments", since the test last took them.
std::mutex CallsLock;
std::vector<std::string> Calls;

void Record(std::string call) {
    std::lock_guard guard(CallsLock);
    Calls.push_back(std::move(call));
}

// One open adapter: the simulated channel, what it received and the library has not yet handed
// out, and a bridge from the channel's arrivals to the caller's event.
struct TFakeHandle {
    std::unique_ptr<ISerialChannel> Channel;
    std::mutex Lock;
    std::deque<std::uint8_t> Received;
    std::atomic<::DWORD> Events{0};
    std::atomic<HANDLE> CallerEvent{nullptr};
    TEvent Stop;
    std::thread Bridge;

    explicit TFakeHandle(std::unique_ptr<ISerialChannel> channel) : Channel(std::move(channel)) {
        Bridge = std::thread([this] {
            for (;;) {
                const TArrival arrival = Channel->WaitForBytes(Stop, std::chrono::milliseconds(50));
                if (arrival == TArrival::Stopped) return;
                if (arrival != TArrival::Bytes) continue;
                Events |= FT_EVENT_RXCHAR;
                if (const HANDLE caller = CallerEvent.load()) SetEvent(caller);
            }
        });
    }
    ~TFakeHandle() {
        Stop.Set();
        Bridge.join();
    }

    // Moves what the channel has into Received; false when the adapter is gone.
    bool Collect() {
        std::lock_guard guard(Lock);
        std::uint8_t chunk[256];
        for (;;) {
            std::size_t got = 0;
            if (Channel->Read(chunk, got) != TChannelStatus::Ok) return false;
            if (got == 0) return true;
            Received.insert(Received.end(), chunk, chunk + got);
        }
    }
};

TFakeHandle* Fake(void* handle) {
    return static_cast<TFakeHandle*>(handle);
}

}  // namespace

#define FAKE_API extern "C" __declspec(dllexport) ULONG WINAPI

FAKE_API FT_OpenEx(void* arg, ::DWORD flags, void** handle) {
    if (!arg || !handle) return FT_INVALID_PARAMETER;
    const std::string text = static_cast<const char*>(arg);
    std::string description = text;
    if (flags == FT_OPEN_BY_SERIAL_NUMBER)
        description = text == FakeSerial ? std::string(AdapterDescription) : std::string();
    else if (flags != FT_OPEN_BY_DESCRIPTION)
        return FT_INVALID_PARAMETER;
    TOpenResult opened = World().Open(description);
    if (opened.Status == TOpenStatus::NotOpened) return FT_DEVICE_NOT_OPENED;
    if (opened.Status != TOpenStatus::Opened) return FT_DEVICE_NOT_FOUND;
    *handle = new TFakeHandle(std::move(opened.Channel));
    return FT_OK;
}

FAKE_API FT_Close(void* handle) {
    delete Fake(handle);
    return FT_OK;
}

FAKE_API FT_SetLatencyTimer(void*, UCHAR ms) {
    Record("latency " + std::to_string(ms));
    return FT_OK;
}
FAKE_API FT_SetUSBParameters(void*, ULONG in, ULONG out) {
    Record("usb " + std::to_string(in) + " " + std::to_string(out));
    return FT_OK;
}
FAKE_API FT_SetBaudRate(void*, ULONG baud) {
    Record("baud " + std::to_string(baud));
    return FT_OK;
}
FAKE_API FT_SetChars(void*, UCHAR ev, UCHAR evOn, UCHAR err, UCHAR errOn) {
    Record("chars " + std::to_string(ev) + " " + std::to_string(evOn) + " " + std::to_string(err) +
           " " + std::to_string(errOn));
    return FT_OK;
}
FAKE_API FT_SetDataCharacteristics(void*, UCHAR bits, UCHAR stop, UCHAR parity) {
    Record("data " + std::to_string(bits) + " " + std::to_string(stop) + " " +
           std::to_string(parity));
    return FT_OK;
}
FAKE_API FT_SetTimeouts(void*, ULONG read, ULONG write) {
    Record("timeouts " + std::to_string(read) + " " + std::to_string(write));
    return FT_OK;
}

FAKE_API FT_SetEventNotification(void* h, ::DWORD mask, void* event) {
    Record("notify " + std::to_string(mask));
    Fake(h)->CallerEvent = (mask & FT_EVENT_RXCHAR) ? static_cast<HANDLE>(event) : nullptr;
    return FT_OK;
}

FAKE_API FT_Purge(void* h, ULONG mask) {
    Record("purge " + std::to_string(mask));
    TFakeHandle& fake = *Fake(h);
    if (!fake.Collect()) return FT_IO_ERROR;
    std::lock_guard guard(fake.Lock);
    if (mask & FT_PURGE_RX) fake.Received.clear();
    return FT_OK;
}

FAKE_API FT_GetStatus(void* h, ::DWORD* rx, ::DWORD* tx, ::DWORD* events) {
    TFakeHandle& fake = *Fake(h);
    if (!fake.Collect()) return FT_IO_ERROR;
    std::lock_guard guard(fake.Lock);
    *rx = static_cast<::DWORD>(fake.Received.size());
    *tx = 0;
    *events = fake.Events.exchange(0);
    return FT_OK;
}

// As the library's: waits for the whole count up to the read time-out; the stand-in does not
// wait, and hands out what it has.
FAKE_API FT_Read(void* h, void* buffer, ::DWORD count, ::DWORD* got) {
    TFakeHandle& fake = *Fake(h);
    if (!fake.Collect()) return FT_IO_ERROR;
    std::lock_guard guard(fake.Lock);
    const auto n = std::min<std::size_t>(count, fake.Received.size());
    std::copy_n(fake.Received.begin(), n, static_cast<std::uint8_t*>(buffer));
    fake.Received.erase(fake.Received.begin(),
                        fake.Received.begin() + static_cast<std::ptrdiff_t>(n));
    *got = static_cast<::DWORD>(n);
    return FT_OK;
}

FAKE_API FT_Write(void* h, void* buffer, ::DWORD count, ::DWORD* written) {
    std::size_t n = 0;
    const TChannelStatus status =
        Fake(h)->Channel->Write({static_cast<const std::uint8_t*>(buffer), count}, n);
    *written = static_cast<::DWORD>(n);
    return status == TChannelStatus::Ok ? FT_OK : FT_IO_ERROR;
}

FAKE_API FT_CreateDeviceInfoList(::DWORD* count) {
    *count = 1;
    return FT_OK;
}

FAKE_API FT_GetDeviceInfoDetail(::DWORD index, ::DWORD* flags, ::DWORD* type, ::DWORD* id,
                                ::DWORD* location, void* serial, void* description, void** handle) {
    if (index != 0) return FT_DEVICE_NOT_FOUND;
    *flags = 0;
    *type = 5;  // an FT232R
    *id = 0x04036001;
    *location = FakeLocation;
    std::strcpy(static_cast<char*>(serial), FakeSerial);
    std::strcpy(static_cast<char*>(description), AdapterDescription);
    *handle = nullptr;
    return FT_OK;
}

// For the tests: the settings calls since the last call of this, one a line.
extern "C" __declspec(dllexport) void NalvikFakeTakeCalls(char* out, ::DWORD size) {
    std::string lines;
    {
        std::lock_guard guard(CallsLock);
        for (const std::string& call : Calls) lines += call + "\n";
        Calls.clear();
    }
    if (size == 0) return;
    const std::size_t n = std::min<std::size_t>(lines.size(), size - 1);
    std::copy_n(lines.data(), n, out);
    out[n] = '\0';
}

// For the tests: the simulated module's flash.
extern "C" __declspec(dllexport) void NalvikFakeReadFlash(unsigned char* out, ::DWORD size) {
    World().Locked([&](sim::TSimWorld& w) {
        std::copy_n(w.MainModule.Flash.begin(),
                    std::min<std::size_t>(size, w.MainModule.Flash.size()), out);
    });
}
