// One open adapter, as a backend sees it. FT_* calls forward to the device behind the handle;
// destroying the device closes it. Every call may come from any of the adapter connection's
// threads at the same time (writes from the user-interface thread, status and reads from the
// notification and receive threads), so a backend guards its own state.
#pragma once

#include <atomic>
#include <mutex>

#include "link/driver/DriverCalls.h"

namespace nalvik {

class IFtDevice {
public:
    virtual ~IFtDevice() = default;

    // Line and chip settings; a backend without the matching knob accepts and ignores them.
    virtual FT_STATUS SetLatencyTimer(UCHAR) { return FT_OK; }
    virtual FT_STATUS SetUSBParameters(DWORD, DWORD) { return FT_OK; }
    virtual FT_STATUS SetBaudRate(DWORD) { return FT_OK; }
    virtual FT_STATUS SetChars(UCHAR, UCHAR, UCHAR, UCHAR) { return FT_OK; }
    virtual FT_STATUS SetDataCharacteristics(UCHAR, UCHAR, UCHAR) { return FT_OK; }
    virtual FT_STATUS SetTimeouts(DWORD, DWORD) { return FT_OK; }

    virtual FT_STATUS SetEventNotification(DWORD mask, TEvent* event) = 0;
    virtual FT_STATUS Purge(DWORD mask) = 0;
    virtual FT_STATUS GetStatus(DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) = 0;
    virtual FT_STATUS Read(void* buffer, DWORD count, DWORD* bytesRead) = 0;
    virtual FT_STATUS Write(const void* buffer, DWORD count, DWORD* bytesWritten) = 0;
};

// A line that a serial port can take: 7 or 8 data bits, 1 or 2 stop bits, no, odd or even
// parity (the chip's codes 0, 1, 2).
constexpr bool IsSerialLine(UCHAR bits, UCHAR stopBits, UCHAR parity) {
    return (bits == FT_BITS_7 || bits == FT_BITS_8) &&
           (stopBits == FT_STOP_BITS_1 || stopBits == FT_STOP_BITS_2) && parity <= 2;
}

// The driver's receive notification, shared by the backends: remembers the mask and event that
// FT_SetEventNotification gave, and the FT_EVENT_RXCHAR status that FT_GetStatus reports once.
class TRxNotifier {
public:
    void Configure(DWORD mask, TEvent* event);
    // Backend: characters have arrived.
    void CharsArrived();
    // FT_GetStatus: the events since the last call, cleared by the call.
    DWORD TakeEventStatus();

private:
    std::mutex Lock;  // the mask and the event; held while setting the event
    DWORD Mask = 0;
    TEvent* Event = nullptr;
    std::atomic<DWORD> Pending{0};  // taken without the lock, so a woken reader never waits for it
};

// A device whose receive notification is a TRxNotifier: what every backend shares.
class TNotifyingFtDevice : public IFtDevice {
public:
    FT_STATUS SetEventNotification(DWORD mask, TEvent* event) override {
        Notifier.Configure(mask, event);
        return FT_OK;
    }

protected:
    TRxNotifier Notifier;
};

}  // namespace nalvik
