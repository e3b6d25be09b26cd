// The PC's end of the simulated adapter's line, as the driver layer sees it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "link/driver/FtDevice.h"

namespace nalvik::sim {

class TSimWorld;

class TSimPort : public TNotifyingFtDevice, public std::enable_shared_from_this<TSimPort> {
public:
    explicit TSimPort(TSimWorld& world) : World(&world) {}

    FT_STATUS Purge(DWORD mask) override;
    FT_STATUS GetStatus(DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) override;
    FT_STATUS Read(void* buffer, DWORD count, DWORD* bytesRead) override;
    FT_STATUS Write(const void* buffer, DWORD count, DWORD* bytesWritten) override;

    // World side: bytes have reached the PC; the cable was pulled; the world is going away.
    void Deliver(const std::uint8_t* bytes, int count);
    void MarkGone();
    void Forget();

private:
    std::mutex Lock;
    TSimWorld* World;
    bool Gone = false;
    std::vector<std::uint8_t> Rx;
    std::size_t RxStart = 0;  // bytes before it have been read
};

// What the world's opener hands out: shares the port and detaches it from the world on close.
class TSimDeviceHandle : public IFtDevice {
public:
    TSimDeviceHandle(std::shared_ptr<TSimPort> port, TSimWorld& world);
    ~TSimDeviceHandle() override;

    FT_STATUS SetEventNotification(DWORD mask, TEvent* event) override {
        return Port->SetEventNotification(mask, event);
    }
    FT_STATUS Purge(DWORD mask) override { return Port->Purge(mask); }
    FT_STATUS GetStatus(DWORD* rx, DWORD* tx, DWORD* ev) override {
        return Port->GetStatus(rx, tx, ev);
    }
    FT_STATUS Read(void* b, DWORD n, DWORD* got) override { return Port->Read(b, n, got); }
    FT_STATUS Write(const void* b, DWORD n, DWORD* put) override { return Port->Write(b, n, put); }

private:
    std::shared_ptr<TSimPort> Port;
    TSimWorld& World;
};

}  // namespace nalvik::sim
