// The adapters a bench takes when told to take every one in reach (the command line's --all, the
// window of several modules): those of the backend that sees the most of them, since two
// backends may see the same adapter and one adapter must never get two runs.
#pragma once

#include <vector>

#include "link/driver/DeviceChoice.h"

namespace nalvik::front {

// The adapters among devices, in the order their backend lists them.
std::vector<TDeviceInfo> AdaptersInReach(const std::vector<TListedDevice>& devices);

}  // namespace nalvik::front
