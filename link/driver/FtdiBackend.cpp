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

#include "link/driver/AdapterChip.h"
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

class TFtdiChannel final : public ISerialChannel {
public:
    // Makes the chip's settings, empties what it received before, then starts the reader.
    // Results are not examined: a setting the chip refuses changes nothing the link relies on,
    // and a chip that is gone is found by the reader.
    explicit TFtdiChannel(std::unique_ptr<IFtdiChip> chip) : Chip(std::move(chip)) {
        Chip->SetReadTimeout(ReaderTimeoutMs);
        Result(Chip->SetLatencyTimer(chip::LatencyMs));
        Result(Chip->SetReadChunkSize(chip::InTransferSize));
        Result(Chip->SetWriteChunkSize(chip::OutTransferSize));
        Result(Chip->SetEventChar(chip::EventChar, 1));
        Result(Chip->SetErrorChar(0, 0));
        Chip->SetWriteTimeout(static_cast<int>(WriteBound.count()));
        Result(Chip->PurgeReceived());
        Reader = std::make_unique<TThread>([this] { ReadLoop(); });
    }

    ~TFtdiChannel() override {
        Stopping = true;
        Reader.reset();
    }

    TChannelStatus SetLine(const TSerialLine& line) override {
        if (line.DataBits != 7 && line.DataBits != 8) return TChannelStatus::Refused;
        const int baud = Chip->SetBaudRate(static_cast<int>(line.Baud));
        if (baud == -1) return TChannelStatus::Refused;
        if (baud < 0) return Result(baud);
        const int stopBits = line.StopBits == TStopBits::Two ? STOP_BIT_2 : STOP_BIT_1;
        const int parity = line.Parity == TParity::Odd    ? ODD
                           : line.Parity == TParity::Even ? EVEN
                                                          : NONE;
        return Result(Chip->SetLineProperty(line.DataBits, stopBits, parity));
    }

    TChannelStatus Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        got = 0;
        if (Signal.Gone()) return TChannelStatus::Gone;
        std::lock_guard guard(ReceivedLock);
        got = std::min(buffer.size(), Received.size());
        std::copy_n(Received.begin(), got, buffer.begin());
        Received.erase(Received.begin(), Received.begin() + static_cast<std::ptrdiff_t>(got));
        return TChannelStatus::Ok;
    }

    TChannelStatus Write(std::span<const std::uint8_t> bytes, std::size_t& written) override {
        written = 0;
        if (Signal.Gone()) return TChannelStatus::Gone;
        std::lock_guard guard(WriteLock);
        // Chunk by chunk, so that a time-out can say how much went out before it.
        const std::size_t chunk = std::max(Chip->WriteChunkSize(), 1u);
        while (written < bytes.size()) {
            const int size = static_cast<int>(std::min(chunk, bytes.size() - written));
            const int result = Chip->Write(bytes.data() + written, size);
            if (result == LIBUSB_ERROR_TIMEOUT) break;
            if (result < 0) return TransferFailed(result);
            written += static_cast<std::size_t>(result);
        }
        return TChannelStatus::Ok;
    }

    // The reader finds a chip that is gone; the wait needs no look of its own.
    TArrival WaitForBytes(TEvent& stop, std::chrono::milliseconds bound) override {
        return Signal.Wait(stop, bound);
    }

private:
    // Runs on the reader thread: moves what the chip received into Received and tells the
    // channel's wait, until the channel closes or the chip disappears.
    void ReadLoop() {
        std::array<unsigned char, 512> chunk{};
        while (!Stopping) {
            const int got = Chip->Read(chunk.data(), static_cast<int>(chunk.size()));
            if (got > 0) {
                Store(chunk.data(), static_cast<std::size_t>(got));
                Signal.BytesArrived();
            } else if (TransferMeansDeviceGone(got)) {
                Signal.DeviceGone();
                return;
            } else {
                // Nothing came: the chip has no more until its latency timer runs out again.
                SleepMs(1);
            }
        }
    }

    void Store(const unsigned char* bytes, std::size_t count) {
        std::lock_guard guard(ReceivedLock);
        const std::size_t room = ReceiveCapacity - std::min(ReceiveCapacity, Received.size());
        Received.insert(Received.end(), bytes, bytes + std::min(room, count));
    }

    // A setting's result. libftdi's settings number their failures each in its own way (-1 is
    // "out of range" to one, "purge failed" to another), so only its code for no device says
    // that the chip is gone; a pulled cable is otherwise found by the reader.
    TChannelStatus Result(int result) {
        if (result >= 0) return TChannelStatus::Ok;
        if (result == DeviceUnavailable) Signal.DeviceGone();
        return Signal.Gone() ? TChannelStatus::Gone : TChannelStatus::Failed;
    }

    TChannelStatus TransferFailed(int result) {
        if (TransferMeansDeviceGone(result)) Signal.DeviceGone();
        return Signal.Gone() ? TChannelStatus::Gone : TChannelStatus::Failed;
    }

    std::unique_ptr<IFtdiChip> Chip;  // first: closed after the reader has stopped
    TChannelSignal Signal;
    std::atomic<bool> Stopping{false};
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
        return {TOpenStatus::NotOpened, nullptr, PermissionReason(name)};
    }
    if (result == -5 || result == -3) {
        return {TOpenStatus::NotOpened, nullptr,
                name + " is in use by another program; close that program and try again"};
    }
    if (result == 0 && ftdi_set_baudrate(chip.get(), 115200) == 0 &&
        ftdi_set_line_property(chip.get(), BITS_8, STOP_BIT_2, NONE) == 0 &&
        ftdi_setflowctrl(chip.get(), SIO_DISABLE_FLOW_CTRL) == 0) {
        return {TOpenStatus::Opened,
                MakeFtdiChannel(std::make_unique<TLibFtdiChip>(std::move(chip))),
                {}};
    }
    return {TOpenStatus::NotOpened, nullptr,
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
    return {TOpenStatus::NotFound, nullptr,
            "cannot look for USB devices: libusb could not start; is /dev/bus/usb there?"};
}

}  // namespace

std::unique_ptr<ISerialChannel> MakeFtdiChannel(std::unique_ptr<IFtdiChip> chip) {
    return std::make_unique<TFtdiChannel>(std::move(chip));
}

TOpenResult OpenFtdi(const TDeviceAddress& address) {
    if (address.By == TOpenBy::Path) {
        return {TOpenStatus::BadRequest, nullptr, "libftdi opens by description or serial number"};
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
    if (!listed) return {TOpenStatus::NotFound, nullptr, whyNot};
    if (!unreadable.empty()) {
        return {
            TOpenStatus::NotOpened, nullptr,
            PermissionReason(unreadable + " (an FTDI chip whose product string cannot be read)")};
    }
    return {TOpenStatus::NotFound, nullptr,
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
