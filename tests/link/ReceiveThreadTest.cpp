// The receive thread over a device that hands out what waits in pieces: the frames it passes on
// must not depend on where the byte stream was cut into reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "link/AdapterThreads.h"
#include "link/FrameCodec.h"
#include "link/driver/FtDevice.h"

using namespace nalvik;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Frame {
    std::uint8_t Kind;
    Bytes Payload;
    bool operator==(const Frame&) const = default;
};

// Frames with escaped payload bytes and an escaped checksum among them.
const Frame Frames[] = {
    {22, {0x08, 0x14, 0xFA, 0x12, 0x3D, 0x00, 0x40}},
    {25, {0x14, 0x0C, 0x7A, 0x00, 0x05, 0x23, 0x14}},
    {22, {0x08, 0x11, 0x77, 0x16}},
    {23, {0x0C, 0x10, 0x01}},
    {22, {0x0D, 0x01}},
};

Bytes WireStream() {
    Bytes stream;
    TSmallStack stack(255);
    for (const auto& f : Frames) {
        std::uint8_t out[FrameBufferSize];
        const int n = EncodeFrame(f.Kind, static_cast<std::uint8_t>(f.Payload.size()),
                                  f.Payload.data(), stack, out);
        stream.insert(stream.end(), out, out + n);
    }
    return stream;
}

// A device whose waiting bytes the test puts in; one read hands out at most ReadLimit of them.
class TPieceDevice : public TNotifyingFtDevice {
public:
    explicit TPieceDevice(DWORD readLimit) : ReadLimit(readLimit) {}

    FT_STATUS Purge(DWORD) override { return FT_OK; }
    FT_STATUS Write(const void*, DWORD count, DWORD* written) override {
        *written = count;
        return FT_OK;
    }
    FT_STATUS GetStatus(DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) override {
        std::lock_guard guard(Lock);
        *rxBytes = static_cast<DWORD>(Waiting.size());
        if (txBytes) *txBytes = 0;
        if (eventStatus) *eventStatus = FT_EVENT_RXCHAR;
        if (Waiting.empty()) {
            Drained = true;
            Changed.notify_all();
        }
        return FT_OK;
    }
    FT_STATUS Read(void* buffer, DWORD count, DWORD* bytesRead) override {
        std::lock_guard guard(Lock);
        const DWORD n = std::min({count, ReadLimit, static_cast<DWORD>(Waiting.size())});
        std::copy_n(Waiting.begin(), n, static_cast<std::uint8_t*>(buffer));
        Waiting.erase(Waiting.begin(), Waiting.begin() + n);
        *bytesRead = n;
        return FT_OK;
    }

    // Puts the piece into the queue, wakes the receive thread and waits until it has read the
    // whole piece and found the queue empty: the next piece then comes in a read call of its own.
    bool Arrive(const Bytes& piece, TEvent& dataEvent) {
        std::unique_lock lock(Lock);
        Waiting.insert(Waiting.end(), piece.begin(), piece.end());
        Drained = false;
        dataEvent.Set();
        return Changed.wait_for(lock, std::chrono::seconds(10), [&] { return Drained; });
    }

private:
    const DWORD ReadLimit;
    std::mutex Lock;
    std::condition_variable Changed;
    Bytes Waiting;
    bool Drained = false;
};

struct Received {
    std::vector<Frame> Frames;
    std::vector<int> Faults;
};

// Runs a receive thread over the device while the pieces arrive one after the other.
Received Receive(DWORD readLimit, const std::vector<Bytes>& pieces) {
    TPieceDevice device(readLimit);
    TEvent dataEvent;
    Received got;
    {
        TLinkPort port{&device, dataEvent, [&](std::uint8_t code) { got.Faults.push_back(code); }};
        TRcvThread thread(port,
                          [&](std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
                              got.Frames.push_back({kind, Bytes(payload, payload + length)});
                          });
        for (const auto& piece : pieces) EXPECT_TRUE(device.Arrive(piece, dataEvent));
    }  // the thread has stopped: what it handed on is complete
    return got;
}

}  // namespace

TEST(ReceiveThread, FramesCutIntoPiecesAcrossReadsComeOutWhole) {
    const Bytes stream = WireStream();
    const std::vector<Frame> expected(std::begin(Frames), std::end(Frames));
    constexpr DWORD Unlimited = 1024;

    // Two arrivals, cut at every offset: each part is read after the thread has gone back to
    // waiting, so the decoder's state must carry over from one wake-up to the next.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        const auto at = stream.begin() + static_cast<std::ptrdiff_t>(cut);
        const Received got =
            Receive(Unlimited, {Bytes(stream.begin(), at), Bytes(at, stream.end())});
        EXPECT_EQ(got.Frames, expected);
        EXPECT_TRUE(got.Faults.empty());
    }

    // One arrival that the device hands out a few bytes per read: the state must carry over
    // from one read to the next within a wake-up.
    for (DWORD limit : {1u, 3u}) {
        SCOPED_TRACE(testing::Message() << limit << " bytes per read");
        const Received got = Receive(limit, {stream});
        EXPECT_EQ(got.Frames, expected);
        EXPECT_TRUE(got.Faults.empty());
    }
}
