// The COM port backend on Windows: the adapter through the FTDI driver's virtual COM port (or
// any serial port given by name), at 115200 baud, 8 data bits, 2 stop bits, no parity and no
// flow control, opened for this program alone. Received characters are signalled through an
// overlapped wait for EV_RXCHAR.
#pragma once

#include <string>
#include <vector>

#include "link/driver/BackendTable.h"

namespace nalvik {

// Opens the port by name ("COM5", --port) or the first port whose device's bus-reported
// description is the description.
TOpenResult OpenCom(const TDeviceAddress& address);

// Every COM port present, with its device's bus-reported description where the system knows it.
std::vector<TDeviceInfo> ListCom();

// What the system error of a failed open of the port means, as an opening reports it, with the
// reason a person reads.
TOpenResult ComOpenFailure(const std::string& port, unsigned long error);

}  // namespace nalvik
