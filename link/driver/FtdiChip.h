// The libftdi calls that the libftdi backend makes on an open chip, as one small interface, so
// that a test can stand in for the chip and its USB link and watch what the backend does with
// it. Results are libftdi's: 0 (or a byte count) on success, negative on failure, with libusb's
// codes for reads and writes and -666 when the USB device is no longer there.
#pragma once

#include <memory>

#include "link/driver/FtDevice.h"

namespace nalvik {

class IFtdiChip {
public:
    virtual ~IFtdiChip() = default;  // closes the chip

    virtual int SetLatencyTimer(unsigned char milliseconds) = 0;
    virtual int SetReadChunkSize(unsigned size) = 0;
    virtual int SetWriteChunkSize(unsigned size) = 0;
    virtual unsigned WriteChunkSize() = 0;
    virtual int SetBaudRate(int baud) = 0;
    virtual int SetEventChar(unsigned char character, unsigned char enabled) = 0;
    virtual int SetErrorChar(unsigned char character, unsigned char enabled) = 0;
    // bits 7 or 8; stop bits 0 (one), 1 (one and a half), 2 (two); parity 0 none to 4 space.
    virtual int SetLineProperty(int bits, int stopBits, int parity) = 0;
    virtual int PurgeReceived() = 0;
    virtual int PurgeTransmitted() = 0;
    // Waits up to the read time-out for what the chip received; 0 when nothing came.
    virtual int Read(unsigned char* buffer, int size) = 0;
    virtual int Write(const unsigned char* bytes, int size) = 0;
    virtual void SetReadTimeout(int milliseconds) = 0;
    virtual void SetWriteTimeout(int milliseconds) = 0;
};

// The open adapter over a chip: a reader thread moves what the chip receives into a queue that
// the D2XX-shaped calls read, with the receive notification, and the device reports
// FT_IO_ERROR for good once the chip is gone.
std::unique_ptr<IFtDevice> MakeFtdiDevice(std::unique_ptr<IFtdiChip> chip);

}  // namespace nalvik
