// The USB side of the simulated adapter, timed as a full-speed USB serial chip times it. The PC's
// write leaves in the next USB frame. Bytes from the line wait in the chip until the event
// character (the frame end 0x0D) arrives, the latency timer runs out with bytes waiting, or the
// buffer fills; the PC gets them at the host's next poll, one a frame. Bytes are handled a line
// chunk at a time: a chunk counts as in the chip when its last byte is.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/SimScheduler.h"

namespace nalvik::sim {

struct TUsbTiming {
    std::chrono::microseconds FrameTime{1000};     // full speed: a frame a millisecond
    std::chrono::microseconds LatencyTimer{5000};  // as the connection sets it
    int Buffer = 62;                               // a 64-byte packet less its two status bytes
};

class TSimUsbLink {
public:
    using Later = std::function<void(TimePoint, std::function<void(TimePoint)>)>;
    using Deliver = std::function<void(const std::uint8_t*, int)>;

    // Frame boundaries fall at epoch plus whole frames. later runs an action at a moment (under
    // the world's lock); deliver hands bytes to the PC.
    TSimUsbLink(TUsbTiming timing, TimePoint epoch, Later later, Deliver deliver);

    // The moment a write the PC makes at t leaves for the chip.
    TimePoint WriteLeaves(TimePoint t) const { return NextFrame(t); }
    // Bytes from the line are in the chip at t.
    void FromLine(const std::uint8_t* bytes, int count, TimePoint t);

private:
    TimePoint NextFrame(TimePoint t) const;
    void Release(TimePoint flushed);

    TUsbTiming Timing;
    TimePoint Epoch;
    Later RunLater;
    Deliver ToPc;
    std::vector<std::uint8_t> Held;
    TimePoint HeldSince{};
    TimePoint LastArrival{};
    std::uint64_t Batch = 0;  // counts hand-overs; a latency timer for an earlier batch is void
};

}  // namespace nalvik::sim
