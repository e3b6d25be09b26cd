// TAdapter: the one connection to the vehicle system's bus through the USB adapter. It opens
// the adapter by its description, runs a notification thread and a receive thread while the
// device is open, writes one frame at a time and waits for the adapter's acknowledgement, offers
// request/answer transactions, and dispatches unsolicited messages on the user-interface thread.
// Link faults are not raised: they are reported as status codes with texts to the event log.
// What a front end sees is opening and closing, the update procedures' port, why an opening
// failed, and the event log; the protocol's workings are private to the link.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "link/ModuleLink.h"
#include "link/driver/DeviceOpener.h"
#include "platform/Event.h"

namespace nalvik {

class TLanMsg;
class TLogger;
class TMsgList;
class TNotifyWindow;
class TAdaThread;
class TRcvThread;
class TSmallStack;

namespace test {
class TAdapterTestPeer;
}  // namespace test

class TAdapter : public TModuleLink {
public:
    // The opener decides which device Connect opens, by the description set.
    explicit TAdapter(TDeviceOpener opener = SystemDeviceOpener());
    ~TAdapter() override;
    TAdapter(const TAdapter&) = delete;
    TAdapter& operator=(const TAdapter&) = delete;

    // Sets the description by which the device is found, and opens the connection anew.
    void SetDeviceDescription(const std::string& text);
    // How the person knows the device (the port or serial number asked for, or the adapter's
    // description), for the texts that must name it.
    void SetDeviceName(const std::string& name) { DeviceName = name; }
    bool Connect() override;
    bool Disconnect();
    bool IsOffline() const override { return Suspended || !Connected; }
    bool IsConnected() const { return Connected; }
    // Why the last opening of the device failed, for a person; empty after a success.
    const std::string& LastOpenFailure() const { return OpenFailure; }
    // Status reports and the bus messages worth keeping; its observers are the front ends'.
    TLogger* EventLog() { return Log.get(); }

    // The update procedures' port.
    TExchange Transact(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                       const std::uint8_t* data, std::uint8_t* answer,
                       std::uint32_t replyTimeoutMs) override;
    void SendMessage(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                     const std::uint8_t* data, bool replyWanted, bool isReply) override;
    std::string UnacknowledgedDevice() const override {
        return LastFrameAcknowledged ? std::string() : DeviceName;
    }
    std::uint32_t UnclaimedAnswers(std::uint8_t src, std::uint8_t cmd) const override {
        return Unclaimed[src & 0x1F][cmd & 0x7F].load(std::memory_order_acquire);
    }

private:
    friend class test::TAdapterTestPeer;

    using MessageHandler = std::function<void(TAdapter& sender, TLanMsg& message, bool& handled)>;
    using LogSink = std::function<void(const TLanMsg& message)>;

    static constexpr std::uint32_t AckTimeoutMs = 500;
    // A request is sent once more when its first send goes unanswered.
    static constexpr int SendsPerRequest = 2;
    static constexpr std::int32_t EventLogCapacity = 10240;
    static constexpr std::int32_t ReceivedQueueSlots = 64;

    bool OpenDevice();
    void CloseDevice();
    // One frame out, then up to 500 ms for the adapter's acknowledgement.
    void SendFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload);
    void ReportStatus(std::uint8_t code, const std::string& text);

    // Transactions.
    void SendReply(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, bool replyWanted,
                   bool isReply);
    bool PackOrReport(bool isReply, bool replyWanted, std::uint8_t src, std::uint8_t dst,
                      std::uint8_t cmd, std::uint8_t dataLen, const std::uint8_t* data,
                      std::uint8_t* buffer);
    bool IsReplyTo(const TLanMsg& message) const;
    // User-interface thread: one attempt of Transact made ready for the answer.
    void ArmAttempt(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                    const std::uint8_t* data);

    // Receive thread: act on one accepted frame.
    void DispatchFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload);
    void HandOverOrQueue(const TLanMsg& message);

    // Dispatch of unsolicited messages, on the user-interface thread.
    std::intptr_t NotifyWndProc(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    // Where NotifyWndProc sends a notification it does not handle.
    virtual std::intptr_t DefaultProcedure(std::uint32_t msg, std::uintptr_t wParam,
                                           std::intptr_t lParam);
    bool PopReceived(TLanMsg*& message);
    void DispatchReceived();
    bool IsDropped(const TLanMsg& message) const;

    std::unique_ptr<TMsgList> Received;
    bool Connected = false;
    LogSink OnLogMessage;
    std::unique_ptr<TLogger> Log;
    // Transact throws EAdapter instead of reporting a request nobody answered.
    bool RaiseOnNoReply = false;
    MessageHandler OnMessage;
    bool Sending = false;
    std::unique_ptr<TNotifyWindow> NotifyWnd;
    // Held offline: Connect refuses and nothing is sent, until a reconnect notification.
    bool Suspended = false;
    TEvent AckEvent;
    TEvent ReplyEvent;
    std::unique_ptr<TSmallStack> TxStack;
    IFtDevice* DeviceHandle = nullptr;
    const TDeviceOpener Opener;
    std::string Description;
    std::string OpenFailure;
    std::string DeviceName;  // how the person knows the device
    bool LastFrameAcknowledged = true;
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
    // Runs in Transact after each answer wait, before the outcome is looked at.
    std::function<void()> AfterReplyWait;
    // Kept by the dispatcher on the user-interface thread, to tell a repeated status broadcast.
    std::uint8_t LastStatus = 0;
};

}  // namespace nalvik
