/*
 * Formats listed devices and counts them per backend.
 */
#include "front/DeviceList.h"

#include <algorithm>
#include <map>

namespace nalvik::front {

namespace {

const std::string& OrDash(const std::string& text) {
    // Static because a reference to it is returned; likewise, the argument must outlive the use of
    // the result.
    static const std::string Dash = "-";
    return text.empty() ? Dash : text;
}

}  // namespace

std::string DeviceLine(const TListedDevice& device) {
    return device.Backend + "\t" + OrDash(device.Device.Description) + "\t" +
           OrDash(device.Device.Serial) + "\t" + OrDash(device.Device.Path);
}

std::size_t AdapterCount(const std::vector<TListedDevice>& devices,
                         const std::string& description) {
    std::map<std::string, std::size_t> perBackend;
    std::size_t most = 0;
    for (const TListedDevice& device : devices)
        if (device.Device.Description == description)
            most = std::max(most, ++perBackend[device.Backend]);
    return most;
}

bool SomeDeviceUnreadable(const std::vector<TListedDevice>& devices) {
    return std::any_of(devices.begin(), devices.end(),
                       [](const TListedDevice& d) { return d.Device.Unreadable; });
}

}  // namespace nalvik::front
