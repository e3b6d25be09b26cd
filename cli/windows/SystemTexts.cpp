#include "cli/SystemTexts.h"

namespace nalvik::cli {

const char* const AdapterSearchText =
    "through the FTDI D2XX driver (ftd2xx.dll) first, then the COM ports";
const char* const SerialDeviceExample = "COM3";

}  // namespace nalvik::cli
