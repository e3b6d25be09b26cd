// The hardware backends on Linux: the FTDI chip through libusb first, then the kernel's serial
// driver, both by the adapter's USB product description.
#include "link/driver/BackendTable.h"
#include "link/driver/FtdiBackend.h"
#include "link/driver/TtyBackend.h"

namespace nalvik {

TBackendTable PlatformBackends() {
    using enum TOpenBy;
    return {
        {"ftdi", "through libusb", Description | Serial, true, ListFtdi, OpenFtdi},
        {"tty", "among the serial devices", Description | Serial | Path, true,
         [] { return ListTtys(); }, [](const TDeviceAddress& a) { return OpenTty(a); }},
    };
}

}  // namespace nalvik
