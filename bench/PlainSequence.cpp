/*
 * Adds up, without running a simulator, the line time and the USB time of an ideal programming
 * run. PlainSequence builds the payload of each request and its expected answer from the image,
 * and TCount packs and encodes them with the real codec, so the sums follow the actual frame
 * lengths. Transactions are taken strictly one after another, with no overlap, retries or pauses.
 */
#include "bench/PlainSequence.h"

#include <cmath>

#include "link/FrameCodec.h"
#include "messages/BusMessage.h"
#include "messages/BusNodes.h"
#include "sim/SimAdapter.h"
#include "sim/SimWorld.h"
#include "update/FirmwareImages.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"

namespace nalvik::bench {

using namespace module;

namespace {

// Encodes the whole frame only to learn its length, so whatever the codec adds for this payload is
// counted.
int FrameBytes(std::uint8_t kind, bool isReply, std::uint8_t src, std::uint8_t dst,
               std::uint8_t cmd, std::uint8_t dataLen, const std::uint8_t* data) {
    std::uint8_t packed[MaxPackedLen];
    PackMessage(isReply, !isReply, src, dst, cmd, dataLen, data, packed);
    TSmallStack stack{255};
    std::uint8_t wire[FrameBufferSize];
    return EncodeFrame(kind, static_cast<std::uint8_t>(PackedLength(dst, dataLen)), packed, stack,
                       wire);
}

class TCount {
public:
    // Only the frame time enters the sums; the latency timer and the buffer size have no effect
    // here.
    explicit TCount(const sim::TUsbTiming& usb)
        : Frame(std::chrono::duration<double>(usb.FrameTime).count()) {}

    void Add(std::uint8_t cmd, std::uint8_t requestLen, const std::uint8_t* request,
             std::uint8_t answerLen, const std::uint8_t* answer) {
        const int requestBytes =
            FrameBytes(FrameKind::Message, false, PcNode, MainModuleNode, cmd, requestLen, request);
        // The acknowledgement carries the request's packed length and kind: 13 and 22 for a block
        // write with 10 data bytes.
        const std::uint8_t ack[2] = {
            static_cast<std::uint8_t>(PackedLength(MainModuleNode, requestLen)),
            FrameKind::Message};
        TSmallStack stack{255};
        std::uint8_t wire[FrameBufferSize];
        const int ackBytes = EncodeFrame(sim::AckKind, 2, ack, stack, wire);
        const int answerBytes =
            FrameBytes(FrameKind::BusMessage, true, MainModuleNode, PcNode, cmd, answerLen, answer);
        const double line = (requestBytes + ackBytes + answerBytes) * sim::TSimWorld::BitsPerByte /
                            sim::TSimWorld::BaudRate;
        ++Result.Transactions;
        Result.LineS += line;
        // One frame for the request to leave, then the line time in whole frames: 44 bytes take
        // 4.2 ms, so with 1 ms frames 1 + 5 = 6 ms. The 1e-9 keeps rounding error from adding a
        // frame when the line time is an exact multiple.
        Result.UsbS += Frame * (1 + std::ceil(line / Frame - 1e-9));
    }

    TPlainSequence Result;

private:
    double Frame;
};

}  // namespace

TPlainSequence PlainSequence(int board, bool factoryOutputs, const sim::TUsbTiming& usb) {
    TCount count(usb);
    const std::uint8_t written[1] = {WriteAcknowledged};
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t a = FirstAddress; a < EndAddress; a += BlockSize) {
            // The block's first address decides for the whole block, and in both passes alike.
            if (IsProtectedAddress(board, a) && !factoryOutputs) continue;
            std::uint8_t block[2 + BlockSize] = {static_cast<std::uint8_t>(a & 0xFF),
                                                 static_cast<std::uint8_t>(a >> 8)};
            for (std::uint32_t i = 0; i < BlockSize; ++i) block[2 + i] = ImageByte(board, a + i);
            if (pass == 0) {
                count.Add(CmdMemoryWrite, sizeof block, block, 1, written);
            } else {
                // A read request puts the length before the address, low byte first; its answer is
                // the image data alone.
                const std::uint8_t read[3] = {BlockSize, block[0], block[1]};
                count.Add(CmdMemoryRead, sizeof read, read, BlockSize, block + 2);
            }
        }
    }
    // Address 0xFFC0, low byte first, then data byte 0, which stays 0x00 instead of the image's
    // value; hence the loop starts at 1.
    std::uint8_t commit[2 + BlockSize] = {0xC0, 0xFF, 0x00};
    for (std::uint32_t i = 1; i < BlockSize; ++i)
        commit[2 + i] = ImageByte(board, InfoBlockAddress + i);
    count.Add(CmdMemoryWrite, sizeof commit, commit, 1, written);
    return count.Result;
}

}  // namespace nalvik::bench
