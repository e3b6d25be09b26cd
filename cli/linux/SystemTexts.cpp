/*
 * Holds the Linux wording for finding and opening the adapter or a serial port. The English text
 * is also the key to its translation, so a changed sentence needs its catalogue entry changed too.
 */
#include "cli/SystemTexts.h"

namespace nalvik::cli {

// The header's extern declarations give these constants external linkage; without them, const
// would keep each private to its source.
const char* const AdapterSearchText = "through libusb first, then the kernel's serial driver";
const char* const SerialDeviceExample = "/dev/ttyUSB0";

const char* const AdapterNotFoundText =
    "adapter \"{1}\" not found. Connect the adapter to the computer and try again.";
const char* const PortNotFoundText =
    "serial port \"{1}\" not found. Check the port's path: the adapter usually shows as "
    "/dev/ttyUSB0 (the command nalvik-flash list lists the ports).";
// Has no {1}, unlike the port's message below, so it names no adapter.
const char* const AdapterNotOpenedText =
    "the adapter could not be opened. If another program is using it, close that program and try "
    "again. If permission is lacking, install the udev rule from the program's package (the file "
    "60-nalvik-adapter.rules in /etc/udev/rules.d) or join the group dialout, then unplug the "
    "adapter and plug it in again.";
const char* const PortNotOpenedText =
    "port \"{1}\" could not be opened. If another program is using it, close that program and try "
    "again. If permission is lacking, install the udev rule from the program's package (the file "
    "60-nalvik-adapter.rules in /etc/udev/rules.d) or join the group dialout, then unplug the "
    "adapter and plug it in again.";

}  // namespace nalvik::cli
