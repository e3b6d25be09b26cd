// Micro-benchmarks of the pure codec steps that every transaction goes through: packing and
// unpacking a bus message, encoding a frame, and decoding the adapter's byte stream.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/FrameCodec.h"
#include "messages/BusMessage.h"
#include "update/FirmwareImages.h"
#include "update/ModuleCommands.h"

using namespace nalvik;

namespace {

// A block write of the real image: address and 8 image bytes, the request of the write pass.
struct TBlockWrite {
    std::uint8_t Data[10];
    explicit TBlockWrite(std::uint32_t address) {
        Data[0] = static_cast<std::uint8_t>(address & 0xFF);
        Data[1] = static_cast<std::uint8_t>(address >> 8);
        for (int i = 0; i < 8; ++i) Data[2 + i] = ImageByte(0x17, address + i);
    }
};

void AppendFrame(std::vector<std::uint8_t>& stream, TSmallStack& stack, std::uint8_t kind,
                 std::uint8_t length, const std::uint8_t* payload) {
    std::uint8_t wire[FrameBufferSize];
    const int n = EncodeFrame(kind, length, payload, stack, wire);
    stream.insert(stream.end(), wire, wire + n);
}

void AppendAnswer(std::vector<std::uint8_t>& stream, TSmallStack& stack, std::uint8_t cmd,
                  const std::uint8_t* data, std::uint8_t dataLen) {
    std::uint8_t packed[MaxPackedLen];
    PackMessage(true, false, MainModuleNode, PcNode, cmd, dataLen, data, packed);
    AppendFrame(stream, stack, 25, static_cast<std::uint8_t>(PackedLength(1, dataLen)), packed);
}

// What the adapter sends the PC during the passes: for each block an acknowledgement of the
// request frame, then the module's answer (write: one byte 8; read: the 8 flash bytes).
std::vector<std::uint8_t> AdapterStream() {
    TSmallStack stack(255);
    std::vector<std::uint8_t> stream;
    const std::uint8_t ack[2] = {13, 22};
    const std::uint8_t written[1] = {module::WriteAcknowledged};
    for (std::uint32_t a = module::FirstAddress; a < module::EndAddress; a += 8) {
        AppendFrame(stream, stack, 23, 2, ack);
        AppendAnswer(stream, stack, module::CmdMemoryWrite, written, 1);
    }
    for (std::uint32_t a = module::FirstAddress; a < module::EndAddress; a += 8) {
        const TBlockWrite block(a);
        AppendFrame(stream, stack, 23, 2, ack);
        AppendAnswer(stream, stack, module::CmdMemoryRead, block.Data + 2, 8);
    }
    return stream;
}

void BM_PackMessage(benchmark::State& state) {
    const TBlockWrite block(0x8000);
    std::uint8_t out[MaxPackedLen];
    for (auto _ : state) {
        benchmark::DoNotOptimize(PackMessage(false, true, 1, 2, 83, 10, block.Data, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PackMessage);

void BM_Unpack(benchmark::State& state) {
    const TBlockWrite block(0x8000);
    std::uint8_t packed[MaxPackedLen];
    PackMessage(true, false, 2, 1, 90, 8, block.Data + 2, packed);
    TLanMsg message;
    for (auto _ : state) {
        benchmark::DoNotOptimize(message.Unpack(packed, 11));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Unpack);

void BM_EncodeFrame(benchmark::State& state) {
    const TBlockWrite block(0x8000);
    std::uint8_t packed[MaxPackedLen];
    PackMessage(false, true, 1, 2, 83, 10, block.Data, packed);
    TSmallStack stack(255);
    std::uint8_t wire[FrameBufferSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeFrame(22, 13, packed, stack, wire));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EncodeFrame);

// Per byte of a whole programming run's incoming stream, frames handed on included.
void BM_DecodeByte(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = AdapterStream();
    std::uint64_t frames = 0;
    TFrameDecoder decoder([&](std::uint8_t, std::uint8_t, const std::uint8_t*) { ++frames; },
                          [](std::uint8_t) { std::abort(); });
    for (auto _ : state) {
        for (const std::uint8_t b : stream) decoder.DecodeByte(b);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(frames);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["time_per_byte"] =
        benchmark::Counter(static_cast<double>(state.iterations() * stream.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeByte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
