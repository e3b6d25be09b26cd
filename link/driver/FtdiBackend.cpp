#include "link/driver/FtdiBackend.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "link/driver/FtdiChip.h"
#include "platform/Sleep.h"
#include "platform/Thread.h"

namespace nalvik {

namespace {

constexpr int FtdiVendor = 0x0403;
// FT232R, FT-X series, FT232H, and channel A of FT2232.
constexpr std::array<int, 4> FtdiProducts{0x6001, 0x6015, 0x6014, 0x6010};
// libftdi's code for a context without an open USB device.
constexpr int DeviceUnavailable = -666;
// The chip answers every latency period, with status bytes at least, so a read of the reader
// thread never waits this long unless the chip has stopped answering.
constexpr int ReaderTimeoutMs = 1000;
// Received bytes that nobody reads are dropped beyond this, as the chip's driver would.
constexpr std::size_t ReceiveCapacity = 64 * 1024;

struct TContextFree {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using TContext = std::unique_ptr<ftdi_context, TContextFree>;

struct TDeviceListFree {
    void operator()(ftdi_device_list* list) const { ftdi_list_free2(list); }
};
using TDeviceList = std::unique_ptr<ftdi_device_list, TDeviceListFree>;

// A read's or a write's result: libusb's codes, or libftdi's own for no device.
bool TransferMeansDeviceGone(int result) {
    return result == DeviceUnavailable || result == LIBUSB_ERROR_NO_DEVICE ||
           result == LIBUSB_ERROR_IO;
}

// "USB device 001/007": bus and address, as lsusb and /dev/bus/usb show them.
std::string UsbDeviceName(libusb_device* device) {
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "USB device %03u/%03u",
                  unsigned{libusb_get_bus_number(device)},
                  unsigned{libusb_get_device_address(device)});
    return name.data();
}

bool AccessDenied(libusb_device* device) {
    libusb_device_handle* handle = nullptr;
    const int result = libusb_open(device, &handle);
    if (result == 0) libusb_close(handle);
    return result == LIBUSB_ERROR_ACCESS;
}

std::string PermissionReason(const std::string& device) {
    return "permission denied on " + device +
           ": install the udev rule (see README), then unplug the adapter and plug it in again";
}

// The chip through libftdi itself.
class TLibFtdiChip final : public IFtdiChip {
public:
    explicit TLibFtdiChip(TContext chip) : Chip(std::move(chip)) {}
    ~TLibFtdiChip() override { ftdi_usb_close(Chip.get()); }

    int SetLatencyTimer(unsigned char ms) override {
        return ftdi_set_latency_timer(Chip.get(), ms);
    }
    int SetReadChunkSize(unsigned size) override {
        return ftdi_read_data_set_chunksize(Chip.get(), size);
    }
    int SetWriteChunkSize(unsigned size) override {
        return ftdi_write_data_set_chunksize(Chip.get(), size);
    }
    unsigned WriteChunkSize() override {
        unsigned size = 0;
        ftdi_write_data_get_chunksize(Chip.get(), &size);
        return size;
    }
    int SetBaudRate(int baud) override { return ftdi_set_baudrate(Chip.get(), baud); }
    int SetEventChar(unsigned char c, unsigned char on) override {
        return ftdi_set_event_char(Chip.get(), c, on);
    }
    int SetErrorChar(unsigned char c, unsigned char on) override {
        return ftdi_set_error_char(Chip.get(), c, on);
    }
    int SetLineProperty(int bits, int stopBits, int parity) override {
        return ftdi_set_line_property(Chip.get(), static_cast<ftdi_bits_type>(bits),
                                      static_cast<ftdi_stopbits_type>(stopBits),
                                      static_cast<ftdi_parity_type>(parity));
    }
    int PurgeReceived() override { return ftdi_tciflush(Chip.get()); }
    int PurgeTransmitted() override { return ftdi_tcoflush(Chip.get()); }
    int Read(unsigned char* buffer, int size) override {
        return ftdi_read_data(Chip.get(), buffer, size);
    }
    int Write(const unsigned char* bytes, int size) override {
        return ftdi_write_data(Chip.get(), bytes, size);
    }
    void SetReadTimeout(int ms) override { Chip->usb_read_timeout = ms; }
    void SetWriteTimeout(int ms) override { Chip->usb_write_timeout = ms; }

private:
    TContext Chip;
};

class TFtdiDevice final : public TNotifyingFtDevice {
public:
    explicit TFtdiDevice(std::unique_ptr<IFtdiChip> chip) : Chip(std::move(chip)) {
        Chip->SetReadTimeout(ReaderTimeoutMs);
        Reader = std::make_unique<TThread>([this] { ReadLoop(); });
    }

    ~TFtdiDevice() override {
        Stopping = true;
        Reader.reset();
    }

    FT_STATUS SetLatencyTimer(UCHAR milliseconds) override {
        return Result(Chip->SetLatencyTimer(milliseconds));
    }

    FT_STATUS SetUSBParameters(DWORD inTransferSize, DWORD outTransferSize) override {
        int result = WithReaderPaused([&] { return Chip->SetReadChunkSize(inTransferSize); });
        if (result == 0) {
            std::lock_guard guard(WriteLock);
            result = Chip->SetWriteChunkSize(outTransferSize);
        }
        return Result(result);
    }

    FT_STATUS SetBaudRate(DWORD baud) override {
        const int result = Chip->SetBaudRate(static_cast<int>(baud));
        return result == -1 ? FT_INVALID_BAUD_RATE : Result(result);
    }

    FT_STATUS SetChars(UCHAR eventChar, UCHAR eventOn, UCHAR errorChar, UCHAR errorOn) override {
        const int result = Chip->SetEventChar(eventChar, eventOn);
        return Result(result != 0 ? result : Chip->SetErrorChar(errorChar, errorOn));
    }

    FT_STATUS SetDataCharacteristics(UCHAR bits, UCHAR stopBits, UCHAR parity) override {
        if ((bits != FT_BITS_7 && bits != FT_BITS_8) || stopBits > STOP_BIT_2 || parity > SPACE) {
            return FT_INVALID_PARAMETER;
        }
        return Result(Chip->SetLineProperty(bits, stopBits, parity));
    }

    // The read time-out does not apply: Read never waits, the reader thread does.
    FT_STATUS SetTimeouts(DWORD, DWORD writeTimeoutMs) override {
        std::lock_guard guard(WriteLock);
        Chip->SetWriteTimeout(static_cast<int>(writeTimeoutMs));
        return FT_OK;
    }

    FT_STATUS Purge(DWORD mask) override {
        if (Gone) return FT_IO_ERROR;
        if (mask & FT_PURGE_RX) {
            const int result = WithReaderPaused([&] {
                std::lock_guard guard(ReceivedLock);
                Received.clear();
                return Chip->PurgeReceived();
            });
            if (result != 0) return Result(result);
        }
        return (mask & FT_PURGE_TX) ? Result(Chip->PurgeTransmitted()) : FT_OK;
    }

    FT_STATUS GetStatus(DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) override {
        if (!rxBytes || !txBytes || !eventStatus) return FT_INVALID_PARAMETER;
        if (Gone) return FT_IO_ERROR;
        // The event status is taken before the count: the bytes behind a reported event are
        // then always counted, whichever thread's status call takes the event.
        *eventStatus = Notifier.TakeEventStatus();
        {
            std::lock_guard guard(ReceivedLock);
            *rxBytes = static_cast<DWORD>(Received.size());
        }
        *txBytes = 0;
        return FT_OK;
    }

    FT_STATUS Read(void* buffer, DWORD count, DWORD* bytesRead) override {
        if (!buffer || !bytesRead) return FT_INVALID_PARAMETER;
        *bytesRead = 0;
        if (Gone) return FT_IO_ERROR;
        std::lock_guard guard(ReceivedLock);
        const auto n = std::min<std::size_t>(count, Received.size());
        std::copy_n(Received.begin(), n, static_cast<unsigned char*>(buffer));
        Received.erase(Received.begin(), Received.begin() + static_cast<std::ptrdiff_t>(n));
        *bytesRead = static_cast<DWORD>(n);
        return FT_OK;
    }

    FT_STATUS Write(const void* buffer, DWORD count, DWORD* bytesWritten) override {
        if (!buffer || !bytesWritten) return FT_INVALID_PARAMETER;
        *bytesWritten = 0;
        if (Gone) return FT_IO_ERROR;
        std::lock_guard guard(WriteLock);
        // Chunk by chunk, so that a time-out can say how much went out before it.
        const unsigned chunk = std::max(Chip->WriteChunkSize(), 1u);
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        for (DWORD done = 0; done < count;) {
            const int size = static_cast<int>(std::min<DWORD>(chunk, count - done));
            const int result = Chip->Write(bytes + done, size);
            if (result == LIBUSB_ERROR_TIMEOUT) break;
            if (result < 0) return TransferFailed(result);
            done += static_cast<DWORD>(result);
            *bytesWritten = done;
        }
        return FT_OK;
    }

private:
    // Runs on the reader thread: moves what the chip received into Received and tells the
    // notifier, until the device closes or disappears.
    void ReadLoop() {
        std::array<unsigned char, 512> chunk{};
        while (!Stopping) {
            int got = 0;
            {
                std::lock_guard guard(ReaderLock);
                got = Chip->Read(chunk.data(), static_cast<int>(chunk.size()));
            }
            if (got > 0) {
                Store(chunk.data(), static_cast<std::size_t>(got));
                Notifier.CharsArrived();
            } else if (TransferMeansDeviceGone(got)) {
                Gone = true;
                return;
            }
            // Nothing came (the chip has no more until its latency timer runs out again), or a
            // call waits for the receive state: give the chip and that call a moment.
            if (got <= 0 || PausesWanted > 0) SleepMs(1);
        }
    }

    void Store(const unsigned char* bytes, std::size_t count) {
        std::lock_guard guard(ReceivedLock);
        const std::size_t room = ReceiveCapacity - std::min(ReceiveCapacity, Received.size());
        Received.insert(Received.end(), bytes, bytes + std::min(room, count));
    }

    // Runs a chip call that touches its receive state between two reads of the reader.
    template <class Call>
    int WithReaderPaused(Call call) {
        ++PausesWanted;
        std::lock_guard guard(ReaderLock);
        --PausesWanted;
        return call();
    }

    // A setting's result. libftdi's settings number their failures each in its own way (-1 is
    // "out of range" to one, "purge failed" to another), so only its code for no device says
    // that the chip is gone; a pulled cable is otherwise found by the reader.
    FT_STATUS Result(int result) {
        if (result >= 0) return FT_OK;
        if (result == DeviceUnavailable) Gone = true;
        return Gone ? FT_IO_ERROR : FT_OTHER_ERROR;
    }

    FT_STATUS TransferFailed(int result) {
        if (TransferMeansDeviceGone(result)) Gone = true;
        return Gone ? FT_IO_ERROR : FT_OTHER_ERROR;
    }

    std::unique_ptr<IFtdiChip> Chip;  // first: closed after the reader has stopped
    std::atomic<bool> Gone{false};
    std::atomic<bool> Stopping{false};
    std::atomic<int> PausesWanted{0};
    std::mutex ReaderLock;  // held by the reader during each read
    std::mutex WriteLock;
    std::mutex ReceivedLock;
    std::deque<unsigned char> Received;
    std::unique_ptr<TThread> Reader;
};

// Opens the chip whose product string matched and sets the adapter's line. The context moves
// into the device only when it opens: the caller's list of devices must be freed before it.
TOpenResult OpenChip(TContext& chip, libusb_device* device, const std::string& description) {
    const std::string name = UsbDeviceName(device) + " (\"" + description + "\")";
    const int result = ftdi_usb_open_dev(chip.get(), device);
    if (result == -8 || (result == -4 && AccessDenied(device))) {
        return {FT_DEVICE_NOT_OPENED, nullptr, PermissionReason(name)};
    }
    if (result == -5 || result == -3) {
        return {FT_DEVICE_NOT_OPENED, nullptr,
                name + " is in use by another program; close that program and try again"};
    }
    if (result == 0 && ftdi_set_baudrate(chip.get(), 115200) == 0 &&
        ftdi_set_line_property(chip.get(), BITS_8, STOP_BIT_2, NONE) == 0 &&
        ftdi_setflowctrl(chip.get(), SIO_DISABLE_FLOW_CTRL) == 0) {
        return {FT_OK, MakeFtdiDevice(std::make_unique<TLibFtdiChip>(std::move(chip))), {}};
    }
    return {FT_DEVICE_NOT_OPENED, nullptr,
            "cannot open " + name + ": " + ftdi_get_error_string(chip.get()) +
                "; unplug the adapter and plug it in again"};
}

// The description and serial number of one chip, when they can be read.
struct TChipStrings {
    int Result = 0;  // libftdi's: 0 read, -4 the device could not be opened to read them
    std::string Description;
    std::string Serial;
};

// A chip without a serial number still has its description: they are read one at a time.
TChipStrings ReadStrings(ftdi_context* chip, libusb_device* device) {
    std::array<char, 128> description{};
    std::array<char, 128> serial{};
    const int result = ftdi_usb_get_strings(chip, device, nullptr, 0, description.data(),
                                            description.size(), nullptr, 0);
    if (result != 0) return {result, {}, {}};
    ftdi_usb_get_strings(chip, device, nullptr, 0, nullptr, 0, serial.data(), serial.size());
    return {0, description.data(), serial.data()};
}

// Calls visit for every chip of the vendor's single-port products until it returns true;
// false with the reason when libusb cannot list them.
template <class Visit>
bool ForEachChip(ftdi_context* chip, std::string& whyNot, Visit visit) {
    for (const int product : FtdiProducts) {
        ftdi_device_list* first = nullptr;
        const int count = ftdi_usb_find_all(chip, &first, FtdiVendor, product);
        const TDeviceList found(first);  // freed before the context
        if (count < 0) {
            whyNot = std::string("cannot list USB devices: ") + ftdi_get_error_string(chip);
            return false;
        }
        for (const ftdi_device_list* node = first; node; node = node->next) {
            if (visit(node->dev)) return true;
        }
    }
    return true;
}

TOpenResult NoLibusb() {
    return {FT_DEVICE_NOT_FOUND, nullptr,
            "cannot look for USB devices: libusb could not start; is /dev/bus/usb there?"};
}

}  // namespace

std::unique_ptr<IFtDevice> MakeFtdiDevice(std::unique_ptr<IFtdiChip> chip) {
    return std::make_unique<TFtdiDevice>(std::move(chip));
}

TOpenResult OpenFtdi(const TDeviceAddress& address) {
    if (address.By == TOpenBy::Path) {
        return {FT_INVALID_PARAMETER, nullptr, "libftdi opens by description or serial number"};
    }
    TContext chip(ftdi_new());
    if (!chip) return NoLibusb();
    const bool bySerial = address.By == TOpenBy::Serial;
    const std::string sought =
        bySerial ? "serial number \"" + address.Text + "\"" : "product \"" + address.Text + "\"";
    // A chip whose strings could not be read for want of permission: it may be the adapter.
    std::string unreadable;
    std::optional<TOpenResult> opened;
    std::string whyNot;
    const bool listed = ForEachChip(chip.get(), whyNot, [&](libusb_device* device) {
        const TChipStrings strings = ReadStrings(chip.get(), device);
        if (strings.Result == 0 &&
            (bySerial ? strings.Serial : strings.Description) == address.Text) {
            opened = OpenChip(chip, device, bySerial ? strings.Description : address.Text);
            return true;
        }
        if (strings.Result == -4 && unreadable.empty() && AccessDenied(device)) {
            unreadable = UsbDeviceName(device);
        }
        return false;
    });
    if (opened) return std::move(*opened);
    if (!listed) return {FT_DEVICE_NOT_FOUND, nullptr, whyNot};
    if (!unreadable.empty()) {
        return {
            FT_DEVICE_NOT_OPENED, nullptr,
            PermissionReason(unreadable + " (an FTDI chip whose product string cannot be read)")};
    }
    return {FT_DEVICE_NOT_FOUND, nullptr,
            "no USB device with " + sought + " found; is the adapter plugged in?"};
}

TOpenResult OpenFtdiByDescription(const std::string& description) {
    return OpenFtdi({TOpenBy::Description, description});
}

std::vector<TDeviceInfo> ListFtdi() {
    std::vector<TDeviceInfo> devices;
    TContext chip(ftdi_new());
    if (!chip) return devices;
    std::string ignored;
    ForEachChip(chip.get(), ignored, [&](libusb_device* device) {
        const TChipStrings strings = ReadStrings(chip.get(), device);
        devices.push_back(
            {strings.Description, strings.Serial, UsbDeviceName(device), strings.Result != 0});
        return false;
    });
    return devices;
}

}  // namespace nalvik
