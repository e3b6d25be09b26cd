// TAdapter: the one connection to the vehicle system's bus through the USB adapter. It opens
// the adapter by its description, runs a notification thread and a receive thread while the
// device is open, writes one frame at a time and waits for the adapter's acknowledgement, offers
// request/answer transactions, and dispatches unsolicited messages on the user-interface thread.
// Link faults are not raised: they are reported as status codes with texts to the event log.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "link/AdapterDescription.h"
#include "link/ModuleLink.h"
#include "link/driver/DeviceOpener.h"
#include "link/driver/DriverCalls.h"
#include "messages/BusMessage.h"
#include "messages/MsgList.h"
#include "platform/Event.h"
#include "platform/NotifyWindow.h"

namespace nalvik {

class TLogger;
class TAdaThread;
class TRcvThread;
class TSmallStack;

// Raised by Transact when RaiseOnNoReply is set and no answer came.
class EAdapter : public std::runtime_error {
public:
    EAdapter(const std::string& message, std::uint8_t code)
        : std::runtime_error(message), Code(code) {}
    std::uint8_t Code;
};

// Notifications of the hidden window.
constexpr std::uint32_t WM_USER = 0x400;
constexpr std::uint32_t WM_LANMSG = WM_USER + 100;     // one message waits in ReceivedQueue
constexpr std::uint32_t WM_RECONNECT = WM_USER + 102;  // clear Suspended and connect again

class TAdapter : public TModuleLink {
public:
    using MessageHandler = std::function<void(TAdapter& sender, TLanMsg& message, bool& handled)>;
    using LogSink = std::function<void(const TLanMsg& message)>;

    static constexpr std::uint32_t AckTimeoutMs = 500;
    // A request is sent once more when its first send goes unanswered.
    static constexpr int SendsPerRequest = 2;
    static constexpr std::int32_t EventLogCapacity = 10240;
    static constexpr std::int32_t ReceivedQueueSlots = 64;

    // The opener decides which device Connect opens, by the description set.
    explicit TAdapter(TDeviceOpener opener = SystemDeviceOpener());
    ~TAdapter() override;
    TAdapter(const TAdapter&) = delete;
    TAdapter& operator=(const TAdapter&) = delete;

    // Opening and closing.
    void SetDeviceDescription(const std::string& text);
    bool Connect() override;
    bool Disconnect();
    bool IsOffline() const override { return Suspended || !Connected; }

    // One frame out, then up to 500 ms for the adapter's acknowledgement.
    virtual void SendFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload);
    void ReportStatus(std::uint8_t code, const std::string& text);

    // Transactions.
    TExchange Transact(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                       const std::uint8_t* data, std::uint8_t* answer,
                       std::uint32_t replyTimeoutMs) override;
    void SendMessage(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                     const std::uint8_t* data, bool replyWanted, bool isReply) override;
    void SendReply(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, bool replyWanted,
                   bool isReply);
    bool PackOrReport(bool isReply, bool replyWanted, std::uint8_t src, std::uint8_t dst,
                      std::uint8_t cmd, std::uint8_t dataLen, const std::uint8_t* data,
                      std::uint8_t* buffer);
    virtual bool IsReplyTo(const TLanMsg& message);
    // Test seam: whether the send under way has been handed its answer.
    bool AnswerHandedOver() const {
        std::lock_guard guard(ReplyLock);
        return ReplyReceived;
    }
    std::uint32_t UnclaimedAnswers(std::uint8_t src, std::uint8_t cmd) const override {
        return Unclaimed[src & 0x1F][cmd & 0x7F].load(std::memory_order_acquire);
    }

    // Dispatch of unsolicited messages, on the user-interface thread.
    bool PopReceived(TLanMsg*& message);
    std::intptr_t NotifyWndProc(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    TNotifyWindow& NotifyWindow() { return *NotifyWnd; }

    void SetSuspended(bool value) { Suspended = value; }
    void SetRaiseOnNoReply(bool value) { RaiseOnNoReply = value; }
    void SetOnMessage(MessageHandler handler) { OnMessage = std::move(handler); }
    void SetOnLogMessage(LogSink sink) { OnLogMessage = std::move(sink); }
    // Test seam: runs in Transact after each answer wait, before the outcome is looked at.
    void SetAfterReplyWait(std::function<void()> hook) { AfterReplyWait = std::move(hook); }

    // Read access for front ends and tests.
    bool IsConnected() const { return Connected; }
    bool IsSuspended() const { return Suspended; }
    bool IsDeviceOpen() const { return DeviceOpen; }
    TLogger* EventLog() { return Log.get(); }
    TMsgList& ReceivedQueue() { return *Received; }
    const TLanMsg& PendingRequest() const { return *Pending; }
    const std::string& DeviceDescription() const { return Description; }
    // The folded value of the last command-7 broadcast with one or two data bytes; 0 at first.
    std::uint8_t LastStatusByte() const { return LastStatus; }
    // Why the last opening of the device failed, for a person; empty after a success.
    const std::string& LastOpenFailure() const { return OpenFailure; }

protected:
    bool OpenDevice();
    void CloseDevice();
    // Where NotifyWndProc sends a notification it does not handle.
    virtual std::intptr_t DefaultProcedure(std::uint32_t msg, std::uintptr_t wParam,
                                           std::intptr_t lParam) {
        return TNotifyWindow::DefaultProcedure(msg, wParam, lParam);
    }

private:
    // Receive thread: act on one accepted frame.
    void DispatchFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload);
    void HandOverOrQueue(const TLanMsg& message);
    // User-interface thread: one attempt of Transact made ready for the answer.
    void ArmAttempt(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                    const std::uint8_t* data);
    void DispatchReceived();
    bool IsDropped(const TLanMsg& message) const;

    std::unique_ptr<TMsgList> Received;
    bool Connected = false;
    LogSink OnLogMessage;
    std::unique_ptr<TLogger> Log;
    bool RaiseOnNoReply = false;
    MessageHandler OnMessage;
    bool Sending = false;
    std::unique_ptr<TNotifyWindow> NotifyWnd;
    bool Suspended = false;
    TEvent AckEvent;
    TEvent ReplyEvent;
    std::unique_ptr<TSmallStack> TxStack;
    FT_HANDLE DeviceHandle = nullptr;
    const TDeviceOpener Opener;
    std::string Description;
    std::string OpenFailure;
    std::unique_ptr<TAdaThread> NotifyThread;
    bool DeviceOpen = false;
    std::unique_ptr<TRcvThread> ReceiveThread;
    TEvent DataEvent;

    // The hand-over of an answer: arming on the user-interface thread and taking the answer on
    // the receive thread each hold this lock for exactly those steps.
    mutable std::mutex ReplyLock;
    bool ReplyReceived = false;
    // Armed while a send of Transact may take an answer; Transact disarms when it gives up, so
    // that a late answer is queued as unclaimed and cannot overwrite the request.
    bool Armed = false;
    std::unique_ptr<TLanMsg> Pending;
    std::array<std::array<std::atomic<std::uint32_t>, 128>, 32> Unclaimed{};  // [sender][command]
    std::function<void()> AfterReplyWait;
    // Kept by the dispatcher on the user-interface thread, to tell a repeated status broadcast.
    std::uint8_t LastStatus = 0;
};

}  // namespace nalvik
