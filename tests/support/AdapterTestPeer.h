// What tests reach of an adapter connection beyond its public surface: writing a frame by hand,
// the received queue and the hidden window's procedure, the handler and log sink of dispatched
// messages, the suspension, the hand-over's state and a hook inside Transact.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "link/Adapter.h"
#include "messages/BusMessage.h"
#include "messages/MsgList.h"
#include "platform/NotifyWindow.h"

namespace nalvik::test {

class TAdapterTestPeer {
public:
    static constexpr std::int32_t ReceivedQueueSlots = TAdapter::ReceivedQueueSlots;

    explicit TAdapterTestPeer(TAdapter& adapter) : Adapter(adapter) {}

    void SendFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
        Adapter.SendFrame(kind, length, payload);
    }
    bool IsDeviceOpen() const { return Adapter.DeviceOpen; }
    bool IsSuspended() const { return Adapter.Suspended; }
    void SetSuspended(bool value) { Adapter.Suspended = value; }
    void SetRaiseOnNoReply(bool value) { Adapter.RaiseOnNoReply = value; }

    // Runs in Transact after each answer wait, before the outcome is looked at.
    void SetAfterReplyWait(std::function<void()> hook) { Adapter.AfterReplyWait = std::move(hook); }
    // Whether the send under way has been handed its answer.
    bool AnswerHandedOver() const {
        std::lock_guard guard(Adapter.ReplyLock);
        return Adapter.ReplyReceived;
    }
    // The request under way, or the answer that replaced it.
    const TLanMsg& PendingRequest() const { return *Adapter.Pending; }

    TMsgList& ReceivedQueue() { return *Adapter.Received; }
    TNotifyWindow& NotifyWindow() { return *Adapter.NotifyWnd; }
    std::intptr_t NotifyWndProc(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
        return Adapter.NotifyWndProc(msg, wParam, lParam);
    }
    void SetOnMessage(TAdapter::MessageHandler handler) { Adapter.OnMessage = std::move(handler); }
    void SetOnLogMessage(TAdapter::LogSink sink) { Adapter.OnLogMessage = std::move(sink); }
    // The folded value of the last command-7 broadcast with one or two data bytes; 0 at first.
    std::uint8_t LastStatusByte() const { return Adapter.LastStatus; }

private:
    TAdapter& Adapter;
};

}  // namespace nalvik::test
