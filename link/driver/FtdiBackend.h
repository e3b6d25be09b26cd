// The libftdi1 backend: the adapter's FTDI chip driven directly over USB, found by the product
// string of its USB device. While it is open, the kernel's serial driver is detached from it.
#pragma once

#include <string>

#include <vector>

#include "link/driver/BackendTable.h"

namespace nalvik {

// Opens the first FTDI chip (vendor 0x0403, the single-port product ids) whose USB product
// string is the description, set to 115200 baud, 8 data bits, 2 stop bits, no parity.
TOpenResult OpenFtdiByDescription(const std::string& description);

// The table's ftdi row: opens by description or USB serial number; lists the FTDI chips seen,
// each by its USB bus and address ("USB device 001/007").
TOpenResult OpenFtdi(const TDeviceAddress& address);
std::vector<TDeviceInfo> ListFtdi();

}  // namespace nalvik
