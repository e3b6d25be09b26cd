// The frames on the adapter's serial line, both directions. A frame is kind, length, payload
// (at most 17 bytes) and checksum, sent payload-last-byte first, with 0x40 and 0x0D escaped, and
// ended by an unescaped 0x0D. Pure code: no thread, device or clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace nalvik {

// The kind byte of a frame.
namespace FrameKind {
constexpr std::uint8_t Message = 22;     // PC to adapter: a packed bus message to send
constexpr std::uint8_t BusMessage = 25;  // adapter to PC: a packed bus message from the bus
constexpr std::uint8_t LineStatus = 19;  // adapter to PC: exempt from the length check
// The kinds with which the adapter acknowledges a frame it has taken. Any one of them releases
// the sender: which one came, and what the acknowledgement carries, is not examined.
constexpr std::uint8_t AcknowledgementKinds[] = {1, 23, 33, 43, 44};
constexpr bool IsAcknowledgement(std::uint8_t kind) {
    for (const std::uint8_t k : AcknowledgementKinds)
        if (k == kind) return true;
    return false;
}
}  // namespace FrameKind

constexpr std::uint8_t EndMark = 0x0D;
constexpr std::uint8_t EscapeByte = 0x40;
constexpr int MaxFramePayload = 17;
constexpr int MaxFrameBytes = 2 * MaxFramePayload + 7;  // every byte escaped, plus the end mark
constexpr int FrameBufferSize = 256;

// A bounded byte stack with which both sides turn a frame's byte order around. A push onto a
// full stack drops the byte silently.
class TSmallStack {
public:
    explicit TSmallStack(std::int32_t capacity);
    TSmallStack(const TSmallStack&) = delete;
    TSmallStack& operator=(const TSmallStack&) = delete;

    void Reset() {
        Depth = 0;
        Empty = true;
    }
    void Push(std::uint8_t value) {
        if (Depth >= MaxDepth) return;
        Storage[Depth++] = value;  // kept bottom-first: the top is Storage[Depth - 1]
        Empty = false;
    }
    // Callers pop only from a stack that is not empty.
    std::uint8_t Pop() {
        const std::uint8_t value = Storage[--Depth];
        Empty = Depth == 0;
        return value;
    }

    std::int32_t Depth = 0;
    std::int32_t MaxDepth;
    bool Empty = true;

private:
    std::unique_ptr<std::uint8_t[]> Storage;
};

// Encodes one frame into out (FrameBufferSize bytes) using txStack; returns the bytes written
// (at most MaxFrameBytes). length is at most MaxFramePayload.
int EncodeFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload,
                TSmallStack& txStack, std::uint8_t* out);

// The receiving side: fed one raw byte at a time, in order; hands each frame that passes every
// check to the frame sink before DecodeByte returns, and reports faults as status codes
// (6: bad format or checksum, 8: too long).
class TFrameDecoder {
public:
    using FrameSink =
        std::function<void(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload)>;
    using StatusSink = std::function<void(std::uint8_t code)>;

    TFrameDecoder(FrameSink onFrame, StatusSink onStatus);

    void DecodeByte(std::uint8_t c);
    // Empties the stack and forgets a pending escape: the next byte starts a new frame.
    void Clear();

    bool EscapePending = false;
    TSmallStack RxStack{255};
    std::uint8_t Payload[MaxFramePayload] = {};

private:
    void EndOfFrame();

    FrameSink OnFrame;
    StatusSink OnStatus;
};

}  // namespace nalvik
