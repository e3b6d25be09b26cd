// The adapter connection's two worker threads and what the receive thread does with each frame.
#include "link/StatusTexts.h"
#include "link/uAdapter.h"

#include <utility>

namespace nalvik {

namespace {
constexpr auto NotifyPollInterval = std::chrono::milliseconds(2000);
constexpr DWORD ReadChunk = 255;
}  // namespace

TAdaThread::TAdaThread(TAdapter& owner) : Owner(owner), Thread([this] { Execute(); }) {}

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
        const FT_STATUS status =
            FT_GetStatus(Owner.DeviceHandle, &WaitingBytes, &txBytes, &eventStatus);
        if (status == FT_OK && eventStatus == FT_EVENT_RXCHAR && WaitingBytes > 0)
            Owner.DataEvent.Set();
        // A pulled cable: without this, a connection that only listens would never learn of it.
        if (status == FT_IO_ERROR && !std::exchange(lost, true))
            Owner.ReportStatus(Status::AdapterNotFound, FormatStatus(Status::AdapterNotFound));
    }
}

TRcvThread::TRcvThread(TAdapter& owner)
    : Owner(owner),
      Decoder(
          [this](std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
              Owner.DispatchFrame(kind, length, payload);
          },
          [this](std::uint8_t code) { Owner.ReportStatus(code, FormatStatus(code)); }),
      Thread([this] { Execute(); }) {}

TRcvThread::~TRcvThread() {
    Stop();
    Thread.WaitFor();
}

void TRcvThread::Execute() {
    for (;;) {
        if (WaitForFirst(StopEvent, Owner.DataEvent) == WaitResult::First) break;
        Owner.DataEvent.Reset();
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
        if (FT_GetStatus(Owner.DeviceHandle, &rxBytes, &txBytes, &eventStatus) != FT_OK ||
            rxBytes == 0)
            return;
        DWORD got = 0;
        if (FT_Read(Owner.DeviceHandle, buffer, std::min(rxBytes, ReadChunk), &got) != FT_OK)
            return;
        for (DWORD i = 0; i < got; ++i) Decoder.DecodeByte(buffer[i]);
    }
}

void TAdapter::DispatchFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
    if (FrameKind::IsAcknowledgement(kind)) {
        AckEvent.Set();
        return;
    }
    if (kind != FrameKind::BusMessage) return;  // line status and unknown kinds: nothing to do
    TLanMsg message;
    if (!message.Unpack(payload, length)) {
        ReportStatus(Status::BadFormat, FormatStatus(Status::BadFormat));
        return;
    }
    HandOverOrQueue(message);
}

void TAdapter::HandOverOrQueue(const TLanMsg& message) {
    {
        std::lock_guard guard(ReplyLock);
        if (Armed && IsReplyTo(message)) {
            Pending->AssignFrom(message);
            Armed = false;
            AwaitingReplyFlag.store(false, std::memory_order_release);
            ReplyReceived = true;
            ReplyEvent.Set();
            return;
        }
    }
    if (message.IsReply) Unclaimed[message.Cmd & 0x7F].fetch_add(1, std::memory_order_acq_rel);
    if (Received->IsFull()) return;  // dropped: the receive thread never waits for the dispatcher
    Received->Items(Received->WriteIndex()).AssignFrom(message);
    Received->AdvanceWrite();
    NotifyWnd->Post(WM_LANMSG, 1, 0);
}

}  // namespace nalvik
