/*
 * Forwards each call to the device behind the handle and returns that device's status unchanged. A
 * null handle gives FT_INVALID_HANDLE before anything is touched; other argument checks are left
 * to the device.
 */
#include "link/driver/DriverCalls.h"

#include "link/driver/FtDevice.h"

namespace nalvik {

FT_STATUS FT_Close(FT_HANDLE handle) {
    if (!handle) return FT_INVALID_HANDLE;
    // Runs the backend's destructor, which closes the device. The handle dangles afterwards and
    // the null check cannot detect that, so no call may still be running or follow.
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
// A backend built on TRxNotifier remembers the event pointer, so the event must outlive its use
// there: until another call replaces it or the device is closed.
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
