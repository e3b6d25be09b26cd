#include "link/driver/DeviceOpener.h"

#include "link/driver/FtdiBackend.h"
#include "link/driver/TtyBackend.h"

namespace nalvik {

TOpenResult OpenByDescription(const std::string& description) {
    TOpenResult usb = OpenFtdiByDescription(description);
    if (usb.Status == FT_OK) return usb;
    TOpenResult tty = OpenTtyByDescription(description);
    if (tty.Status == FT_OK) return tty;
    return MoreTellingFailure(description, std::move(usb), std::move(tty));
}

TOpenResult MoreTellingFailure(const std::string& description, TOpenResult usb, TOpenResult tty) {
    // A serial device is only tried when its product string matched; a chip that libusb could
    // not open may be some other FTDI device, so the serial device's trouble comes first.
    if (tty.Status != FT_DEVICE_NOT_FOUND) return tty;
    if (usb.Status != FT_DEVICE_NOT_FOUND) return usb;
    return {FT_DEVICE_NOT_FOUND, nullptr,
            "no adapter \"" + description +
                "\" found, neither through libusb nor among the serial devices; is the adapter "
                "plugged in?"};
}

TDeviceOpener TtyPathOpener(std::string path) {
    return [path = std::move(path)](const std::string&) { return OpenTtyPath(path); };
}

}  // namespace nalvik
