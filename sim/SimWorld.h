// The world outside the PC as one object: the simulated adapter on a simulated bus with the main
// module and a further unit, a model of the serial line, seeded fault injection, and the opener
// that lets an adapter connection reach the simulated adapter. Tests, benchmarks, the command line
// and the window program's demonstration mode all use it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "link/AdapterDescription.h"
#include "link/driver/BackendTable.h"
#include "sim/SimAdapter.h"
#include "sim/SimMainModule.h"
#include "sim/SimPeerNode.h"
#include "sim/SimScheduler.h"
#include "sim/SimUsbLink.h"

namespace nalvik::sim {

class TSimPort;

struct TSimOptions {
    std::string Description = AdapterDescription;
    std::string Serial = "SIM00001";  // the adapter's USB serial number
    TModuleIdentity Module;
    // The module starts programmed with this image (HoldFirmware), and with one changed block.
    const std::array<std::uint8_t, 65536>* Firmware = nullptr;
    std::optional<std::uint16_t> ChangedBlock;
    // The serial line: false delivers every byte at once (what the adapter sends back to one
    // write as one arrival at its end); true takes 11 bit times a byte at 115200 baud (8 data
    // bits, 2 stop bits, a start bit) in each direction.
    bool LineDelay = false;
    // The adapter's USB side timed as a real chip's (see SimUsbLink.h); none: bytes cross at once.
    std::optional<TUsbTiming> Usb;
    std::uint64_t Seed = 1;
    // Byte faults on the line, each direction, as a chance per byte.
    double DropRate = 0.0;
    double CorruptRate = 0.0;
    // The module's erase unit in bytes (64, 128 or 512), and module faults as a chance per block
    // write: a brownout in the row's erase (the module silent for 30-70 ms as it powers up), and
    // another unit of either board switched onto the bus in a silence of 0.2-1.2 s.
    std::uint32_t RowSize = 64;
    double ResetRate = 0.0;
    double SwapRate = 0.0;
    // Other units' traffic on a timer: the module's status broadcast and the peer's request for
    // an acknowledgement. Zero: only when TickNodes() is called.
    std::chrono::milliseconds NodeInterval{0};
};

class TSimWorld {
public:
    static constexpr double BitsPerByte = 11.0;
    static constexpr double BaudRate = 115200.0;

    explicit TSimWorld(TSimOptions options = {});
    // Every device opened through this world must be closed first.
    ~TSimWorld();
    TSimWorld(const TSimWorld&) = delete;
    TSimWorld& operator=(const TSimWorld&) = delete;

    // For a TAdapter: opens the simulated adapter when the description matches and it is
    // plugged in and free.
    TDeviceOpener Opener();
    // The simulator's row of the backend table ("sim"): this world's adapter, by description.
    TBackend Backend();
    TOpenResult Open(const std::string& description);

    // The adapter's cable. Unplugging makes the open device fail with FT_IO_ERROR for good.
    void Unplug();
    void Replug();

    // The other units speak once now.
    void TickNodes();
    void SendLineStatus(std::uint8_t a, std::uint8_t b);
    // The adapter sends this frame to the PC (kind and payload as given, checksum made right).
    void InjectFrame(std::uint8_t kind, const std::vector<std::uint8_t>& payload);
    // A unit on the bus sends this message; the adapter passes it on to the PC.
    void InjectBusMessage(const TLanMsg& message);
    // The byte fault rates of the options, changed from now on (a burst of noise and its end).
    void SetByteFaults(double dropRate, double corruptRate);

    // Runs f with the world locked, so that a test may read or change the module safely.
    template <class F>
    auto Locked(F&& f) {
        std::lock_guard guard(Lock);
        return f(*this);
    }

    // A PC in another process (nalvik-sim's pseudo-terminal) in place of an opened device: the
    // adapter's bytes go to send (called with the world locked; it must not block), and
    // ReceiveFromPc takes the bytes that PC wrote, in pieces of any size.
    void ConnectExternalPc(std::function<void(const std::uint8_t*, int)> send);
    void ReceiveFromPc(const std::uint8_t* bytes, int count);

    TSimMainModule MainModule;
    TSimPeerNode Peer;
    TSimAdapter Adapter;

    // What crossed the line, after faults: bytes PC to adapter and adapter to PC.
    std::uint64_t BytesToAdapter = 0;
    std::uint64_t BytesToPc = 0;
    std::uint64_t BytesDropped = 0;
    std::uint64_t BytesCorrupted = 0;
    std::uint64_t Opens = 0;

    // Random numbers for fault hooks, seeded from the options.
    std::mt19937_64 Random;

private:
    friend class TSimPort;
    friend class TSimDeviceHandle;
    void FromPc(const std::uint8_t* bytes, int count);  // the PC wrote; takes the lock
    void ToPc(const std::uint8_t* bytes, int count, TimePoint t);
    void Deliver(const std::uint8_t* bytes, int count);  // to the open device or external PC
    void DeliverHeld();
    int ApplyByteFaults(const std::uint8_t* in, int count, std::uint8_t* out);
    void Detach(TSimPort* port);
    void TickerLoop();
    TReaction ModuleFault(const TLanMsg& request);

    TSimOptions Options;
    std::chrono::nanoseconds ByteTime;
    // Recursive: a node's reaction, which runs under it, may unplug the adapter or inject
    // traffic, as a fault scenario needs.
    std::recursive_mutex Lock;
    TSimBus Bus;
    std::shared_ptr<TSimPort> Port;  // the open device, if any
    std::function<void(const std::uint8_t*, int)> ExternalPc;
    bool Plugged = true;
    // Without a line delay, what the adapter sends while it takes one write from the PC (its
    // acknowledgement and the module's immediate answer) is produced at one moment and reaches
    // the PC as one arrival, at the end of the write.
    bool HoldingReplies = false;
    std::vector<std::uint8_t> Held;
    TimePoint TxBusyUntil{};
    TimePoint RxBusyUntil{};
    unsigned Ticks = 0;
    std::optional<TSimUsbLink> Usb;  // before the scheduler, whose actions use it
    TSimScheduler Scheduler;

    std::mutex TickerLock;
    std::condition_variable TickerWake;
    bool TickerStop = false;
    std::thread Ticker;
};

}  // namespace nalvik::sim
