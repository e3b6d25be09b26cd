// The backend through which FT_OpenEx reaches the adapter while a program runs: the simulated
// world (owned here), the serial device at a path (--port), or by default the adapter found by
// its description. The front ends choose it once, before their adapter connection opens.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sim/SimWorld.h"

namespace nalvik::sim {

class TDeviceBackend {
public:
    // simulate: the world's options when the simulator is chosen; port: a serial device path.
    TDeviceBackend(const std::optional<TSimOptions>& simulate, const std::string& port);
    // Restores the default opener; every device opened through the world must be closed first.
    ~TDeviceBackend();
    TDeviceBackend(const TDeviceBackend&) = delete;
    TDeviceBackend& operator=(const TDeviceBackend&) = delete;

    TSimWorld* World() { return SimWorld.get(); }

private:
    std::unique_ptr<TSimWorld> SimWorld;
};

}  // namespace nalvik::sim
