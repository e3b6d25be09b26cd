/*
 * Installs the device opener on construction, the simulator taking precedence over a port, and
 * resets it on destruction.
 */
#include "sim/DeviceBackend.h"

#include "link/driver/DeviceOpener.h"

namespace nalvik::sim {

TDeviceBackend::TDeviceBackend(const std::optional<TSimOptions>& simulate,
                               const std::string& port) {
    if (simulate) {
        SimWorld = std::make_unique<TSimWorld>(*simulate);
        SetDeviceOpener(SimWorld->Opener());
    } else if (!port.empty()) {
        SetDeviceOpener(TtyPathOpener(port));
    }
}

TDeviceBackend::~TDeviceBackend() {
    // Goes first, as the installed opener may come from the world freed next.
    SetDeviceOpener(nullptr);
    SimWorld.reset();
}

}  // namespace nalvik::sim
