#include "cli/SystemTexts.h"

namespace nalvik::cli {

const char* const AdapterSearchText = "through libusb first, then the kernel's serial driver";
const char* const SerialDeviceExample = "/dev/ttyUSB0";

}  // namespace nalvik::cli
