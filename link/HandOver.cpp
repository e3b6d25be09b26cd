// What the receive thread does with each accepted frame: an acknowledgement releases the frame's
// sender, the answer a transaction waits for is handed over to it, and every other bus message
// is queued for the dispatcher on the user-interface thread.
#include "link/Adapter.h"
#include "link/AdapterNotifications.h"
#include "link/FrameCodec.h"
#include "link/StatusTexts.h"
#include "messages/BusMessage.h"
#include "messages/MsgList.h"
#include "platform/NotifyWindow.h"

namespace nalvik {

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
            ReplyReceived = true;
            ReplyEvent.Set();
            return;
        }
    }
    if (message.IsReply)
        Unclaimed[message.Src & 0x1F][message.Cmd & 0x7F].fetch_add(1, std::memory_order_acq_rel);
    if (Received->IsFull()) return;  // dropped: the receive thread never waits for the dispatcher
    Received->Items(Received->WriteIndex()).AssignFrom(message);
    Received->AdvanceWrite();
    NotifyWnd->Post(WM_LANMSG, 1, 0);
}

}  // namespace nalvik
