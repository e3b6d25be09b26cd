// How an adapter connection finds its device: through the opener it was given when it was made
// (see DeviceChoice.h), by default this system's backends in their default order, by the
// description it is given.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/driver/SerialChannel.h"

namespace nalvik {

// How an opening ended.
enum class TOpenStatus {
    Opened,
    NotFound,       // no such device
    NotOpened,      // found, but refused (permission, in use, a failure of the device)
    BadRequest,     // the backend cannot open by the address given, or there is no such backend
    DriverMissing,  // the driver library that the backend needs is not installed
};

// An opened device, or why none was opened, in words for a person, with what to do about it.
struct TOpenResult {
    TOpenStatus Status = TOpenStatus::NotFound;
    std::unique_ptr<ISerialChannel> Channel;  // set when Opened
    std::string Reason;                       // set otherwise
};

// The failure of a device that another program holds open, worded alike by every backend.
TOpenResult InUse(const std::string& device);

using TDeviceOpener = std::function<TOpenResult(const std::string& description)>;

// This system's backends in their default order.
TDeviceOpener SystemDeviceOpener();

}  // namespace nalvik
