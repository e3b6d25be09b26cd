// The adapter's serial line as the link uses it: a channel of bytes that each backend opens its
// own way (the adapter's chip through its driver library or libftdi, a kernel serial device, a
// COM port, the simulator). Destroying a channel closes it. Its calls may come from the link's
// threads at once (writes from the user-interface thread, waits and reads from the worker
// threads), so a backend guards its own state.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Event.h"

namespace nalvik {

// What a call of a channel came to.
enum class TChannelStatus {
    Ok,
    Gone,     // the device is no longer there (unplugged): every later call says so too
    Failed,   // the call failed otherwise; the device may still serve
    Refused,  // a line that the device cannot make; nothing was changed
};

enum class TStopBits : std::uint8_t { One, Two };
enum class TParity : std::uint8_t { None, Odd, Even };

// The speed and frame of the line.
struct TSerialLine {
    std::uint32_t Baud;
    std::uint8_t DataBits;  // 7 or 8
    TStopBits StopBits;
    TParity Parity;
};

// How a wait for bytes ended.
enum class TArrival {
    Bytes,    // bytes arrived since the last wait (they may have been read already)
    Quiet,    // none arrived within the bound
    Stopped,  // the stop event was set
    Gone,     // the device is no longer there
};

// A write gives up when the line has not taken its bytes within this bound.
inline constexpr std::chrono::milliseconds WriteBound{20};

class ISerialChannel {
public:
    virtual ~ISerialChannel() = default;

    virtual TChannelStatus SetLine(const TSerialLine& line) = 0;
    // Sends the bytes; written: how many went out before the write bound ended the write.
    virtual TChannelStatus Write(std::span<const std::uint8_t> bytes, std::size_t& written) = 0;
    // Takes up to buffer.size() bytes that wait, in order of arrival, without waiting for more.
    virtual TChannelStatus Read(std::span<std::uint8_t> buffer, std::size_t& got) = 0;
    // Waits up to bound for bytes to arrive, or until stop is set. One thread waits at a time.
    virtual TArrival WaitForBytes(TEvent& stop, std::chrono::milliseconds bound) = 0;
};

// What a backend's own watcher tells the channel's wait: bytes have arrived, or the device is
// gone for good. Shared by the backends. A device gone does not end a wait: the wait that ends
// next says so, as a driver's status call would.
class TChannelSignal {
public:
    void BytesArrived() { Arrival.Set(); }
    void DeviceGone() { Lost = true; }
    bool Gone() const { return Lost; }

    // The wait of WaitForBytes. stillThere: the backend's own look at its device, made when the
    // wait ends without a stop; false marks the device gone.
    template <class StillThere>
    TArrival Wait(TEvent& stop, std::chrono::milliseconds bound, StillThere stillThere) {
        const WaitResult woken = WaitForFirst(stop, Arrival, bound);
        if (woken == WaitResult::First) return TArrival::Stopped;
        // Cleared before the caller reads: bytes that arrive from here on set it again.
        Arrival.Reset();
        if (!Lost && !stillThere()) Lost = true;
        if (Lost) return TArrival::Gone;
        return woken == WaitResult::Second ? TArrival::Bytes : TArrival::Quiet;
    }
    TArrival Wait(TEvent& stop, std::chrono::milliseconds bound) {
        return Wait(stop, bound, [] { return true; });
    }

private:
    TEvent Arrival;
    std::atomic<bool> Lost{false};
};

}  // namespace nalvik
