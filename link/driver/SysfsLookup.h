// Finds the kernel serial devices of a USB adapter by the product string that the adapter's USB
// device reports, as sysfs shows it. The sysfs and /dev roots are parameters so that a fake tree
// can stand in for the real one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nalvik {

struct TDeviceRoots {
    std::filesystem::path Sys = "/sys";
    std::filesystem::path Dev = "/dev";
};

// The product string of the USB device behind the tty called name ("ttyUSB0"), without its
// trailing newline; nothing when the tty does not exist or does not sit on a USB device.
std::optional<std::string> UsbProductOfTty(const std::string& name, const TDeviceRoots& roots);

// A tty on a USB device: its device path (<Dev>/ttyUSB0) and the USB device's product string
// and serial number (empty when it has none).
struct TUsbTty {
    std::filesystem::path Path;
    std::string Product;
    std::string Serial;
};

// Every <Dev>/ttyUSB* and <Dev>/ttyACM* on a USB device, sorted by name.
std::vector<TUsbTty> ListUsbTtys(const TDeviceRoots& roots = {});

// The device paths of those whose USB product string is product, sorted by name.
std::vector<std::filesystem::path> FindTtysByProduct(const std::string& product,
                                                     const TDeviceRoots& roots = {});

}  // namespace nalvik
