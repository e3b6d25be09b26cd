// The words of the help that differ from one system to another: how the adapter is looked for,
// and what a serial device is called there.
#pragma once

namespace nalvik::cli {

// How the adapter is found by its description, e.g. "through libusb first, then ...".
extern const char* const AdapterSearchText;
// A serial device as the system names it, for examples.
extern const char* const SerialDeviceExample;

}  // namespace nalvik::cli
