// The PC's end of the simulated adapter's line, as the link sees it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "link/driver/SerialChannel.h"

namespace nalvik::sim {

class TSimWorld;

// The simulated line takes any speed and frame: its timing is the world's line model.
class TSimPort : public ISerialChannel {
public:
    explicit TSimPort(TSimWorld& world) : World(&world) {}

    TChannelStatus SetLine(const TSerialLine&) override { return TChannelStatus::Ok; }
    TChannelStatus Write(std::span<const std::uint8_t> bytes, std::size_t& written) override;
    TChannelStatus Read(std::span<std::uint8_t> buffer, std::size_t& got) override;
    TArrival WaitForBytes(TEvent& stop, std::chrono::milliseconds bound) override {
        return Signal.Wait(stop, bound);
    }

    // World side: bytes have reached the PC; the cable was pulled; the world is going away.
    void Deliver(const std::uint8_t* bytes, int count);
    void MarkGone();
    void Forget();

private:
    std::mutex Lock;
    TSimWorld* World;
    TChannelSignal Signal;
    std::vector<std::uint8_t> Rx;
    std::size_t RxStart = 0;  // bytes before it have been read
};

// What the world's opener hands out: shares the port and detaches it from the world on close.
class TSimChannel : public ISerialChannel {
public:
    TSimChannel(std::shared_ptr<TSimPort> port, TSimWorld& world);
    ~TSimChannel() override;

    TChannelStatus SetLine(const TSerialLine& line) override { return Port->SetLine(line); }
    TChannelStatus Write(std::span<const std::uint8_t> bytes, std::size_t& written) override {
        return Port->Write(bytes, written);
    }
    TChannelStatus Read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        return Port->Read(buffer, got);
    }
    TArrival WaitForBytes(TEvent& stop, std::chrono::milliseconds bound) override {
        return Port->WaitForBytes(stop, bound);
    }

private:
    std::shared_ptr<TSimPort> Port;
    TSimWorld& World;
};

}  // namespace nalvik::sim
