// The choice of the device that an adapter connection opens: a backend by name or the default
// order of the backend table, and the device by description, serial number or path.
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

// The opener of a connection that opens what the request names among the table's rows.
TDeviceOpener RequestedOpener(TBackendTable table, TDeviceRequest request);

}  // namespace nalvik
