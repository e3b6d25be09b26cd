#include "sim/SimPort.h"

#include <algorithm>
#include <cstring>

#include "sim/SimWorld.h"

namespace nalvik::sim {

TChannelStatus TSimPort::Read(std::span<std::uint8_t> buffer, std::size_t& got) {
    got = 0;
    std::lock_guard guard(Lock);
    if (Signal.Gone()) return TChannelStatus::Gone;
    got = std::min(buffer.size(), Rx.size() - RxStart);
    std::memcpy(buffer.data(), Rx.data() + RxStart, got);
    RxStart += got;
    if (RxStart == Rx.size()) {
        Rx.clear();  // keeps its room: no allocation once the buffer has grown
        RxStart = 0;
    }
    return TChannelStatus::Ok;
}

TChannelStatus TSimPort::Write(std::span<const std::uint8_t> bytes, std::size_t& written) {
    written = 0;
    TSimWorld* world;
    {
        std::lock_guard guard(Lock);
        world = Signal.Gone() ? nullptr : World;
    }
    if (!world) return TChannelStatus::Gone;
    world->FromPc(bytes.data(), static_cast<int>(bytes.size()));
    written = bytes.size();
    return TChannelStatus::Ok;
}

void TSimPort::Deliver(const std::uint8_t* bytes, int count) {
    {
        std::lock_guard guard(Lock);
        if (Signal.Gone()) return;
        Rx.insert(Rx.end(), bytes, bytes + count);
    }
    Signal.BytesArrived();
}

void TSimPort::MarkGone() {
    std::lock_guard guard(Lock);
    Signal.DeviceGone();
}

void TSimPort::Forget() {
    std::lock_guard guard(Lock);
    Signal.DeviceGone();
    World = nullptr;
}

TSimChannel::TSimChannel(std::shared_ptr<TSimPort> port, TSimWorld& world)
    : Port(std::move(port)), World(world) {}

TSimChannel::~TSimChannel() {
    World.Detach(Port.get());
}

}  // namespace nalvik::sim
