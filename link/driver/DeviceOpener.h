// How FT_OpenEx finds a device. The program chooses once at start: by default libftdi1 first and
// the kernel serial driver second, both by the USB product description; a fixed serial device
// path (--port); or the simulator (--simulate).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/driver/FtDevice.h"

namespace nalvik {

// Why an open failed, in words for a person, with what to do about it.
struct TOpenResult {
    FT_STATUS Status = FT_DEVICE_NOT_FOUND;
    std::unique_ptr<IFtDevice> Device;  // set when Status is FT_OK
    std::string Reason;                 // set otherwise
};

using TDeviceOpener = std::function<TOpenResult(const std::string& description)>;

// Installs the opener that FT_OpenEx uses from now on; an empty one restores the default.
void SetDeviceOpener(TDeviceOpener opener);

// The reason the last failed FT_OpenEx gave (empty after a successful open).
std::string LastOpenFailure();

// The default: libftdi1 by description, then the kernel serial driver by description.
TOpenResult OpenByDescription(const std::string& description);

// What OpenByDescription reports when neither backend opened the adapter: a device that was
// found but could not be opened (permission, in use) tells more than one that was not found.
TOpenResult MoreTellingFailure(const std::string& description, TOpenResult usb, TOpenResult tty);

// The serial device at path (--port), whatever its description; see TtyBackend.h.
TOpenResult OpenTtyPath(const std::string& path);

// For SetDeviceOpener: opens the serial device at path (--port) for any description asked for.
TDeviceOpener TtyPathOpener(std::string path);

}  // namespace nalvik
