// The choice of the device that FT_OpenEx opens while a program runs: a backend by name or the
// default order of the backend table, and the device by description, serial number or path.
// The front ends make one choice at start, before their adapter connection opens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/driver/BackendTable.h"

namespace nalvik {

struct TDeviceRequest {
    std::string Backend;                    // empty: every default row, in table order
    std::optional<TDeviceAddress> Address;  // empty: the description that the program opens
};

// Opens what the request names for a program that opens description. Several rows tried give
// the first success or the failure that tells a person most.
TOpenResult OpenRequested(const TBackendTable& table, const TDeviceRequest& request,
                          const std::string& description);

struct TListedDevice {
    std::string Backend;
    TDeviceInfo Device;
};

// Every device that every row sees, row by row.
std::vector<TListedDevice> ListDevices(const TBackendTable& table);

// What the front ends' options ask for: the simulator's row when given (--simulate), else the
// serial port at port when not empty (--port), else the adapter with that USB serial number when
// not empty (--serial; on the simulator too), else the default order.
TDeviceRequest FrontEndRequest(const std::optional<TBackend>& simulator, const std::string& port,
                               const std::string& serial);

// Installs the choice for FT_OpenEx while it lives; the default order again afterwards.
class TDeviceChoice {
public:
    TDeviceChoice(TBackendTable table, TDeviceRequest request);
    // The front ends' options (FrontEndRequest) among this system's backends.
    TDeviceChoice(std::optional<TBackend> simulator, const std::string& port);
    ~TDeviceChoice();
    TDeviceChoice(const TDeviceChoice&) = delete;
    TDeviceChoice& operator=(const TDeviceChoice&) = delete;
};

}  // namespace nalvik
