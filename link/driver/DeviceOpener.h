// How an adapter connection finds its device: through the opener it was given when it was made
// (see DeviceChoice.h), by default this system's backends in their default order, by the
// description it is given.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/driver/FtDevice.h"

namespace nalvik {

// An opened device, or why none was opened, in words for a person, with what to do about it.
struct TOpenResult {
    FT_STATUS Status = FT_DEVICE_NOT_FOUND;
    std::unique_ptr<IFtDevice> Device;  // set when Status is FT_OK
    std::string Reason;                 // set otherwise
};

// The failure of a device that another program holds open, worded alike by every backend.
TOpenResult InUse(const std::string& device);

using TDeviceOpener = std::function<TOpenResult(const std::string& description)>;

// This system's backends in their default order.
TDeviceOpener SystemDeviceOpener();

}  // namespace nalvik
