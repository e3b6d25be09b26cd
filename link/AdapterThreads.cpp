#include "link/AdapterThreads.h"

#include "link/StatusTexts.h"

#include <array>

namespace nalvik {

namespace {
// The wait for bytes also looks at the device this often, to learn of a pulled cable on a
// connection that only listens.
constexpr auto NotifyPollInterval = std::chrono::milliseconds(2000);
constexpr std::size_t ReadChunk = 255;
}  // namespace

TAdaThread::TAdaThread(const TLinkPort& port) : Port(port), Thread([this] { Execute(); }) {}

TAdaThread::~TAdaThread() {
    Stop();
    Thread.WaitFor();
}

void TAdaThread::Execute() {
    for (;;) {
        switch (Port.Channel.WaitForBytes(StopEvent, NotifyPollInterval)) {
            case TArrival::Stopped:
                return;
            case TArrival::Bytes:
                Port.DataEvent.Set();
                break;
            case TArrival::Quiet:
                break;
            case TArrival::Gone:
                // Reported once: a device that is gone stays gone until opened anew.
                Port.OnFault(Status::AdapterNotFound);
                StopEvent.Wait();
                return;
        }
    }
}

TRcvThread::TRcvThread(const TLinkPort& port, FrameSink onFrame)
    : Port(port), Decoder(std::move(onFrame), Port.OnFault), Thread([this] { Execute(); }) {}

TRcvThread::~TRcvThread() {
    Stop();
    Thread.WaitFor();
}

void TRcvThread::Execute() {
    for (;;) {
        if (WaitForFirst(StopEvent, Port.DataEvent) == WaitResult::First) break;
        Port.DataEvent.Reset();
        try {
            ReadFrames();
        } catch (...) {
            // The undecoded rest of this read is lost; the decoder keeps its state.
        }
    }
}

// Drains what waits before the thread waits again.
void TRcvThread::ReadFrames() {
    std::array<std::uint8_t, ReadChunk> buffer;
    for (;;) {
        std::size_t got = 0;
        if (Port.Channel.Read(buffer, got) != TChannelStatus::Ok || got == 0) return;
        for (std::size_t i = 0; i < got; ++i) Decoder.DecodeByte(buffer[i]);
    }
}

}  // namespace nalvik
