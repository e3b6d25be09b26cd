/*
 * Bridges two directions: bytes from the PC pass through Decoder to OnFrame, which acknowledges
 * the frame and puts a carried message on the bus; messages heard on the bus are packed, framed
 * and handed to ToPc. Times come from the callers, since nothing here reads a clock.
 */
#include "sim/SimAdapter.h"

namespace nalvik::sim {

TSimAdapter::TSimAdapter(TSimBus& bus, LineOut toPc)
    : Bus(bus),
      ToPc(std::move(toPc)),
      Decoder([this](std::uint8_t kind, std::uint8_t length,
                     const std::uint8_t* payload) { OnFrame(kind, length, payload); },
              [](std::uint8_t) { /* the adapter drops bad frames without a word */ }) {}

void TSimAdapter::FromPc(const std::uint8_t* bytes, int count, TimePoint t) {
    // OnFrame runs inside DecodeByte and is given no time, so it takes it from here.
    Now = t;
    for (int i = 0; i < count; ++i) Decoder.DecodeByte(bytes[i]);
}

void TSimAdapter::OnFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
    ++FramesAccepted;
    // Withholding drops just the acknowledgement; the message below still goes to the bus.
    if (WithholdAck && WithholdAck()) {
        ++AcksWithheld;
    } else {
        const std::uint8_t ack[2] = {length, kind};
        SendFrame(AckKind, 2, ack, Now);
    }
    if (kind != FrameKind::Message) return;
    TLanMsg message;
    // The null sender keeps the bus from calling its listener, so the PC does not get its own
    // message back.
    if (message.Unpack(payload, length)) Bus.Send(message, Now, nullptr);
}

void TSimAdapter::OnBusMessage(const TLanMsg& message, TimePoint t, TSimBus&) {
    std::uint8_t packed[MaxPackedLen];
    if (!PackMessage(message.IsReply, message.ReplyWanted, message.Src, message.Dst, message.Cmd,
                     message.DataLen, message.Data.data(), packed))
        return;
    const auto length = static_cast<std::uint8_t>(PackedLength(message.Dst, message.DataLen));
    SendFrame(FrameKind::BusMessage, length, packed, t);
    if (AnswersTwice && message.IsReply) SendFrame(FrameKind::BusMessage, length, packed, t);
}

void TSimAdapter::SendLineStatus(std::uint8_t a, std::uint8_t b, TimePoint t) {
    const std::uint8_t status[2] = {a, b};
    SendFrame(FrameKind::LineStatus, 2, status, t);
}

void TSimAdapter::SendFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload,
                            TimePoint t) {
    std::uint8_t wire[FrameBufferSize];
    const int n = EncodeFrame(kind, length, payload, TxStack, wire);
    ToPc(wire, n, t);
}

}  // namespace nalvik::sim
