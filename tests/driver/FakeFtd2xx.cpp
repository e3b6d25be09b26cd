// A stand-in for the FTDI D2XX driver's library (ftd2xx.dll), built for the tests of the d2xx
// backend: the library's calls over the simulated adapter and main module. It lists one adapter,
// "Tavrin USB adapter" with serial number FakeSerial, and lets a test read the module's flash.
// Without the window manager's part, whose WM_USER macro the adapter's header has as a constant.
#define NOUSER
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "link/driver/FtDevice.h"
#include "platform/Event.h"
#include "sim/SimWorld.h"

namespace {

using namespace nalvik;

constexpr const char* FakeSerial = "TA000001";
constexpr ::DWORD FakeLocation = 0x0211;

// Made once and never destroyed: its threads must not be joined while the system unloads the
// library.
sim::TSimWorld& World() {
    static sim::TSimWorld* world = new sim::TSimWorld();
    return *world;
}

// One open adapter: the simulated device, and a bridge from its receive event to the caller's.
struct TFakeHandle {
    std::unique_ptr<IFtDevice> Device;
    TEvent Arrived;
    TEvent Stop;
    std::atomic<HANDLE> CallerEvent{nullptr};
    std::thread Bridge;

    explicit TFakeHandle(std::unique_ptr<IFtDevice> device) : Device(std::move(device)) {
        Bridge = std::thread([this] {
            while (WaitForFirst(Stop, Arrived) == WaitResult::Second) {
                Arrived.Reset();
                if (const HANDLE caller = CallerEvent.load()) SetEvent(caller);
            }
        });
    }
    ~TFakeHandle() {
        Device.reset();
        Stop.Set();
        Bridge.join();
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
    if (opened.Status != FT_OK) return opened.Status;
    *handle = new TFakeHandle(std::move(opened.Device));
    return FT_OK;
}

FAKE_API FT_Close(void* handle) {
    delete Fake(handle);
    return FT_OK;
}

FAKE_API FT_SetLatencyTimer(void* h, UCHAR ms) {
    return Fake(h)->Device->SetLatencyTimer(ms);
}
FAKE_API FT_SetUSBParameters(void* h, ULONG in, ULONG out) {
    return Fake(h)->Device->SetUSBParameters(in, out);
}
FAKE_API FT_SetBaudRate(void* h, ULONG baud) {
    return Fake(h)->Device->SetBaudRate(baud);
}
FAKE_API FT_SetChars(void* h, UCHAR ev, UCHAR evOn, UCHAR err, UCHAR errOn) {
    return Fake(h)->Device->SetChars(ev, evOn, err, errOn);
}
FAKE_API FT_SetDataCharacteristics(void* h, UCHAR bits, UCHAR stop, UCHAR parity) {
    return Fake(h)->Device->SetDataCharacteristics(bits, stop, parity);
}
FAKE_API FT_SetTimeouts(void* h, ULONG read, ULONG write) {
    return Fake(h)->Device->SetTimeouts(read, write);
}

FAKE_API FT_SetEventNotification(void* h, ::DWORD mask, void* event) {
    TFakeHandle& fake = *Fake(h);
    fake.CallerEvent = static_cast<HANDLE>(event);
    return fake.Device->SetEventNotification(mask, &fake.Arrived);
}

FAKE_API FT_Purge(void* h, ULONG mask) {
    return Fake(h)->Device->Purge(mask);
}

FAKE_API FT_GetStatus(void* h, ::DWORD* rx, ::DWORD* tx, ::DWORD* events) {
    nalvik::DWORD r = 0, t = 0, e = 0;
    const FT_STATUS status = Fake(h)->Device->GetStatus(&r, &t, &e);
    *rx = r;
    *tx = t;
    *events = e;
    return status;
}

FAKE_API FT_Read(void* h, void* buffer, ::DWORD count, ::DWORD* got) {
    nalvik::DWORD n = 0;
    const FT_STATUS status = Fake(h)->Device->Read(buffer, count, &n);
    *got = n;
    return status;
}

FAKE_API FT_Write(void* h, void* buffer, ::DWORD count, ::DWORD* written) {
    nalvik::DWORD n = 0;
    const FT_STATUS status = Fake(h)->Device->Write(buffer, count, &n);
    *written = n;
    return status;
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

// For the tests: the simulated module's flash.
extern "C" __declspec(dllexport) void NalvikFakeReadFlash(unsigned char* out, ::DWORD size) {
    World().Locked([&](sim::TSimWorld& w) {
        std::copy_n(w.MainModule.Flash.begin(),
                    std::min<std::size_t>(size, w.MainModule.Flash.size()), out);
    });
}
