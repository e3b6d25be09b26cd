/*
 * Groups the listed adapters by backend and returns the largest group, or an empty list when no
 * device has the adapter's description.
 */
#include "front/AdaptersInReach.h"

#include <map>
#include <string>

#include "link/AdapterDescription.h"

namespace nalvik::front {

std::vector<TDeviceInfo> AdaptersInReach(const std::vector<TListedDevice>& devices) {
    std::map<std::string, std::vector<TDeviceInfo>> perBackend;
    // The map sorts backends by name; this keeps the order in which they were first seen.
    std::vector<std::string> order;
    for (const TListedDevice& device : devices) {
        if (device.Device.Description != AdapterDescription) continue;
        auto& seen = perBackend[device.Backend];
        if (seen.empty()) order.push_back(device.Backend);
        seen.push_back(device.Device);
    }
    const std::vector<TDeviceInfo>* most = nullptr;
    // Only a larger group replaces the chosen one, so with 2 and 2 the backend listed first wins.
    for (const std::string& backend : order)
        if (!most || perBackend[backend].size() > most->size()) most = &perBackend[backend];
    return most ? *most : std::vector<TDeviceInfo>{};
}

}  // namespace nalvik::front
