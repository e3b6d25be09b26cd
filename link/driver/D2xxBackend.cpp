/*
 * Drives the adapter through FTDI's D2XX library, which is loaded at run time instead of linked,
 * so a missing driver becomes a message to the person. Opening and listing both start with Load,
 * which binds the library's calls into a table; an open device shares ownership of that table. The
 * device forwards its calls to the library, while a watcher thread turns the event that the
 * library sets into the notifier's signal. Closing depends on order: the watcher ends, the handle
 * closes, and only then may the library be unloaded.
 */
#include "link/driver/D2xxBackend.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <memory>

#include "link/driver/FtDevice.h"
#include "platform/Thread.h"

namespace nalvik {

namespace {

// The library's calls, as its programmer's guide declares them.
using FtHandle = void*;
using FtStatus = ULONG;

constexpr std::size_t SerialSize = 16;       // FT_GetDeviceInfoDetail's serial number buffer
constexpr std::size_t DescriptionSize = 64;  // and its description buffer

// The pointers are good only while Module stays loaded, so the two live and die together. Passing
// the table around by shared pointer keeps FreeLibrary to one call per load.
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

// Keeps only the first name that was not found, so Load can try every call in a row and check once
// at the end.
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
    // Windows counts loads of one library, and the destructor gives back just this one. A listing
    // can therefore load and release the library while an open device still uses it.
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
        // The table already owns the module, so returning here unloads the library again.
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

class TD2xxDevice final : public TNotifyingFtDevice {
public:
    // The thread starts in the body, after the members are initialised, because Watch uses both
    // events at once.
    TD2xxDevice(TLibrary library, FtHandle handle)
        : Lib(std::move(library)), Handle(handle), Arrival(false), Stop(true) {
        Watcher = std::make_unique<TThread>([this] { Watch(); });
    }

    // The watcher goes before the handle and the events it waits on. Close runs while Arrival
    // still exists, since the library holds that event's handle, and while Lib still keeps the
    // library's code loaded.
    ~TD2xxDevice() override {
        SetEvent(Stop.Get());
        Watcher.reset();
        Lib->Close(Handle);
    }

    FT_STATUS SetLatencyTimer(UCHAR ms) override { return Lib->SetLatencyTimer(Handle, ms); }
    FT_STATUS SetUSBParameters(DWORD in, DWORD out) override {
        return Lib->SetUSBParameters(Handle, in, out);
    }
    FT_STATUS SetBaudRate(DWORD baud) override { return Lib->SetBaudRate(Handle, baud); }
    FT_STATUS SetChars(UCHAR ev, UCHAR evOn, UCHAR err, UCHAR errOn) override {
        return Lib->SetChars(Handle, ev, evOn, err, errOn);
    }
    FT_STATUS SetDataCharacteristics(UCHAR bits, UCHAR stop, UCHAR parity) override {
        return Lib->SetDataCharacteristics(Handle, bits, stop, parity);
    }
    FT_STATUS SetTimeouts(DWORD read, DWORD write) override {
        return Lib->SetTimeouts(Handle, read, write);
    }

    // The library sets its own event, which the watcher turns into the adapter's.
    FT_STATUS SetEventNotification(DWORD mask, TEvent* event) override {
        // The notifier learns its mask and event first, so an arrival signalled as soon as the
        // library has Arrival already finds them set.
        Notifier.Configure(mask, event);
        return Lib->SetEventNotification(Handle, mask, Arrival.Get());
    }

    FT_STATUS Purge(DWORD mask) override { return Lib->Purge(Handle, mask); }

    FT_STATUS GetStatus(DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) override {
        if (!rxBytes || !txBytes || !eventStatus) return FT_INVALID_PARAMETER;
        ::DWORD rx = 0, tx = 0, events = 0;
        // The locals start at zero and are copied out whatever the status, so a failed call that
        // fills in nothing reports zeros.
        const FT_STATUS status = Lib->GetStatus(Handle, &rx, &tx, &events);
        Notifier.TakeEventStatus();  // the library's own event status is the one reported
        *rxBytes = rx;
        *txBytes = tx;
        *eventStatus = events;
        return status;
    }

    FT_STATUS Read(void* buffer, DWORD count, DWORD* bytesRead) override {
        if (!buffer || !bytesRead) return FT_INVALID_PARAMETER;
        ::DWORD got = 0;
        // The call may end with fewer bytes than count when the read time-out runs out; the caller
        // must go by bytesRead.
        const FT_STATUS status = Lib->Read(Handle, buffer, count, &got);
        *bytesRead = got;
        return status;
    }

    FT_STATUS Write(const void* buffer, DWORD count, DWORD* bytesWritten) override {
        if (!buffer || !bytesWritten) return FT_INVALID_PARAMETER;
        ::DWORD written = 0;
        // The library's declaration takes a pointer to non-constant bytes; it does not write.
        const FT_STATUS status = Lib->Write(Handle, const_cast<void*>(buffer), count, &written);
        *bytesWritten = written;
        return status;
    }

private:
    // Stop stands first because the wait reports the lowest signalled index: with both events set,
    // the loop ends. Arrival resets itself when a wait takes it, so several arrivals before the
    // thread wakes can become one CharsArrived call, which thus says nothing about how many bytes
    // wait.
    void Watch() {
        const HANDLE events[] = {Stop.Get(), Arrival.Get()};
        while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            Notifier.CharsArrived();
        }
    }

    // Declared first and so destroyed last, after the members below.
    TLibrary Lib;
    FtHandle Handle;
    TWinEvent Arrival;  // auto-reset: the library sets it when characters arrive
    TWinEvent Stop;     // manual-reset: ends the watcher
    std::unique_ptr<TThread> Watcher;
};

std::string Sought(const TDeviceAddress& address) {
    return (address.By == TOpenBy::Serial ? "with serial number \"" : "\"") + address.Text + "\"";
}

}  // namespace

TOpenResult OpenD2xx(const TDeviceAddress& address, const std::string& library) {
    if (address.By == TOpenBy::Path) {
        return {FT_INVALID_PARAMETER, nullptr,
                "the D2XX driver opens by description or serial number"};
    }
    std::string whyNot;
    const TLibrary lib = Load(library, whyNot);
    if (!lib) return {FT_OTHER_ERROR, nullptr, whyNot};
    const ::DWORD flags =
        address.By == TOpenBy::Serial ? FT_OPEN_BY_SERIAL_NUMBER : FT_OPEN_BY_DESCRIPTION;
    FtHandle handle = nullptr;
    const FT_STATUS status = lib->OpenEx(const_cast<char*>(address.Text.c_str()), flags, &handle);
    // From here the device owns the handle and closes it, and its share of lib keeps the library
    // loaded after this function returns.
    if (status == FT_OK && handle) return {FT_OK, std::make_unique<TD2xxDevice>(lib, handle), {}};
    // An FT_OK that came without a handle also ends up here and counts as not found.
    if (status == FT_DEVICE_NOT_FOUND || status == FT_OK) {
        return {FT_DEVICE_NOT_FOUND, nullptr,
                "no adapter " + Sought(address) +
                    " found by the FTDI D2XX driver; is the adapter plugged in?"};
    }
    if (status == FT_DEVICE_NOT_OPENED) {
        return InUse("the adapter " + Sought(address));
    }
    // Other codes go back to the caller unchanged, with the number in the text.
    return {status, nullptr,
            "the FTDI D2XX driver could not open the adapter " + Sought(address) + " (status " +
                std::to_string(status) + "); unplug the adapter and plug it in again"};
}

// A library that cannot be loaded gives an empty list, and the reason is dropped.
std::vector<TDeviceInfo> ListD2xx(const std::string& library) {
    std::vector<TDeviceInfo> devices;
    std::string ignored;
    const TLibrary lib = Load(library, ignored);
    ::DWORD count = 0;
    if (!lib || lib->CreateDeviceInfoList(&count) != FT_OK) return devices;
    // The indexes refer to the list that CreateDeviceInfoList has just built, so that call must
    // come first.
    for (::DWORD i = 0; i < count; ++i) {
        ::DWORD flags = 0, type = 0, id = 0, location = 0;
        // The extra zeroed byte ends the text even if the library fills the whole buffer: 16
        // serial characters take indexes 0 to 15, and index 16 stays zero.
        std::array<char, SerialSize + 1> serial{};
        std::array<char, DescriptionSize + 1> description{};
        FtHandle unused = nullptr;
        if (lib->GetDeviceInfoDetail(i, &flags, &type, &id, &location, serial.data(),
                                     description.data(), &unused) != FT_OK) {
            continue;
        }
        std::array<char, 32> where{};
        // A location of 33 reads "USB location 0x21". The longest text, with eight hex digits, is
        // 23 characters and fits. It is for display only: OpenD2xx refuses to open by path.
        std::snprintf(where.data(), where.size(), "USB location 0x%lX", location);
        devices.push_back({description.data(), serial.data(), where.data()});
    }
    return devices;
}

}  // namespace nalvik
