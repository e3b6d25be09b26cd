// Request/answer transactions and plain messages on the bus.
#include <algorithm>
#include <cstring>

#include "link/Adapter.h"
#include "link/AdapterError.h"
#include "link/FrameCodec.h"
#include "link/StatusTexts.h"
#include "messages/BusMessage.h"
#include "messages/NodeNames.h"

namespace nalvik {

bool TAdapter::PackOrReport(bool isReply, bool replyWanted, std::uint8_t src, std::uint8_t dst,
                            std::uint8_t cmd, std::uint8_t dataLen, const std::uint8_t* data,
                            std::uint8_t* buffer) {
    if (PackMessage(isReply, replyWanted, src, dst, cmd, dataLen, data, buffer)) return true;
    ReportStatus(Status::BadFormat, FormatStatus(Status::BadFormat));
    return false;
}

bool TAdapter::IsReplyTo(const TLanMsg& message) const {
    return MatchesRequest(message, *Pending);
}

void TAdapter::ArmAttempt(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                          std::uint8_t dataLen, const std::uint8_t* data) {
    std::lock_guard guard(ReplyLock);
    Pending->Cmd = cmd;
    Pending->Src = src;
    Pending->Dst = dst;
    ReplyEvent.Reset();
    ReplyReceived = false;
    Pending->DataLen = dataLen;
    Pending->ReplyWanted = 1;
    std::copy_n(data, dataLen, Pending->Data.begin());
    Armed = true;
}

TExchange TAdapter::Transact(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                             std::uint8_t dataLen, const std::uint8_t* data, std::uint8_t* answer,
                             std::uint32_t replyTimeoutMs) {
    TExchange exchange;  // offline: nothing sent, nothing answered, the answer untouched
    if (IsOffline()) return exchange;
    std::memset(answer, 0, MaxDataLen);
    std::uint8_t buffer[MaxPackedLen];
    if (!PackOrReport(false, true, src, dst, cmd, dataLen, data, buffer)) return exchange;
    const auto frameLength = static_cast<std::uint8_t>(PackedLength(dst, dataLen));

    for (int send = 1; send <= SendsPerRequest; ++send) {
        ArmAttempt(src, dst, cmd, dataLen, data);
        ++exchange.Sends;
        SendFrame(FrameKind::Message, frameLength, buffer);
        // Ends early when the hand-over sets it; the look below decides either way.
        ReplyEvent.Wait(std::chrono::milliseconds(replyTimeoutMs));
        if (AfterReplyWait) AfterReplyWait();
        {
            // Whether the answer came is decided here, under the lock that the hand-over takes:
            // an answer handed over after the wait timed out still counts, with its data, and
            // after the last send nothing can be handed over any more.
            std::lock_guard guard(ReplyLock);
            if (ReplyReceived) {
                std::memcpy(answer, Pending->Data.data(), MaxDataLen);
                exchange.Answered = true;
                exchange.AnswerLength = Pending->DataLen;
                return exchange;
            }
            if (send == SendsPerRequest) Armed = false;
        }
    }

    const std::string text = FormatStatus(Status::NoAnswer, NodeNames(dst));
    if (RaiseOnNoReply) throw EAdapter(text, 0);
    ReportStatus(Status::NoAnswer, text);
    return exchange;
}

void TAdapter::SendMessage(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                           std::uint8_t dataLen, const std::uint8_t* data, bool replyWanted,
                           bool isReply) {
    if (IsOffline()) return;
    std::uint8_t buffer[MaxPackedLen];
    if (!PackOrReport(isReply, replyWanted, src, dst, cmd, dataLen, data, buffer)) return;
    SendFrame(FrameKind::Message, static_cast<std::uint8_t>(PackedLength(dst, dataLen)), buffer);
}

void TAdapter::SendReply(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, bool replyWanted,
                         bool isReply) {
    if (IsOffline()) return;
    std::uint8_t buffer[MaxPackedLen];
    PackOrReport(isReply, replyWanted, src, dst, cmd, 0, nullptr, buffer);
    SendFrame(FrameKind::Message, static_cast<std::uint8_t>(PackedLength(dst, 0)), buffer);
}

}  // namespace nalvik
