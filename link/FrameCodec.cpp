#include "link/FrameCodec.h"

#include "link/StatusTexts.h"

namespace nalvik {

namespace {

int EmitEscaped(std::uint8_t value, std::uint8_t* out, int n) {
    if (value == EscapeByte) {
        out[n++] = EscapeByte;
        out[n++] = 0x00;
    } else if (value == EndMark) {
        out[n++] = EscapeByte;
        out[n++] = 0xCD;  // 0x40 + 0xCD = 0x0D modulo 256
    } else {
        out[n++] = value;
    }
    return n;
}

}  // namespace

TSmallStack::TSmallStack(std::int32_t capacity)
    : MaxDepth(capacity), Storage(std::make_unique<std::uint8_t[]>(capacity)) {}

int EncodeFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload,
                TSmallStack& txStack, std::uint8_t* out) {
    txStack.Reset();
    unsigned sum = 0;
    txStack.Push(kind);
    txStack.Push(length);
    for (int i = 0; i < length; ++i) {
        txStack.Push(payload[i]);
        sum += payload[i];
    }
    sum += length + kind;
    const auto checksum = static_cast<std::uint8_t>(-sum);
    int n = 0;
    while (!txStack.Empty) n = EmitEscaped(txStack.Pop(), out, n);
    n = EmitEscaped(checksum, out, n);
    out[n++] = EndMark;
    return n;
}

TFrameDecoder::TFrameDecoder(FrameSink onFrame, StatusSink onStatus)
    : OnFrame(std::move(onFrame)), OnStatus(std::move(onStatus)) {}

void TFrameDecoder::Clear() {
    RxStack.Reset();
    EscapePending = false;
}

void TFrameDecoder::DecodeByte(std::uint8_t c) {
    if (c == EndMark) {
        EndOfFrame();
        return;
    }
    if (EscapePending) {
        const std::uint8_t top = RxStack.Pop();
        RxStack.Push(static_cast<std::uint8_t>(top + c));
    } else {
        RxStack.Push(c);
    }
    // Tested on the raw byte, also when it has just completed an escape: 40 40 leaves one pending.
    EscapePending = c == EscapeByte;
}

void TFrameDecoder::EndOfFrame() {
    // Fewer than three bytes cannot hold length, kind and checksum. A bare end mark is idle
    // noise; one or two stray bytes before it are a malformed frame.
    if (RxStack.Depth < 3) {
        const bool strayBytes = !RxStack.Empty;
        Clear();
        if (strayBytes) OnStatus(Status::BadFormat);
        return;
    }
    const std::uint8_t checksum = RxStack.Pop();
    const std::uint8_t kind = RxStack.Pop();
    const std::uint8_t length = RxStack.Pop();
    unsigned sum = checksum + kind + length;
    bool rejected = false;

    if ((length < 2 || length > MaxFramePayload) && kind != FrameKind::LineStatus) {
        rejected = true;
        OnStatus(Status::BadFormat);
    }
    int count = 0;
    while (!RxStack.Empty) {
        if (count == MaxFramePayload) {
            rejected = true;
            Clear();
            OnStatus(Status::TooLong);
            break;
        }
        const std::uint8_t b = RxStack.Pop();
        sum += b;
        Payload[count++] = b;
    }
    if (rejected) {
        Clear();
        return;
    }
    if (count != length) rejected = true;  // no report of its own
    if ((sum & 0xFF) != 0) {
        rejected = true;
        OnStatus(Status::BadFormat);
    }
    Clear();
    if (!rejected) OnFrame(kind, length, Payload);
}

}  // namespace nalvik
