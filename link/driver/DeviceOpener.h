// How FT_OpenEx finds a device: through the opener that the program installed (see
// DeviceChoice.h), or by default through this system's backends in their default order, by the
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

// Installs the opener that FT_OpenEx uses from now on; an empty one restores the default.
void SetDeviceOpener(TDeviceOpener opener);

// What FT_OpenEx does, with the reason of a failure kept: opens the device with that
// description through the installed opener.
TOpenResult OpenDeviceByDescription(const std::string& description);

}  // namespace nalvik
