/*
 * Buffers bytes between the simulated world and the driver-side reader. Deliver appends to Rx and
 * signals the notifier, Read takes from the front, and Write hands bytes straight to the world.
 * Once MarkGone or Forget sets Gone, status calls, reads and writes fail with FT_IO_ERROR and
 * deliveries are dropped.
 */
#include "sim/SimPort.h"

#include <algorithm>
#include <cstring>

#include "sim/SimWorld.h"

namespace nalvik::sim {

FT_STATUS TSimPort::Purge(DWORD mask) {
    std::lock_guard guard(Lock);
    if (mask & FT_PURGE_RX) {
        Rx.clear();
        RxStart = 0;
    }
    return FT_OK;
}

FT_STATUS TSimPort::GetStatus(DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) {
    // The event status is taken before the count: the bytes behind a reported event are then
    // always counted, whichever thread's status call takes the event.
    const DWORD events = Notifier.TakeEventStatus();
    {
        std::lock_guard guard(Lock);
        if (Gone) return FT_IO_ERROR;
        if (rxBytes) *rxBytes = static_cast<DWORD>(Rx.size() - RxStart);
    }
    if (txBytes) *txBytes = 0;
    if (eventStatus) *eventStatus = events;
    return FT_OK;
}

FT_STATUS TSimPort::Read(void* buffer, DWORD count, DWORD* bytesRead) {
    std::lock_guard guard(Lock);
    if (Gone) return FT_IO_ERROR;
    // Does not wait for more: with 10 bytes stored, 4 of them read, a request for 8 gets 6.
    const std::size_t n = std::min<std::size_t>(count, Rx.size() - RxStart);
    std::memcpy(buffer, Rx.data() + RxStart, n);
    RxStart += n;
    if (RxStart == Rx.size()) {
        Rx.clear();  // keeps its room: no allocation once the buffer has grown
        RxStart = 0;
    }
    if (bytesRead) *bytesRead = static_cast<DWORD>(n);
    return FT_OK;
}

FT_STATUS TSimPort::Write(const void* buffer, DWORD count, DWORD* bytesWritten) {
    TSimWorld* world;
    {
        // Only the pointer is fetched under the lock. The world may call Deliver on this port
        // before FromPc returns, and Deliver takes the same lock.
        std::lock_guard guard(Lock);
        world = Gone ? nullptr : World;
    }
    if (bytesWritten) *bytesWritten = 0;
    if (!world) return FT_IO_ERROR;
    world->FromPc(static_cast<const std::uint8_t*>(buffer), static_cast<int>(count));
    if (bytesWritten) *bytesWritten = count;
    return FT_OK;
}

void TSimPort::Deliver(const std::uint8_t* bytes, int count) {
    {
        std::lock_guard guard(Lock);
        if (Gone) return;
        Rx.insert(Rx.end(), bytes, bytes + count);
    }
    // Signalled after the bytes are stored, so a reader that wakes finds them.
    Notifier.CharsArrived();
}

void TSimPort::MarkGone() {
    std::lock_guard guard(Lock);
    Gone = true;
}

void TSimPort::Forget() {
    std::lock_guard guard(Lock);
    Gone = true;
    World = nullptr;
}

TSimDeviceHandle::TSimDeviceHandle(std::shared_ptr<TSimPort> port, TSimWorld& world)
    : Port(std::move(port)), World(world) {}

TSimDeviceHandle::~TSimDeviceHandle() {
    // Until this runs the world keeps its port and refuses another Open.
    World.Detach(Port.get());
}

}  // namespace nalvik::sim
