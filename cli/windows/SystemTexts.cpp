/*
 * Holds the Windows wording for the places where the help and the error messages depend on the
 * system. The texts are plain English constants with numbered places such as {1}, which are filled
 * in where a text is used.
 */
#include "cli/SystemTexts.h"

namespace nalvik::cli {

// Goes into {1} of the program's description after being translated by itself, so a change of
// wording here needs the same change in the catalogue.
const char* const AdapterSearchText =
    "through the FTDI D2XX driver (ftd2xx.dll) first, then the COM ports";
// Goes into {2} of the description, untranslated.
const char* const SerialDeviceExample = "COM3";

const char* const AdapterNotFoundText =
    "adapter \"{1}\" not found. Connect the adapter to the computer and try again. If it is "
    "connected, check that the FTDI driver (CDM) is installed: without it Windows does not see "
    "the adapter.";
const char* const PortNotFoundText =
    "COM port \"{1}\" not found. Check the port's name: Device Manager shows the adapter under "
    "\"Ports (COM & LPT)\".";
const char* const AdapterNotOpenedText =
    "the adapter could not be opened. If another program is using it, close that program and try "
    "again. If the adapter has just been plugged in, wait until Windows has installed its driver, "
    "and try again.";
const char* const PortNotOpenedText =
    "port \"{1}\" could not be opened. If another program is using it, close that program and try "
    "again. If the adapter has just been plugged in, wait until Windows has installed its driver, "
    "and try again.";

}  // namespace nalvik::cli
