// The hardware backends on Windows: the FTDI D2XX driver's library first, then the COM port
// whose device reports the adapter's description.
#include "link/driver/BackendTable.h"
#include "link/driver/ComBackend.h"
#include "link/driver/D2xxBackend.h"

namespace nalvik {

TBackendTable PlatformBackends() {
    using enum TOpenBy;
    return {
        {"d2xx", "through the FTDI D2XX driver", Description | Serial, true,
         [] { return ListD2xx(); }, [](const TDeviceAddress& a) { return OpenD2xx(a); }},
        {"com", "among the COM ports", Description | Path, true, ListCom, OpenCom},
    };
}

}  // namespace nalvik
