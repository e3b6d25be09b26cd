// The kernel serial driver backend: the adapter as a /dev/ttyUSB* or /dev/ttyACM* device (or any
// terminal given by path, a pseudo-terminal in end-to-end tests), raw at 115200 baud, 8 data
// bits, 2 stop bits, no parity and no flow control, opened for this program alone.
#pragma once

#include <string>

#include "link/driver/BackendTable.h"
#include "link/driver/SysfsLookup.h"

namespace nalvik {

// The serial device at path (--port), whatever its description.
TOpenResult OpenTtyPath(const std::string& path);

// Opens the first serial device, by sorted name, whose USB product string is the description.
TOpenResult OpenTtyByDescription(const std::string& description, const TDeviceRoots& roots = {});

// The table's tty row: opens by description, USB serial number or path; lists the serial
// devices on USB.
TOpenResult OpenTty(const TDeviceAddress& address, const TDeviceRoots& roots = {});
std::vector<TDeviceInfo> ListTtys(const TDeviceRoots& roots = {});

// What the errno of a failed open of the serial device at path means, as an opening reports it
// (FT_DEVICE_NOT_FOUND or FT_DEVICE_NOT_OPENED) with the reason a person reads.
TOpenResult TtyOpenFailure(const std::string& path, int error);

}  // namespace nalvik
