// The calls of the USB adapter's driver that the adapter connection makes, shaped like the FTDI
// D2XX interface (names, arguments, status codes), over the backend of the device at hand:
// libftdi1 (ftdi), a kernel serial device (tty) or the simulator (sim). A device is opened
// through the connection's TDeviceOpener (DeviceOpener.h), which hands out the handle.
#pragma once

#include <cstdint>

namespace nalvik {

class TEvent;
class IFtDevice;

using FT_HANDLE = IFtDevice*;
using FT_STATUS = std::uint32_t;
using DWORD = std::uint32_t;
using UCHAR = std::uint8_t;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_OTHER_ERROR = 18,
};

// How the D2XX library's own FT_OpenEx finds a device (D2xxBackend.cpp).
constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;

constexpr DWORD FT_EVENT_RXCHAR = 1;
constexpr DWORD FT_PURGE_RX = 1;
constexpr DWORD FT_PURGE_TX = 2;

constexpr UCHAR FT_BITS_8 = 8;
constexpr UCHAR FT_BITS_7 = 7;
constexpr UCHAR FT_STOP_BITS_1 = 0;
constexpr UCHAR FT_STOP_BITS_2 = 2;
constexpr UCHAR FT_PARITY_NONE = 0;

FT_STATUS FT_Close(FT_HANDLE handle);

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR milliseconds);
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, DWORD inTransferSize, DWORD outTransferSize);
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, DWORD baudRate);
FT_STATUS FT_SetChars(FT_HANDLE handle, UCHAR eventChar, UCHAR eventCharEnabled, UCHAR errorChar,
                      UCHAR errorCharEnabled);
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, UCHAR wordLength, UCHAR stopBits,
                                    UCHAR parity);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeoutMs, DWORD writeTimeoutMs);
// With mask FT_EVENT_RXCHAR the driver sets the event whenever characters arrive; with 0 no more.
FT_STATUS FT_SetEventNotification(FT_HANDLE handle, DWORD mask, TEvent* event);
FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask);
// Bytes waiting to be read, bytes waiting to be sent, and the events since the last call
// (FT_EVENT_RXCHAR when characters arrived); reading the event status clears it.
FT_STATUS FT_GetStatus(FT_HANDLE handle, DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus);
// Reads up to count waiting bytes without waiting for more.
FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* bytesRead);
// FT_IO_ERROR when the device is gone.
FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, DWORD count, DWORD* bytesWritten);

}  // namespace nalvik
