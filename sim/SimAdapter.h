// The simulated USB adapter: decodes the frames the PC writes, acknowledges each accepted frame,
// puts the bus messages they carry on the bus, and frames every message it hears on the bus for
// the PC. It can also send line-status frames.
#pragma once

#include <functional>
#include <vector>

#include "link/FrameCodec.h"
#include "sim/SimBus.h"

namespace nalvik::sim {

constexpr std::uint8_t AckKind = 23;

class TSimAdapter : public ISimNode {
public:
    using LineOut = std::function<void(const std::uint8_t* bytes, int count, TimePoint t)>;

    TSimAdapter(TSimBus& bus, LineOut toPc);

    std::uint8_t Address() const override { return 1; }
    void OnBusMessage(const TLanMsg& message, TimePoint t, TSimBus& bus) override;

    // Bytes from the PC's line, arriving at simulated time t.
    void FromPc(const std::uint8_t* bytes, int count, TimePoint t);
    void SendLineStatus(std::uint8_t a, std::uint8_t b, TimePoint t);
    // Any frame towards the PC, as the adapter would send it.
    void SendFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload,
                   TimePoint t);
    // A fresh start of the line (the PC opened the device).
    void ResetLine() { Decoder.Clear(); }

    // Fault hook: true withholds the acknowledgement of this accepted frame.
    std::function<bool()> WithholdAck;
    // Fault: every answer heard on the bus goes to the PC twice.
    bool AnswersTwice = false;

    std::uint64_t FramesAccepted = 0;
    std::uint64_t AcksWithheld = 0;

private:
    void OnFrame(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload);

    TSimBus& Bus;
    LineOut ToPc;
    TFrameDecoder Decoder;
    TSmallStack TxStack{255};
    TimePoint Now{};  // simulated time of the byte being decoded
};

}  // namespace nalvik::sim
