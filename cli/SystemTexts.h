// The words of the command line that differ from one system to another: how the adapter is
// looked for, what a serial device is called there, and what to do when it cannot be opened.
// English; the catalogue translates them.
#pragma once

namespace nalvik::cli {

// How the adapter is found by its description, e.g. "through libusb first, then ...".
extern const char* const AdapterSearchText;
// A serial device as the system names it, for examples.
extern const char* const SerialDeviceExample;

// Why the adapter could not be opened and what to do, as the windows say it: {1} the adapter's
// description or the port asked for.
extern const char* const AdapterNotFoundText;
extern const char* const PortNotFoundText;
extern const char* const AdapterNotOpenedText;
extern const char* const PortNotOpenedText;

}  // namespace nalvik::cli
