#include "link/AdapterThreads.h"

#include "link/StatusTexts.h"

#include <utility>

namespace nalvik {

namespace {
constexpr auto NotifyPollInterval = std::chrono::milliseconds(2000);
constexpr DWORD ReadChunk = 255;
}  // namespace

TAdaThread::TAdaThread(const TLinkPort& port) : Port(port), Thread([this] { Execute(); }) {}

TAdaThread::~TAdaThread() {
    Stop();
    Thread.WaitFor();
}

void TAdaThread::Execute() {
    bool lost = false;  // reported once: a device that is gone stays gone until opened anew
    for (;;) {
        if (WaitForFirst(StopEvent, NotifyEvent, NotifyPollInterval) == WaitResult::First) break;
        // Woken by the driver, or the interval passed: look at the driver's queue either way.
        // The event is cleared before the status call, not after it: bytes that arrive in
        // between set it again, where clearing afterwards would leave them unread until the
        // next arrival or the next interval.
        NotifyEvent.Reset();
        DWORD txBytes = 0, eventStatus = 0;
        const FT_STATUS status = FT_GetStatus(Port.Handle, &WaitingBytes, &txBytes, &eventStatus);
        if (status == FT_OK && eventStatus == FT_EVENT_RXCHAR && WaitingBytes > 0)
            Port.DataEvent.Set();
        // A pulled cable: without this, a connection that only listens would never learn of it.
        if (status == FT_IO_ERROR && !std::exchange(lost, true))
            Port.OnFault(Status::AdapterNotFound);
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

void TRcvThread::ReadFrames() {
    std::uint8_t buffer[256];
    for (;;) {
        DWORD rxBytes = 0, txBytes = 0, eventStatus = 0;
        if (FT_GetStatus(Port.Handle, &rxBytes, &txBytes, &eventStatus) != FT_OK || rxBytes == 0)
            return;
        DWORD got = 0;
        if (FT_Read(Port.Handle, buffer, std::min(rxBytes, ReadChunk), &got) != FT_OK) return;
        for (DWORD i = 0; i < got; ++i) Decoder.DecodeByte(buffer[i]);
    }
}

}  // namespace nalvik
