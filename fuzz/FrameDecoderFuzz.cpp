// The adapter-line decoder on arbitrary bytes, against a plain model of its rules: the same
// frames handed on and the same reports, in the same order; the decoder clear after every end
// mark; and every accepted frame encodes back into bytes that decode to the same frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/FrameCodec.h"

using namespace nalvik;

namespace {

struct TEvent {
    int Status;                       // 0: a frame was handed on
    std::vector<std::uint8_t> Frame;  // kind, length, payload
    bool operator==(const TEvent&) const = default;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

// The decoding rules written out directly: a bottom-first vector stands in for the bounded
// stack, and the escape and end-mark handling follows the rules step by step.
class TModel {
public:
    std::vector<TEvent> Events;

    void Byte(std::uint8_t c) {
        if (c != EndMark) {
            if (Escape) {
                const std::uint8_t top = Stack.back();
                Stack.back() = static_cast<std::uint8_t>(top + c);
            } else if (Stack.size() < 255) {
                Stack.push_back(c);
            }
            Escape = c == EscapeByte;
            return;
        }
        End();
        Stack.clear();
        Escape = false;
    }

private:
    std::uint8_t Pop() {
        const std::uint8_t b = Stack.back();
        Stack.pop_back();
        return b;
    }
    void End() {
        if (Stack.size() < 3) {
            if (!Stack.empty()) Events.push_back({6, {}});
            return;
        }
        const std::uint8_t checksum = Pop(), kind = Pop(), length = Pop();
        unsigned sum = checksum + kind + length;
        bool rejected = false;
        if ((length < 2 || length > 17) && kind != FrameKind::LineStatus) {
            rejected = true;
            Events.push_back({6, {}});
        }
        std::vector<std::uint8_t> payload;
        while (!Stack.empty()) {
            if (payload.size() == 17) {
                Events.push_back({8, {}});
                return;
            }
            payload.push_back(Pop());
            sum += payload.back();
        }
        if (rejected) return;
        const bool countWrong = payload.size() != length;
        if ((sum & 0xFF) != 0) {
            Events.push_back({6, {}});
            return;
        }
        if (countWrong) return;
        std::vector<std::uint8_t> frame{kind, length};
        frame.insert(frame.end(), payload.begin(), payload.end());
        Events.push_back({0, frame});
    }

    std::vector<std::uint8_t> Stack;
    bool Escape = false;
};

struct TRecorder {
    std::vector<TEvent> Events;
    TFrameDecoder Decoder{
        [this](std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
            std::vector<std::uint8_t> frame{kind, length};
            frame.insert(frame.end(), payload, payload + length);
            Events.push_back({0, frame});
        },
        [this](std::uint8_t code) {
            Events.push_back({code, {}});
        }};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TRecorder decoded;
    TModel model;
    for (std::size_t i = 0; i < size; ++i) {
        decoded.Decoder.DecodeByte(data[i]);
        model.Byte(data[i]);
        Check(decoded.Decoder.RxStack.Depth >= 0 && decoded.Decoder.RxStack.Depth <= 255);
        if (data[i] == EndMark)
            Check(decoded.Decoder.RxStack.Empty && !decoded.Decoder.EscapePending);
    }
    Check(decoded.Events == model.Events);

    TSmallStack stack(255);
    for (const TEvent& event : decoded.Events) {
        if (event.Status != 0) continue;
        const std::uint8_t kind = event.Frame[0], length = event.Frame[1];
        Check(length <= MaxFramePayload && (length >= 2 || kind == FrameKind::LineStatus));
        std::uint8_t wire[FrameBufferSize];
        const int n = EncodeFrame(kind, length, event.Frame.data() + 2, stack, wire);
        Check(n >= length + 4 && n <= 2 * length + 7 && n <= MaxFrameBytes);
        for (int k = 0; k + 1 < n; ++k) Check(wire[k] != EndMark);
        Check(wire[n - 1] == EndMark);
        TRecorder again;
        for (int k = 0; k < n; ++k) again.Decoder.DecodeByte(wire[k]);
        Check(again.Events.size() == 1 && again.Events[0] == event);
    }
    return 0;
}
