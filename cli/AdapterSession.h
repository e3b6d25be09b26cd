// The adapter connection of one command, on the backend chosen on the command line: the adapter
// found by its description (libftdi1, then the kernel serial driver) or by its serial number, a
// serial device path, or the simulated world inside this process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/SimCommandLine.h"
#include "link/driver/DeviceChoice.h"

namespace nalvik {
class TAdapter;
namespace sim {
class TSimWorld;
}  // namespace sim
}  // namespace nalvik

namespace nalvik::cli {

struct TBackendChoice {
    std::string Port;    // --port PATH
    std::string Serial;  // --serial SN
    bool Simulate = false;
    TSimArgs Sim;
    // The hardware backends looked through: this system's (a test gives rows over a fake tree).
    TBackendTable Hardware = PlatformBackends();
};

class TAdapterSession {
public:
    explicit TAdapterSession(const TBackendChoice& choice);
    ~TAdapterSession();
    TAdapterSession(const TAdapterSession&) = delete;
    TAdapterSession& operator=(const TAdapterSession&) = delete;

    // The devices among which the adapter is chosen: those of the simulator with --simulate,
    // else those of the default rows. Opens nothing.
    std::vector<TListedDevice> Candidates() const;
    // Opens the adapter; false with the reason, in words for a person, when it cannot.
    bool Connect(std::string& whyNot);

    TAdapter& Adapter() { return *Link; }
    sim::TSimWorld* World() { return SimWorld.get(); }

private:
    // Both outlive the adapter connection, which they serve.
    std::unique_ptr<sim::TSimWorld> SimWorld;
    TBackendTable Table;
    TDeviceChoice Choice;
    std::unique_ptr<TAdapter> Link;
};

}  // namespace nalvik::cli
