#include "link/Adapter.h"

#include "link/AdapterThreads.h"
#include "link/FrameCodec.h"
#include "link/StatusTexts.h"
#include "log/Logger.h"
#include "messages/BusMessage.h"
#include "messages/MsgList.h"
#include "platform/NotifyWindow.h"
#include "platform/Sleep.h"

namespace nalvik {

TAdapter::TAdapter(TDeviceOpener opener) : Opener(std::move(opener)) {
    Received = std::make_unique<TMsgList>(ReceivedQueueSlots);
    Log = std::make_unique<TLogger>(EventLogCapacity);
    OnLogMessage = [log = Log.get()](const TLanMsg& message) { log->AddMessage(message); };
    NotifyWnd = std::make_unique<TNotifyWindow>(
        [this](std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
            return NotifyWndProc(msg, wParam, lParam);
        });
    Pending = std::make_unique<TLanMsg>();
    TxStack = std::make_unique<TSmallStack>(255);
}

TAdapter::~TAdapter() {
    OnMessage = nullptr;
    OnLogMessage = nullptr;
    CloseDevice();
    NotifyWnd.reset();  // notifications still waiting are discarded
    Log.reset();
}

void TAdapter::SetDeviceDescription(const std::string& text) {
    Disconnect();
    Description = text;
    Connect();
}

bool TAdapter::Connect() {
    if (Suspended) return false;
    if (Connected) Disconnect();
    Connected = OpenDevice();
    if (Connected) ReportStatus(Status::AdapterFound, FormatStatus(Status::AdapterFound));
    return Connected;
}

bool TAdapter::Disconnect() {
    if (Connected) {
        CloseDevice();
        Connected = false;
    }
    return true;
}

bool TAdapter::OpenDevice() {
    if (DeviceOpen) CloseDevice();
    // By description, keeping the reason of a failure for the front ends.
    TOpenResult opened = Opener(Description);
    DeviceOpen = opened.Status == FT_OK && opened.Device;  // an opener may say FT_OK with none
    OpenFailure = std::move(opened.Reason);
    LastFrameAcknowledged = true;
    if (!DeviceOpen) return false;
    DeviceHandle = opened.Device.release();

    const TLinkPort port{DeviceHandle, DataEvent,
                         [this](std::uint8_t code) { ReportStatus(code, FormatStatus(code)); }};
    NotifyThread = std::make_unique<TAdaThread>(port);
    ReceiveThread = std::make_unique<TRcvThread>(
        port, [this](std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
            DispatchFrame(kind, length, payload);
        });

    // Results are not examined: a setting the backend cannot make changes nothing it relies on.
    FT_SetLatencyTimer(DeviceHandle, 5);
    FT_SetUSBParameters(DeviceHandle, 640, 64);
    FT_SetBaudRate(DeviceHandle, 115200);
    FT_SetChars(DeviceHandle, EndMark, 1, 0, 0);  // the end mark hands a frame over at once
    FT_SetDataCharacteristics(DeviceHandle, FT_BITS_8, FT_STOP_BITS_2, FT_PARITY_NONE);
    FT_SetTimeouts(DeviceHandle, 1, 20);
    FT_SetEventNotification(DeviceHandle, FT_EVENT_RXCHAR, &NotifyThread->NotifyEvent);
    FT_Purge(DeviceHandle, FT_PURGE_RX);
    return true;
}

void TAdapter::CloseDevice() {
    if (!DeviceOpen) return;
    FT_SetEventNotification(DeviceHandle, 0, &NotifyThread->NotifyEvent);
    NotifyThread.reset();   // stops it and waits until it has ended
    ReceiveThread.reset();  // likewise, after the read at hand
    FT_Close(DeviceHandle);
    DeviceHandle = nullptr;
    DeviceOpen = false;
}

void TAdapter::SendFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
    // The reports below reach the event log's observers on this thread, before this call has
    // closed a device that is gone; an observer that sent a frame from there would write to that
    // device, fail and report again, without end. Such a frame is dropped instead.
    if (Sending) return;
    if (!Connected && !Connect()) return;
    Sending = true;
    struct ClearSending {
        bool& Flag;
        ~ClearSending() { Flag = false; }
    } clearSending{Sending};

    std::uint8_t buffer[FrameBufferSize];
    const int n = EncodeFrame(kind, length, payload, *TxStack, buffer);
    AckEvent.Reset();  // an acknowledgement that came late for the last frame must not count
    DWORD written = 0;
    const FT_STATUS status = FT_Write(DeviceHandle, buffer, static_cast<DWORD>(n), &written);
    SleepMs(0);
    if (status == FT_IO_ERROR) {
        ReportStatus(Status::AdapterNotFound, FormatStatus(Status::AdapterNotFound));
        Disconnect();
        return;
    }
    if (status != FT_OK || written != static_cast<DWORD>(n)) {
        ReportStatus(Status::SendFailed, FormatStatus(Status::SendFailed));
        return;
    }
    LastFrameAcknowledged = AckEvent.Wait(std::chrono::milliseconds(AckTimeoutMs));
    if (LastFrameAcknowledged) return;
    // A message's missing acknowledgement is no status of its own: the request's silence is
    // reported, and the update procedures tell the person that the port may be another device's.
    if (kind != FrameKind::Message)
        ReportStatus(Status::AdapterNotFound, FormatStatus(Status::AdapterNotFound));
}

void TAdapter::ReportStatus(std::uint8_t code, const std::string& text) {
    if (Log) Log->AddText(text, code);
}

}  // namespace nalvik
