// Bus messages both ways. A message within the callers' limits packs, travels in a frame, and
// unpacks to the same message; a message beyond them is refused exactly when its data do not
// fit the form. Any received payload unpacks without harm, and one that unpacks packs back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "link/FrameCodec.h"
#include "messages/BusMessage.h"

using namespace nalvik;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Packs the fields that the first bytes of the input give, then sends them through a frame.
void RoundTrip(const std::uint8_t* in) {
    const bool isReply = in[0] & 1, replyWanted = in[0] & 2;
    const std::uint8_t src = in[1] & 31, dst = in[2] & 31, cmd = in[3] & 0x7F;
    const std::uint8_t dataLen = in[4] % 20;  // some beyond what any form holds
    const std::uint8_t* data = in + 5;

    std::uint8_t packed[MaxPackedLen];
    const bool fits = dataLen <= (dst == 0 ? MaxShortFormData : MaxDataLen);
    Check(PackMessage(isReply, replyWanted, src, dst, cmd, dataLen, data, packed) == fits);
    if (!fits) return;

    const auto length = static_cast<std::uint8_t>(PackedLength(dst, dataLen));
    TSmallStack stack(255);
    std::uint8_t wire[FrameBufferSize];
    const int n = EncodeFrame(25, length, packed, stack, wire);
    TLanMsg message;
    int frames = 0;
    TFrameDecoder decoder(
        [&](std::uint8_t kind, std::uint8_t got, const std::uint8_t* payload) {
            ++frames;
            Check(kind == 25 && got == length);
            std::uint8_t buffer[MaxFramePayload] = {};
            std::memcpy(buffer, payload, got);
            Check(message.Unpack(buffer, got));
        },
        [](std::uint8_t) { std::abort(); });
    for (int i = 0; i < n; ++i) decoder.DecodeByte(wire[i]);

    Check(frames == 1);
    Check(message.IsReply == isReply && message.ReplyWanted == replyWanted);
    Check(message.Src == src && message.Dst == dst && message.Cmd == cmd);
    Check(message.DataLen == dataLen && std::memcmp(message.Data.data(), data, dataLen) == 0);
    for (int i = dataLen; i < MaxDataLen; ++i) Check(message.Data[i] == 0);
}

// Unpacks a received payload of 2 to 17 bytes and packs the message back.
void Received(const std::uint8_t* in) {
    const std::uint8_t length = 2 + in[0] % 16;
    std::uint8_t payload[MaxFramePayload];
    std::memcpy(payload, in + 1, sizeof payload);
    TLanMsg message;
    const bool addressed = (payload[0] & 0x02) == 0;
    const int claimed = addressed ? ((payload[0] & 1) << 3) | (payload[1] & 7) : length - 2;
    const bool carried = !addressed || length >= claimed + 3;
    Check(message.Unpack(payload, length) == (claimed <= MaxDataLen && carried));
    if (claimed > MaxDataLen || !carried) return;
    Check(message.DataLen == claimed && message.Src < 32 && message.Dst < 32 && message.Cmd < 128);
    for (int i = message.DataLen; i < MaxDataLen; ++i) Check(message.Data[i] == 0);
    if (!addressed && message.DataLen > MaxShortFormData) return;  // more than PackMessage sends
    if (addressed && message.Dst == 0) return;  // an addressed message to node 0 repacks short

    std::uint8_t packed[MaxPackedLen];
    Check(PackMessage(message.IsReply, message.ReplyWanted, message.Src, message.Dst, message.Cmd,
                      message.DataLen, message.Data.data(), packed));
    const int used = PackedLength(message.Dst, message.DataLen);
    // The short form's bit 0 carries nothing and is sent as 0; a broadcast is the short form.
    std::uint8_t expected[MaxPackedLen];
    std::memcpy(expected, payload, sizeof expected);
    if (!addressed) expected[0] &= ~1;
    Check(std::memcmp(packed, expected, used) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t in[5 + 20] = {};  // room for the larger of the two uses; missing bytes read 0
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);
    RoundTrip(in);
    Received(in);
    return 0;
}
