// The device backends of this system, one row each: its name, where it looks, what it can open
// a device by, whether the default order tries it, how it lists the devices it sees and how it
// opens one. The rows of the hardware backends come from one file per operating system; the
// simulator adds its own row when a program runs it. Adding a backend is one new file and one
// row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "link/driver/DeviceOpener.h"

namespace nalvik {

// What a device is opened by; a row's OpensBy holds the ones it can use.
enum class TOpenBy : unsigned { Description = 1, Serial = 2, Path = 4 };

constexpr unsigned operator|(TOpenBy a, TOpenBy b) {
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr unsigned operator|(unsigned a, TOpenBy b) {
    return a | static_cast<unsigned>(b);
}

struct TDeviceAddress {
    TOpenBy By = TOpenBy::Description;
    std::string Text;
};

// One device as a backend sees it; empty fields are not known to that backend.
struct TDeviceInfo {
    std::string Description;  // the USB product description
    std::string Serial;       // the USB serial number
    std::string Path;         // what --port takes, or where the backend found it
    bool Unreadable = false;  // seen, but its strings could not be read (no permission, most often)
    bool operator==(const TDeviceInfo&) const = default;
};

struct TBackend {
    std::string Name;   // as a person names it: "ftdi", "tty", "sim", ...
    std::string Where;  // where it looks, for "found neither <where> nor <where>"
    unsigned OpensBy = 0;
    bool Default = false;  // tried, in table order, when nothing else was asked for
    std::function<std::vector<TDeviceInfo>()> List;
    std::function<TOpenResult(const TDeviceAddress&)> Open;

    bool Opens(TOpenBy by) const { return (OpensBy & static_cast<unsigned>(by)) != 0; }
};

using TBackendTable = std::vector<TBackend>;

// The hardware backends of this operating system, in the default order.
TBackendTable PlatformBackends();

}  // namespace nalvik
