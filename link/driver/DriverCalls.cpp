#include "link/driver/DriverCalls.h"

#include <mutex>

#include "link/driver/DeviceChoice.h"
#include "link/driver/DeviceOpener.h"
#include "link/driver/FtDevice.h"

namespace nalvik {

namespace {

std::mutex OpenerLock;
TDeviceOpener& Opener() {
    static TDeviceOpener opener;
    return opener;
}

}  // namespace

void SetDeviceOpener(TDeviceOpener opener) {
    std::lock_guard guard(OpenerLock);
    Opener() = std::move(opener);
}

TOpenResult OpenDeviceByDescription(const std::string& description) {
    TDeviceOpener opener;
    {
        std::lock_guard guard(OpenerLock);
        opener = Opener();
    }
    TOpenResult result =
        opener ? opener(description) : OpenRequested(PlatformBackends(), {}, description);
    if (result.Status == FT_OK && !result.Device) result.Status = FT_DEVICE_NOT_FOUND;
    return result;
}

FT_STATUS FT_OpenEx(const char* arg, DWORD flags, FT_HANDLE* handle) {
    if (!arg || !handle) return FT_INVALID_PARAMETER;
    if (flags != FT_OPEN_BY_DESCRIPTION) return FT_INVALID_PARAMETER;
    TOpenResult result = OpenDeviceByDescription(arg);
    if (result.Status != FT_OK) return result.Status;
    *handle = result.Device.release();
    return FT_OK;
}

FT_STATUS FT_Close(FT_HANDLE handle) {
    if (!handle) return FT_INVALID_HANDLE;
    delete handle;
    return FT_OK;
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE h, UCHAR ms) {
    return h ? h->SetLatencyTimer(ms) : FT_INVALID_HANDLE;
}
FT_STATUS FT_SetUSBParameters(FT_HANDLE h, DWORD in, DWORD out) {
    return h ? h->SetUSBParameters(in, out) : FT_INVALID_HANDLE;
}
FT_STATUS FT_SetBaudRate(FT_HANDLE h, DWORD baud) {
    return h ? h->SetBaudRate(baud) : FT_INVALID_HANDLE;
}
FT_STATUS FT_SetChars(FT_HANDLE h, UCHAR ev, UCHAR evOn, UCHAR err, UCHAR errOn) {
    return h ? h->SetChars(ev, evOn, err, errOn) : FT_INVALID_HANDLE;
}
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE h, UCHAR bits, UCHAR stop, UCHAR parity) {
    return h ? h->SetDataCharacteristics(bits, stop, parity) : FT_INVALID_HANDLE;
}
FT_STATUS FT_SetTimeouts(FT_HANDLE h, DWORD rd, DWORD wr) {
    return h ? h->SetTimeouts(rd, wr) : FT_INVALID_HANDLE;
}
FT_STATUS FT_SetEventNotification(FT_HANDLE h, DWORD mask, TEvent* event) {
    return h ? h->SetEventNotification(mask, event) : FT_INVALID_HANDLE;
}
FT_STATUS FT_Purge(FT_HANDLE h, DWORD mask) {
    return h ? h->Purge(mask) : FT_INVALID_HANDLE;
}
FT_STATUS FT_GetStatus(FT_HANDLE h, DWORD* rx, DWORD* tx, DWORD* events) {
    return h ? h->GetStatus(rx, tx, events) : FT_INVALID_HANDLE;
}
FT_STATUS FT_Read(FT_HANDLE h, void* buffer, DWORD count, DWORD* got) {
    return h ? h->Read(buffer, count, got) : FT_INVALID_HANDLE;
}
FT_STATUS FT_Write(FT_HANDLE h, const void* buffer, DWORD count, DWORD* written) {
    return h ? h->Write(buffer, count, written) : FT_INVALID_HANDLE;
}

}  // namespace nalvik
