/*
 * Gathers bytes from the line into batches and passes each to the PC at a frame boundary. FromLine
 * collects them in Held. An end mark, a full buffer or an expired timer leads to Release, which
 * schedules the delivery.
 */
#include "sim/SimUsbLink.h"

#include <algorithm>

#include "link/FrameCodec.h"

namespace nalvik::sim {

TSimUsbLink::TSimUsbLink(TUsbTiming timing, TimePoint epoch, Later later, Deliver deliver)
    : Timing(timing), Epoch(epoch), RunLater(std::move(later)), ToPc(std::move(deliver)) {}

TimePoint TSimUsbLink::NextFrame(TimePoint t) const {
    if (t <= Epoch) return Epoch;
    // Rounds up: with 1000 µs frames, 2300 µs after the epoch gives 3 frames, while exactly 2000
    // stays at 2.
    const auto frames = (t - Epoch + Timing.FrameTime - Clock::duration(1)) / Timing.FrameTime;
    return Epoch + frames * Timing.FrameTime;
}

void TSimUsbLink::Release(TimePoint flushed) {
    ++Batch;
    RunLater(NextFrame(flushed), [this, bytes = std::move(Held)](TimePoint) {
        ToPc(bytes.data(), static_cast<int>(bytes.size()));
    });
    // The vector was moved from, so clearing it makes sure it is empty.
    Held.clear();
}

void TSimUsbLink::FromLine(const std::uint8_t* bytes, int count, TimePoint t) {
    t = std::max(t, LastArrival);  // the line hands bytes over in order
    LastArrival = t;
    const TimePoint timerEnds = HeldSince + Timing.LatencyTimer;
    // What waited in the chip went out when its timer ran out, before these bytes came.
    if (!Held.empty() && t >= timerEnds) Release(timerEnds);
    if (Held.empty()) HeldSince = t;
    Held.insert(Held.end(), bytes, bytes + count);
    if (std::find(bytes, bytes + count, EndMark) != bytes + count ||
        static_cast<int>(Held.size()) >= Timing.Buffer) {
        Release(t);
        return;
    }
    // Each chunk sets a timer; the first release changes Batch and the others do nothing.
    const std::uint64_t batch = Batch;
    const TimePoint ends = HeldSince + Timing.LatencyTimer;
    RunLater(ends, [this, batch, ends](TimePoint) {
        if (Batch == batch && !Held.empty()) Release(ends);
    });
}

}  // namespace nalvik::sim
